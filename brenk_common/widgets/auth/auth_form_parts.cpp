#include "brenk_common/widgets/auth/auth_form_parts.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/wrapped_label.h"

namespace brenk {

// ---- BusyButton

BusyButton::BusyButton(const QString& text, int ringSize, QWidget* parent)
    : QPushButton(text, parent), label_(text), ring_(new ProgressRing(ringSize, 2, Qt::white, this)) {
  ring_->hide();
}

void BusyButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  setText(busy ? QString() : label_);
  ring_->setVisible(busy);
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

// ---- FormTextField

FormTextField::FormTextField(const QString& label, QWidget* parent, bool required)
    : QWidget(parent), labelText_(label), required_(required) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("fieldLabel"));
  edit_ = new QLineEdit(this);
  edit_->setAccessibleName(label);
  helper_ = new QLabel(this);
  helper_->setProperty("textRole", QStringLiteral("caption"));
  helper_->setTextFormat(Qt::PlainText);
  helper_->hide();
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("fieldError"));
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(label_);
  column->addWidget(edit_);
  column->addWidget(helper_);
  column->addWidget(error_);
  refreshLabel();
}

void FormTextField::setLabel(const QString& label) {
  labelText_ = label;
  edit_->setAccessibleName(label);
  refreshLabel();
}

void FormTextField::refreshLabel() {
  const ThemeData& theme = themeFor(this);
  // Only the required mark needs rich text (a rich label lays out a document of its own).
  if (required_) {
    label_->setTextFormat(Qt::RichText);
    label_->setText(labelText_.toHtmlEscaped() +
                    QStringLiteral("<span style=\"color:%1\"> *</span>").arg(theme.colorScheme.error.name()));
  } else {
    label_->setTextFormat(Qt::PlainText);
    label_->setText(labelText_);
  }
  QFont font = label_->font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  label_->setFont(font);
  QPalette pal = error_->palette();
  pal.setColor(QPalette::WindowText, theme.colorScheme.error);
  error_->setPalette(pal);
  // The message's own sheet is set when a message first shows: a sheet on a widget is parsed and
  // matched for it when the form is first shown, and most fields never show one.
  if (!error_->styleSheet().isEmpty()) styleErrorMessage();
}

void FormTextField::styleErrorMessage() {
  error_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(themeFor(this).colorScheme.error.name()));
}

void FormTextField::setObscured(bool obscured) {
  edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}

void FormTextField::setHelperText(const QString& text) {
  helper_->setText(text);
  helper_->setVisible(!text.isEmpty());
}

void FormTextField::setError(const std::optional<QString>& message) {
  refreshLabel();
  if (message && error_->styleSheet().isEmpty()) styleErrorMessage();
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
  edit_->setProperty("error", message.has_value());
  edit_->style()->unpolish(edit_);
  edit_->style()->polish(edit_);
}

std::optional<QString> FormTextField::error() const {
  if (error_->isHidden()) return std::nullopt;
  return error_->text();
}

// ---- MessageBanner

MessageBanner::MessageBanner(DecorationPick decoration, ColorPick textColor, QWidget* parent)
    : QWidget(parent), decoration_(std::move(decoration)), textColor_(std::move(textColor)) {
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(12, 12, 12, 12);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("errorMessage"));
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  box->addWidget(label_);
  hide();
}

void MessageBanner::setMessage(const std::optional<QString>& message) {
  label_->setText(message.value_or(QString()));
  refreshColors();
  setVisible(message.has_value());
}

std::optional<QString> MessageBanner::message() const {
  if (isHidden()) return std::nullopt;
  return label_->text();
}

void MessageBanner::refreshColors() {
  label_->setStyleSheet(QStringLiteral("color: %1;").arg(textColor_(themeFor(this)).name(QColor::HexArgb)));
}

void MessageBanner::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ParentChange) refreshColors();
}

void MessageBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintDecoration(p, QRectF(rect()).adjusted(1, 1, -1, -1), decoration_(themeFor(this)));
}

MessageBanner* makeTintedErrorBanner(QWidget* parent) {
  return new MessageBanner(
      [](const ThemeData& t) { return dec(t).tintedSurface(t.colorScheme.error, 0.3); },
      [](const ThemeData& t) { return t.colorScheme.error; }, parent);
}

