#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"

namespace kestrova {

// The tabs a navigation request can bring into view, in this order: the first value opens the
// Measure tab, any later one the Line Items tab.
enum class AssessmentNavTarget { measure, lineItems };

// A request to bring a tab into view. Consumers act on a request whose sequence differs from the
// one they saw before; sequences run 1, 2, 3, ... over a controller's life.
struct AssessmentNavRequest {
  AssessmentNavTarget target = AssessmentNavTarget::measure;
  int sequence = 0;
  friend bool operator==(const AssessmentNavRequest&, const AssessmentNavRequest&) = default;
};

// Outcomes of a citation jump, in this order: the first three show the Measure tab, the next
// three are failures with a message each, `lineItem` needs nothing further; `photo` is the photo
// workspace's: the cited photo is selected.
enum class CitationJumpResult {
  documentFile,
  documentPage,
  highlightedMeasurement,
  unsupportedImage,
  missingFile,
  missingTarget,
  lineItem,
  photo,
};

// How a line item's delete ended: whether the service deleted it, and why not.
struct LineItemDeletion {
  bool deleted = false;
  QString error;
  explicit operator bool() const { return deleted; }
};

// One file of a desktop drop: its local path, and its bytes when the drop carries them.
struct DroppedFile {
  QString path;
  std::optional<QByteArray> bytes;
};

// One file chosen from the user's files library: the file record's id and its name.
struct PickedLibraryFile {
  QString id;
  QString name;
  friend bool operator==(const PickedLibraryFile&, const PickedLibraryFile&) = default;
};

// QUEUED, IN_PROGRESS, IN_PREPROCESSING, INDEXING and SUMMARIZING: the service still works on a
// document.
bool isTenderProcessingStatus(std::optional<brenk::ProcessingStatus> status);
// QUEUED and IN_PROGRESS: a scope run of the assessment is under way.
bool isScopeRunStatus(std::optional<brenk::ProcessingStatus> status);

// What the document workspace of one assessment shows. Immutable and without value equality:
// every copy is a change for its watchers. Records are shared, so a summary written into a file
// record is seen by every holder of it.
struct TenderAssessmentState {
  std::shared_ptr<brenk::Assessment> assessment;
  QList<std::shared_ptr<brenk::AssessmentFile>> files;  // the service's order
  std::shared_ptr<brenk::AssessmentFile> selectedFile;
  int selectedPage = 0;  // zero-based
  QList<std::shared_ptr<brenk::LineItem>> lineItems;
  std::optional<QString> allFilesSummary;
  bool isLoading = false;
  bool isRegeneratingSummary = false;
  std::optional<QString> error;
  // 0 Overview, 1 Measure, 2 Line Items, 3 Files, 4 Team, 5 Memory, 6 Reports, 7 Quote Requests,
  // 8 Customer Quotes.
  int currentTabIndex = 0;
  std::shared_ptr<brenk::AssessmentFile> measurementFile;
  std::optional<int> measurementPage;
  QSet<QString> highlightedAnnotationIds;
  QSet<QString> highlightedLineItemIds;
  int lineItemScrollToken = 0;
  std::optional<AssessmentNavRequest> navigationRequest;

  // The state a load starts from: the initial one with `isLoading` set.
  static TenderAssessmentState loading();

  // Fields a copy changes; a field left out keeps its value. The six nullable fields take a
  // nested value, so {nullptr} or {std::nullopt} clears them. `assessment` is never cleared: a
  // null given for it keeps the loaded one.
  struct Changes {
    std::optional<std::shared_ptr<brenk::Assessment>> assessment = std::nullopt;
    std::optional<QList<std::shared_ptr<brenk::AssessmentFile>>> files = std::nullopt;
    std::optional<std::shared_ptr<brenk::AssessmentFile>> selectedFile = std::nullopt;
    std::optional<int> selectedPage = std::nullopt;
    std::optional<QList<std::shared_ptr<brenk::LineItem>>> lineItems = std::nullopt;
    std::optional<std::optional<QString>> allFilesSummary = std::nullopt;
    std::optional<bool> isLoading = std::nullopt;
    std::optional<bool> isRegeneratingSummary = std::nullopt;
    std::optional<std::optional<QString>> error = std::nullopt;
    std::optional<int> currentTabIndex = std::nullopt;
    std::optional<std::shared_ptr<brenk::AssessmentFile>> measurementFile = std::nullopt;
    std::optional<std::optional<int>> measurementPage = std::nullopt;
    std::optional<QSet<QString>> highlightedAnnotationIds = std::nullopt;
    std::optional<QSet<QString>> highlightedLineItemIds = std::nullopt;
    std::optional<int> lineItemScrollToken = std::nullopt;
    std::optional<std::optional<AssessmentNavRequest>> navigationRequest = std::nullopt;
  };
  TenderAssessmentState copyWith(Changes changes) const;

  // Measure mode is on while both the file and the page are set.
  bool isMeasureMode() const { return measurementFile && measurementPage.has_value(); }
  // Any file in a processing status.
  bool hasProcessingFiles() const;
  // Files exist, one of them succeeded, and there is no line item yet.
  bool hasIndexedFilesWithoutScope() const;
};

}  // namespace kestrova
