#pragma once

#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QWidget>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"

namespace kestrova {

class AddPropertyDialog;
class FilterDialog;
class PaginatedPropertiesList;
class PropertiesList;
class PropertiesSearchFilters;
class PropertiesTabSwitcher;
class RecentPropertiesList;

// The properties page ("/properties"): the search and filter row over the tabs "All
// Properties" (server pages of 20), "Residential" and "Commercial" (the searched and filtered
// list), "Recently Added" and, while there are any, "Team". It puts "Filter" and "Add Property"
// into the app bar while the shell is exactly at "/properties", and every row's "more" button
// opens its menu of view, edit and delete. Everything comes from the property holders; the
// page sends nothing itself.
class PropertiesScreen : public QWidget {
  Q_OBJECT

 public:
  // The compact header's "Back": back when the router can go back, else to "/dashboard".
  struct BackNavigation {
    std::function<bool()> canGoBack;
    std::function<void()> goBack;
  };

  PropertiesScreen(brenk::ProviderContainer& container, ShellRouting routing, BackNavigation back = {},
                   QWidget* parent = nullptr);

  int tabCount() const { return tabCount_; }
  int currentTab() const { return currentTab_; }
  bool isCompact() const { return compact_; }
  PropertiesTabSwitcher* tabSwitcher() const { return switcher_; }
  PropertiesSearchFilters* searchFilters() const { return filters_; }
  PaginatedPropertiesList* pagedList() const { return paged_; }
  PropertiesList* residentialList() const { return residential_; }
  PropertiesList* commercialList() const { return commercial_; }
  RecentPropertiesList* recentList() const { return recent_; }
  PropertiesList* teamList() const { return team_; }
  // Selects a tab as a press on its button does.
  void selectTab(int index);

  // The actions menu of a property with its top-left corner at `at` − (100, 0).
  QMenu* showPropertyActions(const std::shared_ptr<brenk::Property>& property, QPoint at);
  AddPropertyDialog* showAddPropertyDialog();
  FilterDialog* showFilterDialog();
  void openProperty(const std::shared_ptr<brenk::Property>& property);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void refreshContent();
  void refreshLists();
  void refreshTeam();
  void publishActions();
  QWidget* buildMobileHeader();
  QWidget* errorView(const QString& message, std::function<void()> retry);

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  BackNavigation back_;
  bool compact_ = false;
  int tabCount_ = 4;
  int currentTab_ = 0;
  QWidget* frameHost_ = nullptr;
  QWidget* frame_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* state_ = nullptr;  // the spinner or error view on show
  QWidget* main_ = nullptr;
  PropertiesSearchFilters* filters_ = nullptr;
  QWidget* switcherHost_ = nullptr;
  PropertiesTabSwitcher* switcher_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  PaginatedPropertiesList* paged_ = nullptr;
  PropertiesList* residential_ = nullptr;
  PropertiesList* commercial_ = nullptr;
  RecentPropertiesList* recent_ = nullptr;
  QStackedWidget* teamPage_ = nullptr;
  PropertiesList* team_ = nullptr;
  QPointer<QMenu> menu_;
  QString shownState_;
  brenk::ProviderSubscription properties_;
  brenk::ProviderSubscription paginated_;
  brenk::ProviderSubscription filtered_;
  brenk::ProviderSubscription recentWatch_;
  brenk::ProviderSubscription teamWatch_;
  brenk::ProviderSubscription route_;
};

}  // namespace kestrova
