/*
 * Runs one file-open dialog at a time for the whole process and logs how a request ends. Two
 * function-local statics hold the shared state: the installed picker, and a signal object whose
 * presence means a pick is running. A pick fills the slot, awaits the picker and empties the slot
 * after a result, a cancel or a failure, which also emits finished() to whatever is connected. A
 * picker has to be installed before the first pick, or that pick throws.
 */
#include "brenk_common/services/file_picker_lock.h"

#include <QElapsedTimer>

#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/cognito/shared_operation.h"

namespace brenk {

namespace {

std::shared_ptr<FilePicker>& pickerSlot() {
  static std::shared_ptr<FilePicker> picker;
  return picker;
}

// The active pick: its completion signal while a dialog is open.
std::unique_ptr<OperationSignal>& activeSlot() {
  static std::unique_ptr<OperationSignal> active;
  return active;
}

std::string flag(bool value) { return value ? "true" : "false"; }

// Whole milliseconds, rounded down: 2999999 ns becomes 2999 and then "2".
std::string durationOf(const QElapsedTimer& timer) { return std::to_string(timer.nsecsElapsed() / 1000 / 1000); }

// The signal is moved out before it is emitted, so the slot is already empty while handlers run:
// isActive() answers false and a handler may start the next pick.
void clearSlot() {
  std::unique_ptr<OperationSignal> signal = std::move(activeSlot());
  if (signal) emit signal->finished();
}

}  // namespace

QString fileTypeFilterName(FileTypeFilter type) {
  switch (type) {
    case FileTypeFilter::any: return QStringLiteral("any");
    case FileTypeFilter::media: return QStringLiteral("media");
    case FileTypeFilter::image: return QStringLiteral("image");
    case FileTypeFilter::video: return QStringLiteral("video");
    case FileTypeFilter::audio: return QStringLiteral("audio");
    case FileTypeFilter::custom: return QStringLiteral("custom");
  }
  return QStringLiteral("any");
}

void FilePickerLock::setPicker(std::shared_ptr<FilePicker> picker) { pickerSlot() = std::move(picker); }

std::shared_ptr<FilePicker> FilePickerLock::picker() { return pickerSlot(); }

bool FilePickerLock::isActive() { return static_cast<bool>(activeSlot()); }

QCoro::Task<std::optional<QList<PickedFile>>> FilePickerLock::pickFiles(FileTypeFilter type,
                                                                        std::optional<QStringList> allowedExtensions,
                                                                        bool allowMultiple, bool withData) {
  const std::string platform = "windows";
  const std::string typeName = fileTypeFilterName(type).toStdString();
  // No co_await stands between this test and filling the slot, so two callers on one thread cannot
  // both get through. A refused caller gets nullopt, the same answer as for a cancelled dialog.
  if (activeSlot()) {
    logWarning(QStringLiteral("File picker request ignored because another picker is active"),
               Json{{"platform", platform}, {"type", typeName}, {"allowMultiple", flag(allowMultiple)}});
    co_return std::nullopt;
  }
  activeSlot() = std::make_unique<OperationSignal>();
  QElapsedTimer timer;
  timer.start();
  logInfo(QStringLiteral("Opening file picker"), Json{{"platform", platform},
                                                       {"type", typeName},
                                                       {"allowMultiple", flag(allowMultiple)},
                                                       {"withData", flag(withData)},
                                                       {"withReadStream", "false"}});
  std::optional<QList<PickedFile>> result;
  try {
    // The local copy keeps the picker alive through the await even if setPicker() replaces it
    // meanwhile. The missing-picker error is thrown inside the try so that the catch-all below
    // empties the slot.
    std::shared_ptr<FilePicker> picker = pickerSlot();
    if (!picker) throw StateError(QStringLiteral("No file picker is available"));
    FilePickRequest request;
    request.type = type;
    request.allowedExtensions = allowedExtensions;
    request.allowMultiple = allowMultiple;
    request.withData = withData;
    request.withReadStream = false;
    result = co_await picker->pickFiles(request);
  } catch (const FilePickerError& e) {
    // Without this the slot would stay filled after a failure and later picks would be refused.
    clearSlot();
    // The platform's own refusal ends like the lock's, with a warning and nullopt; other codes are
    // logged as errors and rethrown.
    if (e.code() == QStringLiteral("multiple_request")) {
      logWarning(QStringLiteral("File picker native multiple request ignored"),
                 Json{{"platform", platform}, {"durationMs", durationOf(timer)}});
      co_return std::nullopt;
    }
    logError(QStringLiteral("File picker native failure"),
             Json{{"platform", platform},
                  {"code", e.code().toStdString()},
                  {"message", e.nativeMessage().value_or(QString()).toStdString()},
                  {"durationMs", durationOf(timer)}});
    throw;
  } catch (...) {
    clearSlot();
    logError(QStringLiteral("File picker failed"),
             Json{{"platform", platform},
                  {"error", errorText(std::current_exception()).toStdString()},
                  {"durationMs", durationOf(timer)}});
    throw;
  }
  // Only a missing list counts as closed; an empty list would be logged as a selection with
  // fileCount 0.
  if (!result) {
    logInfo(QStringLiteral("File picker closed without selecting files"),
            Json{{"platform", platform}, {"durationMs", durationOf(timer)}});
  } else {
    logInfo(QStringLiteral("File picker selected files"),
            Json{{"platform", platform},
                 {"fileCount", std::to_string(result->size())},
                 {"durationMs", durationOf(timer)}});
  }
  clearSlot();
  co_return result;
}

}  // namespace brenk
