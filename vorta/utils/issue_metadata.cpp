/*
 * Converts the structured fields of an issue to and from the JSON block carried in its
 * description. Reading runs from the fenced block through the JSON parser to a field-by-field
 * reader; writing builds an object from the fields that hold something and appends it to the text.
 * Both directions repeat the same key names, so a key changed on one side only stops stored values
 * from loading.
 */
#include "vorta/utils/issue_metadata.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/text/metadata_fence.h"

namespace vorta {

namespace json = brenk::json;
using brenk::Json;

AcceptanceCriterion AcceptanceCriterion::fromJson(const Json& map) {
  AcceptanceCriterion criterion;
  // Null or absent values take the member defaults, so {"text": "x"} reads as a criterion not yet
  // done.
  criterion.text = json::optionalString(map, "text").value_or(QString());
  criterion.done = json::optionalBool(map, "done").value_or(false);
  return criterion;
}

Json AcceptanceCriterion::toJson() const {
  Json out = Json::object();
  out["text"] = json::toStd(text);
  out["done"] = done;
  return out;
}

const IssueMetadata& IssueMetadata::empty() {
  // Built on the first call and shared by reference afterwards; parse returns a copy of it.
  static const IssueMetadata kEmptyIssueMetadata;
  return kEmptyIssueMetadata;
}

namespace {

// Wrong kinds are treated in two ways: a number under "severity" raises and costs the whole
// record, while ["a", 3, "b"] under "reproSteps" keeps "a" and "b". A list key that holds no array
// is passed over.
IssueMetadata readIssueMetadata(const Json& map) {
  IssueMetadata meta;
  meta.severity = json::optionalString(map, "severity");
  if (const Json* steps = json::find(map, "reproSteps"); steps && steps->is_array()) {
    for (const Json& step : *steps) {
      if (step.is_string()) meta.reproSteps.append(json::toQString(step.get<std::string>()));
    }
  }
  meta.expectedBehavior = json::optionalString(map, "expectedBehavior");
  meta.actualBehavior = json::optionalString(map, "actualBehavior");
  meta.environment = json::optionalString(map, "environment");
  meta.userStoryAs = json::optionalString(map, "userStoryAs");
  meta.userStoryIWant = json::optionalString(map, "userStoryIWant");
  meta.userStorySoThat = json::optionalString(map, "userStorySoThat");
  if (const Json* criteria = json::find(map, "acceptanceCriteria"); criteria && criteria->is_array()) {
    for (const Json& criterion : *criteria) {
      if (criterion.is_object()) meta.acceptanceCriteria.append(AcceptanceCriterion::fromJson(criterion));
    }
  }
  meta.sprintGoal = json::optionalString(map, "sprintGoal");
  meta.epicGoal = json::optionalString(map, "epicGoal");
  meta.epicColorArgb = json::optionalInt(map, "epicColorArgb");
  return meta;
}

}  // namespace

IssueMetadata IssueMetadata::parse(const std::optional<QString>& description) {
  const std::optional<QString> captured = brenk::metadata_fence::firstBlock(description);
  if (!captured) return empty();
  try {
    // Parsing, the object check and the field reader share one handler, so a damaged block gives
    // the empty record and not one filled halfway.
    const Json decoded = json::parse(captured->toUtf8());
    return readIssueMetadata(json::requireObject(decoded, "metadata block"));
  } catch (const std::exception& e) {
    brenk::logWarning(QStringLiteral("IssueMetadata.parse failed: ") + brenk::errorText(e));
    return empty();
  }
}

QString IssueMetadata::stripMeta(const std::optional<QString>& description) {
  return brenk::metadata_fence::strip(description);
}

Json IssueMetadata::toJson() const {
  Json out = Json::object();
  json::putString(out, "severity", severity);
  if (!reproSteps.isEmpty()) out["reproSteps"] = json::fromStringList(reproSteps);
  json::putString(out, "expectedBehavior", expectedBehavior);
  json::putString(out, "actualBehavior", actualBehavior);
  json::putString(out, "environment", environment);
  json::putString(out, "userStoryAs", userStoryAs);
  json::putString(out, "userStoryIWant", userStoryIWant);
  json::putString(out, "userStorySoThat", userStorySoThat);
  // Leaving out an empty list loses nothing, since the reader turns an absent key back into an
  // empty list.
  if (!acceptanceCriteria.isEmpty()) {
    Json list = Json::array();
    for (const AcceptanceCriterion& criterion : acceptanceCriteria) list.push_back(criterion.toJson());
    out["acceptanceCriteria"] = std::move(list);
  }
  json::putString(out, "sprintGoal", sprintGoal);
  json::putString(out, "epicGoal", epicGoal);
  json::putValue(out, "epicColorArgb", epicColorArgb);
  return out;
}

QString IssueMetadata::embed(const QString& description) const {
  // The text should come from stripMeta: parse reads the first block, so an older one left in
  // place would hide the values appended here.
  return brenk::metadata_fence::append(description, toJson());
}

}  // namespace vorta
