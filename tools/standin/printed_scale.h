#pragma once

#include <optional>
#include <string>

namespace standin {

// A drawing scale as printed on a sheet: "SCALE 1:100 @ A3", "Scale 1:200", "scale 1 : 50 at A1".
struct PrintedScale {
  double denominator = 0;
  std::string text;                        // as printed, e.g. "SCALE 1:100 @ A3"
  std::optional<std::string> paperFormat;  // "A3" when the text names the sheet
};

// The first printed scale in a page's text, or none.
std::optional<PrintedScale> findPrintedScale(const std::string& pageText);

// The sheet format of a page of this size in either orientation (A0–A4, Letter, Legal, Tabloid,
// within 2 mm), or none.
std::optional<std::string> sheetOfSize(double widthMm, double heightMm);

// A PDF page as the reader sees it: its text (UTF-8) and its size in millimetres.
struct PdfPageText {
  std::string text;
  double widthMm = 0;
  double heightMm = 0;
};

// Page `pageNumber` (from 1) of the PDF in `bytes`; none when the bytes are no readable PDF,
// it is locked, or it has no such page.
std::optional<PdfPageText> readPdfPage(const std::string& bytes, int pageNumber);

}  // namespace standin
