/*
 * Turns an optional authenticity score into a band, and the band into the wording, colour and
 * advice that the dialog shows. The free functions hold the rules and keep no state; the
 * constructor calls them once and builds fixed widgets from the results. Whether the image is
 * verified is a separate input that decides the tick, the status row and which buttons appear. The
 * header's close button rejects the dialog, while the buttons at the bottom accept it, the flag
 * and verify ones after running their callback.
 */
#include "kestrova/widgets/image_authenticity_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kRecommendationGlyph = 0xE88E;  // info
constexpr char16_t kTickGlyph = 0xE5CA;            // check

// A filled circle with a short text or a glyph in the middle.
class Badge : public QWidget {
 public:
  // The glyph flag selects the icon font at paint time, so text must then hold an icon font
  // character; otherwise it is drawn in the widget's own font.
  Badge(QColor fill, QString text, QColor textColor, int size, bool glyph, QWidget* parent = nullptr)
      : QWidget(parent), fill_(fill), text_(std::move(text)), textColor_(textColor), glyph_(glyph) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    // Half a pixel is taken off each side so that the smoothed edge of the circle is not clipped
    // by the widget's bounds.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont f = glyph_ ? QFont(brenk::iconFontFamily()) : font();
    // Sizes follow the diameter: a glyph in a 28 pixel badge gets 28 * 2 / 3 = 18 pixels, and text
    // in a 56 pixel badge gets 56 / 4 = 14. Text does not go below 10.
    f.setPixelSize(glyph_ ? width() * 2 / 3 : std::max(10, width() / 4));
    f.setBold(!glyph_);
    p.setFont(f);
    p.setPen(textColor_);
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QColor fill_;
  QString text_;
  QColor textColor_;
  bool glyph_;
};

// The parent must not be null, as its font is the base for the title's font.
QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = brenk::currentTheme().textTheme.titleSmall.toFont(parent->font());
  f.setBold(true);
  label->setFont(f);
  return label;
}

}  // namespace

