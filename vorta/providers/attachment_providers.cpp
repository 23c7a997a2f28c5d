/*
 * Loads, adds and removes the attachments of one issue, and gathers those of an issue together
 * with its descendants. An added file passes through the upload service, which calls back into
 * registerAttachment; that step creates the record and lists it through the notifier. The
 * coroutines copy the ids they need before suspending and check a QPointer before they touch the
 * notifier again, because it can be destroyed while a request is pending. The scoped list is
 * computed from the project's issue list and not from the notifiers.
 */
#include "vorta/providers/attachment_providers.h"

#include <QHash>
#include <QPointer>
#include <QSet>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/upload_services.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/module_session.h"
#include "vorta/services/issue_attachment_api.h"

using namespace brenk;

namespace vorta {

namespace {

// The registration step of the upload: the attachment is listed before the service indexes it.
QCoro::Task<std::optional<QString>> registerAttachment(std::shared_ptr<HttpClientWrapper> http, QString issueId,
                                                       UploadedFileData data, QPointer<AttachmentNotifier> holder,
                                                       std::shared_ptr<std::shared_ptr<AssessmentFile>> out,
                                                       std::function<void(const std::shared_ptr<AssessmentFile>&)> list) {
  const IssueAttachmentApi api(http);
  // The parameters are taken by value so that the coroutine frame owns them across this
  // suspension.
  auto registered = std::make_shared<AssessmentFile>(co_await api.add(issueId, std::move(data)));
  *out = registered;
  // If the notifier is gone by now, the attachment is still registered and handed out through the
  // shared slot; only the listing is skipped.
  if (holder) list(registered);
  co_return std::optional<QString>(registered->id);
}

}  // namespace

QCoro::Task<AttachmentList> AttachmentNotifier::build(Ref& ref) {
  // Copied before the first suspension, so no member is read after it.
  const QString issueId = issueId_;
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
  const IssueAttachmentApi api(http);
  const QList<AssessmentFile> files = co_await api.list(issueId);
  AttachmentList out;
  for (const AssessmentFile& file : files) out.push_back(std::make_shared<AssessmentFile>(file));
  co_return AttachmentList(out);
}

AttachmentList AttachmentNotifier::currentList() const {
  const AttachmentList* shown = state().valueOrNull();
  return shown ? *shown : AttachmentList();
}

void AttachmentNotifier::listAdded(const std::shared_ptr<AssessmentFile>& file) {
  ProviderContainer& holders = container();
  const auto detail = issueDetailProvider(issueId_);
  // The issue detail is extended only if its provider is alive and holds an issue; the notifier's
  // own list grows in either case.
  if (holders.isAlive(detail)) {
    const auto value = holders.read(detail);
    if (const std::shared_ptr<LineItem>* issue = value.valueOrNull(); issue && *issue) {
      // The record is edited through its shared pointer, so whoever holds the same LineItem sees
      // the new attachment. No new state is set on the detail provider here.
      QList<std::shared_ptr<AssessmentFile>> attachments = (*issue)->attachments;
      attachments.push_back(file);
      (*issue)->attachments = std::move(attachments);
    }
  }
  AttachmentList files = currentList();
  files.push_back(file);
  setState(AsyncValue<AttachmentList>::data(std::move(files)));
}

QCoro::Task<std::shared_ptr<AssessmentFile>> AttachmentNotifier::addAttachment(PickedFile file) {
  const QString issueId = issueId_;
  const QString name = file.name;
  QPointer<AttachmentNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  // A shared slot that carries the record out of the registration callback, since the upload
  // itself returns only an id.
  auto registered = std::make_shared<std::shared_ptr<AssessmentFile>>();
  // Named: a lambda temporary inside a co_await expression is destroyed twice by this compiler.
  FileRegistration registration = [http, issueId, self, registered](UploadedFileData data) {
    return registerAttachment(http, issueId, std::move(data), self, registered,
                              [self](const std::shared_ptr<AssessmentFile>& added) {
                                // Checked again at the call, as the callback holds only a weak
                                // pointer to the notifier.
                                if (self) self->listAdded(added);
                              });
  };
  QCoro::Task<std::optional<QString>> upload =
      FileUploadService::uploadAndIndexFile(std::nullopt, http, false, file, std::move(registration));
  const std::optional<QString> id = co_await std::move(upload);
  // Success needs both the id from the upload and the record left in the slot by the registration.
  if (!id || !*registered) {
    logWarning(QStringLiteral("AttachmentNotifier: upload failed for ") + name);
    co_return std::shared_ptr<AssessmentFile>();
  }
  co_return std::shared_ptr<AssessmentFile>(*registered);
}

QCoro::Task<> AttachmentNotifier::removeAttachment(std::shared_ptr<AssessmentFile> file) {
  if (!file) throw ArgumentError(QStringLiteral("file must not be null"));
  const QString issueId = issueId_;
  const QString fileId = file->id;
  QPointer<AttachmentNotifier> self(this);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref());
  const IssueAttachmentApi api(http);
  // A failed request throws here, so the code that changes the list below is not reached.
  co_await api.remove(issueId, fileId);
  if (!self) co_return;
  // Read after the request, not before it, so that changes made to the list in the meantime are
  // kept.
  AttachmentList files = self->currentList();
  files.removeIf([&](const std::shared_ptr<AssessmentFile>& entry) { return entry && entry->id == fileId; });
  self->setState(AsyncValue<AttachmentList>::data(std::move(files)));
}

