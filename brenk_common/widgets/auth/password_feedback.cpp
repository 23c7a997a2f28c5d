/*
 * Turns a new password and its confirmation into a match line and a strength block, and adds the
 * eye that unmasks a field. The constructor builds the widgets once and leaves the texts that
 * depend on input empty; showFor then fills, colours, shows or hides them on each call. The score,
 * level and label come from the password rules functions, the colours and text labels from the
 * host's Look. Neither text is kept between calls, so both must be passed each time.
 */
#include "brenk_common/widgets/auth/password_feedback.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"

namespace brenk {

namespace {

constexpr char16_t kShownGlyph = 0xE8F4;
constexpr char16_t kHiddenGlyph = 0xE8F5;
constexpr char16_t kMatchGlyph = 0xE86C;
constexpr char16_t kMismatchGlyph = 0xE5C9;

}  // namespace

// The field's echo mode is the only record of whether the text is hidden; no separate flag can
// drift from it. The field is also the connection's context, so the handler goes when the field
// goes.
QAction* addPasswordEye(QLineEdit* field, const QString& eyeName) {
  field->setEchoMode(QLineEdit::Password);
  QAction* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
  setThemedGlyph(eye, field, kHiddenGlyph, &ColorScheme::onSurfaceVariant, 20);
  eye->setObjectName(eyeName);
  eye->setToolTip(QStringLiteral("Show password"));
  QObject::connect(eye, &QAction::triggered, field, [field, eye] {
    // Read before the flip: hidden is the state up to this click, so true selects the shown glyph
    // and the "Hide password" tip.
    const bool hidden = field->echoMode() == QLineEdit::Password;
    field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    setThemedGlyph(eye, field, hidden ? kShownGlyph : kHiddenGlyph, &ColorScheme::onSurfaceVariant, 20);
    eye->setToolTip(hidden ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
  });
  return eye;
}

// The parameter is moved into look_ first, so the body must read look_ and not look.
PasswordFeedback::PasswordFeedback(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(look_.spacing);

  match_ = new QWidget(this);
  match_->setObjectName(look_.matchLineName);
  auto* matchRow = new QHBoxLayout(match_);
  matchRow->setContentsMargins(0, 0, 0, 0);
  matchRow->setSpacing(6);
  matchIcon_ = new QLabel(match_);
  matchText_ = new QLabel(match_);
  matchText_->setObjectName(look_.matchTextName);
  matchRow->addWidget(matchIcon_);
  matchRow->addWidget(matchText_, 1);
  column->addWidget(match_);

  const ThemeData& theme = themeFor(this);
  strength_ = new QWidget(this);
  strength_->setObjectName(look_.strengthName);
  auto* strengthColumn = new QVBoxLayout(strength_);
  strengthColumn->setContentsMargins(0, 4, 0, 4);
  strengthColumn->setSpacing(6);
  auto* head = new QHBoxLayout;
  head->addWidget(look_.text(QStringLiteral("Password Strength"), 12, QFont::Medium, theme.colorScheme.onSurfaceVariant, strength_));
  head->addStretch(1);
  percent_ = look_.text(QString(), 12, QFont::DemiBold, look_.percentColor, strength_);
  percent_->setObjectName(look_.percentName);
  head->addWidget(percent_);
  strengthColumn->addLayout(head);
  bar_ = new QProgressBar(strength_);
  // A progress bar holds whole numbers only; 1000 steps let it show tenths of a percent.
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(look_.barHeight);
  strengthColumn->addWidget(bar_);
  level_ = look_.text(QString(), 12, QFont::DemiBold, look_.levelColor, strength_);
  level_->setObjectName(look_.levelName);
  strengthColumn->addWidget(level_);
  column->addWidget(strength_);
}

void PasswordFeedback::showFor(const QString& proposed, const QString& confirmation) {
  // Without either part the block takes no room (nor the form's spacing around it).
  setVisible(!proposed.isEmpty() || !confirmation.isEmpty());
  // The two parts show independently: with an empty new password and "a" as confirmation, the
  // mismatch line shows and the strength block stays hidden.
  match_->setVisible(!confirmation.isEmpty());
  if (!confirmation.isEmpty()) {
    const bool same = proposed == confirmation;
    const QColor color = look_.matchColor(same);
    matchIcon_->setPixmap(iconFontIcon(same ? kMatchGlyph : kMismatchGlyph, color, 16).pixmap(16, 16));
    matchText_->setText(same ? QStringLiteral("Passwords match") : QStringLiteral("Passwords do not match"));
    matchText_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(cssColor(color)));
  }
  strength_->setVisible(!proposed.isEmpty());
  if (!proposed.isEmpty()) {
    const double score = passwordStrength(proposed);
    const PasswordStrengthLevel level = passwordStrengthLevel(score);
    const QColor color = look_.strengthColor(level);
    const int radius = look_.barHeight / 2;
    percent_->setText(passwordStrengthPercent(score));
    // The cast drops the fraction: a score of 0.5 gives 500, half of the bar.
    bar_->setValue(static_cast<int>(score * 1000));
    // The first arg call fills %1 and %2 together, the second fills both places of %3. The radius
    // is half the bar's height, so a height of 8 gives 4 and fully rounded ends.
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %3px; } "
                                       "QProgressBar::chunk { background: %2; border-radius: %3px; }")
                            .arg(cssColor(look_.trackColor), cssColor(color))
                            .arg(radius));
    level_->setText(passwordStrengthLabel(level));
    level_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
  }
}

}  // namespace brenk