// ---- links and labels

QString linkButtonStyle(const QColor& color, bool underlined, int fontPixelSize) {
  QString css = QStringLiteral("QPushButton { color: %1; padding: 0px 2px; min-height: 0px; border: none; background: transparent;")
                    .arg(color.name());
  if (underlined) css += QStringLiteral(" text-decoration: underline;");
  if (fontPixelSize > 0) css += QStringLiteral(" font-size: %1px;").arg(fontPixelSize);
  css += QStringLiteral(" } QPushButton:hover { background: transparent; text-decoration: underline; }");
  return css;
}

QPushButton* makeLinkButton(const QString& text, QWidget* parent, bool underlined, int fontPixelSize) {
  auto* button = new QPushButton(text, parent);
  setButtonKind(button, ButtonKind::text);
  button->setCursor(Qt::PointingHandCursor);
  button->setFlat(true);
  button->setStyleSheet(linkButtonStyle(themeFor(parent).colorScheme.primary, underlined, fontPixelSize));
  return button;
}

QWidget* makePromptRow(const QString& prompt, QPushButton* link, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addStretch(1);
  // On a narrow window the text wraps beside the link instead of widening the page past the
  // window's edge; its heights are measured once a width.
  auto* text = new WrappedLabel(prompt, row);
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(text, 0, Qt::AlignVCenter);
  link->setParent(row);
  layout->addWidget(link);
  layout->addStretch(1);
  return row;
}

QLabel* makeTextLabel(const QString& text, int pixelSize, int weight, QWidget* parent, Qt::Alignment alignment) {
  // Wrapped: layouts ask its height at each width on every pass, and it measures each once.
  auto* label = new WrappedLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  return label;
}

// ---- BrandLogo

namespace {

// The asset as read: as the format its name says and no other (a reader that may guess loads
// every image plugin to ask it, even when it is told the format), premultiplied as it is drawn.
QImage readLogoAsset(const QString& assetPath) {
  QImageReader reader(assetPath, QFileInfo(assetPath).suffix().toLatin1());
  reader.setAutoDetectImageFormat(reader.format().isEmpty());
  QImage image = reader.read();
  if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return image;
}

// A built-in picture's copy made at one height ("logo-56px.png" beside "logo.png"): the source
// read and scaled as below, its premultiplied pixels stored as they are (scripts/make-logo-copies.sh).
// Read, it is the scaled picture itself, without the source's decode and scale; null without one.
QImage prescaledLogoAt(const QString& assetPath, int pixelHeight) {
  const qsizetype dot = assetPath.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const QString copy = assetPath.left(dot) + QStringLiteral("-%1px").arg(pixelHeight) + assetPath.mid(dot);
  if (!QFile::exists(copy)) return {};
  QImageReader reader(copy, QFileInfo(copy).suffix().toLatin1());
  reader.setAutoDetectImageFormat(false);
  QImage image = reader.read();
  if (image.format() != QImage::Format_ARGB32 || image.height() != pixelHeight) return {};
  image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  return image;
}

// The logo in device pixels, `pixelHeight` high. A picture built into the program is read once
// and each of its sizes is scaled once (or read from its copy at that height); a file on disk is
// read each time (it may change).
QImage logoImageAt(const QString& assetPath, int pixelHeight) {
  const bool builtIn = assetPath.startsWith(QLatin1Char(':'));
  static QHash<QString, QImage> read;
  static QHash<QPair<QString, int>, QImage> scaled;
  if (builtIn) {
    if (const auto found = scaled.constFind({assetPath, pixelHeight}); found != scaled.constEnd()) return *found;
    if (QImage copy = prescaledLogoAt(assetPath, pixelHeight); !copy.isNull()) {
      scaled.insert({assetPath, pixelHeight}, copy);
      return copy;
    }
  }
  QImage source;
  if (builtIn) {
    auto found = read.find(assetPath);
    if (found == read.end()) found = read.insert(assetPath, readLogoAsset(assetPath));
    source = *found;
  } else {
    source = readLogoAsset(assetPath);
  }
  if (source.isNull() || pixelHeight <= 0) return {};
  QImage image = source.height() == pixelHeight ? source : source.scaledToHeight(pixelHeight, Qt::SmoothTransformation);
  if (builtIn) scaled.insert({assetPath, pixelHeight}, image);
  return image;
}

}  // namespace

