/*
 * Carries out the changes a user makes to a rate book: saving, creating and deleting products,
 * uploading, staging and deleting rate files, and moving the whole book out to a file or in from
 * one. An operation typically asks or picks first, then calls the service, then has the host
 * reload or redraw, and ends in a toast. The products, page, selection and scope belong to the
 * host and are read through it, while the edited texts, the staged file ids and the busy flags are
 * kept here. The operations are coroutines that may outlive this object, so a QPointer taken at
 * the start is tested after a wait before the host is used again. Staged ids come from uploads,
 * the file picker or the history, and leave when an extraction is sent or their file is deleted.
 */
#include "kestrova/screens/settings/tabs/rate_book_writer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/error/shown_error_text.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/file_download.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/services/upload_services.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_dialog.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/screens/settings/tabs/rate_book_create_dialog.h"
#include "kestrova/services/api/file_process_service.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/service_calls.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "kestrova/services/rate_book/rate_book_export.h"
#include "kestrova/services/rate_book/rate_book_rules.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr const char* kRateBookLog = "RateBookTab: ";

void rateLog(const QString& text) { brenk::logInfo(QString::fromLatin1(kRateBookLog) + text); }
void rateError(const QString& text) { brenk::logError(QString::fromLatin1(kRateBookLog) + text); }

QString rateBookQuoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
// Offers two plural rules, which differ only at zero and below: with `pluralUnlessOne` 0 gives "0
// rates", without it "0 product". Both give "1 rate" and "2 rates". The word gets a plain "s", so
// irregular plurals can't be passed.
QString rateBookPlural(qint64 n, const char* word, bool pluralUnlessOne) {
  const bool many = pluralUnlessOne ? n != 1 : n >= 2;
  return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(word) + (many ? QStringLiteral("s") : QString());
}

}  // namespace

// ---- Editing

RateBookWriter::RateBookWriter(brenk::ProviderContainer& container, RateBookWriterHost& host, ExtractRatesAction onExtractRates)
    : container_(container), host_(host), onExtractRates_(std::move(onExtractRates)) {
  // The callback ignores the value it is handed and reads the provider again, so that the first
  // fill and later changes go through the same function. The list is renewed before the host is
  // told, since the host may read it while redrawing.
  rateFilesHold_ = container_.listen(folderFilesProvider(QString::fromLatin1(kRateFolder)), this, [this](const auto&) {
    readRateFiles();
    host_.writingStateChanged();
  });
  // Fills the list at construction without waiting for a change to arrive; unlike the listener,
  // this does not notify the host.
  readRateFiles();
}

// Gives the one map shared by all products, whose keys start with the product's id, and not a map
// of this product alone. The "_name" key stands for the product's whole set of texts: while it is
// there nothing is inserted, so text typed but not yet saved survives another call.
// `updateProduct` tests the same key, so the two must stay in step.
QHash<QString, QString>& RateBookWriter::editTextsFor(const brenk::Product& product) {
  if (!editTexts_.contains(product.id + QStringLiteral("_name"))) editTexts_.insert(rate_book::editorTexts(product));
  return editTexts_;
}

// Sends only the fields whose edited text differs from the shown product. The id is taken by value
// because a coroutine keeps its own copy of such a parameter, while a reference could dangle after
// the first wait.
QCoro::Task<> RateBookWriter::updateProduct(QString productId) {
  QPointer<RateBookWriter> self(this);
  const QList<brenk::Product>& shown = host_.products();
  auto at = std::find_if(shown.begin(), shown.end(), [&](const brenk::Product& p) { return p.id == productId; });
  if (at == shown.end()) co_return;
  // A copy, since the host's list can be replaced while the request is under way and the name is
  // still needed for the last log line.
  const brenk::Product product = *at;
  rateLog(QStringLiteral("Updating product %1 (%2)").arg(rateBookQuoted(product.name.value_or(QString())), product.id));
  // Without this key the product's editor texts were never filled in, so there is nothing to
  // compare with.
  if (!editTexts_.contains(productId + QStringLiteral("_name"))) co_return;
  const brenk::Json changes = rate_book::changesOf(product, editTexts_);
  // An edit that changes nothing ends here, with no request and no toast.
  if (changes.empty()) {
    rateLog(QStringLiteral("No changes detected for product ") + productId);
    co_return;
  }
  rateLog(QStringLiteral("Sending update for product %1: %2").arg(productId, QString::fromStdString(changes.dump())));
  // Read before the first wait, so that the request goes to the rate book the edit was started in
  // even if the host's scope changes meanwhile.
  const QString scope = host_.scope();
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
    // The log line needs nothing from this object and is written even when it is gone; the toast
    // needs the host and so depends on `self`.
    rateError(QStringLiteral("Failed to update product %1: %2").arg(productId, brenk::errorText(failure)));
    if (self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to update product: ") + brenk::shownErrorText(failure));
    co_return;
  }
  if (!self) co_return;
  // Hands the host the same changes that were sent instead of loading the page again. It comes
  // only after the service has accepted them, so a refused edit never reaches the shown product.
  host_.applySavedChanges(productId, changes);
  rateLog(QStringLiteral("Product %1 updated successfully").arg(rateBookQuoted(product.name.value_or(QString()))));
  showSuccessToast(host_.hostWidget(), QStringLiteral("Product updated successfully"));
}

