/*
 * Loads a spreadsheet, hands the parsing to a reader off the UI thread and shows one sheet at a
 * time. load() clears the old sheets, and the result then fills sheets_ and the picker before
 * load_ is told that it is finished. The callback given to load_ runs showState, which picks the
 * frame's page; for a loaded file showSheet then chooses between table, empty text and blank page.
 * selected_ links the picker to the rows shown.
 */
#include "vorta/screens/file_preview/spreadsheet_preview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/file_preview_kind.h"

namespace vorta {

// item_ is declared before load_ and frame_, so it is already filled when the frame and the badge
// read it. load() has to come last, since it uses the picker and the frame's pages.
SpreadsheetPreview::SpreadsheetPreview(FilePreviewItem item, QWidget* parent)
    : QWidget(parent),
      item_(std::move(item)),
      load_(this, [this] { showState(); emit loadFinished(); }),
      frame_(this, item_, VortaFileType::spreadsheet, previewBadge(item_), [this] { load(); }) {
  setObjectName(QStringLiteral("spreadsheet_preview"));
  pages_ = new QStackedWidget(this);
  auto* tablePage = new QWidget(pages_);
  auto* inset = new QVBoxLayout(tablePage);
  inset->setContentsMargins(8, 8, 8, 8);
  table_ = new brenk::SpreadsheetTableView(tablePage);
  table_->setObjectName(QStringLiteral("spreadsheet_table"));
  table_->setCellInsets(12, 8);
  inset->addWidget(table_);
  pages_->addWidget(tablePage);
  empty_ = new QLabel(QStringLiteral("This sheet is empty"), pages_);
  empty_->setObjectName(QStringLiteral("spreadsheet_empty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFont(brenk::themeFor(this).textTheme.bodyLarge.toFont(font()));
  pages_->addWidget(empty_);
  blank_ = new QWidget(pages_);
  pages_->addWidget(blank_);
  frame_.setContent(pages_);

  // 8 px, then the drop-down of the sheet names, shown only with several sheets.
  auto* pickerBox = new QWidget(frame_.toolbar());
  auto* pickerRow = new QHBoxLayout(pickerBox);
  pickerRow->setContentsMargins(8, 0, 0, 0);
  picker_ = new QComboBox(pickerBox);
  picker_->setObjectName(QStringLiteral("sheet_picker"));
  pickerRow->addWidget(picker_);
  // The box is hidden rather than the combo box alone, so that its 8 px left margin disappears
  // too.
  pickerBox->hide();
  frame_.toolbar()->addAction(pickerBox);
  // activated is emitted for a user's choice and not for setCurrentIndex, so changes made in code
  // do not come back here.
  connect(picker_, &QComboBox::activated, this, [this](int index) { selectSheet(index); });
  load();
}

void SpreadsheetPreview::load() {
  load_.start();
  if (!item_.s3Object) {
    load_.fail(QStringLiteral("No spreadsheet file attached"));
    return;
  }
  sheets_ = PreviewSheets();
  selected_ = 0;
  rebuildPicker();
  frame_.showLoading();
  isCsv_ = item_.s3Object->key.toLower().endsWith(QStringLiteral(".csv"));
  // A local copy for the reader lambda, which runs off this thread and so must not touch members.
  const bool csv = isCsv_;
  const QString fileId = item_.fileId;
  load_.run(
      brenk::storedObjectBytesReadOffThread(item_.s3Object,
                                            [csv](const QByteArray& bytes) { return csv ? readPreviewCsv(bytes) : readPreviewWorkbook(bytes); }),
      [this](PreviewSheets sheets) {
        for (const QString& warning : sheets.warnings) brenk::logWarning(warning);
        sheets_ = std::move(sheets);
        // The new names must be in the picker before finish(), so that the sheet shown and the
        // picker agree.
        rebuildPicker();
        load_.finish();
      },
      [this, fileId](std::exception_ptr failure) {
        const QString error = brenk::errorText(failure);
        brenk::logError(QStringLiteral("Error loading spreadsheet preview: ") + error,
                        brenk::Json{{"fileId", fileId.toStdString()}, {"stackTrace", ""}});
        load_.fail(QStringLiteral("Failed to load spreadsheet: ") + error);
      });
}

// Signals are blocked while the list is half built. One name or none hides the picker, two or more
// show it.
void SpreadsheetPreview::rebuildPicker() {
  const QSignalBlocker quiet(picker_);
  picker_->clear();
  for (int i = 0; i < sheets_.names.size(); ++i) picker_->addItem(sheets_.names.at(i), i);
  picker_->setCurrentIndex(selected_);
  picker_->parentWidget()->setVisible(sheets_.names.size() > 1);
}

void SpreadsheetPreview::selectSheet(int index) {
  if (index < 0) return;
  selected_ = index;
  if (index < picker_->count()) {
    const QSignalBlocker quiet(picker_);
    picker_->setCurrentIndex(index);
  }
  // While loading or after an error only the choice is stored. A choice made during loading
  // survives, because the success handler leaves selected_ alone and showState then shows that
  // sheet.
  if (!load_.loading() && !load_.error()) showSheet();
}

// isHidden reads the box's own flag, so the answer holds even while the whole viewer is not on
// screen yet; isVisible would be false then.
bool SpreadsheetPreview::showsSheetPicker() const { return !picker_->parentWidget()->isHidden(); }

brenk::documents::SheetRows SpreadsheetPreview::currentSheetRows() const {
  if (sheets_.csv) return sheets_.csv->toRows();
  if (sheets_.names.isEmpty()) return {};
  // With 2 names and selected_ at 5 the first sheet is used. A name without an entry in rows gives
  // an empty list.
  const QString name = selected_ < sheets_.names.size() ? sheets_.names.at(selected_) : sheets_.names.first();
  return sheets_.rows.value(name);
}

void SpreadsheetPreview::showState() {
  if (load_.loading()) {
    frame_.showLoading();
  } else if (load_.error()) {
    frame_.showError(*load_.error());
  } else {
    // The inner page is chosen first, so the frame does not turn to a stale sheet.
    showSheet();
    frame_.showContent();
  }
}

void SpreadsheetPreview::showSheet() {
  // A CSV table goes to the view as it is: its cells become texts only as they are shown.
  const std::optional<brenk::documents::CsvTable>& csvTable = sheets_.csv;
  brenk::documents::SheetRows rows = csvTable ? brenk::documents::SheetRows() : currentSheetRows();
  const qsizetype rowCount = csvTable ? csvTable->rowCount() : rows.size();
  if (rowCount == 0) {
    contentState_ = QStringLiteral("empty");
    pages_->setCurrentWidget(empty_);
    return;
  }
  bool anyCell = false;
  // Stops at the first row that has a cell: with row sizes 0, 0 and 3 it ends after r = 2. Rows
  // that are all without cells lead to the blank page, not to the "empty" text.
  for (qsizetype r = 0; r < rowCount && !anyCell; ++r) anyCell = (csvTable ? csvTable->cellCount(r) : rows.at(r).size()) > 0;
  if (!anyCell) {
    contentState_ = QStringLiteral("blank");
    pages_->setCurrentWidget(blank_);
    return;
  }
  // The scroll positions belong to the viewer, not to the sheet.
  const int across = table_->horizontalScrollBar()->value();
  const int down = table_->verticalScrollBar()->value();
  if (csvTable) {
    table_->setTable(*csvTable);
  } else {
    table_->setRows(std::move(rows));
  }
  // New contents can move the bars, so the positions read above are put back afterwards. A bar
  // clamps to its range: 500 on a sheet whose maximum is 200 becomes 200.
  table_->horizontalScrollBar()->setValue(across);
  table_->verticalScrollBar()->setValue(down);
  contentState_ = QStringLiteral("table");
  // The stack's page is the table's parent, which holds the 8 px inset, not the table itself.
  pages_->setCurrentWidget(table_->parentWidget());
}

}  // namespace vorta
