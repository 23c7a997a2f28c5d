#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QSet>
#include <QScrollBar>
#include <QString>
#include <algorithm>
#include <utility>

namespace vorta {

// The rows of a scrolled list that get a card: those whose span reaches the view from `offset`
// down `height` pixels, and `margin` more each way. `tops` holds each row's top in content
// coordinates, ascending; an empty list gives first > last.
struct RowSpan {
  int first = 0;
  int last = -1;
};
inline RowSpan rowsNearView(const QList<int>& tops, int offset, int height, int margin) {
  const auto firstIt = std::upper_bound(tops.begin(), tops.end(), offset);
  const auto lastIt = std::upper_bound(tops.begin(), tops.end(), offset + height);
  RowSpan span;
  span.first = std::max(0, static_cast<int>(firstIt - tops.begin()) - 1 - margin);
  span.last = std::min(static_cast<int>(tops.size()) - 1, static_cast<int>(lastIt - tops.begin()) + margin);
  return span;
}

// The vertical scroll range and page of a list whose content is `contentHeight` pixels tall.
inline void fitScrollToContent(QAbstractScrollArea& area, int contentHeight) {
  const int page = area.viewport()->height();
  area.verticalScrollBar()->setPageStep(page);
  area.verticalScrollBar()->setRange(0, std::max(0, contentHeight - page));
}

// The cards of a long list that only builds the rows near the view: the shown ones by issue id,
// and the hidden ones kept for the rows that scroll in next. The cards are widgets owned by their
// parent; the pool only lends them out.
template <typename Card>
class CardPool {
 public:
  // The shown card of an issue, or none.
  Card* shown(const QString& id) const { return shown_.value(id); }
  QList<Card*> shownCards() const { return shown_.values(); }

  // The shown card of an issue; otherwise a kept card (or `make()` when none is kept) that
  // `configure(card)` sets up for the issue before it is shown.
  template <typename Make, typename Configure>
  Card* cardFor(const QString& id, Make&& make, Configure&& configure) {
    if (Card* card = shown_.value(id)) return card;
    Card* card = kept_.isEmpty() ? make() : kept_.takeLast();
    configure(card);
    shown_.insert(id, card);
    return card;
  }

  // Hides every shown card and keeps it (their rows must be set up again).
  void keepAll() {
    for (Card* card : std::as_const(shown_)) keep(card);
    shown_.clear();
  }
  // Hides and keeps the shown cards of the issues not in `wanted`.
  void keepAllBut(const QSet<QString>& wanted) {
    for (auto it = shown_.begin(); it != shown_.end();) {
      if (wanted.contains(it.key())) {
        ++it;
        continue;
      }
      keep(it.value());
      it = shown_.erase(it);
    }
  }

 private:
  void keep(Card* card) {
    card->hide();
    kept_.append(card);
  }

  QHash<QString, Card*> shown_;
  QList<Card*> kept_;
};

}  // namespace vorta
