/*
 * Fills the demo account's file library from one fixed table. For each row the bytes are made in
 * memory and stored through storeDemoBytes; the object description it returns then goes into the
 * row's record as "file", next to the owner's role. The kind in a row steers both the bytes and
 * the content type, so the two helpers that read it have to agree. The record of the first row
 * doubles as the sign that the library was seeded before.
 */
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "tools/standin/demo_png.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kLibraryFiles = "assessment-files";
// Serves as the key of the user record and as the user id in the shared file's role, so that the
// role points to a stored account.
constexpr const char* kColleagueId = "demo-files-colleague";

// One row of the table. Only path may be nullptr; description is dereferenced by the loop, so a
// row without one holds "" instead.
struct DemoLibraryFile {
  const char* id;
  const char* name;
  const char* path;  // nullptr: in no folder
  const char* kind;  // "pdf", "png", "csv", "md"
  const char* status;
  int daysAgo;
  const char* description;
};

// Goes back the given days plus days % 7 hours, so that the files don't all carry the same time of
// day: 40 gives 40 days and 5 hours, 7 gives exactly 7 days, 0 gives now. The literal Z is true
// because gmtime yields UTC.
std::string isoDaysAgo(int days) {
  const std::time_t at = std::time(nullptr) - std::time_t(days) * 86400 - std::time_t(days % 7) * 3600;
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&at));
  return text;
}

// A colour gradient that the seed shifts, so that pictures from different rows can be told apart.
std::string demoLibraryPng(int seed) {
  constexpr int kSide = 96;
  std::vector<std::uint8_t> rgb(std::size_t(kSide) * kSide * 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const std::size_t at = (std::size_t(y) * kSide + x) * 3;
      // The remainders keep each channel within a byte: red stays in 60 to 219, green in 90 to
      // 229. For seed 4 the top left pixel gets red 60 + 160 % 160 = 60, green 90 + 100 % 140 =
      // 190 and blue 150.
      rgb[at] = std::uint8_t(60 + (x * 2 + seed * 40) % 160);
      rgb[at + 1] = std::uint8_t(90 + (y + seed * 25) % 140);
      rgb[at + 2] = std::uint8_t(150 + ((x + y) / 3) % 90);
    }
  }
  return encodeRgbPng(kSide, kSide, rgb);
}

// Only pictures depend on the index and only notes on the row's name; the PDFs all hold the same
// plan and the price lists the same three items. A kind that isn't matched falls through to
// Markdown, as it does in contentTypeOf.
std::string demoLibraryBytes(const DemoLibraryFile& f, int index) {
  const std::string kind = f.kind;
  if (kind == "pdf") return demoPlanPdf();
  if (kind == "png") return demoLibraryPng(index);
  if (kind == "csv") {
    return "item,quantity,unit,rate\nPlasterboard,12,m2,38.50\nPaint,3,l,24.00\nSkirting,8,m,11.20\n";
  }
  return std::string("# ") + f.name + "\n\nNotes kept with the claim.\n\n- Measured on site\n- Photos attached\n";
}

// Takes the same kinds as demoLibraryBytes; a new kind needs a branch in both, or its bytes and
// its type disagree.
const char* contentTypeOf(const std::string& kind) {
  if (kind == "pdf") return "application/pdf";
  if (kind == "png") return "image/png";
  if (kind == "csv") return "text/csv";
  return "text/markdown";
}

}  // namespace

