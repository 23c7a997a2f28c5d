#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

class AppRouter;

// A navigation entry: label, icon glyph and route.
struct NavItem {
  QString label;
  char16_t glyph;
  QString route;
};

// The five main areas, in order: Dashboard, Vorta, Properties, Files, Records.
const QList<NavItem>& navigationItems();
// Whether the entry is selected at `path`: the path starts with the entry's route.
bool isNavItemSelected(const NavItem& item, const QString& path);
// Initials of a name: "U" for none or empty; the first letters of the first and last words of
// the trimmed name, else its first letter, upper-cased.
QString initialsOf(const std::optional<QString>& name);

// The desktop button: the icon (18 px, on-primary) and, while hovered, the label; a filled
// background when selected.
class NavigationBarItem : public QAbstractButton {
  Q_OBJECT
 public:
  NavigationBarItem(NavItem item, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isHovered() const { return hovered_; }
  const NavItem& item() const { return item_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  NavItem item_;
  bool selected_ = false;
  bool hovered_ = false;
};

// The row of desktop navigation buttons; follows the router's location.
class NavigationBarItems : public QWidget {
  Q_OBJECT
 public:
  NavigationBarItems(AppRouter& router, QWidget* parent = nullptr);
  QList<NavigationBarItem*> buttons() const { return buttons_; }

 private:
  void refresh();
  AppRouter& router_;
  QList<NavigationBarItem*> buttons_;
};

}  // namespace kestrova
