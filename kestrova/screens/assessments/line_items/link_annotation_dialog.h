#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <functional>
#include <optional>

#include "kestrova/services/line_items/line_item_tree.h"

namespace brenk {
class ProviderContainer;
}

namespace kestrova::lineitems {

struct LinkAnnotationResult {
  QString lineItemId;
  bool link = true;  // false: remove the link
};

// "Link to line item": the scope's items in tree order, searchable by name; the items linked
// already show as chips whose remove mark unlinks them. One choice closes the dialog.
class LinkAnnotationDialog : public QDialog {
  Q_OBJECT

 public:
  LinkAnnotationDialog(QList<LineItemPtr> allItems, QList<LineItemPtr> linkedItems, QWidget* parent = nullptr);

  // Each root, then its children each followed by their own descendants.
  static QList<LineItemPtr> flatItems(const QList<LineItemPtr>& roots);

  std::optional<LinkAnnotationResult> result() const { return result_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* list() const { return list_; }
  // The ids of the rows shown for the search.
  QStringList listedIds() const;
  void choose(LinkAnnotationResult result);

 private:
  void refill();

  QList<LineItemPtr> flat_;
  QSet<QString> linkedIds_;
  QLineEdit* search_;
  QListWidget* list_;
  std::optional<LinkAnnotationResult> result_;
};

// Loads the scope, offers the dialog for the annotation and links or unlinks the chosen item on
// the service, with its toasts, the reload of the line items and `onDone` after a change.
QCoro::Task<> showLinkAnnotationDialog(brenk::ProviderContainer& container, QString annotationId, QString assessmentId,
                                       QWidget* context, std::function<void()> onDone = {});

}  // namespace kestrova::lineitems
