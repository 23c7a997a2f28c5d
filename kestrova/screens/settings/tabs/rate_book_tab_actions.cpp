// The writing side of the rate book: product edits, creation and deletions, the rate files
// (uploads, staging, deletion, extraction), the CSV export and the spreadsheet template.
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QUrl>
#include <QWidgetAction>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/error/shown_error_text.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/services/upload_services.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_dialog.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/settings/tabs/rate_book_create_dialog.h"
#include "kestrova/screens/settings/tabs/rate_book_editor.h"
#include "kestrova/screens/settings/tabs/rate_book_files.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
#include "kestrova/services/api/file_process_service.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "kestrova/services/rate_book/rate_book_rules.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Runs the rate book's writing operations as coroutines started from the editors, the actions menu
// and the file area. Most of them follow one path: confirm or pick, copy the scope, send the
// request, then reload or rebuild and show a toast. The tab can be destroyed while a coroutine
// waits, so a `QPointer` to it is tested before its members are used again. Edits go through the
// shared text map `editTexts_`. Uploaded, picked or re-staged files collect as ids in `staged_`,
// which `extractRates` hands over and clears once they are sent.
constexpr const char* kRateBookLog = "RateBookTab: ";

void rateLog(const QString& text) { brenk::logInfo(QString::fromLatin1(kRateBookLog) + text); }
void rateError(const QString& text) { brenk::logError(QString::fromLatin1(kRateBookLog) + text); }

// One entry of the actions menu: an icon, the title (in the error colour when destructive) and
// a muted subtitle; a click triggers its action and closes the menu.
class RateBookMenuItem : public QWidget {
 public:
  // The item is a child of the menu and keeps plain pointers to both the menu and the action. The
  // action must therefore not go away before the item without the menu going too.
  RateBookMenuItem(char16_t glyph, const QString& title, const QString& subtitle, bool destructive, QAction* action,
                   QMenu* menu)
      : QWidget(menu), action_(action), menu_(menu) {
    const auto& cs = brenk::currentTheme().colorScheme;
    setObjectName(QStringLiteral("rateBookMenuItem"));
    // A plain `QWidget` subclass paints a style sheet background only with `WA_StyledBackground`,
    // and `WA_Hover` makes it repaint when the pointer enters or leaves. Without them the `:hover`
    // rule below would not show reliably.
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the rounded corners and the hover colour stay off the icon
    // and the two labels inside the item.
    setStyleSheet(QStringLiteral("#rateBookMenuItem { border-radius: 6px; } #rateBookMenuItem:hover { background: %1; }")
                      .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.06))));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 16, 6);
    row->setSpacing(12);
    row->addWidget(pageIcon(glyph, destructive ? cs.error : cs.onSurfaceVariant, 20, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(pageText(title, 13, 500, destructive ? cs.error : cs.onSurface, this));
    texts->addWidget(pageText(subtitle, 11, 400, cs.onSurfaceVariant, this));
    row->addLayout(texts, 1);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QWidget::mouseReleaseEvent(event);
    // A release outside the item does nothing, so a press can be called off by dragging away
    // before letting go.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The action is copied into a local guard because closing the menu may take the item or the
    // action with it. After `close()` the code touches the local alone and no members.
    QPointer<QAction> action(action_);
    menu_->close();
    if (action) action->trigger();
  }

 private:
  QAction* action_;
  QMenu* menu_;
};

QString rateBookQuoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
// Gives the number, a space and the word, with an "s" by one of two rules that differ at zero. For
// n = 0 and "rate", `pluralUnlessOne` true gives "0 rates" and false gives "0 rate"; for 1 both
// give "1 rate", and for 2 both give "2 rates".
QString rateBookPlural(qint64 n, const char* word, bool pluralUnlessOne) {
  const bool many = pluralUnlessOne ? n != 1 : n >= 2;
  return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(word) + (many ? QStringLiteral("s") : QString());
}

}  // namespace

// ---- Editing

void RateBookTab::initializeEditTexts() {
  // Starts the texts over from the loaded products, so edits typed but not saved are dropped. The
  // products of the page share one map, in which the product id at the front of a key keeps their
  // fields apart.
  editTexts_.clear();
  for (const brenk::Product& p : products_) editTexts_.insert(rate_book::editorTexts(p));
}

// The editor gets the address of `editTexts_`, not a copy: what is typed there is what
// `updateProduct` reads later. The map must therefore outlive the editor. The callbacks carry the
// id instead of the product, which may have been replaced by a reload when they run.
QWidget* RateBookTab::buildEditor(const brenk::Product& product, bool compact, QWidget* parent) {
  QPointer<RateBookTab> self(this);
  const QString id = product.id;
  return new RateBookEditor(
      id, &editTexts_, canWrite_, compact,
      [self, id] {
        if (self) brenk::spawn(self->updateProduct(id));
      },
      [self, id] {
        if (self) brenk::spawn(self->deleteProduct(id));
      },
      parent);
}