QString ScopedAttachmentsKey::toString() const {
  // The length prefix keeps ids that contain a slash apart: project "a/b" with issue "c" gives
  // "3:a/b/c", while project "a" with issue "b/c" gives "1:a/b/c".
  return QString::number(projectId.size()) + QLatin1Char(':') + projectId + QLatin1Char('/') + issueId;
}

QList<ProjectFileEntry> scopedAttachments(const QList<std::shared_ptr<LineItem>>& issues, const QString& scopeId) {
  QHash<QString, QList<std::shared_ptr<LineItem>>> children;
  std::shared_ptr<LineItem> scope;
  for (const auto& issue : issues) {
    if (!issue) continue;
    // The first issue with the scope id is taken. If there is none, issues that name it as their
    // parent are still collected below.
    if (issue->id == scopeId && !scope) scope = issue;
    if (issue->parentLineItem && !issue->parentLineItem->id.isEmpty()) {
      children[issue->parentLineItem->id].push_back(issue);
    }
  }
  QList<std::shared_ptr<LineItem>> collected;
  if (scope) collected.push_back(scope);
  // Each id is walked once, so parent links that loop back cannot repeat the walk.
  QSet<QString> walked;
  QList<QString> stack{scopeId};
  while (!stack.isEmpty()) {
    // Taking from the end walks depth first. The order matters only for entries with equal names,
    // because the final sort is stable.
    const QString id = stack.takeLast();
    if (walked.contains(id)) continue;
    walked.insert(id);
    for (const auto& child : children.value(id)) {
      // Keeps an already walked issue from being collected twice. If A is the scope and A and B
      // are each other's parent, A collects B, and B then skips A.
      if (walked.contains(child->id)) continue;
      collected.push_back(child);
      stack.push_back(child->id);
    }
  }
  QList<ProjectFileEntry> entries;
  for (const auto& issue : collected) {
    for (const auto& attachment : issue->attachments) {
      if (attachment) entries.push_back(ProjectFileEntry{attachment, nullptr, ProjectFileEntry::taskSource(*issue), issue});
    }
  }
  sortFileEntriesByName(entries);
  return entries;
}

const ControllerProviderFamily<AttachmentNotifier, QString> attachmentProvider(
    QStringLiteral("attachmentProvider"),
    [](const QString& issueId) { return std::make_unique<AttachmentNotifier>(issueId); }, Lifetime::KeepAlive);

const FutureProviderFamily<QList<ProjectFileEntry>, ScopedAttachmentsKey> scopedAttachmentsProvider(
    QStringLiteral("scopedAttachmentsProvider"),
    [](Ref& ref, const ScopedAttachmentsKey& key) -> QCoro::Task<QList<ProjectFileEntry>> {
      // The key arrives by reference, so it is copied into the coroutine frame before the wait.
      const ScopedAttachmentsKey scope = key;
      // Watching the issue list, not just reading it, is what ties this result to later changes of
      // that list.
      const IssueList issues = co_await ref.watchFuture(issueProvider(scope.projectId));
      co_return scopedAttachments(issues, scope.issueId);
    },
    Lifetime::KeepAlive);

}  // namespace vorta