// Shows the dialog, checks the name, creates the product and then loads the first page.
QCoro::Task<> RateBookWriter::showCreateProductDialog() {
  QPointer<RateBookWriter> self(this);
  // The dialog is given the host's window, which may destroy it while it is open, so it is held by
  // a QPointer and tested after the wait.
  QPointer<RateBookCreateDialog> dialog = new RateBookCreateDialog(host_.hostWidget()->window());
  dialog->open();
  // `open()` returns at once; the coroutine goes on when the dialog emits `finished`, whether it
  // was accepted or rejected.
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return;
  const bool yes = dialog->result() == QDialog::Accepted;
  // The result and texts are taken out before the dialog is let go. Its deletion is scheduled
  // ahead of the checks below, so that a cancelled dialog is freed too.
  const QHash<QString, QString> texts = dialog->texts();
  dialog->deleteLater();
  if (!yes || !self) co_return;
  // A name of nothing but spaces counts as empty, and no request is made for it.
  if (texts.value(QStringLiteral("name")).trimmed().isEmpty()) {
    showErrorToast(host_.hostWidget(), QStringLiteral("Product name is required"));
    co_return;
  }
  const brenk::Json body = rate_book::createBody(texts);
  rateLog(QStringLiteral("Creating product with data: ") + QString::fromStdString(body.dump()));
  const QString scope = host_.scope();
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
    if (self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to create product: ") + brenk::shownErrorText(failure));
    co_return;
  }
  if (!self) co_return;
  co_await host_.loadPage(0);
  // Tested once more because loading the page is another wait in which this object can go away.
  if (self) showSuccessToast(host_.hostWidget(), QStringLiteral("Product created successfully"));
}