// Both limits are exclusive: 90 is still possiblyAltered and 70 is already likelyGenerated. NaN
// has to be caught first, because it compares false with any number and would otherwise fall
// through to likelyGenerated.
AuthenticityBand authenticityBand(std::optional<double> score) {
  if (!score || std::isnan(*score)) return AuthenticityBand::notAnalysed;
  if (*score > 90) return AuthenticityBand::likelyGenuine;
  if (*score > 70) return AuthenticityBand::possiblyAltered;
  return AuthenticityBand::likelyGenerated;
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a newly added band here. Until it gets a case, such a band would read "Not analysed"; the
// other band functions below are built the same way.
QString authenticityVerdict(AuthenticityBand band) {
  switch (band) {
    case AuthenticityBand::likelyGenuine:
      return QStringLiteral("Likely Genuine");
    case AuthenticityBand::possiblyAltered:
      return QStringLiteral("Possibly Altered");
    case AuthenticityBand::likelyGenerated:
      return QStringLiteral("Likely Digital Generated");
    case AuthenticityBand::notAnalysed:
      break;
  }
  return QStringLiteral("Not analysed");
}

QString authenticitySentence(AuthenticityBand band) {
  switch (band) {
    case AuthenticityBand::likelyGenuine:
      return QStringLiteral("This image appears to be authentic.");
    case AuthenticityBand::possiblyAltered:
      return QStringLiteral("This image shows some signs of potential alteration.");
    case AuthenticityBand::likelyGenerated:
      return QStringLiteral("This image shows strong indicators of Digital generation.");
    case AuthenticityBand::notAnalysed:
      break;
  }
  return QStringLiteral("This image has not been analysed for authenticity.");
}

// The empty list for notAnalysed makes the constructor drop the whole recommendations section,
// title included.
QStringList authenticityRecommendations(AuthenticityBand band) {
  switch (band) {
    case AuthenticityBand::likelyGenuine:
      return {QStringLiteral("Consider this image as reliable evidence"), QStringLiteral("No further verification needed")};
    case AuthenticityBand::possiblyAltered:
      return {QStringLiteral("Request additional images from different angles"),
              QStringLiteral("Cross-reference with other evidence"),
              QStringLiteral("Consider manual inspection if critical")};
    case AuthenticityBand::likelyGenerated:
      return {QStringLiteral("Do not rely on this image as primary evidence"), QStringLiteral("Request original photographs"),
              QStringLiteral("Schedule in-person inspection"), QStringLiteral("Flag for review by senior assessor")};
    case AuthenticityBand::notAnalysed:
      break;
  }
  return {};
}

// The constructor uses this one colour for the badge, the verdict text and, faded, the score
// block's background and border, so they agree on the band.
QColor authenticityColor(const brenk::ThemeData& theme, AuthenticityBand band) {
  switch (band) {
    case AuthenticityBand::likelyGenuine:
      return brenk::semanticColors(theme).success;
    case AuthenticityBand::possiblyAltered:
      return brenk::semanticColors(theme).warning;
    case AuthenticityBand::likelyGenerated:
      return theme.colorScheme.error;
    case AuthenticityBand::notAnalysed:
      break;
  }
  return theme.colorScheme.onSurfaceVariant;
}

// Drops the fraction instead of rounding, so 90.9 reads "90%". The band comes from the full score,
// so two images that both read "90%" can differ: 90.5 is likelyGenuine, 90 is possiblyAltered.
// Checking the band first also rules out a missing score or NaN before the score is dereferenced.
QString authenticityScoreText(std::optional<double> score) {
  if (authenticityBand(score) == AuthenticityBand::notAnalysed) return QStringLiteral("Not analysed");
  return QString::number(static_cast<qint64>(std::trunc(*score))) + QLatin1Char('%');
}

ImageAuthenticityDialog::ImageAuthenticityDialog(std::optional<double> authenticityScore, bool isVerified,
                                                 QString uploadedBy, QString uploadDate, std::function<void()> onVerify,
                                                 std::function<void()> onFlag, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("imageAuthenticityDialog"));
  setWindowTitle(QStringLiteral("Image Authenticity"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::AppSemanticColors semantic = brenk::semanticColors(t);
  const AuthenticityBand band = authenticityBand(authenticityScore);
  const QColor color = authenticityColor(t, band);
  const QString scoreText = authenticityScoreText(authenticityScore);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->setSpacing(16);

  // Header.
  auto* header = new QHBoxLayout;
  auto* title = new QLabel(QStringLiteral("Image Authenticity"), this);
  QFont tf = t.textTheme.titleLarge.toFont(font());
  tf.setBold(true);
  title->setFont(tf);
  header->addWidget(title, 1);
  auto* close = closeButton(this);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  auto* headerBox = new QVBoxLayout;
  headerBox->setSpacing(4);
  headerBox->addLayout(header);
  auto* subtitle = new QLabel(QStringLiteral("Verify the authenticity of this image using AI detection technology."), this);
  subtitle->setWordWrap(true);
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  headerBox->addWidget(subtitle);
  layout->addLayout(headerBox);

  // Score block, tinted with the band's colour.
  auto* score = new QFrame(this);
  score->setObjectName(QStringLiteral("authenticityScore"));
  // The selector names the object because QLabel is itself a QFrame: a plain QFrame rule would
  // also draw the border and background around the labels inside the block.
  score->setStyleSheet(QStringLiteral("QFrame#authenticityScore { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(cssColor(faded(color, 0.1)), cssColor(faded(color, 0.3))));
  auto* scoreRow = new QHBoxLayout(score);
  scoreRow->setContentsMargins(16, 14, 16, 14);
  scoreRow->setSpacing(14);
  const bool analysed = band != AuthenticityBand::notAnalysed;
  // Without a score the badge shows a dash, since the verdict beside it already spells out "Not
  // analysed".
  scoreRow->addWidget(new Badge(color, analysed ? scoreText : QStringLiteral("–"), Qt::white, 56, false, score));
  auto* verdictBox = new QVBoxLayout;
  verdictBox->setSpacing(2);
  auto* verdict = new QLabel(authenticityVerdict(band), score);
  verdict->setObjectName(QStringLiteral("verdict"));
  QFont vf = t.textTheme.titleMedium.toFont(font());
  vf.setBold(true);
  verdict->setFont(vf);
  verdict->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(color)));
  auto* sentence = new QLabel(authenticitySentence(band), score);
  sentence->setObjectName(QStringLiteral("verdictSentence"));
  sentence->setWordWrap(true);
  sentence->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  verdictBox->addWidget(verdict);
  verdictBox->addWidget(sentence);
  scoreRow->addLayout(verdictBox, 1);
  // The tick depends on the verification alone, not on the band: a verified image scoring 40 shows
  // it next to the likelyGenerated verdict.
  if (isVerified) {
    auto* tick = new Badge(semantic.success, QString(QChar(kTickGlyph)), Qt::white, 28, true, score);
    tick->setObjectName(QStringLiteral("verifiedBadge"));
    scoreRow->addWidget(tick, 0, Qt::AlignVCenter);
  }
  layout->addWidget(score);

  // Image details.
  layout->addWidget(sectionTitle(QStringLiteral("Image Details"), this));
  auto* details = new QGridLayout;
  details->setHorizontalSpacing(16);
  details->setVerticalSpacing(6);
  // Label and value pairs in display order; a new pair here becomes a new grid row. The last one
  // reuses the badge's score text, so the two cannot disagree.
  const QList<std::pair<QString, QString>> rows = {
      {QStringLiteral("Uploaded by"), uploadedBy},
      {QStringLiteral("Upload date"), uploadDate},
      {QStringLiteral("Verification status"), isVerified ? QStringLiteral("Verified") : QStringLiteral("Not verified")},
      {QStringLiteral("AI detection confidence"), scoreText},
  };
  int r = 0;
  for (const auto& [label, value] : rows) {
    auto* name = new QLabel(label, this);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
    auto* text = new QLabel(value, this);
    text->setObjectName(QStringLiteral("detailValue"));
    // The uploader and date come from the caller, so they are shown literally even if they contain
    // something that looks like markup.
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = t.textTheme.bodyMedium.toFont(font());
    f.setWeight(QFont::Medium);
    text->setFont(f);
    details->addWidget(name, r, 0);
    details->addWidget(text, r, 1);
    ++r;
  }
  layout->addLayout(details);

  // Recommendations.
  const QStringList recommendations = authenticityRecommendations(band);
  if (!recommendations.isEmpty()) {
    layout->addWidget(sectionTitle(QStringLiteral("Recommendations"), this));
    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    for (const QString& text : recommendations) {
      auto* row = new QHBoxLayout;
      row->setSpacing(8);
      row->addWidget(iconLabel(kRecommendationGlyph, t.colorScheme.primary, 16, this), 0, Qt::AlignTop);
      auto* line = new QLabel(text, this);
      line->setObjectName(QStringLiteral("recommendation"));
      line->setWordWrap(true);
      row->addWidget(line, 1);
      list->addLayout(row);
    }
    layout->addLayout(list);
  }

  // Actions.
  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  // A verified image has nothing left to settle, so it gets a single Close button, and neither
  // callback can be reached.
  if (isVerified) {
    auto* closeAction = new QPushButton(QStringLiteral("Close"), this);
    brenk::setButtonKind(closeAction, brenk::ButtonKind::filled);
    connect(closeAction, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(closeAction);
  } else {
    auto* flag = new QPushButton(QStringLiteral("Flag as Suspicious"), this);
    flag->setObjectName(QStringLiteral("flagButton"));
    // %1 stands twice in the rule and one argument fills both, which keeps text and border in the
    // same colour.
    flag->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; background: transparent; }"
                                       "QPushButton:hover { background: %2; }")
                            .arg(cssColor(semantic.warning), cssColor(faded(semantic.warning, 0.1))));
    auto* verify = new QPushButton(QStringLiteral("Verify as Authentic"), this);
    verify->setObjectName(QStringLiteral("verifyButton"));
    brenk::setButtonKind(verify, brenk::ButtonKind::filled);
    verify->setDefault(true);  // Enter answers the main action, never the first one on the row
    // darker(110) divides the brightness by 1.1, giving a slightly deeper green-or-theme success
    // shade under the pointer.
    verify->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; }"
                                         "QPushButton:hover { background: %2; }")
                              .arg(cssColor(semantic.success), cssColor(semantic.success.darker(110))));
    // Each action starts its callback and closes at once; the callback runs on by itself.
    connect(flag, &QPushButton::clicked, this, [this, onFlag] {
      // Calling an empty std::function throws, so the check lets a caller pass none. The callback
      // runs to its return before accept(), with the dialog still open; it must not delete the
      // dialog, which accept() still needs.
      if (onFlag) onFlag();
      accept();
    });
    connect(verify, &QPushButton::clicked, this, [this, onVerify] {
      if (onVerify) onVerify();
      accept();
    });
    actions->addWidget(flag);
    actions->addWidget(verify);
  }
  layout->addLayout(actions);

  // The width is fixed before adjustSize() so that the wrapped sentences are measured at 480
  // pixels and just the height is left to settle.
  setFixedWidth(480);
  adjustSize();
}

}  // namespace kestrova