// Sends the fields whose texts differ from the product held in `products_`, then patches that
// product in place without reloading the page. The id is taken by value so that the coroutine
// keeps its own copy while it waits.
QCoro::Task<> RateBookTab::updateProduct(QString productId) {
  QPointer<RateBookTab> self(this);
  auto at = std::find_if(products_.begin(), products_.end(), [&](const brenk::Product& p) { return p.id == productId; });
  if (at == products_.end()) co_return;
  // A copy, because a page load during the request may replace `products_` and leave the iterator
  // dangling. The name is still needed for the log at the end.
  const brenk::Product product = *at;
  rateLog(QStringLiteral("Updating product %1 (%2)").arg(rateBookQuoted(product.name.value_or(QString())), product.id));
  // The name key stands for the product's whole set of texts: for id "p7" it is "p7_name". Without
  // it there is nothing to compare the product with, and the update ends here.
  if (!editTexts_.contains(productId + QStringLiteral("_name"))) co_return;
  const brenk::Json changes = rate_book::changesOf(product, editTexts_);
  // An edit that leaves the values as they were sends no request and shows no toast.
  if (changes.empty()) {
    rateLog(QStringLiteral("No changes detected for product ") + productId);
    co_return;
  }
  rateLog(QStringLiteral("Sending update for product %1: %2").arg(productId, QString::fromStdString(changes.dump())));
  // Copied before the first wait: `setInputs` may switch the tab to another scope meanwhile, and
  // the request must go to the one the product was edited in.
  const QString scope = scope_;
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<> updating = service.updateUserProduct(productId, changes, scope);
    co_await std::move(updating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The log gets `errorText` and the toast `shownErrorText`. The log line is written even when
    // the tab is gone, while the toast needs the tab.
    rateError(QStringLiteral("Failed to update product %1: %2").arg(productId, brenk::errorText(failure)));
    if (self) showErrorToast(self, QStringLiteral("Failed to update product: ") + brenk::shownErrorText(failure));
    co_return;
  }
  if (!self) co_return;
  // Looks the product up again instead of reusing `at`, since the list may have changed during the
  // request. Taking over the sent changes makes the next `changesOf` compare with the saved
  // values; if the product has left the page, the loop changes nothing.
  for (brenk::Product& p : products_) {
    if (p.id == productId) p.updateFromJson(changes);
  }
  rateLog(QStringLiteral("Product %1 updated successfully").arg(rateBookQuoted(product.name.value_or(QString()))));
  showSuccessToast(this, QStringLiteral("Product updated successfully"));
}