QCoro::Task<> RateBookWriter::deleteProduct(QString productId) {
  QPointer<RateBookWriter> self(this);
  const QList<brenk::Product>& shown = host_.products();
  auto at = std::find_if(shown.begin(), shown.end(), [&](const brenk::Product& p) { return p.id == productId; });
  if (at == shown.end()) co_return;
  // Copied before the question is asked: `at` points into the host's list, which may change while
  // the confirmation is open, and must not be used after that wait.
  const QString name = at->name.value_or(QString());
  QCoro::Task<bool> asking = DialogUtils::confirm(
      host_.hostWidget(), QStringLiteral("Delete Product"),
      QStringLiteral("Are you sure you want to delete %1? This action cannot be undone.").arg(rateBookQuoted(name)),
      QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting product %1 (%2)").arg(rateBookQuoted(name), productId));
  const QString scope = host_.scope();
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<> deleting = service.deleteUserProduct(productId, scope);
    co_await std::move(deleting);
    rateLog(QStringLiteral("Product %1 deleted successfully").arg(rateBookQuoted(name)));
    if (self) {
      const int page = host_.currentPage();
      // The host's list has not been reloaded here yet, so it still counts the deleted product: a
      // size of 1 means the page is now empty. Deleting the only product of page 3 loads page 2,
      // while on page 0, or with others left, the same page is loaded again.
      co_await host_.loadPage(host_.products().size() == 1 && page > 0 ? page - 1 : page);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    rateError(QStringLiteral("Failed to delete product %1: %2").arg(productId, brenk::errorText(failure)));
    if (self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to delete product: ") + brenk::shownErrorText(failure));
    co_return;
  }
  if (self) showSuccessToast(host_.hostWidget(), QStringLiteral("Product deleted successfully"));
}

// Deletes the selected products of the shown page one after another, then reports how many of them
// went.
QCoro::Task<> RateBookWriter::deleteSelectedProducts() {
  QPointer<RateBookWriter> self(this);
  if (host_.selectedIds().isEmpty()) co_return;
  const qsizetype n = host_.selectedIds().size();
  QCoro::Task<bool> asking = DialogUtils::confirm(
      host_.hostWidget(), QStringLiteral("Delete Selected Products"),
      QStringLiteral("Are you sure you want to delete %1? This action cannot be undone.").arg(rateBookPlural(n, "product", false)),
      QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting %1 selected products").arg(n));
  // The ids are gathered before the first request, in the page's order, so that a selection or
  // page changing during the waits does not alter what the loop works through.
  QStringList targets;
  for (const brenk::Product& p : host_.products()) {
    if (host_.selectedIds().contains(p.id)) targets << p.id;
  }
  // Taken together with the targets, so that the comparison after the loop is between two counts
  // of the same page.
  const qsizetype onPage = host_.products().size();
  const QString scope = host_.scope();
  int deleted = 0;
  const auto http = co_await readSharedClient(container_);
  const FileProcessService service(http);
  for (const QString& id : targets) {
    // Each product has its own failure: one that can't be deleted is logged and the loop goes on
    // to the next. Only the count of successes reaches the user.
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
  // Cleared whatever the outcome, so products that could not be deleted lose their check mark as
  // well.
  host_.clearSelection();
  const int page = host_.currentPage();
  // Steps back a page when every product of it was a target: 20 targets out of 20 on page 2 load
  // page 1. The test uses the targets and not the successes; page 0 has none before it and is
  // loaded again.
  co_await host_.loadPage(targets.size() == onPage && page > 0 ? page - 1 : page);
  if (!self) co_return;
  const QString message = QStringLiteral("Deleted %1 of %2").arg(deleted).arg(rateBookPlural(targets.size(), "product", false));
  // Success is claimed only when every target went. With three targets and one failure the message
  // is "Deleted 2 of 3 products", shown as a warning.
  if (deleted == targets.size()) {
    showSuccessToast(host_.hostWidget(), message);
  } else {
    showWarningToast(host_.hostWidget(), message);
  }
}

QCoro::Task<> RateBookWriter::deleteAllRates() {
  QPointer<RateBookWriter> self(this);
  const bool company = host_.scope() == QLatin1String("company");
  const QString word = company ? QStringLiteral("company") : QStringLiteral("personal");
  const QString title = company ? QStringLiteral("Company") : QStringLiteral("Personal");
  // The host's count serves the question and the log; the closing toast uses the number the
  // service returns, which may differ from it.
  const qint64 total = host_.totalCount();
  QCoro::Task<bool> asking = DialogUtils::confirm(
      host_.hostWidget(), QStringLiteral("Delete All %1 Rates").arg(title),
      QStringLiteral("Are you sure you want to delete all %1 %2 rate%3? Only the %2 rate book will be affected. This action "
                     "cannot be undone.")
          .arg(total)
          .arg(word, total == 1 ? QString() : QStringLiteral("s")),
      QStringLiteral("Delete All"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting all rates (%1 total)").arg(total));
  // From here on the host shows its loading state, and it is a page load that replaces it, so both
  // the failure and the success path below load one.
  host_.showLoading();
  const QString scope = host_.scope();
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
  // Handled outside the `catch` because a handler can't contain `co_await`, and this path waits
  // for a page. The current page is brought back before the error is shown, whereas success starts
  // again at page 0.
  if (failure) {
    rateError(QStringLiteral("Failed to delete all rates: ") + brenk::errorText(failure));
    co_await host_.loadPage(host_.currentPage());
    if (self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to delete all rates: ") + brenk::shownErrorText(failure));
    co_return;
  }
  co_await host_.loadPage(0);
  if (self) showSuccessToast(host_.hostWidget(), QStringLiteral("Deleted %1 successfully").arg(rateBookPlural(deleted, "rate", true)));
}

// ---- Rate files

void RateBookWriter::readRateFiles() {
  const auto value = container_.read(folderFilesProvider(QString::fromLatin1(kRateFolder)));
  // A provider without a value gives null, which empties the list instead of keeping the files
  // read before.
  const QList<brenk::AssessmentFile>* files = value.valueOrNull();
  rateFiles_ = files ? *files : QList<brenk::AssessmentFile>();
}

// `flag` points at one of this object's own busy members, so callers must know the object still
// exists. The flag is set before the host is told, since the host may read it in that call.
void RateBookWriter::setBusy(bool* flag, bool on) {
  *flag = on;
  host_.writingStateChanged();
}

// Adds ids at the end in the order given and passes over those already there: a list of a, b
// staged with b, c becomes a, b, c. The host is told once, after the whole list, even if nothing
// was new.
void RateBookWriter::stage(const QStringList& ids) {
  for (const QString& id : ids) {
    if (!staged_.contains(id)) staged_ << id;
  }
  host_.writingStateChanged();
}

// The shared path of dropped and picked files; `dropped` decides the name check and the wording of
// the log. Files are uploaded one by one, and those that succeed are staged together at the end.
QCoro::Task<> RateBookWriter::uploadRateFiles(QList<brenk::PickedFile> files, bool dropped) {
  QPointer<RateBookWriter> self(this);
  if (dropped) {
    rateLog(QStringLiteral("%1 file(s) dropped for upload").arg(files.size()));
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
      // A drop can bring files of any kind, so those whose names are not of a rate file are passed
      // over without counting as failures.
      if (dropped && !rate_book::isRateFileName(file.name)) continue;
      std::exception_ptr one;
      std::optional<QString> id;
      try {
        // A file has to carry its bytes or a path. Throwing inside the inner `try` makes a file
        // with neither an ordinary failure of that one file, and the rest still go up.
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
      // An upload that ends without an exception but also without an id is neither staged nor
      // counted, as there would be nothing to extract from.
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
    // The flag is lowered before the exception is passed on at the end; otherwise the host would
    // go on showing an import that has stopped.
    setBusy(&importing_, false);
    if (succeeded > 0) {
      showSuccessToast(host_.hostWidget(), QStringLiteral("Uploaded %1 successfully").arg(rateBookPlural(succeeded, "file", false)));
    }
  }
  // Only failures outside the single uploads get this far, such as not getting the client; a
  // file's own failure was logged in the loop.
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> RateBookWriter::handleDroppedFiles(QList<brenk::PickedFile> files) {
  QCoro::Task<> uploading = uploadRateFiles(std::move(files), true);
  co_await std::move(uploading);
}

// These files go up without the name check that dropped ones get; `pickAndUploadFiles` has already
// limited the types in its picker.
QCoro::Task<> RateBookWriter::uploadPlatformFiles(QList<brenk::PickedFile> files) {
  QCoro::Task<> uploading = uploadRateFiles(std::move(files), false);
  co_await std::move(uploading);
}

QCoro::Task<> RateBookWriter::pickAndUploadFiles() {
  QPointer<RateBookWriter> self(this);
  rateLog(QStringLiteral("Opening file picker for upload..."));
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking = brenk::FilePickerLock::pickFiles(
      brenk::FileTypeFilter::custom,
      QStringList{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("xls")},
      true, true);
  const std::optional<QList<brenk::PickedFile>> picked = co_await std::move(picking);
  // No answer and an empty list are treated alike, as nothing to upload.
  if (!picked || picked->isEmpty()) {
    rateLog(QStringLiteral("File picker cancelled or no files selected"));
    co_return;
  }
  rateLog(QStringLiteral("Picked %1 file(s) for upload").arg(picked->size()));
  if (!self) co_return;
  co_await uploadPlatformFiles(*picked);
}

// The chosen files already have ids, so they are only staged for extraction and nothing is
// uploaded.
QCoro::Task<> RateBookWriter::pickFromFiles() {
  QPointer<RateBookWriter> self(this);
  QCoro::Task<std::optional<QList<FilePickerDialog::PickedFile>>> choosing = FilePickerDialog::show(host_.hostWidget());
  const std::optional<QList<FilePickerDialog::PickedFile>> chosen = co_await std::move(choosing);
  if (!chosen || chosen->isEmpty() || !self) co_return;
  QStringList ids;
  for (const auto& file : *chosen) ids << file.id;
  stage(ids);
  raiseChangeCounter(container_, userFilesVersionProvider);
  rateLog(QStringLiteral("Added %1 file(s) from picker to pending extraction").arg(ids.size()));
  showSuccessToast(host_.hostWidget(), QStringLiteral("Added %1 for extraction").arg(rateBookPlural(ids.size(), "file", false)));
}

void RateBookWriter::restageFile(const QString& fileId) {
  // The name serves only the log and the toast: an id missing from the list is staged all the
  // same, with an empty name between the quotes.
  QString name;
  for (const brenk::AssessmentFile& f : rateFiles_) {
    if (f.id == fileId) name = f.name.value_or(QString());
  }
  // Does the duplicate check itself instead of calling `stage()`, which would tell the host at
  // once, while the drop is still being handled.
  if (!staged_.contains(fileId)) staged_ << fileId;
  // After the drop event: the dragged tile may be the one a rebuild takes away.
  QTimer::singleShot(0, this, [this] { host_.writingStateChanged(); });
  rateLog(QStringLiteral("Re-staged history file %1 (%2) for extraction").arg(rateBookQuoted(name), fileId));
  showSuccessToast(host_.hostWidget(), QStringLiteral("Added %1 for extraction").arg(rateBookQuoted(name)));
}

// Turns every outcome into a bool: an exception is logged here and becomes false, and so does any
// status but 204, a 200 included. Callers learn that the deletion failed but not why.
QCoro::Task<bool> RateBookWriter::deleteRegisteredFile(QString fileId, QString accessToken) {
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

QCoro::Task<> RateBookWriter::deleteRateFile(brenk::AssessmentFile file) {
  QPointer<RateBookWriter> self(this);
  const QString name = file.name.value_or(QString());
  QCoro::Task<bool> asking =
      DialogUtils::confirm(host_.hostWidget(), QStringLiteral("Delete File"),
                           QStringLiteral("Are you sure you want to delete %1?").arg(rateBookQuoted(name)), QStringLiteral("Delete"),
                           PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  rateLog(QStringLiteral("Deleting rate file %1 (%2)").arg(rateBookQuoted(name), file.id));
  std::exception_ptr failure;
  try {
    const QString token = co_await currentAccessToken(container_);
    const bool deleted = co_await deleteRegisteredFile(file.id, token);
    // Turned into an exception so that a failed deletion is reported at the same place as a
    // failure to get the token. The message also stands for a request that threw, whose own cause
    // `deleteRegisteredFile` has logged.
    if (!deleted) throw brenk::Error(QStringLiteral("Server returned non-204 status"));
    rateLog(QStringLiteral("Rate file %1 deleted successfully").arg(rateBookQuoted(name)));
    if (self) {
      // Takes the file off the staged list too, so that a later extraction is not sent the id of a
      // file that is gone. An id that was not staged changes nothing.
      staged_.removeAll(file.id);
      host_.writingStateChanged();
    }
    raiseChangeCounter(container_, userFilesVersionProvider);
    if (self) showSuccessToast(host_.hostWidget(), QStringLiteral("File deleted"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  rateError(QStringLiteral("Failed to delete rate file %1: %2").arg(rateBookQuoted(name), brenk::errorText(failure)));
  if (self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to delete file: ") + brenk::shownErrorText(failure));
}

QCoro::Task<> RateBookWriter::extractRates() {
  QPointer<RateBookWriter> self(this);
  // `extracting_` keeps a second call from sending the same files while the first waits for its
  // answer. With nothing staged or no action given there is nothing to do either.
  if (extracting_ || staged_.isEmpty() || !onExtractRates_) co_return;
  extracting_ = true;
  host_.writingStateChanged();
  // The action works on a copy, so files staged during the wait do not alter the list it was
  // given.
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
  // The staged files are dropped only when the action answers true; after a false or an exception
  // they stay, ready for another try.
  if (sent) staged_.clear();
  host_.writingStateChanged();
  // Passed on last, when the flag is down and the host has been told, so the caller's handling
  // can't leave the extraction looking unfinished.
  if (failure) std::rethrow_exception(failure);
}

// ---- The export, the template and its import

QCoro::Task<> RateBookWriter::exportAllRatesToCsv() {
  QPointer<RateBookWriter> self(this);
  // Shared with `downloadTemplate`: the host sees one downloading state for both.
  setBusy(&downloading_, true);
  const QString scope = host_.scope();
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    // Gathers the products of the whole scope from the service, not just those on the shown page.
    QCoro::Task<QList<brenk::Product>> collecting = rate_book::collectEveryProduct(service, scope);
    const QList<brenk::Product> all = co_await std::move(collecting);
    // An empty book is no failure: the user gets a warning and no file is written.
    if (all.isEmpty()) {
      if (self) showWarningToast(host_.hostWidget(), QStringLiteral("No rates to export"));
    } else {
      QCoro::Task<bool> saving = brenk::triggerBrowserDownload(rate_book::exportCsv(all), QStringLiteral("rate_book_export.csv"));
      const bool written = co_await std::move(saving);
      // A save that reports false without throwing ends quietly, with neither a success nor an
      // error toast.
      if (written && self) showSuccessToast(host_.hostWidget(), QStringLiteral("Exported %1 rates to CSV").arg(all.size()));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    rateError(QStringLiteral("Failed to export rates to CSV: ") + brenk::errorText(failure));
    if (self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to export rates: ") + brenk::shownErrorText(failure));
  }
  // Exceptions were caught above, so this line is reached after success, an empty book and failure
  // alike.
  if (self) setBusy(&downloading_, false);
}

QCoro::Task<> RateBookWriter::downloadTemplate() {
  QPointer<RateBookWriter> self(this);
  setBusy(&downloading_, true);
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    QCoro::Task<QByteArray> loading = service.downloadRateBookTemplate();
    const QByteArray bytes = co_await std::move(loading);
    QCoro::Task<bool> saving = brenk::triggerBrowserDownload(bytes, QStringLiteral("rate_book_template.xlsx"));
    const bool written = co_await std::move(saving);
    if (written && self) showSuccessToast(host_.hostWidget(), QStringLiteral("Template downloaded successfully"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to download template: ") + brenk::shownErrorText(failure));
  if (self) setBusy(&downloading_, false);
}

QCoro::Task<> RateBookWriter::uploadRateBook() {
  QPointer<RateBookWriter> self(this);
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> picking = brenk::FilePickerLock::pickFiles(
      brenk::FileTypeFilter::custom, QStringList{QStringLiteral("xlsx"), QStringLiteral("xls")}, false, true);
  const std::optional<QList<brenk::PickedFile>> picked = co_await std::move(picking);
  // Leaves before the busy flag is raised, so a cancelled picker has nothing to undo.
  if (!picked || picked->isEmpty() || !self) co_return;
  const brenk::PickedFile& chosen = picked->front();
  setBusy(&importing_, true);
  const QString scope = host_.scope();
  std::exception_ptr failure;
  try {
    const auto http = co_await readSharedClient(container_);
    const FileProcessService service(http);
    // The service takes a `PickedFile` type of its own, so the picked file is rebuilt field by
    // field; the order here has to match that type's.
    QCoro::Task<brenk::Json> uploading = service.uploadRateBook(PickedFile{chosen.name, chosen.bytes, chosen.path}, scope);
    const brenk::Json reply = co_await std::move(uploading);
    // The reply must be an object before `value()` is used, which throws on other kinds of JSON.
    // `success` has to be the boolean true: a missing key, the number 1 or the text "true" all
    // count as failure.
    if (!reply.is_object() || reply.value("success", brenk::Json()) != brenk::Json(true)) {
      // The service's reason is added only when it is a text with something in it: "Bad sheet"
      // gives "Upload failed: Bad sheet", while null, a number or an empty text gives plain
      // "Upload failed".
      const brenk::Json why = reply.is_object() ? reply.value("error", brenk::Json()) : brenk::Json();
      throw brenk::Error(why.is_string() && !why.get<std::string>().empty()
                             ? QStringLiteral("Upload failed: ") + QString::fromStdString(why.get<std::string>())
                             : QStringLiteral("Upload failed"));
    }
    // The count matters only to the message: a missing or non-numeric value shows as 0 and the
    // import still counts as successful.
    const brenk::Json count = reply.value("num_products", brenk::Json(0));
    if (self) {
      showSuccessToast(host_.hostWidget(), QStringLiteral("Successfully uploaded %1 products").arg(count.is_number() ? count.get<qint64>() : 0));
      co_await host_.loadPage(0);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) showErrorToast(host_.hostWidget(), QStringLiteral("Failed to upload rate book: ") + brenk::shownErrorText(failure));
  if (self) setBusy(&importing_, false);
}

}  // namespace kestrova
