/*
 * Moves photos, uploaded documents and scope runs through their statuses without any background
 * work: reads of a list or an assessment act as the clock. A static queue or follow call leaves a
 * marker record or a QUEUED status in the store, and the matching read handler finds it, advances
 * the status one step and writes the results once the end is reached. The store holds all progress
 * except the count of file-list reads, which lives in memory under the mutex. Switching the
 * simulation off stops the read handlers, while the static calls still write to the store.
 */
#include "tools/standin/processing_simulation.h"

#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kProcessingImages = "assessment-images";

// An empty result means the status has no next step, so the caller leaves such a photo alone. This
// covers NOT_STARTED, SUCCEEDED and unknown words.
std::string nextStep(const std::string& status) {
  if (status == "QUEUED") return "IN_PREPROCESSING";
  if (status == "IN_PREPROCESSING") return "IN_PROGRESS";
  if (status == "IN_PROGRESS") return "SUCCEEDED";
  return {};
}

// What the pipeline finds on a photo it has finished.
Json detectedDamage(const Json& image, const std::string& assessmentId) {
  Json item = routes::stamped(Json::object());
  item["name"] = "Detected damage";
  item["description"] = "Damage found while the photo was analysed.";
  item["damageType"] = "IMPACT";
  item["severity"] = "Medium";
  item["boundingBox"] = Json::array({30, 30, 70, 70});
  item["assessment"] = Json{{"id", assessmentId}};
  item["assessmentImage"] = routes::refTo(image);
  return item;
}

}  // namespace

void ProcessingSimulation::follow(DocumentStore& store, const std::string& assessmentId) {
  store.put(kFollowed, assessmentId, Json{{"id", assessmentId}});
}

void ProcessingSimulation::onFileListRead(DocumentStore& store, const std::string& assessmentId) {
  if (!enabled_ || !store.get(kFollowed, assessmentId)) return;
  {
    std::lock_guard lock(mutex_);
    // The first read of an assessment gives 1 and stops here, the second gives 2 and goes on, so a
    // QUEUED photo is IN_PREPROCESSING after read 2, IN_PROGRESS after read 4 and SUCCEEDED after
    // read 6. The lock covers just this counter, and the store is called without it.
    if (++reads_[assessmentId] % 2 != 0) return;
  }
  for (Json image : routes::referring(store, kProcessingImages, "assessment", assessmentId)) {
    const std::string next = nextStep(image.value("status", std::string()));
    if (next.empty()) continue;
    image["status"] = next;
    image["updatedAt"] = nowIso8601();
    store.put(kProcessingImages, image["id"].get<std::string>(), image);
    // A finished photo has no next step, so this branch is reached once per run through the
    // statuses and adds one damage item.
    if (next == "SUCCEEDED") {
      const Json item = detectedDamage(image, assessmentId);
      store.put("damage-items", item["id"].get<std::string>(), item);
    }
  }
}

void ProcessingSimulation::queueUnstartedPhotos(DocumentStore& store, const std::string& assessmentId) {
  for (Json image : routes::referring(store, kProcessingImages, "assessment", assessmentId)) {
    // A photo without a status counts as NOT_STARTED; photos already under way or finished keep
    // theirs.
    if (image.value("status", std::string("NOT_STARTED")) != "NOT_STARTED") continue;
    image["status"] = "QUEUED";
    image["updatedAt"] = nowIso8601();
    store.put(kProcessingImages, image["id"].get<std::string>(), image);
  }
}

namespace {

std::string nextDocumentStep(const std::string& status, bool fails) {
  if (status == "QUEUED") return "INDEXING";
  if (status == "INDEXING") return "SUMMARIZING";
  if (status == "SUMMARIZING") return fails ? "ERRORED" : "SUCCEEDED";
  return {};
}

Json scopeItem(const std::string& assessmentId, const std::string& name, const std::string& header, double quantity,
               const std::string& unit, double unitPrice) {
  Json item = routes::stamped(Json::object());
  item["name"] = name;
  item["location"] = header;
  item["lineItemType"] = "LABOUR";
  item["quantity"] = quantity;
  item["unit"] = unit;
  item["unitPrice"] = unitPrice;
  item["cost"] = quantity * unitPrice;
  item["costBeforeMargin"] = quantity * unitPrice;
  item["isChecked"] = true;
  item["assessment"] = Json{{"id", assessmentId}};
  return item;
}

}  // namespace