BrandLogo::BrandLogo(const QString& assetPath, int height, QWidget* parent, std::optional<int> textPixelSize)
    : QWidget(parent), assetPath_(assetPath), height_(height),
      textSize_(textPixelSize.value_or(static_cast<int>(height * 0.6))) {
  if (!assetPath_.isEmpty()) loadPixmap(devicePixelRatioF());
  setAccessibleName(QStringLiteral("KESTROVA"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

void BrandLogo::loadPixmap(qreal ratio) {
  // Scaled once to the pixels it covers, the picture is drawn without scaling.
  const QImage image = logoImageAt(assetPath_, qRound(height_ * ratio));
  pixmap_ = QPixmap::fromImage(image);
  pixmap_.setDevicePixelRatio(ratio);
  darkPixmap_ = QPixmap();
}

void BrandLogo::setLogoHeight(int height, std::optional<int> textPixelSize) {
  height_ = height;
  textSize_ = textPixelSize.value_or(static_cast<int>(height * 0.6));
  if (!pixmap_.isNull()) loadPixmap(devicePixelRatioF());
  setFixedSize(sizeHint());
  update();
}

QSize BrandLogo::sizeHint() const {
  if (!pixmap_.isNull()) {
    return {static_cast<int>(pixmap_.width() * (height_ / double(pixmap_.height()))), height_};
  }
  QFont font = this->font();
  font.setPixelSize(textSize_);
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  return {QFontMetrics(font).horizontalAdvance(QStringLiteral("KESTROVA")) + 4, std::max(height_, QFontMetrics(font).height())};
}

void BrandLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!pixmap_.isNull()) {
    // A screen of another pixel ratio (the window moved) gets the picture scaled for it.
    if (!qFuzzyCompare(pixmap_.devicePixelRatio(), devicePixelRatioF())) loadPixmap(devicePixelRatioF());
    const ThemeData& theme = themeFor(this);
    if (theme.brightness != Brightness::dark) {
      p.drawPixmap(rect(), pixmap_);
      return;
    }
    // The logo's dark ink (its wordmark) would vanish on a dark surface: on a dark theme it is
    // drawn in the theme's on-surface colour, its edges' opacity kept.
    const QColor ink = theme.colorScheme.onSurface;
    if (darkPixmap_.isNull() || darkInk_ != ink) {
      QImage image = pixmap_.toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
          const QRgb px = line[x];
          if (qAlpha(px) > 0 && qGray(px) < 80) line[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(px));
        }
      }
      darkPixmap_ = QPixmap::fromImage(image);
      darkPixmap_.setDevicePixelRatio(pixmap_.devicePixelRatio());
      darkInk_ = ink;
    }
    p.drawPixmap(rect(), darkPixmap_);
    return;
  }
  QFont font = this->font();
  font.setPixelSize(textSize_);
  font.setWeight(QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  p.setFont(font);
  p.setPen(themeFor(this).colorScheme.primary);
  p.drawText(rect(), Qt::AlignCenter, QStringLiteral("KESTROVA"));
}

// ---- GradientPanel

GradientPanel::GradientPanel(LinearGradient gradient, QWidget* parent) : QWidget(parent), gradient_(std::move(gradient)) {}

GradientPanel::GradientPanel(std::function<LinearGradient(const ThemeData&)> source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {}

void GradientPanel::setGradient(LinearGradient gradient) {
  gradient_ = std::move(gradient);
  source_ = nullptr;
  update();
}

LinearGradient GradientPanel::gradient() const { return source_ ? source_(themeFor(this)) : gradient_; }

void GradientPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), toQGradient(gradient(), QRectF(rect())));
}

LinearGradient primaryDiagonalGradient(const ThemeData& theme) {
  const ColorScheme& cs = theme.colorScheme;
  const QColor second = cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary;
  return LinearGradient{QPointF(-1, -1), QPointF(1, 1), {cs.primary, second}, std::nullopt};
}

}  // namespace brenk
