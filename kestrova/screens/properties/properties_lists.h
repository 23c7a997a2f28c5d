#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "kestrova/screens/properties/property_rows_view.h"
#include "kestrova/services/properties/property_list_model.h"
#include "kestrova/services/providers/paginated_properties_provider.h"

namespace kestrova {

// What the lists of the properties page hand back to the page.
struct PropertiesListActions {
  PropertyRowActions rows;
  std::function<void()> add;           // "Add your first property"
  std::function<void()> nextPage;      // the paged list only
  std::function<void()> previousPage;  // the paged list only
};

// "All Properties": one server page with its paging controls, a loading cover while the page
// changes, and the empty state when a page holds nothing.
class PaginatedPropertiesList : public QWidget {
  Q_OBJECT

 public:
  PaginatedPropertiesList(bool compact, PropertiesListActions actions, QWidget* parent = nullptr);

  void setResult(const PaginatedPropertiesResult& result);
  PropertyRowsView* rows() const { return rows_; }
  PropertyListModel* model() const { return model_; }
  bool isShowingEmptyState() const;
  QWidget* loadingCover() const { return cover_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool compact_;
  PropertiesListActions actions_;
  PropertyListModel* model_;
  PropertyRowsView* rows_;
  QStackedLayout* stack_;
  QWidget* body_ = nullptr;
  QWidget* cover_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QAbstractButton* previous_ = nullptr;
  QAbstractButton* next_ = nullptr;
};

// "Residential", "Commercial" and "Team": a whole list held on the device.
class PropertiesList : public QWidget {
  Q_OBJECT

 public:
  PropertiesList(bool compact, PropertiesListActions actions, QWidget* parent = nullptr);

  void setProperties(const PropertyList& properties);
  PropertyRowsView* rows() const { return rows_; }
  PropertyListModel* model() const { return model_; }
  bool isShowingEmptyState() const;

 private:
  bool compact_;
  PropertyListModel* model_;
  PropertyRowsView* rows_;
  QStackedLayout* stack_;
  QLabel* summary_ = nullptr;
  QPushButton* next_ = nullptr;
};

// "Recently Added": up to five cards; their "more" button opens nothing.
class RecentPropertiesList : public QWidget {
  Q_OBJECT

 public:
  RecentPropertiesList(bool compact, PropertyRowActions actions, QWidget* parent = nullptr);

  void setProperties(const PropertyList& properties);
  PropertyRowsView* rows() const { return rows_; }
  PropertyListModel* model() const { return model_; }
  bool isShowingEmptyState() const;

 private:
  PropertyListModel* model_;
  PropertyRowsView* rows_;
  QStackedLayout* stack_;
};

}  // namespace kestrova
