#pragma once

#include <QCoroTask>
#include <QStackedWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"

namespace kestrova {

class PropertyHeader;

// A property's own page ("/properties/:propertyId", opened with the record): the header with
// the total value, and the tabs "Property Details", "Contacts", "Assessment History",
// "Documents" and "Team" (a bottom bar of "Info", "Contacts", "History", "Files", "Team" below
// 768 pixels, each page then under a header of its own). The app bar carries "Edit property"
// and, on wide windows, "Delete property". It shows the record it was given and loads the
// property again only after an assessment was created from the history.
class PropertyDetailScreen : public QWidget {
  Q_OBJECT

 public:
  PropertyDetailScreen(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                       ShellRouting routing, QWidget* parent = nullptr);
  ~PropertyDetailScreen() override;

  const std::shared_ptr<brenk::Property>& property() const { return property_; }
  int currentTab() const { return currentTab_; }
  bool isCompact() const { return compact_; }
  void selectTab(int index);
  // The labels of the tab switcher (wide) or of the bottom bar (narrow).
  QStringList tabLabels() const;
  QWidget* page(int index) const;
  // The header on show (on narrow windows the current page's).
  PropertyHeader* header() const;

  QCoro::Task<> refreshProperty();
  QCoro::Task<> downloadDocument(std::shared_ptr<brenk::S3Object> document);
  // Opens the add-contact dialog; an added contact reloads the contacts tab.
  void addContact();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  QWidget* buildTab(int index);
  void publishActions();
  void viewAssessment(const std::shared_ptr<brenk::Assessment>& assessment);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  ShellRouting routing_;
  QString route_;
  bool compact_ = false;
  int currentTab_ = 0;
  QWidget* frameHost_ = nullptr;
  QWidget* frame_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QList<QAbstractButton*> tabButtons_;
  QList<QWidget*> pageWidgets_;
  QList<PropertyHeader*> headers_;
  brenk::ProviderSubscription routeWatch_;
  std::function<QCoro::Task<>()> contactsRefresh_;
};

}  // namespace kestrova
