/*
 * Draws a floor plan as a one-page PDF and a sketch of the same house as a PNG, both in memory,
 * and files them under one demo assessment. The plan's drawing commands are written first, then
 * wrapped in PDF objects with a table of their byte offsets. Seeding stores each file's bytes
 * before the record that refers to them, and adds a page record for the plan. It needs the
 * assessment to exist and stops if the plan is already stored.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/standin/demo_png.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kPlanAssessment = "demo-photos";
// Also the marker for the whole seed: once this record exists, neither the plan nor the sketch is
// stored again.
constexpr const char* kPlanFileId = "demo-photos-plan";
constexpr const char* kSketchFileId = "demo-photos-sketch";

// One millimetre on the sheet in points.
constexpr double kPlanPointsPerMm = 72.0 / 25.4;

std::string planNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// The drawing: a house of 24 × 15 m at 1:100 (1 m = 10 mm on the sheet) with four rooms, their
// names, a 5 m scale bar and the title block with the printed scale.
std::string planContentStream() {
  const double mm = kPlanPointsPerMm;
  const double left = 60 * mm, bottom = 70 * mm;  // the house's lower left corner on the sheet
  // Turns metres in the house into points on the sheet, at 10 mm per metre. PDF counts from the
  // lower left corner with y upwards, so at(10, 0) is 60 + 100 mm across and 70 mm up, written
  // "453.54 198.43".
  auto at = [&](double metresX, double metresY) {
    return planNumber(left + metresX * 10 * mm) + " " + planNumber(bottom + metresY * 10 * mm);
  };
  auto line = [&](double x1, double y1, double x2, double y2) { return at(x1, y1) + " m " + at(x2, y2) + " l S\n"; };
  // The text goes into a PDF string as it is, so it must hold no backslash or unbalanced
  // parenthesis. The position is in metres but the size is in points.
  auto label = [&](double x, double y, double size, const std::string& text) {
    return "BT /F1 " + planNumber(size) + " Tf " + at(x, y) + " Td (" + text + ") Tj ET\n";
  };
  std::string s;
  s += "2.5 w 0 0 0 RG\n";
  // The re operator takes a width and a height, not a second corner, so these are plain lengths:
  // 24 × 15 m is 240 × 150 mm.
  s += at(0, 0) + " " + planNumber(240 * mm) + " " + planNumber(150 * mm) + " re S\n";  // outer walls
  s += "1.2 w\n";
  s += line(10, 0, 10, 15);   // living | kitchen
  s += line(10, 8, 24, 8);    // kitchen / bedrooms
  s += line(17, 8, 17, 15);   // bedroom 1 | bedroom 2
  s += "0.5 w 0.35 0.35 0.35 RG\n";
  s += line(10, 3, 10, 4.2);  // a door swing mark
  // RG above set the colour of lines only; text is filled, so its colour is set with rg.
  s += "0 0 0 rg\n";
  s += label(3.2, 7.2, 14, "LIVING");
  s += label(15.5, 3.8, 14, "KITCHEN");
  s += label(12, 11.5, 14, "BED 1");
  s += label(19.3, 11.5, 14, "BED 2");
  // Scale bar: 5 m.
  s += "1 w 0 0 0 RG\n";
  // Negative metres lie below the house: the bar runs 30 mm under the wall and is 50 mm long,
  // which is 5 m at this scale.
  s += line(0, -3, 5, -3) + line(0, -3.3, 0, -2.7) + line(5, -3.3, 5, -2.7);
  s += label(0, -4.2, 9, "0") + label(4.8, -4.2, 9, "5 m");
  // Title block.
  const double blockX = 300 * mm, blockY = 15 * mm;
  // Placed in millimetres of the sheet rather than metres of the house, so it stays put if the
  // house moves.
  s += planNumber(blockX) + " " + planNumber(blockY) + " " + planNumber(105 * mm) + " " + planNumber(30 * mm) + " re S\n";
  s += "BT /F1 12 Tf " + planNumber(blockX + 5 * mm) + " " + planNumber(blockY + 19 * mm) +
       " Td (GROUND FLOOR PLAN) Tj ET\n";
  // This printed scale has to agree with the 10 mm per metre used by at().
  s += "BT /F1 12 Tf " + planNumber(blockX + 5 * mm) + " " + planNumber(blockY + 8 * mm) +
       " Td (SCALE 1:100 @ A3) Tj ET\n";
  return s;
}

// A scanned sketch of the same house: dark walls on off-white paper, 1200 × 800 pixels.
std::string drawDemoSketchPng() {
  const int width = 1200, height = 800;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 0);
  auto set = [&](int x, int y, std::uint8_t value) {
    // Points outside the picture are dropped, so a thick wall may run over the edge without
    // writing past the buffer.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    rgb[at] = rgb[at + 1] = rgb[at + 2] = value;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
      rgb[at] = 246;
      rgb[at + 1] = 242;
      rgb[at + 2] = 232;
    }
  // Works for upright and level walls only; a slanted one would fill its whole bounding box. The
  // ends may come in either order. The thickness is spread to both sides and includes the middle,
  // so 8 paints 9 pixels, x = 116 to 124 for the left wall.
  auto wall = [&](int x1, int y1, int x2, int y2, int thickness) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
      for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (int t = -thickness / 2; t <= thickness / 2; ++t) set(x1 == x2 ? x + t : x, y1 == y2 ? y + t : y, 40);
  };
  // The outer walls span 960 × 600 pixels, 40 per metre for 24 × 15 m. The inner ones match the
  // plan: x = 520 is 10 m from the left and y = 400 is 8 m from the bottom, as y runs downwards
  // here.
  wall(120, 120, 1080, 120, 8);
  wall(120, 720, 1080, 720, 8);
  wall(120, 120, 120, 720, 8);
  wall(1080, 120, 1080, 720, 8);
  wall(520, 120, 520, 720, 4);
  wall(520, 400, 1080, 400, 4);
  return encodeRgbPng(width, height, rgb);
}

// The same picture every time, so it is drawn once per process (every demo seed stores it).
const std::string& demoSketchPng() {
  // Initialised on the first call, and the reference stays valid until the process ends.
  static const std::string png = drawDemoSketchPng();
  return png;
}

}  // namespace

std::string demoPlanPdf() {
  const std::string content = planContentStream();
  // Object numbers come from the position in this list, starting at 1, so references such as "4 0
  // R" break if entries are reordered. The page is A3 landscape in points.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1191 842] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, since the table must give the byte where "1 0 obj"
    // begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // Counts one more than the objects, 6 for 5, because entry 0 is the head of the free list.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    // PDF requires entries of exactly 20 bytes, so the blank before the line end is needed. With
    // the terminator that is 21, within the buffer.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

void seedDemoPlans(StandinServer& server) {
  DocumentStore& store = server.store();
  if (!store.get("assessments", kPlanAssessment) || store.get("assessment-files", kPlanFileId)) return;
  const Json plan = storeDemoBytes(server, std::string(kPlanFileId) + "-object", demoPlanPdf(), "application/pdf");
  store.put("assessment-files", kPlanFileId,
            routes::stamped(Json{{"id", kPlanFileId},
                                 {"name", "Ground floor plan.pdf"},
                                 {"status", "SUCCEEDED"},
                                 {"file", plan},
                                 {"totalPages", 1},
                                 {"assessment", Json{{"id", kPlanAssessment}}}}));
  // The page's record as the service keeps it before anyone measured: no scale yet (detecting
  // reads "SCALE 1:100 @ A3" from the page).
  const std::string pageId = std::string(kPlanFileId) + "-page-1";
  // Linked to the file by id, with pages counted from 1.
  store.put("pdf-pages", pageId,
            routes::stamped(Json{{"id", pageId},
                                 {"pageNumber", 1},
                                 {"assessmentFile", Json{{"id", kPlanFileId}}},
                                 {"pageWidth", 0},
                                 {"pageHeight", 0},
                                 {"dpi", 150},
                                 {"status", "NOT_STARTED"}}));
  // The sketch is an image, so it gets neither a page count nor a page record.
  const Json sketch = storeDemoBytes(server, std::string(kSketchFileId) + "-object", demoSketchPng(), "image/png");
  store.put("assessment-files", kSketchFileId,
            routes::stamped(Json{{"id", kSketchFileId},
                                 {"name", "Site sketch.png"},
                                 {"status", "SUCCEEDED"},
                                 {"file", sketch},
                                 {"assessment", Json{{"id", kPlanAssessment}}}}));
}

}  // namespace standin
