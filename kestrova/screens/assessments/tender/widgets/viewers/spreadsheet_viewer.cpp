#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_viewer.h"

#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_table.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_states.h"

namespace kestrova {
namespace {

constexpr char16_t kSpreadsheetGlyph = 0xE265;

}  // namespace

SpreadsheetViewer::SpreadsheetViewer(brenk::AssessmentFile file, int selectedSheetIndex, std::function<void(int)> onTotalPagesChanged,
                                     std::function<void(const QStringList&)> onSheetNamesChanged,
                                     brenk::documents::SpreadsheetReaders readers, QWidget* parent)
    : QWidget(parent),
      file_(std::move(file)),
      selectedSheetIndex_(selectedSheetIndex),
      onTotalPagesChanged_(std::move(onTotalPagesChanged)),
      onSheetNamesChanged_(std::move(onSheetNamesChanged)),
      readers_(std::move(readers)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  toolbar_ = new FileViewerToolbar({}, this);
  column->addWidget(toolbar_);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  loadingPage_ = makeLoadingState(tr("Loading spreadsheet..."), stack_);
  errorPage_ = new ViewerErrorState([this] { retry(); }, stack_);
  emptyPage_ = makeNoticeState(kSpreadsheetGlyph, brenk::currentTheme().colorScheme.outline, tr("This sheet is empty"), stack_);
  blankPage_ = new QWidget(stack_);
  table_ = new SpreadsheetTableView(stack_);
  for (QWidget* page : {loadingPage_, static_cast<QWidget*>(errorPage_), emptyPage_, blankPage_, static_cast<QWidget*>(table_)}) {
    stack_->addWidget(page);
  }
  load();
}

void SpreadsheetViewer::setInputs(brenk::AssessmentFile file, int selectedSheetIndex) {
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
  ++generation_;
  loaded_ = {};
  if (!file_.file) {
    error_ = QStringLiteral("No file attached");
    loading_ = false;
    refresh();
    emit loadFinished();
    return;
  }
  loading_ = true;
  error_.reset();
  csv_ = file_.file->key.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  refresh();
  brenk::spawn(fetchAndRead(file_.file, generation_));
}

QCoro::Task<> SpreadsheetViewer::fetchAndRead(std::shared_ptr<brenk::S3Object> object, quint64 generation) {
  QPointer<SpreadsheetViewer> self(this);
  QByteArray bytes;
  std::exception_ptr failure;
  try {
    QCoro::Task<QByteArray> pending = object->getBinary();
    bytes = co_await std::move(pending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || generation != generation_) co_return;
  try {
    if (failure) std::rethrow_exception(failure);
    loaded_ = csv_ ? brenk::documents::loadCsvSpreadsheet(bytes) : brenk::documents::loadWorkbookSpreadsheet(bytes, readers_);
  } catch (...) {
    const QString text = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Error loading spreadsheet: ") + text,
                    brenk::Json{{"fileId", object->id.isEmpty() ? std::string("unknown") : object->id.toStdString()}, {"stackTrace", ""}});
    loaded_ = {};
    error_ = QStringLiteral("Failed to load spreadsheet: ") + text;
    loading_ = false;
    refresh();
    emit loadFinished();
    co_return;
  }
  brenk::logInfo(QStringLiteral("Spreadsheet loaded: ") + QString::number(loaded_.sheetNames.size()) + QStringLiteral(" sheets"));
  loading_ = false;
  refresh();
  const QStringList names = loaded_.sheetNames;
  if (onTotalPagesChanged_) onTotalPagesChanged_(static_cast<int>(names.size()));
  if (self && onSheetNamesChanged_) onSheetNamesChanged_(names);
  if (self) emit loadFinished();
}

std::optional<QString> SpreadsheetViewer::sheetChip() const {
  if (loaded_.sheetNames.isEmpty()) return std::nullopt;
  if (csv_) return QStringLiteral("CSV");
  if (selectedSheetIndex_ >= 0 && selectedSheetIndex_ < loaded_.sheetNames.size()) return loaded_.sheetNames.at(selectedSheetIndex_);
  return QStringLiteral("Sheet ") + QString::number(selectedSheetIndex_ + 1);
}

void SpreadsheetViewer::refresh() {
  FileViewerToolbarOptions options;
  options.fileId = file_.id;
  options.fileName = file_.name;
  options.fallbackTitle = QStringLiteral("Spreadsheet");
  options.fileType = csv_ ? SupportedFileType::csv : SupportedFileType::xlsx;
  toolbar_->setOptions(options);
  QList<QWidget*> actions;
  if (const auto chip = sheetChip()) {
    auto* label = new brenk::AppChip(*chip, toolbar_);
    label->setObjectName(QStringLiteral("sheetChip"));
    label->setFocusPolicy(Qt::NoFocus);
    actions.append(label);
  }
  toolbar_->setActions(actions);

  if (loading_) {
    shown_ = Shown::loading;
    stack_->setCurrentWidget(loadingPage_);
    return;
  }
  if (error_) {
    shown_ = Shown::error;
    errorPage_->setText(*error_);
    stack_->setCurrentWidget(errorPage_);
    return;
  }
  brenk::documents::SheetRows rows = currentRows();
  if (rows.isEmpty()) {
    shown_ = Shown::empty;
    stack_->setCurrentWidget(emptyPage_);
    return;
  }
  bool anyCell = false;
  for (const QStringList& row : rows) anyCell = anyCell || !row.isEmpty();
  if (!anyCell) {
    shown_ = Shown::blank;
    stack_->setCurrentWidget(blankPage_);
    return;
  }
  const std::pair<quint64, int> sheet{generation_, selectedSheetIndex_};
  if (shown_ != Shown::table || tableSheet_ != sheet) table_->setRows(std::move(rows));
  tableSheet_ = sheet;
  shown_ = Shown::table;
  stack_->setCurrentWidget(table_);
}

}  // namespace kestrova
