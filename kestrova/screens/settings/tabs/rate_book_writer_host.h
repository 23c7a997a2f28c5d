#pragma once

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include "brenk_common/models/product.h"
#include "brenk_common/utils/json.h"

class QWidget;

namespace kestrova {

// What the rate book's writing side reads from and asks of the view it writes for: the view's
// scope and shown page, and the few changes a write makes to that page.
class RateBookWriterHost {
 public:
  // The widget the writing side's dialogs and toasts belong to.
  virtual QWidget* hostWidget() = 0;
  virtual const QString& scope() const = 0;
  virtual const QList<brenk::Product>& products() const = 0;
  virtual qint64 totalCount() const = 0;
  virtual int currentPage() const = 0;
  virtual const QSet<QString>& selectedIds() const = 0;
  virtual void clearSelection() = 0;
  // Shows the page as loading until the next load ends.
  virtual void showLoading() = 0;
  // Moves to `page` and loads it; done once the load is applied or its failure shown.
  virtual QCoro::Task<> loadPage(int page) = 0;
  // A saved product's changes applied to the shown page.
  virtual void applySavedChanges(const QString& productId, const brenk::Json& changes) = 0;
  // The writing side's own state changed: busy flags, rate files or staged files.
  virtual void writingStateChanged() = 0;

 protected:
  ~RateBookWriterHost() = default;
};

}  // namespace kestrova
