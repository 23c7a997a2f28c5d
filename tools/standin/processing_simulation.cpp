#include "tools/standin/processing_simulation.h"

#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kProcessingImages = "assessment-images";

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
    if (++reads_[assessmentId] % 2 != 0) return;
  }
  for (Json image : routes::referring(store, kProcessingImages, "assessment", assessmentId)) {
    const std::string next = nextStep(image.value("status", std::string()));
    if (next.empty()) continue;
    image["status"] = next;
    image["updatedAt"] = nowIso8601();
    store.put(kProcessingImages, image["id"].get<std::string>(), image);
    if (next == "SUCCEEDED") {
      const Json item = detectedDamage(image, assessmentId);
      store.put("damage-items", item["id"].get<std::string>(), item);
    }
  }
}

void ProcessingSimulation::queueUnstartedPhotos(DocumentStore& store, const std::string& assessmentId) {
  for (Json image : routes::referring(store, kProcessingImages, "assessment", assessmentId)) {
    if (image.value("status", std::string("NOT_STARTED")) != "NOT_STARTED") continue;
    image["status"] = "QUEUED";
    image["updatedAt"] = nowIso8601();
    store.put(kProcessingImages, image["id"].get<std::string>(), image);
  }
}

}  // namespace standin
