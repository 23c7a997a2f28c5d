/*
 * Shortens a tab row in steps by giving QTabBar a smaller minimum for long labels and switching
 * the side padding through a style sheet.
 */
#include "kestrova/widgets/layouts/header_tab_bar.h"

#include <QFontMetrics>
#include <algorithm>

namespace kestrova {

HeaderTabBar::HeaderTabBar(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  setElideMode(Qt::ElideRight);
  setUsesScrollButtons(true);
}

QSize HeaderTabBar::minimumTabSizeHint(int index) const {
  const QSize whole = tabSizeHint(index);
  const QString text = tabText(index);
  // Nine characters cut to eight plus the ellipsis would still be nine, so such labels keep their
  // full width.
  if (text.size() <= kKeptCharacters + 1) return whole;
  const QFontMetrics metrics = fontMetrics();
  const QString kept = text.left(kKeptCharacters).trimmed() + QChar(0x2026);
  const int saved = metrics.horizontalAdvance(text) - metrics.horizontalAdvance(kept);
  return QSize(whole.width() - std::max(0, saved), whole.height());
}

void HeaderTabBar::fitTo(int room) {
  // Once compact, sizeHint reflects the narrow padding, so the saved width decides: with 600
  // saved, a room of 599 stays compact and 600 restores the theme's padding.
  const int roomy = compact_ ? roomyWidth_ : sizeHint().width();
  const bool compact = room < roomy;
  if (compact == compact_) return;
  if (compact) roomyWidth_ = roomy;
  compact_ = compact;
  // Only the side padding: the theme's style sheet keeps every other property of the tabs.
  setStyleSheet(compact ? QStringLiteral("QTabBar::tab { padding-left: %1px; padding-right: %1px; }").arg(kCompactSidePadding)
                        : QString());
}

void HeaderTabBar::tabInserted(int index) {
  QTabBar::tabInserted(index);
  if (tabToolTip(index).isEmpty()) setTabToolTip(index, tabText(index));
}

}  // namespace kestrova
