/*
 * Builds the demo account's claims: two properties, three pictures in the object storage, 25
 * claims that alternate between the properties, and a short agent conversation about the first
 * claim. The properties and pictures come first because the claims refer to them by id and by key.
 * Which optional fields, photos and statuses a claim gets follows from its index, so the mix is
 * the same on each run while the dates are counted back from now. Nothing here looks for records
 * of an earlier run, so it is meant to be called once for a data folder.
 */
#include <cstdio>
#include <string>

#include "tools/standin/demo_seed.h"
#include "tools/standin/demo_seed_dashboard.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using routes::newRole;
using routes::refTo;

// Small evidence pictures (80 × 60 PNG): a roof, water on a floor, a cracked wall.
constexpr unsigned char kRoofPng[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,80,0,0,0,60,8,2,0,0,0,126,69,170,219,0,0,0,195,73,68,65,84,120,218,237,213,187,13,128,32,20,70,97,22,178,177,182,118,68,135,112,8,107,39,113,14,159,81,19,163,194,69,145,139,39,249,59,78,243,229,22,152,170,233,126,53,3,24,48,96,192,128,1,3,6,12,24,48,96,192,128,1,3,6,12,24,176,243,234,50,31,86,21,217,178,84,193,179,115,221,6,14,43,55,129,157,87,224,105,227,147,74,240,14,224,10,222,154,248,193,50,216,125,31,29,216,239,146,246,253,215,96,111,128,184,15,11,126,1,32,239,223,3,7,2,136,251,167,192,159,1,196,189,16,28,63,236,182,183,1,107,186,164,125,127,4,43,3,120,252,231,70,55,192,189,7,156,60,56,85,216,89,15,24,112,106,224,182,169,127,53,192,128,1,3,6,12,24,48,96,192,128,1,3,6,12,24,48,96,192,234,215,3,191,102,140,185,153,107,135,119,0,0,0,0,73,69,78,68,174,66,96,130};
constexpr unsigned char kWaterPng[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,80,0,0,0,60,8,2,0,0,0,126,69,170,219,0,0,0,142,73,68,65,84,120,218,237,213,177,9,128,48,20,69,209,63,157,67,56,132,67,56,132,67,56,147,181,141,75,168,149,26,176,22,124,7,82,189,238,144,144,91,219,186,68,157,2,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,6,126,1,247,227,124,63,221,48,53,203,207,198,138,210,62,192,9,218,11,28,162,61,198,138,210,158,55,28,165,109,63,173,132,231,45,75,178,36,75,178,36,75,178,36,75,178,36,75,178,36,75,178,36,75,178,36,75,178,36,75,178,36,75,178,36,75,159,142,59,187,247,16,66,193,203,178,187,0,0,0,0,73,69,78,68,174,66,96,130};
constexpr unsigned char kCrackPng[] = {137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,80,0,0,0,60,8,2,0,0,0,126,69,170,219,0,0,1,77,73,68,65,84,120,218,237,218,61,14,194,48,12,5,96,159,137,133,133,219,51,179,112,34,64,29,64,40,141,29,231,207,126,182,148,145,33,159,104,19,187,126,244,124,220,67,45,74,112,130,19,156,224,4,39,56,193,251,192,183,235,37,28,248,88,225,192,65,216,159,119,56,148,249,123,104,5,97,255,159,210,240,236,194,181,132,109,62,189,135,81,217,76,225,129,199,230,43,45,48,179,180,180,132,97,183,213,210,0,236,230,230,193,187,89,217,45,249,101,119,181,135,30,217,189,253,176,59,51,13,217,174,35,118,161,91,82,239,216,5,155,42,59,86,108,218,190,153,36,251,110,221,189,101,118,115,105,41,7,216,100,147,250,127,147,24,12,154,169,255,112,98,49,166,216,131,239,225,138,199,8,123,216,135,120,137,220,130,121,252,228,129,125,224,247,178,231,142,90,42,242,93,236,69,179,165,162,124,139,121,245,48,173,248,192,175,100,239,156,30,110,97,155,24,151,174,52,219,154,15,47,144,27,29,136,207,147,219,77,0,76,122,195,173,71,30,134,159,234,62,50,30,236,29,46,151,187,9,181,8,43,54,86,238,44,197,35,47,209,207,240,46,99,75,173,109,217,239,111,188,230,180,116,77,248,123,249,14,166,41,190,186,32,36,241,144,15,173,126,51,84,214,82,194,6,12,151,214,217,152,105,218,138,25,57,62,92,100,227,231,165,161,238,97,133,57,80,34,62,28,248,88,47,196,194,39,150,229,76,216,83,0,0,0,0,73,69,78,68,174,66,96,130};