// Waits for the dialog's `finished` signal, checks the name, sends the new product and reloads
// from the first page.
QCoro::Task<> RateBookTab::showCreateProductDialog() {
  QPointer<RateBookTab> self(this);
  // The dialog belongs to the window, not to the tab, so either can go away without the other
  // during the wait. Both are guarded separately.
  QPointer<RateBookCreateDialog> dialog = new RateBookCreateDialog(window());
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return;
  const bool yes = dialog->result() == QDialog::Accepted;
  // The texts are read before the dialog is scheduled for deletion, and that happens before the
  // tab is tested. This way the dialog is also released after a cancel or when the tab no longer
  // exists.
  const QHash<QString, QString> texts = dialog->texts();
  dialog->deleteLater();
  if (!yes || !self) co_return;
  // A name of nothing but spaces counts as missing. The check runs after the dialog has closed, so
  // the user gets a toast and no request is sent.
  if (texts.value(QStringLiteral("name")).trimmed().isEmpty()) {
    showErrorToast(this, QStringLiteral("Product name is required"));
    co_return;
  }
  const brenk::Json body = rate_book::createBody(texts);
  rateLog(QStringLiteral("Creating product with data: ") + QString::fromStdString(body.dump()));
  const QString scope = scope_;
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<> creating = service.createUserProduct(body, scope);
    co_await std::move(creating);
    rateLog(QStringLiteral("Product created successfully"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    rateError(QStringLiteral("Failed to create product: ") + brenk::errorText(failure));
    if (self) showErrorToast(self, QStringLiteral("Failed to create product: ") + brenk::shownErrorText(failure));
    co_return;
  }
  if (!self) co_return;
  // Pages count from zero, so this is the first page. It must be set before `loadProducts`, which
  // would otherwise load the page shown before.
  page_ = 0;
  co_await loadProducts();
  if (self) showSuccessToast(self, QStringLiteral("Product created successfully"));
}

// Asks first, then deletes one product and reloads its page. The reload is inside the `try`, so
// the success toast comes after both have gone through.
QCoro::Task<> RateBookTab::deleteProduct(QString productId) {
  QPointer<RateBookTab> self(this);
  auto at = std::find_if(products_.begin(), products_.end(), [&](const brenk::Product& p) { return p.id == productId; });
  if (at == products_.end()) co_return;
  // The name is copied out now because `at` may no longer be valid once the confirmation has been
  // awaited.
  const QString name = at->name.value_or(QString());
  QCoro::Task<bool> asking = DialogUtils::confirm(
      this, QStringLiteral("Delete Product"),
      QStringLiteral("Are you sure you want to delete %1? This action cannot be undone.").arg(rateBookQuoted(name)),
      QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting product %1 (%2)").arg(rateBookQuoted(name), productId));
  const QString scope = scope_;
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<> deleting = service.deleteUserProduct(productId, scope);
    co_await std::move(deleting);
    rateLog(QStringLiteral("Product %1 deleted successfully").arg(rateBookQuoted(name)));
    if (self) {
      // Deleting the last row of a page would leave that page empty, so the one before is loaded.
      // With one row on `page_` 2 the reload asks for page 1; on page 0 it stays at 0.
      if (products_.size() == 1 && page_ > 0) --page_;
      co_await loadProducts();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    rateError(QStringLiteral("Failed to delete product %1: %2").arg(productId, brenk::errorText(failure)));
    if (self) showErrorToast(self, QStringLiteral("Failed to delete product: ") + brenk::shownErrorText(failure));
    co_return;
  }
  if (self) showSuccessToast(self, QStringLiteral("Product deleted successfully"));
}

// Deletes the selected products one request at a time, then clears the selection, reloads and
// reports how many went through.
QCoro::Task<> RateBookTab::deleteSelectedProducts() {
  QPointer<RateBookTab> self(this);
  if (selected_.isEmpty()) co_return;
  const qsizetype n = selected_.size();
  QCoro::Task<bool> asking = DialogUtils::confirm(
      this, QStringLiteral("Delete Selected Products"),
      QStringLiteral("Are you sure you want to delete %1? This action cannot be undone.").arg(rateBookPlural(n, "product", false)),
      QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting %1 selected products").arg(n));
  // The ids are collected up front in page order, so changes to the selection or the product list
  // during the requests do not alter what is being deleted.
  QStringList targets;
  for (const brenk::Product& p : products_) {
    if (selected_.contains(p.id)) targets << p.id;
  }
  // Taken before the requests, as `products_` may hold another page by the time they are done.
  const qsizetype onPage = products_.size();
  const QString scope = scope_;
  int deleted = 0;
  const auto http = co_await readSharedClient(container_);
  const FileProcessService service(http);
  for (const QString& id : targets) {
    // The failure is kept per product: one failed deletion is logged and the loop goes on with the
    // next id. It shows up in the count, as in "Deleted 2 of 3 products".
    std::exception_ptr failure;
    try {
      QCoro::Task<> deleting = service.deleteUserProduct(id, scope);
      co_await std::move(deleting);
      ++deleted;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) rateError(QStringLiteral("Failed to delete product %1: %2").arg(id, brenk::errorText(failure)));
  }
  if (!self) co_return;
  selected_.clear();
  // When the whole page was targeted, the page before is loaded. With 50 rows on `page_` 3 and 50
  // targets the reload asks for page 2; with 49 targets it stays on 3.
  if (targets.size() == onPage && page_ > 0) --page_;
  co_await loadProducts();
  if (!self) co_return;
  const QString message = QStringLiteral("Deleted %1 of %2").arg(deleted).arg(rateBookPlural(targets.size(), "product", false));
  // A full success gets the success toast, and anything less a warning with the same text.
  if (deleted == targets.size()) {
    showSuccessToast(this, message);
  } else {
    showWarningToast(this, message);
  }
}

QCoro::Task<> RateBookTab::deleteAllRates() {
  QPointer<RateBookTab> self(this);
  const bool company = scope_ == QLatin1String("company");
  const QString word = company ? QStringLiteral("company") : QStringLiteral("personal");
  const QString title = company ? QStringLiteral("Company") : QStringLiteral("Personal");
  const qint64 total = total_;
  QCoro::Task<bool> asking = DialogUtils::confirm(
      this, QStringLiteral("Delete All %1 Rates").arg(title),
      QStringLiteral("Are you sure you want to delete all %1 %2 rate%3? Only the %2 rate book will be affected. This action "
                     "cannot be undone.")
          .arg(total)
          .arg(word, total == 1 ? QString() : QStringLiteral("s")),
      QStringLiteral("Delete All"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting all rates (%1 total)").arg(total));
  // The list shows its loading state for the whole request, not just for the reload. Nothing below
  // resets the flag directly, so the failure path has to go through `loadProducts` just as the
  // success path does.
  loading_ = true;
  rebuildChrome();
  rebuildList();
  const QString scope = scope_;
  // The exception is carried out of the `try` because C++ does not allow `co_await` in a catch
  // handler, and the failure path below waits for a reload.
  std::exception_ptr failure;
  qint64 deleted = 0;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<qint64> deleting = service.deleteAllUserProducts(scope);
    deleted = co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    rateError(QStringLiteral("Failed to delete all rates: ") + brenk::errorText(failure));
    co_await loadProducts();
    if (self) showErrorToast(self, QStringLiteral("Failed to delete all rates: ") + brenk::shownErrorText(failure));
    co_return;
  }
  page_ = 0;
  co_await loadProducts();
  // The number is the one the server returned, not the total named in the question. Zero reads as
  // "0 rates" here, since the plural rule is the "unless one" kind.
  if (self) showSuccessToast(self, QStringLiteral("Deleted %1 successfully").arg(rateBookPlural(deleted, "rate", true)));
}

// ---- Rate files

void RateBookTab::readRateFiles() {
  // `files` points into `value`, so `value` must stay alive until the list is copied. A provider
  // without a value, for instance while it is still loading, gives an empty list.
  const auto value = container_.read(folderFilesProvider(QString::fromLatin1(kRateFolder)));
  const QList<brenk::AssessmentFile>* files = value.valueOrNull();
  rateFiles_ = files ? *files : QList<brenk::AssessmentFile>();
  rebuildFiles();
}

// Takes the address of one of the tab's busy flags, so the tab must be alive at the call. Callers
// that have waited test `self` first. The rebuild makes the heading show the new state.
void RateBookTab::setBusy(bool* flag, bool on) {
  *flag = on;
  rebuildChrome();
}

// Appends the ids in the order given and skips those already staged, so a file is not sent for
// extraction twice.
void RateBookTab::stage(const QStringList& ids) {
  for (const QString& id : ids) {
    if (!staged_.contains(id)) staged_ << id;
  }
  rebuildFiles();
}

// Throws the file area away and builds it again from `rateFiles_`, `staged_`, the drag flags and
// `extracting_`. Whatever changes one of these must call it for the change to show.
void RateBookTab::rebuildFiles() {
  if (files_) {
    files_->hide();
    files_->setParent(nullptr);
    // Deleted later, not at once: this can run from a callback of a widget inside `files_`, such
    // as the drop zone's hover report or a click on the extract button, and that widget must
    // survive until its handler returns.
    files_->deleteLater();
    files_ = nullptr;
  }
  // The old area is already gone at this point, so losing the right to write leaves nothing on
  // screen and `files_` null.
  if (!canWrite_) return;
  const auto& cs = brenk::currentTheme().colorScheme;
  files_ = new QWidget;
  auto* column = new QVBoxLayout(files_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!cards_) {
    QPointer<RateBookTab> self(this);
    RateBookDropZone::Actions actions;
    actions.pick = [self] {
      if (self) brenk::spawn(self->pickAndUploadFiles());
    };
    actions.dropFiles = [self](const QMimeData* data) {
      if (self) brenk::spawn(self->handleDroppedFiles(readDroppedFiles(data)));
    };
    actions.dropListedFile = [self](const QString& id) {
      if (self) self->restageFile(id);
    };
    actions.hover = [self](bool filesOver, bool listedOver) {
      // Does nothing when both flags are unchanged. Without this test a repeated report of the
      // same drag state would rebuild the whole area, drop zone included.
      if (!self || (self->draggingFiles_ == filesOver && self->draggingLibraryFile_ == listedOver)) return;
      self->draggingFiles_ = filesOver;
      self->draggingLibraryFile_ = listedOver;
      self->rebuildFiles();
    };
    column->addWidget(new RateBookDropZone(draggingFiles_ || draggingLibraryFile_, actions, files_));
  }
  QList<brenk::AssessmentFile> pending, history;
  // A listed file is pending when its id is staged and history otherwise. With a and b staged and
  // b and c listed, b is pending and c is history; the extract button below still counts 2,
  // because it goes by the staged ids.
  for (const brenk::AssessmentFile& f : rateFiles_) (staged_.contains(f.id) ? pending : history) << f;
  if (!pending.isEmpty() || !history.isEmpty()) {
    auto* box = new QFrame(files_);
    box->setObjectName(QStringLiteral("rateBookFileSections"));
    box->setStyleSheet(QStringLiteral("#rateBookFileSections { border: 1px solid %1; border-radius: 10px; }")
                           .arg(brenk::cssColor(brenk::theme::withAlpha(cs.outline, 0.4))));
    auto* sections = new QVBoxLayout(box);
    sections->setContentsMargins(12, 10, 12, 10);
    sections->setSpacing(6);
    // Within this lambda `history` is the flag for the tile kind and hides the list of the same
    // name outside. An empty group gets no heading.
    const auto addSection = [&](const QList<brenk::AssessmentFile>& files, bool history, const QString& heading,
                                const QColor& colour) {
      if (files.isEmpty()) return;
      auto* title = pageText(heading, 13, 600, colour, box);
      title->setObjectName(history ? QStringLiteral("rateBookHistoryHeading") : QStringLiteral("rateBookPendingHeading"));
      sections->addWidget(title);
      for (const brenk::AssessmentFile& f : files) {
        QPointer<RateBookTab> self(this);
        // The callback captures the file by value, because `f` refers to a list that is local to
        // this rebuild while the tile lives on after it.
        sections->addWidget(new RateBookFileTile(
            f, history,
            [self, f] {
              if (self) brenk::spawn(self->deleteRateFile(f));
            },
            box));
      }
    };
    addSection(pending, false, QStringLiteral("Pending Extraction (%1)").arg(pending.size()), cs.tertiary);
    addSection(history, true, QStringLiteral("History (%1)").arg(history.size()), cs.onSurfaceVariant);
    column->addWidget(box);
  }
  if (!staged_.isEmpty()) {
    auto* extract = pageButton(rate_book::extractButtonText(static_cast<int>(staged_.size())), "filled",
                               extracting_ ? 0 : PageGlyph::sparkle, files_);
    extract->setObjectName(QStringLiteral("rateBookExtract"));
    // Disabled while a request runs, with dots after its text and no icon. `extractRates` tests
    // the same flag, so a second start is turned away there as well.
    extract->setEnabled(!extracting_);
    if (extracting_) extract->setText(extract->text() + QStringLiteral("  \u2026"));
    connect(extract, &QPushButton::clicked, this, [this] { brenk::spawn(extractRates()); });
    column->addWidget(extract, 0, Qt::AlignLeft);
  }
  filesHolder_->addWidget(files_);
  files_->show();
}

// Uploads the files one after another, stages the ids it got and raises the user files counter.
// Drops and picks share it; `dropped` selects the log texts and the file type test.
QCoro::Task<> RateBookTab::uploadRateFiles(QList<brenk::PickedFile> files, bool dropped) {
  QPointer<RateBookTab> self(this);
  if (dropped) {
    rateLog(QStringLiteral("%1 file(s) dropped for upload").arg(files.size()));
    // The drop ends the drag, so the flag goes down before the next rebuild draws the drop zone.
    draggingFiles_ = false;
  } else {
    rateLog(QStringLiteral("Uploading %1 file(s) to S3...").arg(files.size()));
  }
  setBusy(&importing_, true);
  std::exception_ptr failure;
  int succeeded = 0;
  QStringList newIds;
  try {
    const auto http = co_await readSharedClient(container_);
    for (const brenk::PickedFile& file : files) {
      // A drop can bring files of any type, while the picker was already given a list of
      // extensions. Unsuitable files are passed over without counting as failures.
      if (dropped && !rate_book::isRateFileName(file.name)) continue;
      std::exception_ptr one;
      std::optional<QString> id;
      try {
        // A file must come with its bytes or a path. One with neither is treated like a failed
        // upload: it is logged and the next file has its turn.
        if (!file.bytes && !file.path) throw brenk::Error(QStringLiteral("File bytes not available"));
        QCoro::Task<std::optional<QString>> uploading =
            brenk::FileUploadService::uploadUserFile(http, file, QString::fromLatin1(kRateFolder));
        id = co_await std::move(uploading);
      } catch (...) {
        one = std::current_exception();
      }
      if (one) {
        rateError((dropped ? QStringLiteral("Failed to upload dropped file %1: %2") : QStringLiteral("Failed to upload %1: %2"))
                      .arg(file.name, brenk::errorText(one)));
        continue;
      }
      // An upload can end without an exception and still give no id. With nothing to stage, the
      // file is not counted as uploaded.
      if (!id) continue;
      newIds << *id;
      ++succeeded;
      rateLog((dropped ? QStringLiteral("Uploaded dropped file %1 (uid=%2) successfully")
                       : QStringLiteral("Uploaded and registered %1 (uid=%2) successfully"))
                  .arg(rateBookQuoted(file.name), *id));
    }
    rateLog(dropped ? QStringLiteral("Drop upload complete: %1 file(s) succeeded").arg(succeeded)
                    : QStringLiteral("Upload complete: %1/%2 files succeeded").arg(succeeded).arg(files.size()));
    if (self && !newIds.isEmpty()) stage(newIds);
    raiseChangeCounter(container_, userFilesVersionProvider);
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    setBusy(&importing_, false);
    // The toast counts uploads that gave an id. Three files with one failure give "Uploaded 2
    // files successfully", and none through gives no toast here.
    if (succeeded > 0) showSuccessToast(this, QStringLiteral("Uploaded %1 successfully").arg(rateBookPlural(succeeded, "file", false)));
  }
  // Rethrown last, so the busy state is cleared before the failure reaches the caller. Failures of
  // single files do not come this way, as the loop has handled them.
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> RateBookTab::handleDroppedFiles(QList<brenk::PickedFile> files) {
  QCoro::Task<> uploading = uploadRateFiles(std::move(files), true);
  co_await std::move(uploading);
}

QCoro::Task<> RateBookTab::uploadPlatformFiles(QList<brenk::PickedFile> files) {
  QCoro::Task<> uploading = uploadRateFiles(std::move(files), false);
  co_await std::move(uploading);
}

QCoro::Task<> RateBookTab::pickAndUploadFiles() {
  QPointer<RateBookTab> self(this);
  rateLog(QStringLiteral("Opening file picker for upload..."));
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking = brenk::FilePickerLock::pickFiles(
      brenk::FileTypeFilter::custom,
      QStringList{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("xls")},
      true, true);
  const std::optional<QList<brenk::PickedFile>> picked = co_await std::move(picking);
  // A cancelled picker and an empty choice are treated alike: nothing is uploaded and no toast
  // appears.
  if (!picked || picked->isEmpty()) {
    rateLog(QStringLiteral("File picker cancelled or no files selected"));
    co_return;
  }
  rateLog(QStringLiteral("Picked %1 file(s) for upload").arg(picked->size()));
  if (!self) co_return;
  co_await uploadPlatformFiles(*picked);
}

// The chosen files already have ids, so they are staged directly without an upload.
QCoro::Task<> RateBookTab::pickFromFiles() {
  QPointer<RateBookTab> self(this);
  QCoro::Task<std::optional<QList<FilePickerDialog::PickedFile>>> choosing = FilePickerDialog::show(this);
  const std::optional<QList<FilePickerDialog::PickedFile>> chosen = co_await std::move(choosing);
  if (!chosen || chosen->isEmpty() || !self) co_return;
  QStringList ids;
  for (const auto& file : *chosen) ids << file.id;
  stage(ids);
  raiseChangeCounter(container_, userFilesVersionProvider);
  rateLog(QStringLiteral("Added %1 file(s) from picker to pending extraction").arg(ids.size()));
  showSuccessToast(this, QStringLiteral("Added %1 for extraction").arg(rateBookPlural(ids.size(), "file", false)));
}

// Puts a listed file dragged onto the drop zone back among the pending ones. The name is looked up
// for the messages and stays empty when the id is not listed.
void RateBookTab::restageFile(const QString& fileId) {
  QString name;
  for (const brenk::AssessmentFile& f : rateFiles_) {
    if (f.id == fileId) name = f.name.value_or(QString());
  }
  draggingLibraryFile_ = false;
  // Adds the id here instead of calling `stage`, because `stage` would rebuild the file area at
  // once, while the drop is still being handled.
  if (!staged_.contains(fileId)) staged_ << fileId;
  // After the drop event: the dragged tile may be the one a rebuild takes away.
  QPointer<RateBookTab> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->rebuildFiles();
  });
  rateLog(QStringLiteral("Re-staged history file %1 (%2) for extraction").arg(rateBookQuoted(name), fileId));
  showSuccessToast(this, QStringLiteral("Added %1 for extraction").arg(rateBookQuoted(name)));
}

// Turns both an exception and a status other than 204 into false. The cause of an exception is
// logged here, since the caller gets no more than the yes or no.
QCoro::Task<bool> RateBookTab::deleteRegisteredFile(QString fileId, QString accessToken) {
  std::exception_ptr failure;
  int status = 0;
  try {
    QCoro::Task<int> deleting = deleteUserFileDirect(fileId, accessToken);
    status = co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    rateError(QStringLiteral("Failed to delete registered file %1: %2").arg(fileId, brenk::errorText(failure)));
    co_return false;
  }
  co_return status == 204;
}

QCoro::Task<> RateBookTab::deleteRateFile(brenk::AssessmentFile file) {
  QPointer<RateBookTab> self(this);
  const QString name = file.name.value_or(QString());
  QCoro::Task<bool> asking =
      DialogUtils::confirm(this, QStringLiteral("Delete File"),
                           QStringLiteral("Are you sure you want to delete %1?").arg(rateBookQuoted(name)), QStringLiteral("Delete"),
                           PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting rate file %1 (%2)").arg(rateBookQuoted(name), file.id));
  std::exception_ptr failure;
  try {
    const QString token = co_await currentAccessToken(container_);
    const bool deleted = co_await deleteRegisteredFile(file.id, token);
    // Turns the plain false into an exception, so it ends in the same log line and toast as the
    // other failures of this block.
    if (!deleted) throw brenk::Error(QStringLiteral("Server returned non-204 status"));
    rateLog(QStringLiteral("Rate file %1 deleted successfully").arg(rateBookQuoted(name)));
    if (self) {
      // Unstaged as well, so that a later extraction does not send the id of a deleted file.
      // `rateFiles_` is not edited here; it takes its new content in `readRateFiles`.
      staged_.removeAll(file.id);
      rebuildFiles();
    }
    raiseChangeCounter(container_, userFilesVersionProvider);
    if (self) showSuccessToast(self, QStringLiteral("File deleted"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  rateError(QStringLiteral("Failed to delete rate file %1: %2").arg(rateBookQuoted(name), brenk::errorText(failure)));
  if (self) showErrorToast(self, QStringLiteral("Failed to delete file: ") + brenk::shownErrorText(failure));
}

// Hands the staged ids to the host's callback, whose answer tells whether they were sent.
QCoro::Task<> RateBookTab::extractRates() {
  QPointer<RateBookTab> self(this);
  // Besides a second start and an empty list this stops a missing callback, since calling an empty
  // `std::function` throws.
  if (extracting_ || staged_.isEmpty() || !onExtractRates_) co_return;
  // Set before the first wait, so a second click during the request returns at the test above.
  extracting_ = true;
  rebuildFiles();
  const QStringList ids = staged_;
  bool sent = false;
  std::exception_ptr failure;
  try {
    QCoro::Task<bool> asking = onExtractRates_(ids);
    sent = co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  extracting_ = false;
  // After a refusal or a failure the files stay staged and the user can try again without picking
  // them anew.
  if (sent) staged_.clear();
  rebuildFiles();
  // The flag is down and the area rebuilt before the failure is passed on; otherwise the button
  // would stay disabled.
  if (failure) std::rethrow_exception(failure);
}

// ---- Actions menu, export and the template

QMenu* RateBookTab::buildActionsMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("rateBookActionsMenu"));
  QPointer<RateBookTab> self(this);
  struct Item {
    const char* value;
    const char* title;
    const char* subtitle;
    char16_t glyph;
    bool destructive;
  };
  const Item items[] = {
      {"upload_files", "Upload Files", "PDF, DOCX, XLSX, CSV", 0xE2C6, false},
      {"upload_excel", "Upload Excel Template", "Import from .xlsx/.xls template", 0xE2C3, false},
      {"", "", "", 0, false},
      {"download_template", "Download Template", "Get the .xlsx template file", 0xE2C4, false},
      {"export_csv", "Export All to CSV", "Export all rates as .csv", 0xE873, false},
      {"", "", "", 0, false},
      {"delete_all", "Delete All Rates", "Remove all rate book entries", PageGlyph::deleteIcon, true},
  };
  for (const Item& item : items) {
    // A row with an empty value is a separator.
    if (!*item.value) {
      menu->addSeparator();
      continue;
    }
    auto* action = new QWidgetAction(menu);
    action->setObjectName(QString::fromLatin1(item.value));
    // The value is kept as both object name and data, and the title as the action's text, though
    // the row on screen is drawn by the default widget.
    action->setData(QString::fromLatin1(item.value));
    action->setText(QString::fromLatin1(item.title));
    action->setDefaultWidget(new RateBookMenuItem(item.glyph, QString::fromLatin1(item.title),
                                                  QString::fromLatin1(item.subtitle), item.destructive, action, menu));
    menu->addAction(action);
    const QString value = QString::fromLatin1(item.value);
    // The value is captured as its own string, because `items` is local to this method and the
    // action may be triggered long after it has returned.
    connect(action, &QAction::triggered, this, [self, value] {
      if (!self) return;
      if (value == QLatin1String("upload_files")) brenk::spawn(self->pickAndUploadFiles());
      if (value == QLatin1String("upload_excel")) brenk::spawn(self->uploadRateBook());
      if (value == QLatin1String("download_template")) brenk::spawn(self->downloadTemplate());
      if (value == QLatin1String("export_csv")) brenk::spawn(self->exportAllRatesToCsv());
      if (value == QLatin1String("delete_all")) brenk::spawn(self->deleteAllRates());
    });
  }
  return menu;
}

// Reads the whole book of the scope page by page, not just the page on screen, and saves it as one
// CSV file. The search text and the chosen sort play no part.
QCoro::Task<> RateBookTab::exportAllRatesToCsv() {
  QPointer<RateBookTab> self(this);
  setBusy(&downloading_, true);
  const QString scope = scope_;
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QList<brenk::Product> all;
    // The offset moves by the page size, not by the rows received. If the page size is 50 and the
    // total 120, the requests start at 0, 50 and 100, and the loop ends with 120 rows collected.
    qint64 offset = 0;
    while (true) {
      QCoro::Task<UserProductsPage> loading = service.getUserProducts(offset, scope, true, QStringLiteral("name"));
      const UserProductsPage page = co_await std::move(loading);
      for (const brenk::Json& json : page.products) all.append(brenk::Product::fromJson(json));
      offset += FileProcessService::kPageSize;
      // A short page ends the export too, so a shrinking book cannot make it ask forever.
      if (all.size() >= page.total || page.products.isEmpty()) break;
    }
    // An empty book gives a warning and no file.
    if (all.isEmpty()) {
      if (self) showWarningToast(self, QStringLiteral("No rates to export"));
    } else {
      QCoro::Task<bool> saving = brenk::triggerBrowserDownload(rate_book::exportCsv(all), QStringLiteral("rate_book_export.csv"));
      const bool written = co_await std::move(saving);
      // No toast when the download reports that nothing was written. The count is the number of
      // rows collected, not the total the server named.
      if (written && self) showSuccessToast(self, QStringLiteral("Exported %1 rates to CSV").arg(all.size()));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    rateError(QStringLiteral("Failed to export rates to CSV: ") + brenk::errorText(failure));
    if (self) showErrorToast(self, QStringLiteral("Failed to export rates: ") + brenk::shownErrorText(failure));
  }
  // Reached after success, an empty book and a failure alike, since the exception was caught
  // above. An early return before it would leave the heading busy.
  if (self) setBusy(&downloading_, false);
}

QCoro::Task<> RateBookTab::downloadTemplate() {
  QPointer<RateBookTab> self(this);
  setBusy(&downloading_, true);
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<QByteArray> loading = service.downloadRateBookTemplate();
    const QByteArray bytes = co_await std::move(loading);
    QCoro::Task<bool> saving = brenk::triggerBrowserDownload(bytes, QStringLiteral("rate_book_template.xlsx"));
    const bool written = co_await std::move(saving);
    if (written && self) showSuccessToast(self, QStringLiteral("Template downloaded successfully"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) showErrorToast(self, QStringLiteral("Failed to download template: ") + brenk::shownErrorText(failure));
  if (self) setBusy(&downloading_, false);
}

// Imports one spreadsheet into the rate book itself, unlike `pickAndUploadFiles`, which stores
// files for a later extraction.
QCoro::Task<> RateBookTab::uploadRateBook() {
  QPointer<RateBookTab> self(this);
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking = brenk::FilePickerLock::pickFiles(
      brenk::FileTypeFilter::custom, QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")}, false, true);
  const std::optional<QList<brenk::PickedFile>> picked = co_await std::move(picking);
  if (!picked || picked->isEmpty() || !self) co_return;
  // A reference into `picked`, which lives in the coroutine's frame and so remains valid through
  // the waits below.
  const brenk::PickedFile& chosen = picked->front();
  setBusy(&importing_, true);
  const QString scope = scope_;
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<brenk::Json> uploading = service.uploadRateBook(PickedFile{chosen.name, chosen.bytes, chosen.path}, scope);
    const brenk::Json reply = co_await std::move(uploading);
    // Success must be exactly the JSON value true: a missing field, null, 1 or "true" counts as
    // failed. The object test comes first because `value` throws on other JSON types.
    if (!reply.is_object() || reply.value("success", brenk::Json()) != brenk::Json(true)) {
      const brenk::Json why = reply.is_object() ? reply.value("error", brenk::Json()) : brenk::Json();
      // A reply with the error "Bad sheet" gives "Upload failed: Bad sheet". An error that is
      // missing, empty or not a string leaves the plain text.
      throw brenk::Error(why.is_string() && !why.get<std::string>().empty()
                             ? QStringLiteral("Upload failed: ") + QString::fromStdString(why.get<std::string>())
                             : QStringLiteral("Upload failed"));
    }
    const brenk::Json count = reply.value("num_products", brenk::Json(0));
    if (self) {
      // A count that is not a number is shown as 0, and so is a missing one, by the default above.
      showSuccessToast(self, QStringLiteral("Successfully uploaded %1 products").arg(count.is_number() ? count.get<qint64>() : 0));
      page_ = 0;
      co_await loadProducts();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) showErrorToast(self, QStringLiteral("Failed to upload rate book: ") + brenk::shownErrorText(failure));
  if (self) setBusy(&importing_, false);
}

}  // namespace kestrova
