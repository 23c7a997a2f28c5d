#pragma once

#include <QTabBar>

namespace kestrova {

// The tab row of a workspace header, which shares its line with the header's actions. When the
// room the header gives it (`fitTo`) is narrower than its tabs, the tabs first take a narrower
// side padding; where that is not enough only the long labels give way: each is cut to its first
// kKeptCharacters characters and "…" (the whole name is its tooltip) while the short ones keep
// their width; only a row too narrow even for that scrolls. The tabs stay reachable by keyboard
// (the arrow keys move between them).
class HeaderTabBar : public QTabBar {
  Q_OBJECT
 public:
  static constexpr int kKeptCharacters = 8;

  explicit HeaderTabBar(QWidget* parent = nullptr);
  static constexpr int kCompactSidePadding = 10;

  // Takes the narrower padding when the whole tabs with the theme's padding are wider than
  // `room`, and the theme's padding again once they fit.
  void fitTo(int room);
  bool isCompact() const { return compact_; }
  // Whether the tab is drawn narrower than its whole label needs.
  bool isElided(int index) const { return tabRect(index).width() < tabSizeHint(index).width(); }

 protected:
  QSize minimumTabSizeHint(int index) const override;
  void tabInserted(int index) override;

 private:
  bool compact_ = false;
  int roomyWidth_ = 0;  // the tabs' whole width with the theme's padding, taken before compacting
};

}  // namespace kestrova
