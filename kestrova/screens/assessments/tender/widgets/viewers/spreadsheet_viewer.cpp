/*
 * Takes one spreadsheet file from stored bytes to a page on screen. load() starts a worker that
 * parses the bytes into a SpreadsheetReading, read() or failed() records the outcome in loaded_
 * and load_, and settle() then redraws and tells the host. refresh() alone picks the page, from
 * load_, loaded_ and the selected index, so a change to that state shows only after it runs.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_viewer.h"

#include <QLabel>
#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "brenk_common/widgets/viewer_states.h"

namespace kestrova {

// A spreadsheet read on a worker: what it gave or why it failed, and the notes for the log.
struct SpreadsheetReading {
  brenk::documents::LoadedSpreadsheet loaded;
  // Set when parsing threw; `loaded` is then left empty, while notes gathered before the throw are
  // kept.
  std::exception_ptr failure;
  QList<std::pair<brenk::LogLevel, QString>> notes;
};

namespace {

constexpr char16_t kSpreadsheetGlyph = 0xE265;

// Runs on the worker, so it touches no widget and writes no log: notes and exceptions travel back
// in the result for read() to handle. Only the workbook path can add notes.
SpreadsheetReading readSpreadsheet(const QByteArray& bytes, bool csv, const brenk::documents::SpreadsheetReaders& readers) {
  SpreadsheetReading reading;
  try {
    reading.loaded = csv ? brenk::documents::loadCsvSpreadsheet(bytes)
                         : brenk::documents::loadWorkbookSpreadsheet(
                               bytes, readers, [&reading](brenk::LogLevel level, const QString& message) { reading.notes.append({level, message}); });
  } catch (...) {
    reading.failure = std::current_exception();
  }
  return reading;
}

}  // namespace

// load() comes last because the refresh() inside it needs the toolbar and the stack, and may show
// one of the pages made here.
SpreadsheetViewer::SpreadsheetViewer(brenk::AssessmentFile file, int selectedSheetIndex, std::function<void(int)> onTotalPagesChanged,
                                     std::function<void(const QStringList&)> onSheetNamesChanged,
                                     brenk::documents::SpreadsheetReaders readers, QWidget* parent)
    : QWidget(parent),
      file_(std::move(file)),
      selectedSheetIndex_(selectedSheetIndex),
      onTotalPagesChanged_(std::move(onTotalPagesChanged)),
      onSheetNamesChanged_(std::move(onSheetNamesChanged)),
      readers_(std::move(readers)),
      load_(this, [this] { settle(); }),
      pages_(this, tr("Loading spreadsheet..."), [this] { retry(); }) {
  emptyPage_ = brenk::makeNoticeState(kSpreadsheetGlyph, brenk::currentTheme().colorScheme.outline, tr("This sheet is empty"), pages_.stack());
  blankPage_ = new QWidget(pages_.stack());
  table_ = new brenk::SpreadsheetTableView(pages_.stack());
  pages_.add({emptyPage_, blankPage_, table_});
  load();
}

void SpreadsheetViewer::setInputs(brenk::AssessmentFile file, int selectedSheetIndex) {
  // Compared before file_ is overwritten, or the ids would always match. With the same id, going
  // from sheet 0 to sheet 2 reads nothing again and calls neither host callback.
  const bool otherFile = file.id != file_.id;
  file_ = std::move(file);
  selectedSheetIndex_ = selectedSheetIndex;
  if (otherFile) {
    load();
  } else {
    refresh();
  }
}

void SpreadsheetViewer::retry() { load(); }

void SpreadsheetViewer::load() {
  load_.start();
  // Dropping the old sheets first keeps their names out of the chip and the getters while the new
  // file loads.
  loaded_ = {};
  if (!file_.file) {
    load_.fail(QStringLiteral("No file attached"));
    return;
  }
  // Must be set before refresh(), which takes the toolbar's file type from it.
  csv_ = file_.file->key.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  refresh();
  // The callbacks share ownership of the object, so a failure is logged against the file the load
  // began with, even if file_ has changed since.
  std::shared_ptr<brenk::S3Object> object = file_.file;
  // The file is read on a worker: the window keeps answering, and a file opened meanwhile wins.
  load_.run(
      brenk::storedObjectBytesReadOffThread(object, [csv = csv_, readers = readers_](const QByteArray& bytes) { return readSpreadsheet(bytes, csv, readers); }),
      [this, object](const SpreadsheetReading& reading) { read(reading, *object); },
      [this, object](std::exception_ptr failure) { failed(failure, *object); });
}

// A parse error arrives here as data, not through the failure callback of load_.run(), so that its
// notes are logged before the error itself.
void SpreadsheetViewer::read(const SpreadsheetReading& reading, const brenk::S3Object& object) {
  for (const auto& [level, message] : reading.notes) brenk::documents::logLoadNote(level, message);
  if (reading.failure) {
    failed(reading.failure, object);
    return;
  }
  loaded_ = reading.loaded;
  brenk::logInfo(QStringLiteral("Spreadsheet loaded: ") + QString::number(loaded_.sheetNames.size()) + QStringLiteral(" sheets"));
  load_.finish();
}

void SpreadsheetViewer::failed(std::exception_ptr failure, const brenk::S3Object& object) {
  const QString text = brenk::errorText(failure);
  brenk::logViewerLoadError(QStringLiteral("Error loading spreadsheet: ") + text, object);
  loaded_ = {};
  load_.fail(QStringLiteral("Failed to load spreadsheet: ") + text);
}

// After an error the host gets no sheet count or names, but loadFinished() is still emitted. A
// workbook without sheets is no error: the host hears 0 and an empty list.
void SpreadsheetViewer::settle() {
  refresh();
  // The host hears the sheets of a load that read them; it may close the viewer while it does.
  QPointer<SpreadsheetViewer> self(this);
  if (!load_.error()) {
    // A local copy, so the list handed to the second callback does not depend on what the first
    // one did to loaded_.
    const QStringList names = loaded_.sheetNames;
    if (onTotalPagesChanged_) onTotalPagesChanged_(static_cast<int>(names.size()));
    if (self && onSheetNamesChanged_) onSheetNamesChanged_(names);
  }
  if (self) emit loadFinished();
}

// With three sheets, index 1 gives the second sheet's name and index 5, being out of range, gives
// "Sheet 6". A CSV file gives "CSV" whatever the index.
std::optional<QString> SpreadsheetViewer::sheetChip() const {
  if (loaded_.sheetNames.isEmpty()) return std::nullopt;
  if (csv_) return QStringLiteral("CSV");
  if (selectedSheetIndex_ >= 0 && selectedSheetIndex_ < loaded_.sheetNames.size()) return loaded_.sheetNames.at(selectedSheetIndex_);
  return QStringLiteral("Sheet ") + QString::number(selectedSheetIndex_ + 1);
}

void SpreadsheetViewer::refresh() {
  pages_.toolbar()->setOptions(
      {file_.id, file_.name, QStringLiteral("Spreadsheet"), csv_ ? SupportedFileType::csv : SupportedFileType::xlsx, std::nullopt});
  QList<QWidget*> actions;
  if (const auto chip = sheetChip()) {
    auto* label = new brenk::AppChip(*chip, pages_.toolbar());
    label->setObjectName(QStringLiteral("sheetChip"));
    label->setFocusPolicy(Qt::NoFocus);
    actions.append(label);
  }
  pages_.toolbar()->setActions(actions);

  if (pages_.showLoadState(load_, shown_)) return;
  // A CSV table goes to the view as it is: its cells become texts only as they are shown.
  const std::optional<brenk::documents::CsvTable>& csvTable = loaded_.csv;
  // `rows` stays empty for a CSV file; the counts below then come from csvTable.
  brenk::documents::SheetRows rows = csvTable ? brenk::documents::SheetRows() : currentRows();
  const qsizetype rowCount = csvTable ? csvTable->rowCount() : rows.size();
  if (rowCount == 0) {
    shown_ = Shown::empty;
    pages_.show(emptyPage_);
    return;
  }
  // Three rows of zero cells lead to the blank page, whereas one cell, even with no text in it, is
  // enough for the table.
  bool anyCell = false;
  for (qsizetype r = 0; r < rowCount && !anyCell; ++r) anyCell = (csvTable ? csvTable->cellCount(r) : rows.at(r).size()) > 0;
  if (!anyCell) {
    shown_ = Shown::blank;
    pages_.show(blankPage_);
    return;
  }
  // The table is filled again only for another load or sheet, or when another page was shown in
  // between. Going from sheet 0 to an empty sheet 1 and back leaves tableSheet_ at sheet 0, but
  // shown_ is then `empty`, so the rows are set again.
  const std::pair<quint64, int> sheet{load_.generation(), selectedSheetIndex_};
  if (shown_ != Shown::table || tableSheet_ != sheet) {
    if (csvTable) {
      table_->setTable(*csvTable);
    } else {
      table_->setRows(std::move(rows));
    }
  }
  tableSheet_ = sheet;
  shown_ = Shown::table;
  pages_.show(table_);
}

}  // namespace kestrova