// The size is kept beside the pointer because PNG data contains zero bytes and cannot be measured
// like a C string.
struct DemoPicture {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
// Claims take pictures from the front, so a claim with one photo shows the roof. The sizeof has to
// be taken here, on the arrays themselves; on the struct's pointer it would give the pointer's
// size.
const DemoPicture kPictures[] = {
    {"north-roof.png", kRoofPng, sizeof kRoofPng},
    {"hallway-water.png", kWaterPng, sizeof kWaterPng},
    {"lounge-wall-crack.png", kCrackPng, sizeof kCrackPng},
};

// Statuses and names both have ten entries and are picked by the same index, so they stay paired:
// claims 0, 10 and 20 are all "Storm damage" and "IN_PROGRESS". Changing the length of one list
// breaks up these pairs.
constexpr const char* kStatuses[] = {"IN_PROGRESS", "NOT_STARTED", "UNDER_REVIEW", "SUCCEEDED", "DRAFT",
                                     "SUBMITTED",   "APPROVED",    "QUEUED",       "CANCELLED", "REJECTED"};
constexpr const char* kNames[] = {"Storm damage",  "Burst pipe",      "Hail storm",  "Tree fall",    "Kitchen fire",
                                  "Flooded garage", "Roof leak",      "Wind damage", "Impact damage", "Mould"};
// Repeated values set the share of each type: of 25 claims, 15 are "PROPERTY", five "COMMERCIAL"
// and five "OTHER". The type is picked apart from the property, so it need not match the kind of
// building.
constexpr const char* kTypes[] = {"PROPERTY", "PROPERTY", "COMMERCIAL", "PROPERTY", "OTHER"};

// Stores the property together with a role record that makes the user its owner; `propertyOwner`
// is only a text and does not link to an account. Returns the stamped record because the claims
// need its id for their reference.
Json property(DocumentStore& store, const Json& user, const char* name, const char* address, const char* owner,
              const char* insurer, const char* type) {
  Json doc = routes::stamped(Json{{"name", name},
                                  {"address", address},
                                  {"propertyOwner", owner},
                                  {"insurer", insurer},
                                  {"propertyType", type},
                                  {"country", "AU"}});
  store.put("properties", doc["id"].get<std::string>(), doc);
  const Json role = newRole(user, "OWNER", "PROPERTY", "property", refTo(doc));
  store.put("property-user-roles", role["id"].get<std::string>(), role);
  return doc;
}

// What the service extracts from a claim's documents, as the JSON text it stores.
std::string extractedDetails(int i) {
  // The index makes the values differ from claim to claim: i = 4 gives policy "POL-448104" and
  // year 1989. The date of loss keeps only the first ten characters of the time text, the year,
  // month and day.
  Json details{{"incidentDescription", "Heavy rain overwhelmed the box gutter and water came through the ceiling"},
               {"dateOfLoss", demoTimeAgo(12 + i).substr(0, 10)},
               {"weather", i % 2 ? "Rain" : "Strong wind"},
               {"claimType", ""},
               {"constructionType", "Timber frame, brick veneer"},
               {"roofType", "Concrete tile"},
               {"yearBuilt", 1985 + i},
               {"squareMeter", 182.5},
               {"policyNumber", "POL-" + std::to_string(448100 + i)},
               {"insurer", "Southern Cross Mutual"},
               {"assessorNotes", "Access through the side gate"},
               {"emergencyRepairs", i % 3 == 0}};
  // The result is a JSON text, so `extractedDetails` holds a string inside the claim and a reader
  // has to parse it a second time.
  return details.dump();
}

}  // namespace

