/*
 * Makes the small widgets that quote screens are put together from: cards, pills, attachment
 * chips, a label that cuts its text, and buttons. They follow the theme in two ways.
 * QuoteDecoratedBox keeps a function and asks it for the decoration at each paint, so a repaint is
 * enough after a theme change; pills, chips and the colours quoteButton sets itself are fixed when
 * built and need building again. quoteSharedFileChips joins the attachment chips to the file
 * viewer by giving each a click handler with its own viewer item.
 */
#include "kestrova/screens/assessments/quotes/quote_view_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/flow_layout.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

QuoteDecoratedBox::QuoteDecoratedBox(DecorationOf decoration, QWidget* parent)
    : QFrame(parent), decoration_(std::move(decoration)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(16, 14, 16, 14);
  layout_->setSpacing(8);
  // A repaint is all a theme change needs here. QWidget::update has several overloads, so
  // qOverload picks the one without arguments.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void QuoteDecoratedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts a one-pixel outline on whole pixels and inside the widget: a box 100
  // pixels wide is painted from 0.5 to 99.5, so a line centred on that edge covers 0 to 1 and 99
  // to 100.
  brenk::paintDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), decoration_(brenk::currentTheme()));
}

brenk::BoxDecoration quoteFlatCard(const brenk::ThemeData& theme) {
  brenk::BoxDecoration card = brenk::dec(theme).card();
  // Cards sit in a scrolling column without room for shadows: an outline marks their edge.
  card.boxShadow.clear();
  // A border that the theme's card already has is kept; the outline is added just where there is
  // none.
  if (!card.border) card.border = brenk::BorderSide{theme.colorScheme.outlineVariant, 1};
  return card;
}

QuoteDecoratedBox* quoteCard(QWidget* parent) {
  return new QuoteDecoratedBox([](const brenk::ThemeData& theme) {
    return quoteFlatCard(theme);
  }, parent);
}

QuoteDecoratedBox* quoteTintedCard(std::function<QColor(const brenk::ThemeData&)> color, QWidget* parent) {
  // The colour stays a function, not a value, so a tint taken from the colour scheme is looked up
  // again at the next paint.
  return new QuoteDecoratedBox(
      [color = std::move(color)](const brenk::ThemeData& theme) {
        return brenk::dec(theme).tintedSurface(color(theme), 0.4, 0.25);
      },
      parent);
}

QLabel* quotePill(const QString& text, const QColor& color, double fillAlpha, QWidget* parent, int pixelSize) {
  auto* pill = new QLabel(text, parent);
  // Without this a QLabel guesses the format, and text that looks like markup would be rendered as
  // rich text.
  pill->setTextFormat(Qt::PlainText);
  // The two colours go in together in one call, and the size then takes the lowest place left, %3.
  pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 8px; "
                                     "font-size: %3px; font-weight: 700; }")
                          .arg(cssColor(color), cssColor(faded(color, fillAlpha)))
                          .arg(pixelSize));
  // Keeps the pill at the size of its text when a layout has room to spare.
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

QPushButton* quoteAttachmentChip(char16_t glyph, const QString& name, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* chip = new QPushButton(parent);
  chip->setObjectName(QStringLiteral("quoteAttachmentChip"));
  chip->setIcon(brenk::iconFontIcon(glyph, cs.primary, 16));
  chip->setToolTip(name);
  chip->setMaximumWidth(260);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 10px; border-radius: 8px; "
                                     "border: 1px solid %1; background: %2; color: %3; }")
                          .arg(cs.outlineVariant.name(), cs.surfaceContainerLow.name(), cs.onSurface.name()));
  const QFontMetrics metrics(chip->font());
  // The name is cut once, to 210 pixels, and not again on a resize; the tooltip keeps it whole. Of
  // the 260 pixels allowed, 50 remain: 16 for the icon, 20 for the padding, 2 for the border and
  // 12 for the gap between icon and text.
  chip->setText(metrics.elidedText(name, Qt::ElideRight, 210));
  return chip;
}

QuoteElidedLabel::QuoteElidedLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent)
    : QLabel(parent), full_(text) {
  setTextFormat(Qt::PlainText);
  QFont f = font();
  f.setPixelSize(pixelSize);
  f.setWeight(QFont::Weight(weight));
  setFont(f);
  // An invalid colour means none was asked for, and the label keeps the colour of its palette.
  if (color.isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
  }
  // With Ignored the layout may make the label narrower or wider than its text; elide() then fits
  // the text to the width it got.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setToolTip(text);
  QLabel::setText(text);
}

// A plain QLabel reports the width of its text as its minimum, which would stop the layout from
// shrinking the label far enough to need the ellipsis.
QSize QuoteElidedLabel::minimumSizeHint() const { return {20, QLabel::minimumSizeHint().height()}; }

