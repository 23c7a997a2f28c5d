/*
 * Supplies pieces for settings panels: a button that swaps its label for a spinner, a captioned
 * field block, an error-coloured button style and a narrow-window test. Colours are read from the
 * current theme when a piece is built or painted. Callers keep their own state: the busy look, for
 * one, does not decide whether the button can be clicked.
 */
#include "kestrova/screens/settings/widgets/integration_cards/integration_panel_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

BusyButton::BusyButton(const QString& text, const char* kind, QWidget* parent) : QPushButton(text, parent), label_(text) {
  setProperty("buttonKind", QString::fromLatin1(kind));
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(36);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  const auto& cs = brenk::currentTheme().colorScheme;
  const bool filled = qstrcmp(kind, "filled") == 0;
  spinner_ = new brenk::ProgressRing(16, 2.0, filled ? cs.onPrimary : cs.primary, this);
  row->addWidget(spinner_, 0, Qt::AlignCenter);
  spinner_->hide();
}

void BusyButton::setBusy(bool busy) {
  busy_ = busy;
  if (busy) {
    // sizeHint() follows the text, so it is taken before the label is cleared; measured after, it
    // would no longer reflect the label's width.
    const QSize keep = sizeHint();
    setText(QString());
    setMinimumWidth(keep.width());
  } else {
    setText(label_);
  }
  spinner_->setVisible(busy);
}

void BusyButton::setLabel(const QString& text) {
  label_ = text;
  // While busy the new label is just stored, so it does not appear behind the spinner;
  // setBusy(false) puts it on show.
  if (!busy_) setText(text);
}

QWidget* integrationFieldBlock(const QString& caption, QWidget* field, const QString& line, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(pageText(caption, 13, 500, cs.onSurface, block));
  // The block takes ownership here. The styling below is for line edits; a combo box keeps its own
  // look.
  field->setParent(block);
  if (qobject_cast<QLineEdit*>(field)) {
    field->setMinimumHeight(36);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                        " padding: 6px 10px; } QLineEdit:focus { border-color: %4; }")
                             .arg(brenk::cssColor(cs.surface), brenk::cssColor(cs.onSurface),
                                  brenk::cssColor(cs.outlineVariant), brenk::cssColor(cs.primary)));
  }
  column->addWidget(field);
  if (!line.isEmpty()) {
    auto* under = pageText(line, 12, 400, cs.onSurfaceVariant, block);
    under->setWordWrap(true);
    column->addWidget(under);
  }
  return block;
}

// The opacity thins the enabled fill alone: at 0.5 a live button is half transparent, while a
// disabled one stays at 0.38. The sheet replaces the one the button had.
void paintAsDestructive(QPushButton* button, double opacity) {
  const auto& cs = brenk::currentTheme().colorScheme;
  const QColor fill = brenk::theme::withAlpha(cs.error, opacity);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-color: %1; color: %2; }"
                                       "QPushButton:disabled { background: %3; border-color: %3; }")
                            .arg(brenk::cssColor(fill), brenk::cssColor(cs.onError),
                                 brenk::cssColor(brenk::theme::withAlpha(cs.error, 0.38))));
}

// A panel with no parent yet is its own window, so its own width is judged and the caller has to
// ask again once it is placed. A null panel counts as 1280 wide.
bool integrationPanelIsNarrow(const QWidget* panel) {
  const QWidget* window = panel ? panel->window() : nullptr;
  return isMobileWidth(window ? window->width() : 1280);
}

}  // namespace kestrova
