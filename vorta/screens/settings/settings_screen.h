#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"

class QVBoxLayout;

namespace vorta {

// The module's settings page when it runs stand-alone: the header bar "Settings", the tab
// switcher and the selected tab. The tabs are "Company", "Users" (only while the user has a
// company), "Security" and "UI"; a selected index that falls outside the list goes back to 0.
// From 768 pixels of window width the switcher is a row of equal buttons; narrower, a selector
// that opens the "Select Tab" sheet.
class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  SettingsScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  QStringList tabLabels() const;
  int selectedIndex() const { return selected_; }
  void selectTab(int index);
  // The selected tab's view.
  QWidget* content() const { return content_; }
  bool wideSwitcher() const { return wide_; }
  // Opens the tab sheet; the open sheet (none when closed).
  void showTabSelectionSheet();
  QDialog* tabSheet() const { return sheet_; }

 private:
  struct Tab {
    QString label;
    char16_t glyph;
    std::function<QWidget*()> content;
  };
  QList<Tab> tabs() const;
  void rebuild();
  void buildSwitcher();
  // Moves the selection of the wide switcher on show when it holds these tabs; false when it
  // must be built again.
  bool selectInSwitcher(const QList<Tab>& list);
  QWidget* buildDesktopTabSwitcher(const QList<Tab>& list);
  QWidget* buildMobileTabSelector(const QList<Tab>& list);

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  int selected_ = 0;
  bool wide_ = true;
  bool hasCompany_ = false;
  QString shownLabel_;
  QVBoxLayout* column_ = nullptr;
  QWidget* switcher_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<QDialog> sheet_;
  brenk::ProviderSubscription companyWatch_;
};

}  // namespace vorta
