#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/models/policy.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/date_time.h"
#include "kestrova/screens/screen_navigation_support.h"

class QDialog;

namespace kestrova {

// How the policy page writes a document: its file name (the storage key after the last "/"),
// its extension (after the last ".", the whole name without one), its size and its times.
QString policyDocumentFileName(const brenk::S3Object& document);
QString policyDocumentExtension(const QString& fileName);
// "<n> B" below 1 KiB, "<x.y> KB" below 1 MiB, else "<x.y> MB"; no size counts as 0.
QString policyDocumentSizeText(std::optional<qint64> size);
// Day/month/year " at " hour:minute, as received (no change of zone): "5/3/2024 at 9:07".
QString policyTimeText(const brenk::DateTime& time);
// "1 document attached", "2 documents attached".
QString policyDocumentCountLine(int count);

// The page of one of the user's insurance policies ("/settings/policies/:policyId"): its
// overview and its documents, which the user uploads (PDF and Word), downloads and deletes,
// and the edit of its name and description. The page keeps no policy of its own: it follows
// the policy of its id in the policy list, which every change reloads. While it shows a policy
// it puts "Edit policy" and "Upload documents" into the app bar.
class PolicyDetailScreen : public QWidget {
  Q_OBJECT

 public:
  PolicyDetailScreen(brenk::ProviderContainer& container, QString policyId, ShellRouting routing,
                     QWidget* parent = nullptr);
  ~PolicyDetailScreen() override;

  const QString& policyId() const { return policyId_; }
  std::shared_ptr<brenk::Policy> shownPolicy() const { return policy_; }
  bool isUploading() const { return uploading_; }
  // The page actions' work, also reached from the page's own buttons.
  QDialog* openEditDialog();
  void uploadDocuments();
  void downloadDocument(const brenk::S3Object& document);
  void deleteDocument(const brenk::S3Object& document);

 private:
  void rebuild();
  void showPolicy(const std::shared_ptr<brenk::Policy>& policy);
  void publishActions();
  QWidget* buildOverview(const brenk::Policy& policy);
  QWidget* buildDocuments(const brenk::Policy& policy);
  QWidget* buildDocumentRow(const brenk::S3Object& document);
  QCoro::Task<> runUploads(std::shared_ptr<brenk::Policy> policy);
  QCoro::Task<> runDownload(brenk::S3Object document);
  QCoro::Task<> runDelete(brenk::S3Object document, std::shared_ptr<brenk::Policy> policy);

  brenk::ProviderContainer& container_;
  QString policyId_;
  ShellRouting routing_;
  QString route_;
  std::shared_ptr<brenk::Policy> policy_;
  bool uploading_ = false;

  QStackedWidget* pages_;
  QWidget* loadingPage_;
  QWidget* errorPage_;
  QLabel* errorText_;
  QWidget* missingPage_;
  QWidget* policyPage_;
  QVBoxLayout* policyColumn_;
  QWidget* policyContent_ = nullptr;
  brenk::ProviderSubscription lookup_;
};

}  // namespace kestrova