QSize QuoteElidedLabel::sizeHint() const {
  // Measured from the full text, not the text shown; otherwise a label once cut would ask for its
  // shortened width and not grow back.
  return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()};
}

void QuoteElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

// Each cut starts from the full text, so widening brings letters back. Neither width hint depends
// on the text set here, so the new text does not change the width asked for and start another
// round of resizing.
void QuoteElidedLabel::elide() { QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width())); }

// `kind` is matched by its text, and a value other than "filled", "tonal" or "text" gives the
// outlined button. `color` tints the icon; on an outlined button it also colours the text and the
// border.
QPushButton* quoteButton(const QString& text, char16_t glyph, const QString& kind, QWidget* parent, const QColor& color) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* button = new QPushButton(text, parent);
  // In a QDialog an auto-default button can be pressed by Enter; this keeps that from happening.
  button->setAutoDefault(false);
  QColor iconColor = color;
  if (kind == QLatin1String("filled")) {
    brenk::setButtonKind(button, brenk::ButtonKind::filled);
    if (!iconColor.isValid()) iconColor = cs.onPrimary;
  } else if (kind == QLatin1String("tonal")) {
    // The tonal look comes from this sheet and not from a ButtonKind, so its disabled colours have
    // to be spelled out as well.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                         "padding: 6px 14px; } QPushButton:disabled { background: %3; color: %4; }")
                              .arg(cs.secondaryContainer.name(), cs.onSecondaryContainer.name(),
                                   cssColor(faded(cs.onSurface, 0.12)),
                                   cssColor(faded(cs.onSurface, 0.38))));
    if (!iconColor.isValid()) iconColor = cs.onSecondaryContainer;
  } else if (kind == QLatin1String("text")) {
    brenk::setButtonKind(button, brenk::ButtonKind::text);
    if (!iconColor.isValid()) iconColor = cs.primary;
  } else {
    brenk::setButtonKind(button, brenk::ButtonKind::outlined);
    if (color.isValid()) {
      button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(color.name()));
    }
    if (!iconColor.isValid()) iconColor = cs.primary;
  }
  // A glyph of 0 means a button without an icon.
  if (glyph) button->setIcon(brenk::iconFontIcon(glyph, iconColor, 18));
  return button;
}

void addButtonSpinner(QPushButton* button) {
  button->setIcon(QIcon());
  // The blanks move the words to the right, clear of the ring, which the layout below places 12 to
  // 24 pixels from the left edge.
  button->setText(QStringLiteral("     ") + button->text());
  // A widget can carry one layout, so the button must not have one yet; call this once for a
  // button.
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(12, 0, 0, 0);
  auto* ring = new brenk::ProgressRing(12, 2, brenk::currentTheme().colorScheme.primary, button);
  ring->setObjectName(QStringLiteral("buttonSpinner"));
  ring->setFixedSize(12, 12);
  row->addWidget(ring, 0, Qt::AlignLeft | Qt::AlignVCenter);
  row->addStretch(1);
}

QWidget* quoteSharedFileChips(const QList<std::shared_ptr<brenk::AssessmentImage>>& images,
                              const QList<std::shared_ptr<brenk::AssessmentFile>>& files,
                              const std::function<void(const FileViewerItem&)>& open, QWidget* parent) {
  auto* chips = new QWidget(parent);
  chips->setObjectName(QStringLiteral("sharedFileChips"));
  auto* flow = new brenk::FlowLayout(8, 8, chips);
  const auto add = [&](char16_t glyph, const std::optional<QString>& name, const QString& unnamed, const char* kind,
                       FileViewerItem item) {
    auto* chip = quoteAttachmentChip(glyph, name && !name->isEmpty() ? *name : unnamed, chips);
    chip->setProperty("attachmentKind", QString::fromLatin1(kind));
    // `open` and `item` are copied into the handler because clicks come after this function has
    // returned. `add` itself may capture by reference, since it runs only inside this function.
    QObject::connect(chip, &QPushButton::clicked, chip, [open, item] {
      if (open) open(item);
    });
    flow->addWidget(chip);
  };
  // Null entries are skipped here and in the files below, so there may be fewer chips than list
  // entries.
  for (const auto& image : images) {
    if (image) {
      add(QuoteGlyph::image, image->name, QStringLiteral("Unnamed image"), "image",
          FileViewerItem::fromAssessmentImage(*image));
    }
  }
  for (const auto& file : files) {
    if (file) {
      add(QuoteGlyph::file, file->name, QStringLiteral("Unnamed file"), "file", FileViewerItem::fromAssessmentFile(*file));
    }
  }
  return chips;
}

}  // namespace kestrova
