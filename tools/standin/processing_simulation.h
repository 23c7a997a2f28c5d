#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "tools/standin/document_store.h"

namespace standin {

// Plays the service's photo pipeline for the assessments it follows (the demo ones): on every
// second read of such an assessment's file list each photo in QUEUED, IN_PREPROCESSING or
// IN_PROGRESS moves one step on, and a photo reaching SUCCEEDED gains one damage item. Tests
// switch it off and set statuses in the store themselves.
class ProcessingSimulation {
 public:
  static constexpr const char* kFollowed = "processing-simulations";

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

  // Follows an assessment's photos from now on (kept in the store, so a restart keeps it).
  static void follow(DocumentStore& store, const std::string& assessmentId);
  // Called by the file-list route before it answers.
  void onFileListRead(DocumentStore& store, const std::string& assessmentId);
  // A run of the assessment's analysis: its NOT_STARTED photos become QUEUED.
  static void queueUnstartedPhotos(DocumentStore& store, const std::string& assessmentId);

  // Documents: an index request queues the file; every later listing of its assessment's files
  // moves it one step, QUEUED -> INDEXING -> SUMMARIZING -> SUCCEEDED (with its summary written),
  // or ERRORED at the last step when its name holds "fail".
  static constexpr const char* kIndexJobs = "file-index-jobs";
  static constexpr const char* kFileSummaries = "file-summaries";
  static void queueIndexing(DocumentStore& store, const std::string& assessmentId, const std::string& fileId);
  void onDocumentListRead(DocumentStore& store, const std::string& assessmentId);

  // Scope runs of document assessments: the run queues the assessment; every later read of it
  // moves it one step, QUEUED -> IN_PROGRESS -> SUCCEEDED, and at SUCCEEDED a small scope of
  // line items (two header groups, one item with a child) is added.
  static constexpr const char* kScopeRuns = "scope-runs";
  static void queueScopeRun(DocumentStore& store, const std::string& assessmentId);
  void onAssessmentRead(DocumentStore& store, const std::string& assessmentId);

 private:
  std::atomic<bool> enabled_{true};
  std::mutex mutex_;
  std::map<std::string, long long> reads_;
};

}  // namespace standin
