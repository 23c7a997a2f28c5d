/*
 * Fills out one property, found by its name, with photos, documents, a tender assessment, two
 * claims and a damage assessment. The property must already be in the store, or nothing happens.
 * Files come first: their bytes go to the object store, their records to "s3-objects", and copies
 * of those records into the property's own lists. The three parts have separate checks for earlier
 * work, so a later call adds what is absent without repeating the rest.
 */
#include <algorithm>

#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"
#include "tools/standin/srp_verifier.h"

namespace standin {

namespace {

constexpr const char* kPropertyFilesBucket = "kestrova-files";

// One row of the demo file table. The pointers refer to string literals, so rows can be copied
// freely and nothing needs releasing.
struct PropertyFile {
  // Serves both as the key in "s3-objects" and as the id looked for in the property's list, so
  // changing it makes an already seeded file count as a new one.
  const char* id;
  const char* source;    // in the demo folder
  const char* keyName;   // the last segment of its key, which the detail screen shows as its name
  const char* contentType;
  // Names the property field that receives the record and also picks the folder in the object key;
  // a value other than "images" lands under /documents/.
  const char* listKey;   // "images" or "documents"
  const char* createdAt;
};

const PropertyFile kPropertyFiles[] = {
    {"demo-property-photo-front", "property_front.jpg", "front_elevation.jpg", "image/jpeg", "images",
     "2025-03-04T09:20:00.000Z"},
    {"demo-property-photo-roof", "roof_photo.jpg", "north_roof.jpg", "image/jpeg", "images", "2025-03-04T09:24:00.000Z"},
    {"demo-property-photo-garden", "property_garden.jpg", "rear_garden.jpg", "image/jpeg", "images",
     "2025-03-04T09:31:00.000Z"},
    {"demo-property-doc-inspection", "building_survey.pdf", "Building_inspection_report.pdf", "application/pdf",
     "documents", "2025-03-05T10:00:00.000Z"},
    {"demo-property-doc-insurance", "insurance_certificate.pdf", "Certificate_of_insurance.pdf", "application/pdf",
     "documents", "2025-03-06T14:15:00.000Z"},
};

// The stored-object record of one demo file, its bytes put under the property's folder.
std::optional<Json> storePropertyFile(StandinServer& server, const std::string& propertyId, const PropertyFile& file) {
  // A record from an earlier run is reused as it is, without reading the demo file or putting its
  // bytes again. This covers a property whose list has lost the entry while the object is still
  // recorded.
  if (auto stored = server.store().get("s3-objects", file.id)) return stored;
  const std::optional<std::string> bytes = readDemoFile(file.source);
  // An unreadable demo file leaves no object and no record behind, so the caller can skip it and a
  // later run can try again.
  if (!bytes) return std::nullopt;
  // Converting to std::string compares the text; comparing the two char pointers would compare
  // addresses.
  const std::string folder = std::string(file.listKey) == "images" ? "/images/" : "/documents/";
  // For the front photo this gives "properties/", the property's id, then
  // "/images/front_elevation.jpg". The key uses keyName, not the name of the source file.
  const std::string key = "properties/" + propertyId + folder + file.keyName;
  // The bytes go in before the record is written, because the check at the top takes a record as
  // proof that the object is there.
  server.objects().put(kPropertyFilesBucket, key, *bytes);
  const Json object{{"id", file.id},
                    {"bucket", kPropertyFilesBucket},
                    {"key", key},
                    {"contentType", file.contentType},
                    {"size", bytes->size()},
                    {"fileHash", toHex(sha256(*bytes))},
                    {"createdAt", file.createdAt},
                    {"updatedAt", file.createdAt}};
  server.store().put("s3-objects", file.id, object);
  return object;
}

// Stores an assessment with the role that makes `user` its owner. The role id follows from the
// assessment id, for example "role-demo-property-tender", so it is the same on each run.
void putOwnedAssessment(DocumentStore& store, const Json& user, const Json& assessment) {
  const std::string id = assessment["id"].get<std::string>();
  store.put("assessments", id, assessment);
  Json role = routes::newRole(routes::refTo(user), "OWNER", "ASSESSMENT", "assessment", Json{{"id", id}});
  role["id"] = "role-" + id;
  store.put("assessment-user-roles", role["id"].get<std::string>(), role);
}

}  // namespace

void seedDemoPropertyDetail(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  auto properties = store.findBy("properties", "name", "12 Harbour Street");
  if (properties.empty() || user.value("id", std::string()).empty()) return;
  // This is a copy, and if several properties share the name the first one found is used. Changes
  // to it reach the store through the put after the file loop.
  Json property = properties.front();
  const std::string propertyId = property["id"].get<std::string>();
  const Json propertyRef{{"id", propertyId}};

  bool changed = false;
  for (const PropertyFile& file : kPropertyFiles) {
    // The list is copied out, extended and assigned back below; a property without the field
    // starts from an empty array.
    Json list = property.value(file.listKey, Json::array());
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const Json& entry) { return entry.value("id", std::string()) == file.id; });
    if (listed) continue;
    const std::optional<Json> object = storePropertyFile(server, propertyId, file);
    if (!object) continue;
    list.push_back(*object);
    property[file.listKey] = std::move(list);
    changed = true;
  }
  // One write covers all the files added, and a run that adds none leaves the stored property
  // alone.
  if (changed) store.put("properties", propertyId, property);

  // The tender has its own check, apart from the claims, so either can be seeded when the other is
  // already there.
  if (!store.get("assessments", "demo-property-tender")) {
    putOwnedAssessment(store, user,
                       Json{{"id", "demo-property-tender"},
                            {"name", "Roof replacement tender"},
                            {"category", "TENDERASSESSMENT"},
                            {"description", "Quotes for replacing the terracotta roof and the box gutter"},
                            {"status", "IN_PROGRESS"},
                            {"dateInspected", "2025-03-08T09:00:00.000Z"},
                            {"property", propertyRef},
                            {"createdAt", "2025-03-08T09:00:00.000Z"},
                            {"updatedAt", "2025-03-10T16:30:00.000Z"}});
  }
  // The storm claim stands for the whole group below: once it exists, the second claim and the
  // ceiling assessment are skipped too, even if they have since been removed.
  if (store.get("events", "demo-property-claim-storm")) return;
  // Two claims on the property; the ceiling assessment belongs to the first, is listed by the
  // second too and names the property itself, so the history shows it once.
  const Json storm{{"id", "demo-property-claim-storm"},
                   {"name", "Storm damage - March 2025"},
                   {"claimNumber", "CLM-2025-0301"},
                   {"eventType", "PROPERTY"},
                   {"status", "IN_PROGRESS"},
                   {"dateOfLoss", "2025-03-02T22:00:00.000Z"},
                   {"dateOfClaim", "2025-03-03T08:30:00.000Z"},
                   {"property", propertyRef},
                   {"createdAt", "2025-03-03T08:30:00.000Z"},
                   {"updatedAt", "2025-03-03T08:30:00.000Z"}};
  const Json water{{"id", "demo-property-claim-water"},
                   {"name", "Water ingress - hallway"},
                   {"claimNumber", "CLM-2025-0302"},
                   {"eventType", "PROPERTY"},
                   {"status", "UNDER_REVIEW"},
                   {"dateOfLoss", "2025-03-02T23:00:00.000Z"},
                   {"dateOfClaim", "2025-03-04T11:00:00.000Z"},
                   {"property", propertyRef},
                   {"assessments", Json::array({Json{{"id", "demo-property-ceiling"}}})},
                   {"createdAt", "2025-03-04T11:00:00.000Z"},
                   {"updatedAt", "2025-03-04T11:00:00.000Z"}};
  store.put("events", storm["id"].get<std::string>(), storm);
  // This claim names the ceiling assessment by id before that assessment is put; the id here and
  // the one below must stay equal for the link to resolve.
  store.put("events", water["id"].get<std::string>(), water);
  putOwnedAssessment(store, user,
                     Json{{"id", "demo-property-ceiling"},
                          {"name", "Hallway ceiling and gutter"},
                          {"category", "DAMAGEASSESSMENT"},
                          {"description", "Water stain in the hallway ceiling below a blocked box gutter outlet"},
                          {"status", "UNDER_REVIEW"},
                          {"dateInspected", "2025-03-05T10:00:00.000Z"},
                          {"property", propertyRef},
                          {"event", Json{{"id", storm["id"]}}},
                          {"createdAt", "2025-03-05T10:00:00.000Z"},
                          {"updatedAt", "2025-03-06T12:00:00.000Z"}});
}

}  // namespace standin
