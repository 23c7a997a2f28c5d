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

 private:
  std::atomic<bool> enabled_{true};
  std::mutex mutex_;
  std::map<std::string, long long> reads_;
};

}  // namespace standin
