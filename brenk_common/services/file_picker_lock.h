#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/picked_file.h"

namespace brenk {

// Which files a pick offers; custom offers the request's extensions.
enum class FileTypeFilter { any, media, image, video, audio, custom };
QString fileTypeFilterName(FileTypeFilter type);

struct FilePickRequest {
  FileTypeFilter type = FileTypeFilter::any;
  std::optional<QStringList> allowedExtensions;  // without dots
  bool allowMultiple = false;
  bool withData = false;
  bool withReadStream = false;
};

// A failure the platform picker reports with its own code ("multiple_request": a dialog is
// already open).
class FilePickerError : public Error {
 public:
  FilePickerError(QString code, std::optional<QString> message)
      : Error(message.value_or(QString())), code_(std::move(code)), nativeMessage_(std::move(message)) {}
  const QString& code() const { return code_; }
  const std::optional<QString>& nativeMessage() const { return nativeMessage_; }
  QString toString() const override {
    return QStringLiteral("PlatformException(%1, %2)").arg(code_, nativeMessage_.value_or(QStringLiteral("null")));
  }

 private:
  QString code_;
  std::optional<QString> nativeMessage_;
};

// The platform's file-open dialog: the picked files, or none when the user closed it without
// choosing.
class FilePicker {
 public:
  virtual ~FilePicker() = default;
  virtual QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(FilePickRequest request) = 0;
};

// Lets only one file-open dialog be open at a time in the whole program and logs every use.
// A request that arrives while a dialog is open is answered at once with none.
class FilePickerLock {
 public:
  static QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(FileTypeFilter type = FileTypeFilter::any,
                                                                 std::optional<QStringList> allowedExtensions = {},
                                                                 bool allowMultiple = false, bool withData = false);

  // The platform dialog used (the program installs the desktop dialog at start-up; tests
  // install their own). Without one a pick fails with a StateError.
  static void setPicker(std::shared_ptr<FilePicker> picker);
  static std::shared_ptr<FilePicker> picker();
  static bool isActive();
};

}  // namespace brenk