void ProcessingSimulation::queueIndexing(DocumentStore& store, const std::string& assessmentId,
                                         const std::string& fileId) {
  auto file = store.get("assessment-files", fileId);
  if (!file) return;
  (*file)["status"] = "QUEUED";
  (*file)["updatedAt"] = nowIso8601();
  store.put("assessment-files", fileId, *file);
  // The job is stored under the file's id, so a repeated request replaces it instead of adding a
  // second one, and the file starts again from QUEUED.
  store.put(kIndexJobs, fileId, Json{{"id", fileId}, {"assessment", Json{{"id", assessmentId}}}});
}

void ProcessingSimulation::onDocumentListRead(DocumentStore& store, const std::string& assessmentId) {
  if (!enabled_) return;
  for (const Json& job : routes::referring(store, kIndexJobs, "assessment", assessmentId)) {
    const std::string fileId = job["id"].get<std::string>();
    auto file = store.get("assessment-files", fileId);
    if (!file) {
      store.remove(kIndexJobs, fileId);
      continue;
    }
    const std::string name = file->value("name", std::string());
    // The match is case-sensitive: "fail-plan.pdf" ends as ERRORED, "Fail-plan.pdf" as SUCCEEDED.
    const std::string next = nextDocumentStep(file->value("status", std::string()), name.find("fail") != std::string::npos);
    // A status outside the chain, such as one set directly in the store, ends the job without
    // touching the file.
    if (next.empty()) {
      store.remove(kIndexJobs, fileId);
      continue;
    }
    (*file)["status"] = next;
    (*file)["updatedAt"] = nowIso8601();
    store.put("assessment-files", fileId, *file);
    if (next == "SUCCEEDED") {
      store.put(kFileSummaries, fileId,
                Json{{"id", fileId},
                     {"assessment", Json{{"id", assessmentId}}},
                     {"summary", "**" + name + "** was read and indexed: its text, line items and measurements are "
                                 "available to the assistant."}});
    }
    if (next == "SUCCEEDED" || next == "ERRORED") store.remove(kIndexJobs, fileId);
  }
}

void ProcessingSimulation::queueScopeRun(DocumentStore& store, const std::string& assessmentId) {
  auto assessment = store.get("assessments", assessmentId);
  if (!assessment) return;
  (*assessment)["status"] = "QUEUED";
  (*assessment)["updatedAt"] = nowIso8601();
  store.put("assessments", assessmentId, *assessment);
  store.put(kScopeRuns, assessmentId, Json{{"id", assessmentId}});
}

void ProcessingSimulation::onAssessmentRead(DocumentStore& store, const std::string& assessmentId) {
  if (!enabled_ || !store.get(kScopeRuns, assessmentId)) return;
  auto assessment = store.get("assessments", assessmentId);
  if (!assessment) {
    store.remove(kScopeRuns, assessmentId);
    return;
  }
  const std::string status = assessment->value("status", std::string());
  const std::string next = status == "QUEUED" ? "IN_PROGRESS" : status == "IN_PROGRESS" ? "SUCCEEDED" : "";
  if (next.empty()) {
    store.remove(kScopeRuns, assessmentId);
    return;
  }
  (*assessment)["status"] = next;
  (*assessment)["updatedAt"] = nowIso8601();
  store.put("assessments", assessmentId, *assessment);
  if (next != "SUCCEEDED") return;
  // With the run removed, later reads return at the top and add no second set of items.
  store.remove(kScopeRuns, assessmentId);
  // The costs come out as 1 x 850 = 850, 64 x 72.5 = 4640 and 12 x 38 = 456. The ridge item is
  // built after the roof item because it points to the id that one was given.
  const Json site = scopeItem(assessmentId, "Site establishment", "Preliminaries", 1, "item", 850);
  const Json roof = scopeItem(assessmentId, "Roof sheeting replacement", "Roofing", 64, "m2", 72.5);
  Json ridge = scopeItem(assessmentId, "Ridge capping", "Roofing", 12, "m", 38);
  ridge["parentLineItem"] = Json{{"id", roof["id"]}};
  for (const Json& item : {site, roof, ridge}) store.put("line-items", item["id"].get<std::string>(), item);
}

}  // namespace standin
