#pragma once

#include <QCoroTask>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "brenk_common/models/property.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The property's PDF documents: "Upload Document" (one PDF, stored once per content and attached
// unless already listed), and per document "View", "Download" (the page's actions) and "Delete"
// after a question. While an upload or a delete runs, uploading and deleting are off.
class PropertyDocumentsTab : public QWidget {
  Q_OBJECT

 public:
  using DocumentAction = std::function<void(const std::shared_ptr<brenk::S3Object>&)>;

  PropertyDocumentsTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property, bool compact,
                       DocumentAction onView, DocumentAction onDownload, QWidget* parent = nullptr);

  bool isBusy() const { return busy_; }
  QPushButton* uploadButton() const { return upload_; }
  // The names of the documents on show, in order.
  QStringList shownNames() const;
  QCoro::Task<> uploadDocument();
  QCoro::Task<> deleteDocument(std::shared_ptr<brenk::S3Object> document);

 private:
  void rebuild();
  void setBusy(bool busy);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::Property> property_;
  bool compact_;
  DocumentAction onView_;
  DocumentAction onDownload_;
  bool busy_ = false;
  QPushButton* upload_ = nullptr;
  QWidget* list_ = nullptr;
  QWidget* listBody_ = nullptr;
};

}  // namespace kestrova
