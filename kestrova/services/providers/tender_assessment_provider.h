#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/models/measurement_ref.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/picked_file.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/providers/records_providers.h"
#include "kestrova/services/providers/tender_assessment_state.h"

namespace kestrova {

// The document workspace's timers: the processing poll and how long a jumped-to line item stays
// highlighted.
struct TenderAssessmentTimings {
  std::chrono::milliseconds pollPeriod{5000};
  std::chrono::milliseconds highlightDuration{3000};
};

// The one state holder of an open document ("tender") assessment (see ARCHITECTURE.md,
// "Document workspace"). The workspace screen, its tabs, the document viewer and the assistant's
// adapter reach the same controller by the assessment id. Every state change goes through one
// guarded setter, so once the controller is disposed answers still arriving change nothing.
class TenderAssessmentController : public brenk::StateController<TenderAssessmentState> {
 public:
  TenderAssessmentController(brenk::ProviderContainer& container, QString assessmentId,
                             TenderAssessmentTimings timings = {});
  ~TenderAssessmentController() override;

  const QString& assessmentId() const { return assessmentId_; }
  bool isPolling() const { return pollTimer_ != nullptr; }
  bool isDisposed() const { return disposed_; }
  // Cancels the poll and ignores every later state change.
  void dispose();

  // ---- loading, summaries and the processing poll
  // Loads the assessment (the given record may hold only its id, category and roles), its files
  // and line items; selects the first file; reads the summaries. A failure is kept as `error`.
  QCoro::Task<> loadAssessment(brenk::Assessment assessment);
  // Everything again for the loaded assessment (the line-item holder first); nothing before a load.
  QCoro::Task<> refresh();
  QCoro::Task<> refreshLineItems();
  // Asks the service for a freshly written all-files summary.
  QCoro::Task<> regenerateSummary();

  // ---- documents in and out
  // Stores each file content-addressed, creates its QUEUED file record and asks for its
  // indexing, one after the other; then lists the files again. A file over the upload limit
  // refuses the whole list before anything is read or sent. Raises the first failure (also kept
  // as `error`); records made before it stay on the service.
  QCoro::Task<> uploadFiles(QList<brenk::PickedFile> files);
  QCoro::Task<> uploadXFiles(QList<DroppedFile> files);
  // Attaches files of the user's library (then indexes each); an empty list does nothing.
  QCoro::Task<> appendFromFiles(QList<PickedLibraryFile> files);
  // Attaches a voice record's file record and indexes it.
  QCoro::Task<> appendFromRecord(RecordItem record);
  // Asks the service to index a file of the loaded assessment; raises when it refuses.
  QCoro::Task<> indexFile(QString fileId);
  // Marks the file QUEUED and indexes it again; on failure marks it ERRORED and raises.
  QCoro::Task<> retryIndexFile(brenk::AssessmentFile file);
  // Deletes the file on the service; the state changes only after a 200 answer.
  QCoro::Task<> deleteFile(brenk::AssessmentFile file);

  // ---- selection, navigation and line items
  void selectFile(std::shared_ptr<brenk::AssessmentFile> file);
  void selectPage(int page);
  void setCurrentTab(int index);
  void openMeasurement(std::shared_ptr<brenk::AssessmentFile> file);
  void closeMeasurement();
  void setHighlightedAnnotations(QSet<QString> ids);
  void clearHighlightedAnnotations();
  CitationJumpResult jumpToCitation(const brenk::LineItemCitation& citation);
  CitationJumpResult jumpToLineItem(const QString& lineItemId);
  void jumpToMeasurement(const brenk::MeasurementRef& ref, QSet<QString> annotationIds);
  // Saves the changes as one batch edit and reloads the line items; raises the save's failure.
  QCoro::Task<> updateLineItem(QString lineItemId, brenk::Json changes);
  // Deletes the line item on the service and drops it from the top level of `lineItems`. Never
  // raises: answers whether the service deleted it, with the failure's text when it did not
  // (a failure is also logged and reported).
  QCoro::Task<LineItemDeletion> deleteLineItem(QString lineItemId);

 private:
  using FileList = QList<std::shared_ptr<brenk::AssessmentFile>>;

  void apply(TenderAssessmentState::Changes changes);
  void stopPolling();
  bool isSomethingProcessing() const;
  void startPollingIfNeeded();
  QCoro::Task<> pollProcessingStatus();
  QCoro::Task<std::shared_ptr<brenk::Assessment>> fetchAssessment(brenk::Assessment given);
  QCoro::Task<FileList> fetchAssessmentFiles(QString assessmentId);
  QCoro::Task<> refreshLineItemsFromApi();
  QCoro::Task<std::optional<QString>> fetchAssessmentSummary(QString assessmentId, bool regenerate);
  QCoro::Task<> loadSummaryInBackground(QString assessmentId);
  QCoro::Task<> fetchFileSummaries();
  FileList preserveFileSummaries(FileList fresh) const;
  // The steps shared by the uploads: one file's store, record and index request.
  QCoro::Task<> uploadOne(QString assessmentId, QString name, QString extension, brenk::PickedFile file);
  QCoro::Task<> relistAfterChange();
  QCoro::Task<> attachAndIndex(QStringList fileIds, QString indexWarning);
  AssessmentNavRequest nextNav(AssessmentNavTarget target);

  QPointer<brenk::ProviderContainer> container_;
  QString assessmentId_;
  TenderAssessmentTimings timings_;
  QTimer* pollTimer_ = nullptr;
  bool pollTickRunning_ = false;
  bool disposed_ = false;
  int navigationCounter_ = 0;
};

// The timers new controllers get (tests shorten them).
extern const brenk::SettableProvider<TenderAssessmentTimings> tenderAssessmentTimingsProvider;
// One controller per assessment id, disposed when nothing watches or reads it any more.
extern const brenk::StateControllerProviderFamily<TenderAssessmentController, QString>
    tenderAssessmentControllerProvider;

}  // namespace kestrova
