#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

#include "brenk_common/models/policy.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

using PolicyList = QList<std::shared_ptr<brenk::Policy>>;

// One stored policy document as the service registers it.
struct PolicyDocumentUpload {
  QString bucket;
  QString key;  // the object that holds the content
  QString contentType;
  qint64 size = 0;
  brenk::Json toRequestBody() const;
};

// The signed-in user's insurance policies (follows the session) and their changes. Every change
// loads the list again; failures are plain errors "Failed to <action>: <cause>".
class PolicyNotifier : public brenk::AsyncController<PolicyList> {
 public:
  QCoro::Task<PolicyList> build(brenk::Ref& ref) override;
  QCoro::Task<> updatePolicy(QString description, QString name, std::shared_ptr<brenk::Policy> policy);
  // Stores the document (once per content, typed by its extension), registers it in the
  // user's files and attaches it.
  QCoro::Task<> addDocumentToPolicy(brenk::PickedFile file, std::shared_ptr<brenk::Policy> policy);
  QCoro::Task<> removeDocumentFromPolicy(brenk::S3Object document, std::shared_ptr<brenk::Policy> policy);
};

extern const brenk::ControllerProvider<PolicyNotifier> policyProvider;
// One policy of the list by id, or none.
extern const brenk::FutureProviderFamily<std::shared_ptr<brenk::Policy>, QString> policyByIdProvider;

}  // namespace kestrova
