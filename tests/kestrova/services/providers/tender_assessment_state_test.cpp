/*
 * Checks the plain state value behind a tender assessment workspace: copying it with selected
 * changes, its loading form, and the yes/no answers it derives from file statuses and line items.
 * The builders in the anonymous namespace supply files and a well-filled state. The table tests
 * build a fresh state for each row, so one row cannot affect the next.
 */
#include <gtest/gtest.h>

#include "kestrova/services/providers/tender_assessment_state.h"

using namespace kestrova;
using brenk::ProcessingStatus;

namespace {

// An empty status is passed through as it is, which lets a test describe a file that carries no
// status at all.
std::shared_ptr<brenk::AssessmentFile> tenderStateFile(const char* id, std::optional<ProcessingStatus> status) {
  auto file = std::make_shared<brenk::AssessmentFile>(QString::fromLatin1(id));
  file->status = status;
  return file;
}

// Sets each field that the copy test later clears, so a copy that loses one shows up as a
// difference. The two page numbers differ (2 and 3), so mixing them up would show as well.
TenderAssessmentState filledTenderState() {
  TenderAssessmentState state;
  state.assessment = std::make_shared<brenk::Assessment>(QStringLiteral("T1"));
  state.selectedFile = tenderStateFile("f1", ProcessingStatus::succeeded);
  state.allFilesSummary = QStringLiteral("summary");
  state.error = QStringLiteral("failed");
  state.measurementFile = tenderStateFile("img", ProcessingStatus::succeeded);
  state.measurementPage = 2;
  state.navigationRequest = AssessmentNavRequest{AssessmentNavTarget::lineItems, 4};
  state.selectedPage = 3;
  return state;
}

}  // namespace

TEST(TenderAssessmentStateTest, CopyClearsOnlyWhatIsExplicitlyNoneAndNeverTheAssessment) {
  const TenderAssessmentState state = filledTenderState();

  // With no change named, the copy must keep everything. The file comparisons are between shared
  // pointers, so they also require the copy to share the same file objects instead of duplicating
  // them.
  const TenderAssessmentState kept = state.copyWith({});
  EXPECT_EQ(kept.selectedFile, state.selectedFile);
  EXPECT_EQ(kept.allFilesSummary, state.allFilesSummary);
  EXPECT_EQ(kept.error, state.error);
  EXPECT_EQ(kept.measurementFile, state.measurementFile);
  EXPECT_EQ(kept.measurementPage, state.measurementPage);
  EXPECT_EQ(kept.navigationRequest, state.navigationRequest);
  EXPECT_EQ(kept.selectedPage, 3);
  EXPECT_TRUE(kept.isMeasureMode());

  // These changes are given but empty, which is different from being left out as in the copy
  // above: left out keeps the value, given as empty clears it. The designators have to follow the
  // order in which the fields are declared.
  const TenderAssessmentState cleared = state.copyWith({.assessment = std::shared_ptr<brenk::Assessment>(),
                                                        .selectedFile = std::shared_ptr<brenk::AssessmentFile>(),
                                                        .allFilesSummary = std::optional<QString>(),
                                                        .error = std::optional<QString>(),
                                                        .measurementFile = std::shared_ptr<brenk::AssessmentFile>(),
                                                        .measurementPage = std::optional<int>(),
                                                        .navigationRequest = std::optional<AssessmentNavRequest>()});
  EXPECT_EQ(cleared.assessment, state.assessment) << "the assessment is never cleared by a copy";
  EXPECT_FALSE(cleared.selectedFile);
  EXPECT_FALSE(cleared.allFilesSummary);
  EXPECT_FALSE(cleared.error);
  EXPECT_FALSE(cleared.measurementFile);
  EXPECT_FALSE(cleared.measurementPage);
  EXPECT_FALSE(cleared.navigationRequest);
  EXPECT_FALSE(cleared.isMeasureMode());
  // The page was not named in the changes, so it stays at 3 even though the file it went with is
  // gone.
  EXPECT_EQ(cleared.selectedPage, 3);

  const TenderAssessmentState loading = TenderAssessmentState::loading();
  EXPECT_TRUE(loading.isLoading);
  EXPECT_FALSE(loading.assessment);
}

TEST(TenderAssessmentStateTest, IndexedFilesWithoutScope) {
  struct Case {
    const char* name;
    QList<std::optional<ProcessingStatus>> statuses;
    int lineItems;
    bool expected;
  };
  // One succeeded file is enough even beside an errored one, and a single line item turns the
  // answer back to false.
  const Case cases[] = {
      {"no files", {}, 0, false},
      {"none succeeded", {ProcessingStatus::queued, ProcessingStatus::errored}, 0, false},
      {"one succeeded", {ProcessingStatus::errored, ProcessingStatus::succeeded}, 0, true},
      {"a line item exists", {ProcessingStatus::succeeded}, 1, false},
  };
  for (const Case& c : cases) {
    TenderAssessmentState state;
    int n = 0;
    // The pre-increment names the files "1", "2" and so on. The temporary byte array lives until
    // the end of the statement, long enough for the builder to copy the id into a QString.
    for (const auto& status : c.statuses) state.files.append(tenderStateFile(QByteArray::number(++n).constData(), status));
    for (int i = 0; i < c.lineItems; ++i) state.lineItems.append(std::make_shared<brenk::LineItem>());
    EXPECT_EQ(state.hasIndexedFilesWithoutScope(), c.expected) << c.name;
  }
}

TEST(TenderAssessmentStateTest, ProcessingStatuses) {
  const std::pair<std::optional<ProcessingStatus>, bool> cases[] = {
      {ProcessingStatus::queued, true},        {ProcessingStatus::inProgress, true},
      {ProcessingStatus::inPreProcessing, true}, {ProcessingStatus::indexing, true},
      {ProcessingStatus::summarizing, true},   {ProcessingStatus::preprocessed, false},
      {ProcessingStatus::succeeded, false},    {ProcessingStatus::errored, false},
      {ProcessingStatus::notStarted, false},   {std::nullopt, false},
  };
  for (const auto& [status, processing] : cases) {
    TenderAssessmentState state;
    // The succeeded file comes first, so a true result has to come from looking past it to the
    // second file. With no status on that second file the answer is false.
    state.files = {tenderStateFile("done", ProcessingStatus::succeeded), tenderStateFile("f", status)};
    EXPECT_EQ(state.hasProcessingFiles(), processing) << (status ? brenk::toWire(*status).toStdString() : "none");
  }
  // A scope run has a narrower set than file processing: indexing counts as processing for a file
  // in the table above but is not a scope run status.
  EXPECT_TRUE(isScopeRunStatus(ProcessingStatus::queued));
  EXPECT_TRUE(isScopeRunStatus(ProcessingStatus::inProgress));
  EXPECT_FALSE(isScopeRunStatus(ProcessingStatus::indexing));
}
