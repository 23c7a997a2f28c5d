/*
 * Maps file types and processing states to what a file tile shows: a label, a colour and an icon.
 * A file type first becomes a presentation with an icon group, and the group is then turned into a
 * glyph, so several types can share one icon. A status takes a similar path, through a badge whose
 * content kind selects the glyph. The functions keep no state; type colours are fixed constants,
 * while status colours come from the colour scheme passed in, so a badge has to be built again
 * when the scheme changes.
 */
#include "kestrova/screens/files/widgets/file_tile_presentation.h"

#include "brenk_common/theme/tokens/app_semantic_colors.h"

namespace kestrova {

namespace {

// These colours don't depend on the scheme, so a file type looks the same at either brightness.
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kPurple(0x8E, 0x24, 0xAA);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kTeal(0x00, 0x89, 0x7B);
const QColor kIndigo(0x39, 0x49, 0xAB);
const QColor kGrey(0x75, 0x75, 0x75);

}  // namespace

// Types of one family share colour and group and differ by label: xlsx and xls are both green
// spreadsheets, told apart by "(Legacy)". Word files use the generic group, so only blue and the
// label separate them from an unsupported file.
FileTypePresentation fileTypePresentation(SupportedFileType type) {
  switch (type) {
    case SupportedFileType::pdf: return {QStringLiteral("PDF"), kRed, FileIconGroup::document};
    case SupportedFileType::xlsx: return {QStringLiteral("Excel"), kGreen, FileIconGroup::spreadsheet};
    case SupportedFileType::xls: return {QStringLiteral("Excel (Legacy)"), kGreen, FileIconGroup::spreadsheet};
    case SupportedFileType::csv: return {QStringLiteral("CSV"), kGreen, FileIconGroup::spreadsheet};
    case SupportedFileType::docx: return {QStringLiteral("Word"), kBlue, FileIconGroup::genericFile};
    case SupportedFileType::doc: return {QStringLiteral("Word (Legacy)"), kBlue, FileIconGroup::genericFile};
    case SupportedFileType::image: return {QStringLiteral("Image"), kPurple, FileIconGroup::image};
    case SupportedFileType::audio: return {QStringLiteral("Audio"), kOrange, FileIconGroup::audio};
    case SupportedFileType::markdown: return {QStringLiteral("Markdown"), kTeal, FileIconGroup::document};
    case SupportedFileType::msg: return {QStringLiteral("Email"), kIndigo, FileIconGroup::mail};
    // Leaves the switch for the grey fallback, which also catches a value outside the enumerators.
    // With no default label, compilers that check switches can report a newly added type.
    case SupportedFileType::unsupported: break;
  }
  return {QStringLiteral("File"), kGrey, FileIconGroup::genericFile};
}

// The values are code points in the icon font. For example, docx gives genericFile, which falls
// through to 0xE24D at the end.
char16_t fileIconGlyph(FileIconGroup group) {
  switch (group) {
    case FileIconGroup::document: return 0xE873;     // description
    case FileIconGroup::spreadsheet: return 0xE265;  // table chart
    case FileIconGroup::image: return 0xE3F4;
    case FileIconGroup::audio: return 0xE3A1;        // audiotrack
    case FileIconGroup::mail: return 0xE158;
    case FileIconGroup::genericFile: break;
  }
  return 0xE24D;  // insert drive file
}

// Returns no badge when the status is absent or succeeded, so callers must handle an empty result.
// Every other listed state gives a label, a content kind and a colour.
std::optional<FileStatusBadge> fileStatusBadge(const std::optional<brenk::ProcessingStatus>& status,
                                               const brenk::ColorScheme& scheme) {
  using brenk::ProcessingStatus;
  using C = FileStatusBadge::Content;
  // This check must stay ahead of the switch, which dereferences the optional.
  if (!status || *status == ProcessingStatus::succeeded) return std::nullopt;
  // The scheme supplies primary, error and muted colours; info, warning and success come from the
  // semantic set matching its brightness.
  const brenk::AppSemanticColors semantic = brenk::AppSemanticColors::forBrightness(scheme.brightness);
  const QColor muted = scheme.onSurfaceVariant;
  switch (*status) {
    case ProcessingStatus::notStarted: return FileStatusBadge{QStringLiteral("Not Started"), C::neutral, muted};
    case ProcessingStatus::itemExisted: return FileStatusBadge{QStringLiteral("Already Exists"), C::existed, semantic.info};
    case ProcessingStatus::queued: return FileStatusBadge{QStringLiteral("Queued"), C::waiting, semantic.warning};
    case ProcessingStatus::inPreProcessing: return FileStatusBadge{QStringLiteral("Pre-Processing"), C::spinner, scheme.primary};
    case ProcessingStatus::inProgress: return FileStatusBadge{QStringLiteral("Processing"), C::spinner, scheme.primary};
    case ProcessingStatus::indexing: return FileStatusBadge{QStringLiteral("Indexing"), C::spinner, scheme.primary};
    case ProcessingStatus::summarizing: return FileStatusBadge{QStringLiteral("Summarizing"), C::spinner, scheme.primary};
    // Shares the spinner and primary colour with the running stages, so the tile still shows work
    // under way.
    case ProcessingStatus::preprocessed: return FileStatusBadge{QStringLiteral("Pre-Processed"), C::spinner, scheme.primary};
    case ProcessingStatus::errored: return FileStatusBadge{QStringLiteral("Failed"), C::failure, scheme.error};
    case ProcessingStatus::cancelled: return FileStatusBadge{QStringLiteral("Cancelled"), C::stopped, muted};
    case ProcessingStatus::expired: return FileStatusBadge{QStringLiteral("Expired"), C::stopped, muted};
    case ProcessingStatus::draft: return FileStatusBadge{QStringLiteral("Draft"), C::neutral, muted};
    case ProcessingStatus::archived: return FileStatusBadge{QStringLiteral("Archived"), C::archive, muted};
    case ProcessingStatus::published: return FileStatusBadge{QStringLiteral("Published"), C::success, semantic.success};
    case ProcessingStatus::submitted: return FileStatusBadge{QStringLiteral("Submitted"), C::success, semantic.success};
    case ProcessingStatus::approved: return FileStatusBadge{QStringLiteral("Approved"), C::success, semantic.success};
    case ProcessingStatus::underReview: return FileStatusBadge{QStringLiteral("Under Review"), C::spinner, scheme.primary};
    case ProcessingStatus::rejected: return FileStatusBadge{QStringLiteral("Rejected"), C::failure, scheme.error};
    case ProcessingStatus::todayActive: return FileStatusBadge{QStringLiteral("Today"), C::neutral, muted};
    case ProcessingStatus::backlog: return FileStatusBadge{QStringLiteral("Backlog"), C::neutral, muted};
    // Already handled by the early return; listed so that the switch names this state too.
    case ProcessingStatus::succeeded: break;
  }
  return std::nullopt;
}

// Returns 0 for the spinner, which has no glyph, so callers must test for it before drawing a
// character.
char16_t fileStatusGlyph(FileStatusBadge::Content content) {
  using C = FileStatusBadge::Content;
  switch (content) {
    case C::neutral: return 0xE836;   // radio button unchecked
    case C::existed: return 0xE14D;   // content copy
    case C::waiting: return 0xE8B5;   // schedule
    case C::failure: return 0xE000;   // error
    case C::stopped: return 0xE14B;   // block
    case C::archive: return 0xE149;
    case C::success: return 0xE86C;   // check circle
    case C::spinner: break;
  }
  return 0;
}

}  // namespace kestrova