// The demo account's file library: folders "Invoices", "Invoices/" (the same folder typed with a
// trailing slash), "Invoices/2024" and "Clients/Acme", and files in no folder; PDFs, pictures, a
// price list and notes in several processing states; one file is shared with a colleague.
// Added once.
void seedDemoFiles(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  // This one id stands for the whole table. A row added later doesn't reach a store that already
  // holds demo-lib-01, and the id has to stay in the table.
  if (store.get(kLibraryFiles, "demo-lib-01")) return;
  // Checked apart from the library, so an existing colleague account is kept as it is.
  if (!store.get("users", kColleagueId)) {
    store.put("users", kColleagueId,
              routes::stamped(Json{{"id", kColleagueId},
                                   {"email", "sam.carter@example.com"},
                                   {"firstName", "Sam"},
                                   {"lastName", "Carter"},
                                   {"userType", "CONTRACTOR"},
                                   {"country", "AU"}}));
  }
  // The ids must be unique, since each is the record's key and the stem of its object's name.
  // Paths are stored just as typed here, and a row's position is the seed of its picture.
  static const DemoLibraryFile kFiles[] = {
      {"demo-lib-01", "Invoice 1041.pdf", "Invoices", "pdf", "SUCCEEDED", 2, "Plumbing repair, **paid** in full."},
      {"demo-lib-02", "Invoice 1042.pdf", "Invoices", "pdf", "INDEXING", 3, ""},
      {"demo-lib-03", "Invoice 1043.pdf", "Invoices", "pdf", "QUEUED", 4, "Awaiting the insurer's approval."},
      {"demo-lib-04", "Invoice 1044.pdf", "Invoices", "pdf", "ERRORED", 5, ""},
      {"demo-lib-05", "Receipt scan.png", "Invoices", "png", "SUCCEEDED", 6, ""},
      {"demo-lib-06", "Price list.csv", "Invoices", "csv", "SUCCEEDED", 7, "Supplier rates for *2025*."},
      {"demo-lib-07", "Invoice 0990.pdf", "Invoices/", "pdf", "SUCCEEDED", 40, ""},
      {"demo-lib-08", "Invoice 0991.pdf", "Invoices/", "pdf", "NOT_STARTED", 41, ""},
      {"demo-lib-09", "Invoice 2024-01.pdf", "Invoices/2024", "pdf", "SUCCEEDED", 300, ""},
      {"demo-lib-10", "Invoice 2024-02.pdf", "Invoices/2024", "pdf", "SUCCEEDED", 280, ""},
      {"demo-lib-11", "Invoice 2024-03.pdf", "Invoices/2024", "pdf", "SUMMARIZING", 260, ""},
      {"demo-lib-12", "Invoice 2024-04.pdf", "Invoices/2024", "pdf", "SUCCEEDED", 240, ""},
      {"demo-lib-13", "Annual summary.md", "Invoices/2024", "md", "SUCCEEDED", 200, "Totals by month."},
      {"demo-lib-14", "Quote sheet.csv", "Invoices/2024", "csv", "SUCCEEDED", 220, ""},
      {"demo-lib-15", "Acme contract.pdf", "Clients/Acme", "pdf", "SUCCEEDED", 12, "Signed service agreement."},
      {"demo-lib-16", "Acme site photo 1.png", "Clients/Acme", "png", "SUCCEEDED", 13, ""},
      {"demo-lib-17", "Acme site photo 2.png", "Clients/Acme", "png", "SUCCEEDED", 13, ""},
      {"demo-lib-18", "Acme meeting notes.md", "Clients/Acme", "md", "SUCCEEDED", 14, "Agreed the *scope* and dates."},
      {"demo-lib-19", "Acme variation.pdf", "Clients/Acme", "pdf", "IN_PROGRESS", 1, ""},
      {"demo-lib-20", "Acme rates.csv", "Clients/Acme", "csv", "SUCCEEDED", 15, ""},
      {"demo-lib-21", "Acme floor plan.pdf", "Clients/Acme", "pdf", "SUCCEEDED", 16, ""},
      {"demo-lib-22", "Insurance certificate.pdf", nullptr, "pdf", "SUCCEEDED", 30, "Public liability, renewed yearly."},
      {"demo-lib-23", "Business card.png", nullptr, "png", "SUCCEEDED", 31, ""},
      {"demo-lib-24", "To do.md", nullptr, "md", "SUCCEEDED", 0, "Follow up with the *insurer*."},
      {"demo-lib-25", "Mileage log.csv", nullptr, "csv", "SUCCEEDED", 9, ""},
      {"demo-lib-26", "Safety checklist.pdf", nullptr, "pdf", "SUCCEEDED", 60, ""},
      {"demo-lib-27", "Licence scan.png", nullptr, "png", "QUEUED", 90, ""},
      {"demo-lib-28", "Toolbox talk.md", nullptr, "md", "SUCCEEDED", 20, ""},
      {"demo-lib-29", "Supplier list.csv", nullptr, "csv", "SUCCEEDED", 22, ""},
      {"demo-lib-30", "Warranty terms.pdf", nullptr, "pdf", "SUCCEEDED", 120, ""},
  };
  // A missing name or e-mail becomes null through value(), while the id is read directly and has
  // to be there.
  const Json owner{{"id", user["id"]}, {"email", user.value("email", Json())},
                   {"firstName", user.value("firstName", Json())}, {"lastName", user.value("lastName", Json())}};
  int index = 0;
  for (const DemoLibraryFile& f : kFiles) {
    // The object is stored before the record that refers to it, under a name such as
    // "demo-lib-05-object". The index moves on for every row, whatever its kind.
    const Json object = storeDemoBytes(server, std::string(f.id) + "-object", demoLibraryBytes(f, index++),
                                       contentTypeOf(f.kind));
    Json file{{"id", f.id},
              {"name", f.name},
              {"status", f.status},
              {"file", object},
              {"createdAt", isoDaysAgo(f.daysAgo)},
              {"updatedAt", isoDaysAgo(f.daysAgo)}};
    // A file in no folder has no "path" key at all, rather than an empty one; an empty description
    // is left out the same way.
    if (f.path) file["path"] = f.path;
    if (*f.description) file["description"] = f.description;
    Json roles = Json::array({routes::newRole(owner, "OWNER", "ASSESSMENTFILE", "file", Json{{"id", f.id}})});
    // Wrapped in std::string so that the text is compared and not the pointers.
    if (std::string(f.id) == "demo-lib-15") {
      roles.push_back(routes::newRole(Json{{"id", kColleagueId}, {"email", "sam.carter@example.com"},
                                           {"firstName", "Sam"}, {"lastName", "Carter"}},
                                      "VIEWER", "ASSESSMENTFILE", "file", Json{{"id", f.id}}));
    }
    file["userRoles"] = std::move(roles);
    store.put(kLibraryFiles, f.id, file);
  }
}

}  // namespace standin
