#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/screens/settings/settings_tabs.h"

class QVBoxLayout;

namespace kestrova {

// One button of the wide tab switcher. `highlight` runs from 0 (plain label) to 1 (the
// selected look: a primary tint with its border and a primary label).
class SettingsTabButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SettingsTabButton(const QString& label, QWidget* parent = nullptr);
  double highlight() const { return highlight_; }
  void setHighlight(double highlight);
  QSize sizeHint() const override;
  // The label as drawn: whole unless it does not fit the button, then cut with an ellipsis.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QFont labelFont() const;
  double highlight_ = 0;
};

// The page at "/settings": a tab switcher over the selected tab's view. Only the selected
// tab's view exists; another selection deletes it, so a tab loads again when shown anew. The
// tab list follows the company holder ("Users" only with a company); the selection follows
// its label through changes of the list. Each newly made screen starts on the first tab.
class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  SettingsScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent = nullptr);

  QStringList tabLabels() const;
  QString selectedLabel() const { return selection_.label.value_or(QString()); }
  int selectedIndex() const { return selection_.index; }
  void selectTab(int index);
  QWidget* currentTabView() const { return view_; }
  bool showsNarrowSelector() const { return narrow_; }
  // The buttons of the wide switcher (empty while the narrow selector shows).
  QList<SettingsTabButton*> tabButtons() const { return buttons_; }
  const QVariantAnimation& highlightAnimation() const { return highlightAnimation_; }
  // Opens the "Select Tab" sheet over the window (the narrow selector does it on a tap).
  void openTabSheet();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void rebuildSwitcher();
  void showSelectedView();
  void moveHighlight(int from, int to);
  bool reduceMotion() const;

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  QList<SettingsTabItem> tabs_;
  SettingsTabSelection selection_;
  QStringList switcherLabels_;
  bool narrow_ = false;
  bool switcherBuilt_ = false;
  QString viewLabel_;
  QVBoxLayout* column_ = nullptr;
  QWidget* switcher_ = nullptr;
  QList<SettingsTabButton*> buttons_;
  QPointer<QWidget> view_;
  QVariantAnimation highlightAnimation_;
  QPointer<SettingsTabButton> fadingOut_;
  QPointer<SettingsTabButton> fadingIn_;
  brenk::ProviderSubscription company_;
  brenk::ProviderSubscription preferences_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
