/*
 * Seeds the assessments that hold photos: one with damage, line items and a measurement, a basic
 * one with two photos, and three dated snapshots of the first. The pictures are drawn in code,
 * encoded as PNG and stored under the hash of their bytes, so no image files are needed. A photo
 * is stored before the records that point to it, and those link back by id. The whole set hangs on
 * the presence of "demo-photos": when that assessment exists, nothing is written.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/standin/demo_png.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"
#include "tools/standin/srp_verifier.h"

namespace standin {

namespace {
constexpr const char* kDemoBucket = "kestrova-files";
}  // namespace

// Lies outside the unnamed namespaces because the ticket seed calls it too. The id names the
// object record, while the place of the bytes follows from their hash, so two ids with equal bytes
// share one key.
Json storeDemoBytes(StandinServer& server, const std::string& id, const std::string& bytes,
                    const std::string& contentType) {
  const std::string digest = toHex(sha256(bytes));
  const std::string key = "content/sha256/" + digest;
  server.objects().put(kDemoBucket, key, bytes);
  Json object = routes::stamped(Json{{"id", id},
                                     {"bucket", kDemoBucket},
                                     {"key", key},
                                     {"contentType", contentType},
                                     {"size", bytes.size()},
                                     {"fileHash", digest}});
  server.store().put("s3-objects", id, object);
  return object;
}

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

// A small picture: a vertical blend between two colours with a darker patch where the demo's
// damage box lies, so the photos tell apart at a glance.
std::string demoPicture(Rgb top, Rgb bottom, int seed) {
  const int width = 160, height = 120;
  std::vector<std::uint8_t> rgb;
  // Three bytes for each pixel: 160 x 120 x 3 = 57600.
  rgb.reserve(width * height * 3);
  for (int y = 0; y < height; ++y) {
    // Dividing by height - 1 makes t run from exactly 0 in the first row to exactly 1 in the last,
    // so both given colours appear unmixed at the edges.
    const double t = static_cast<double>(y) / (height - 1);
    for (int x = 0; x < width; ++x) {
      // A disc of radius 18 whose centre moves with the seed. Seed 1 puts it at (50 + 17, 45 + 11)
      // = (67, 56); seed 4 wraps round to (50 + 68 % 60, 45 + 44 % 30) = (58, 59). For seeds from
      // 0 up the centre stays within 50 to 109 across and 45 to 74 down, so the disc never touches
      // the border.
      const bool patch = std::hypot(x - (50 + seed * 17 % 60), y - (45 + seed * 11 % 30)) < 18;
      const double shade = patch ? 0.55 : 1.0;
      // The blend lies between two byte values and the shade does not exceed 1, so the result fits
      // in a byte; the cast drops the fraction. For the kitchen ceiling at the centre of its
      // patch, t is 56 / 119 and red is (236 - 56 x 0.4706) x 0.55 = 115.3, stored as 115. The
      // bytes are pushed as red, green, blue, row by row, the layout the encoder is handed.
      rgb.push_back(static_cast<std::uint8_t>((top.r + (bottom.r - top.r) * t) * shade));
      rgb.push_back(static_cast<std::uint8_t>((top.g + (bottom.g - top.g) * t) * shade));
      rgb.push_back(static_cast<std::uint8_t>((top.b + (bottom.b - top.b) * t) * shade));
    }
  }
  return encodeRgbPng(width, height, rgb);
}

Json storePicture(StandinServer& server, const std::string& id, const std::string& bytes) {
  return storeDemoBytes(server, id, bytes, "image/png");
}

// The document must already hold a string id, which becomes its key.
void putDoc(DocumentStore& store, const char* collection, const Json& doc) {
  store.put(collection, doc["id"].get<std::string>(), doc);
}

// Draws, stores and records one photo. The seed moves the dark patch and also sets the
// authenticity value, so the seeds 1 to 6 used below give 89 to 94.
Json photo(StandinServer& server, const std::string& assessmentId, const std::string& id, const char* name,
           const Json& location, const char* status, Rgb top, Rgb bottom, int seed) {
  const Json object = storePicture(server, id + "-file", demoPicture(top, bottom, seed));
  // The image refers to its object by id alone, unlike the ticket and tender files, which embed
  // the whole object record.
  Json image = routes::stamped(Json{{"id", id},
                                    {"name", name},
                                    {"isChecked", false},
                                    {"status", status},
                                    {"authenticity", 88 + seed},
                                    {"image", Json{{"id", object["id"]}}},
                                    {"assessment", Json{{"id", assessmentId}}}});
  // A photo without a place has no location key at all, instead of one set to null.
  if (!location.is_null()) image["location"] = location;
  putDoc(server.store(), "assessment-images", image);
  return image;
}

// Builds the record but does not store it; the caller passes it to putDoc. The id and the two
// links are set last, so they win over fields of the same name.
Json damage(const std::string& assessmentId, const Json& image, const std::string& id, Json fields) {
  Json item = routes::stamped(std::move(fields));
  item["id"] = id;
  item["assessment"] = Json{{"id", assessmentId}};
  item["assessmentImage"] = Json{{"id", image["id"]}};
  return item;
}

Json lineItem(const std::string& assessmentId, const std::string& id, Json fields, const Json* image) {
  Json item = routes::stamped(std::move(fields));
  item["id"] = id;
  item["approved"] = false;
  item["assessment"] = Json{{"id", assessmentId}};
  // A null pointer means the item belongs to the assessment as a whole, as the drying equipment
  // does.
  if (image) item["assessmentImage"] = Json{{"id", (*image)["id"]}};
  // Both numbers must be among the fields, since a missing one reads as null and the conversion
  // throws. Whole numbers are accepted: two ceiling sheets at 48.0 give 96.
  const double before = item["quantity"].get<double>() * item["unitPrice"].get<double>();
  item["costBeforeMargin"] = before;
  // No margin is applied here, so both costs are the same, unlike in the demo scope.
  item["cost"] = before;
  return item;
}

// Stores the assessment and then an owner role for the user that refers to it by id. The
// assessment is taken by value because it is stamped before it is stored.
void ownedAssessment(DocumentStore& store, const Json& user, Json assessment) {
  assessment = routes::stamped(std::move(assessment));
  putDoc(store, "assessments", assessment);
  putDoc(store, "assessment-user-roles",
         routes::newRole(user, "OWNER", "ASSESSMENT", "assessment", Json{{"id", assessment["id"]}}));
}

// "demo-photos": a damage assessment whose photos lie in a kitchen (labelled "Kitchen" and
// " Kitchen "), a bathroom (still processing) and nowhere in particular (not started), with damage
// items, a scope of works and a measurement.
void seedPhotoAssessment(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string id = "demo-photos";
  // Goes in first; the photos, damage items and line items that follow refer to this id.
  ownedAssessment(store, user,
                  Json{{"id", id},
                       {"name", "Water leak - kitchen and bathroom"},
                       {"category", "DAMAGEASSESSMENT"},
                       {"description", "A burst pipe behind the kitchen wall; water reached the bathroom"},
                       {"status", "DRAFT"},
                       {"country", "AU"}});
  // The photo workspace's page in the screen tour and for links into the demo data.
  noteDemoRoute(store, "/assessments/:id", Json{{"id", id}});
  const Json ceiling = photo(server, id, "demo-photos-kitchen-ceiling", "Kitchen ceiling", "Kitchen", "SUCCEEDED",
                             {236, 228, 214}, {180, 164, 140}, 1);
  const Json bench = photo(server, id, "demo-photos-kitchen-bench", "Kitchen bench", " Kitchen ", "SUCCEEDED",
                           {214, 222, 230}, {120, 132, 150}, 2);
  // The returned image is not kept, because no damage or line item points to this photo.
  photo(server, id, "demo-photos-bathroom-wall", "Bathroom wall", "Bathroom", "QUEUED", {220, 236, 236},
        {110, 150, 160}, 3);
  const Json entry = photo(server, id, "demo-photos-front-entry", "Front entry", Json(), "NOT_STARTED",
                           {240, 232, 220}, {150, 120, 96}, 4);
  (void)entry;

  // The ceiling carries two damage items and the bench one, so both a shared and a single photo
  // can be seen.
  putDoc(store, "damage-items",
         damage(id, ceiling, "demo-photos-damage-stain",
                Json{{"name", "Water stain on ceiling"},
                     {"description", "Brown ring stain about **40 cm** across, plaster soft to touch."},
                     {"damageType", "MOISTURE_WATER"},
                     {"damageCause", "ACCIDENTAL"},
                     {"severity", "High"},
                     {"policyPayoutType", "SUDDEN"},
                     {"materials", "Plasterboard"},
                     {"boundingBox", Json::array({18, 20, 52, 58})},
                     {"codeCompliances",
                      Json::array({Json{{"id", "demo-photos-cc-1"},
                                        {"code", "AS 3740"},
                                        {"description", "Waterproofing of wet areas"},
                                        {"category", "SPECIFIC"},
                                        {"status", "NON_COMPLIANT"}},
                                   Json{{"id", "demo-photos-cc-2"},
                                        {"code", "NCC F1.7"},
                                        {"description", "Wet area construction"},
                                        {"category", "GENERAL"},
                                        {"status", "REQUIRED"}}})}}));
  putDoc(store, "damage-items",
         damage(id, ceiling, "demo-photos-damage-crack",
                Json{{"name", "Hairline crack"},
                     {"damageType", "EXPANSION_CONTRACTION"},
                     {"severity", "Low"},
                     {"policyPayoutType", "GRADUAL"},
                     {"boundingBox", Json::array({60, 10, 90, 30})}}));
  putDoc(store, "damage-items",
         damage(id, bench, "demo-photos-damage-cabinet",
                Json{{"name", "Swollen cabinet base"},
                     {"description", "Particle board has swollen along the kick board."},
                     {"damageType", "MOISTURE_WATER"},
                     {"severity", "Medium"},
                     {"boundingBox", Json::array({30, 55, 75, 95})}}));

  putDoc(store, "line-items",
         lineItem(id, "demo-photos-li-ceiling",
                  Json{{"name", "Replace ceiling sheet"}, {"lineItemType", "MATERIAL"}, {"quantity", 2},
                       {"unit", "sheet"}, {"unitPrice", 48.0}, {"orderKey", 1}},
                  &ceiling));
  putDoc(store, "line-items",
         lineItem(id, "demo-photos-li-cabinet",
                  Json{{"name", "Replace cabinet base"}, {"lineItemType", "LABOUR"}, {"quantity", 3},
                       {"unit", "hour"}, {"unitPrice", 85.0}, {"orderKey", 2}},
                  &bench));
  putDoc(store, "line-items",
         lineItem(id, "demo-photos-li-dry",
                  Json{{"name", "Drying equipment hire"}, {"lineItemType", "EQUIPMENT"}, {"quantity", 3},
                       {"unit", "day"}, {"unitPrice", 60.0}, {"orderKey", 3}},
                  nullptr));

  // Tied to the ceiling photo, where the 0.4 width agrees with the 40 cm stain described above.
  putDoc(store, "image-measurement-results",
         routes::stamped(Json{{"id", "demo-photos-measurement"},
                              {"method", "MANUAL"},
                              {"assessmentImage", Json{{"id", ceiling["id"]}}},
                              {"measurements", Json::array({Json{{"id", "demo-photos-measurement-1"},
                                                                 {"name", "Stain width"},
                                                                 {"width", 0.4},
                                                                 {"type", "LINEAR"}}})}}));
  // Called once the photos are in the store, among them one QUEUED and one NOT_STARTED.
  ProcessingSimulation::follow(store, id);
}

// "demo-basic": a basic assessment with two photos, one short of its limit of three.
void seedBasicAssessment(StandinServer& server, const Json& user) {
  const std::string id = "demo-basic";
  ownedAssessment(server.store(), user,
                  Json{{"id", id},
                       {"name", "Quick check - garage door"},
                       {"category", "BASICASSESSMENT"},
                       {"status", "DRAFT"},
                       {"country", "AU"}});
  // The seeds go on from those of the photo assessment, so these pictures and their patches differ
  // from the earlier ones.
  photo(server, id, "demo-basic-door", "Garage door", "Garage", "SUCCEEDED", {200, 200, 206}, {96, 96, 110}, 5);
  photo(server, id, "demo-basic-track", "Door track", "Garage", "SUCCEEDED", {226, 214, 200}, {120, 100, 90}, 6);
  ProcessingSimulation::follow(server.store(), id);
}

}  // namespace

void seedDemoWorkspace(StandinServer& server, const Json& user) {
  // This one check covers both assessments and the snapshots. A folder that has "demo-photos" but
  // lacks "demo-basic" does not get the latter added.
  if (server.store().get("assessments", "demo-photos")) return;
  seedPhotoAssessment(server, user);
  // Three earlier states of the photo assessment, a week apart.
  const Json photos = *server.store().get("assessments", "demo-photos");
  const char* const snapshotDays[] = {"2026-11-09T09:30:00Z", "2026-11-16T09:30:00Z", "2026-11-23T09:30:00Z"};
  // The limit must match the number of dates above.
  for (int i = 0; i < 3; ++i) {
    // A snapshot copies the assessment record alone; photos, damage items and line items are not
    // duplicated.
    Json snapshot = photos;
    // Roles are not carried into a snapshot. If the record has none, the call changes nothing.
    snapshot.erase("userRoles");
    snapshot["snapshotOf"] = "demo-photos";
    // Each copy needs its own id, or all three would be stored under the same key. The numbers run
    // from 1 to 3, oldest first.
    snapshot["id"] = "demo-photos-snapshot-" + std::to_string(i + 1);
    // Replaces the date copied from the assessment, which would be the same for all three.
    snapshot["createdAt"] = snapshotDays[i];
    server.store().put("assessment-snapshots", snapshot["id"].get<std::string>(), snapshot);
  }
  seedBasicAssessment(server, user);
}

}  // namespace standin
