/*
 * Finds the drawing scale printed in a page's text, names the sheet that a page size corresponds
 * to, and reads text and size from one page of a PDF held in memory. The text and millimetres from
 * readPdfPage are in the form the other two functions take. All three return an empty optional
 * when there is nothing to report.
 */
#include "tools/standin/printed_scale.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <regex>

namespace standin {

namespace {

// Sides in millimetres, shorter one first, so that sheetOfSize can match either orientation.
struct SheetSize {
  const char* name;
  double shortMm;
  double longMm;
};

constexpr std::array<SheetSize, 8> kSheets{{{"A0", 841, 1189},
                                            {"A1", 594, 841},
                                            {"A2", 420, 594},
                                            {"A3", 297, 420},
                                            {"A4", 210, 297},
                                            {"Letter", 215.9, 279.4},
                                            {"Legal", 215.9, 355.6},
                                            {"Tabloid", 279.4, 431.8}}};

// "a3" → "A3", "LETTER" → "Letter".
std::string sheetName(std::string printed) {
  for (const SheetSize& sheet : kSheets) {
    const std::string name = sheet.name;
    if (name.size() != printed.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      same = same && std::tolower(static_cast<unsigned char>(name[i])) == std::tolower(static_cast<unsigned char>(printed[i]));
    }
    if (same) return name;
  }
  // Not reached for names the scale pattern allows, since each is in the table.
  return printed;
}

}  // namespace

// Takes the first match, and the word "scale" is required. "Scale: 1:50 @ a3" gives denominator
// 50, paper format "A3" and the whole phrase as text; without a known paper name the format stays
// unset.
std::optional<PrintedScale> findPrintedScale(const std::string& pageText) {
  static const std::regex scale(
      R"(scale\s*[:=]?\s*1\s*:\s*([0-9]+(?:\.[0-9]+)?)(?:\s*(?:@|at|on)\s*(A[0-4]|letter|legal|tabloid)\b)?)",
      std::regex::icase);
  std::smatch found;
  if (!std::regex_search(pageText, found, scale)) return std::nullopt;
  PrintedScale printed;
  printed.denominator = std::stod(found[1].str());
  printed.text = found[0].str();
  if (found[2].matched) printed.paperFormat = sheetName(found[2].str());
  return printed;
}

std::optional<std::string> sheetOfSize(double widthMm, double heightMm) {
  const double shortSide = std::min(widthMm, heightMm), longSide = std::max(widthMm, heightMm);
  for (const SheetSize& sheet : kSheets) {
    // Allows 2 mm per side for rounding: 420.2 by 296.7 is A3. Letter and A4 differ by 5.9 mm on
    // the short side, so they stay apart.
    if (std::abs(shortSide - sheet.shortMm) <= 2 && std::abs(longSide - sheet.longMm) <= 2) return std::string(sheet.name);
  }
  return std::nullopt;
}

std::optional<PdfPageText> readPdfPage(const std::string& bytes, int pageNumber) {
  static std::once_flag quiet;
  // The reader's complaints about a broken file are no news to the stand-in's console.
  std::call_once(quiet, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
  if (bytes.empty() || pageNumber < 1) return std::nullopt;
  // The document reads from `bytes` without copying them, so they must outlive it.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document || document->is_locked() || pageNumber > document->pages()) return std::nullopt;
  // Page numbers here start at 1, poppler's at 0.
  std::unique_ptr<poppler::page> page(document->create_page(pageNumber - 1));
  if (!page) return std::nullopt;
  const poppler::byte_array utf8 = page->text().to_utf8();
  PdfPageText read;
  read.text.assign(utf8.begin(), utf8.end());
  const poppler::rectf box = page->page_rect();
  // PDF points are 1/72 inch: 595 points become about 209.9 mm, the width of A4.
  read.widthMm = box.width() * 25.4 / 72.0;
  read.heightMm = box.height() * 25.4 / 72.0;
  return read;
}

}  // namespace standin