void seedDemoClaims(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string bucket = "kestrova-files";
  // The order matters for the loop below: claims with an even index belong to the first property,
  // those with an odd index to the second.
  const Json homes[] = {
      property(store, user, "27 Lake Drive", "27 Lake Drive, Rotorua 3010", "Aroha Wilson", "Southern Cross Mutual",
               "RESIDENTIAL"),
      property(store, user, "Harbour Business Park", "Unit 5, 40 Quay Street, Auckland 1010", "Quay Holdings Ltd",
               "Pacific Commercial Insurance", "COMMERCIAL"),
  };
  // The bytes are stored once for each picture, and the photo records of many claims name the same
  // key. The keys built here and in the photo loop must stay equal, or the photos point at
  // nothing.
  for (const auto& picture : kPictures) {
    putStoredObject(server, bucket, std::string("claims/demo/") + picture.name,
                    std::string(reinterpret_cast<const char*>(picture.bytes), picture.size));
  }
  // A higher index means an older claim, by two and a half days a step. Claims 0, 12 and 24 have
  // all the optional parts at once: description, summary, extracted details and photos.
  for (int i = 0; i < 25; ++i) {
    const Json& home = homes[i % 2];
    char number[24];
    // Runs from "CLM-2025-0101" to "CLM-2025-0125"; that is 13 characters and the closing zero,
    // well within the buffer.
    std::snprintf(number, sizeof number, "CLM-2025-%04d", 101 + i);
    // From the eleventh claim on the names repeat with a number: "Storm damage 2".
    std::string name = kNames[i % std::size(kNames)];
    // Claims 10 to 19 get " 2" and claims 20 to 24 get " 3". The literal ten stands for the length
    // of kNames, so both have to change together to keep the names distinct.
    if (i >= 10) name.append(1, ' ').append(std::to_string(i / 10 + 1));
    // The loss lies two days before the claim, and the creation time set further down one day
    // after it. For i = 4 that is a loss 14 days ago, a claim 12 days ago and a record made 11
    // days ago.
    Json event{{"name", name},
               {"claimNumber", number},
               {"eventType", kTypes[i % std::size(kTypes)]},
               {"status", kStatuses[i % std::size(kStatuses)]},
               {"dateOfClaim", demoTimeAgo(2 + i * 2.5)},
               {"dateOfLoss", demoTimeAgo(4 + i * 2.5)},
               {"property", refTo(home)}};
    // Claim 7 has no number and claim 11 no claim date. The fields are removed, not emptied, so
    // pages meet records where the key itself is absent.
    if (i == 7) event.erase("claimNumber");
    if (i == 11) event.erase("dateOfClaim");
    if (i % 3 == 0) event["description"] = "The insured reports water entering the building during the storm.";
    if (i % 4 == 0) {
      event["claimSummary"] =
          "Storm-related water ingress through the roof with ceiling and carpet damage in two rooms.";
    }
    if (i % 2 == 0) event["extractedDetails"] = extractedDetails(i);
    Json images = Json::array();
    // Three photos when i % 4 is 0, one when it is 1, otherwise none, in which case `images` is
    // still stored as an empty array. The count must not exceed the length of kPictures, which is
    // indexed without a check.
    for (int p = 0; p < (i % 4 == 0 ? 3 : i % 4 == 1 ? 1 : 0); ++p) {
      const DemoPicture& picture = kPictures[p];
      Json object = routes::stamped(Json{{"bucket", bucket},
                                         {"key", std::string("claims/demo/") + picture.name},
                                         {"contentType", "image/png"},
                                         {"size", picture.size}});
      Json photo = routes::stamped(Json{{"s3Object", object}});
      // The second photo stays without a name, so a claim with three photos shows "Photo 1", an
      // unnamed one and "Photo 3".
      if (p != 1) photo["name"] = std::string("Photo ") + std::to_string(p + 1);
      images.push_back(photo);
    }
    event["images"] = images;
    event = routes::stamped(event);
    // Set after stamping so that the time in the past is the one that is stored.
    event["createdAt"] = demoTimeAgo(1 + i * 2.5);
    store.put("events", event["id"].get<std::string>(), event);
    if (i == 0) noteDemoRoute(store, "/claims/:eventId", Json{{"eventId", event["id"]}});

    if (i == 0) {
      // The agent already talked about the newest claim.
      const Json session{{"session_id", newId()},
                         {"agent_type", "build"},
                         {"event_uid", event["id"]},
                         {"user_uid", user["id"]},
                         {"created_at", demoTimeAgo(0.5)}};
      // The session is stored under its own session_id, while each message gets an id from
      // stamping and finds its session through the session_id field. The session in turn points to
      // the claim and the user.
      store.put("agent-sessions", session["session_id"].get<std::string>(), session);
      const Json messages[] = {
          {{"session_id", session["session_id"]},
           {"role", "user"},
           {"content", "What should I check first at this property?"}},
          {{"session_id", session["session_id"]},
           {"role", "assistant"},
           {"content",
            "Start with the **roof and box gutter** above the hallway:\n\n- look for blocked outlets\n- check the "
            "ceiling for sagging\n- photograph the water line on the walls"}},
      };
      for (const Json& message : messages) {
        Json doc = routes::stamped(message);
        store.put("agent-messages", doc["id"].get<std::string>(), doc);
      }
    }
  }
}

}  // namespace standin
