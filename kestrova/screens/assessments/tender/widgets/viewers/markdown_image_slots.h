#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"

class QNetworkAccessManager;

namespace kestrova {

class CachedS3ImageWidget;

// What one image of a rendered Markdown document shows at the moment.
struct MarkdownImageLook {
  enum class Kind { loading, picture, message, nothing };
  Kind kind = Kind::loading;
  QImage picture;
  char16_t glyph = 0;
  QString message;
  QString altText;
};

inline constexpr char16_t kMarkdownBrokenImageGlyph = 0xE3AD;
inline constexpr char16_t kMarkdownImageNotSupportedGlyph = 0xF116;

// One image of a document: starts loading when made and says when its look changes.
class MarkdownImageSlot : public QObject {
  Q_OBJECT
 public:
  explicit MarkdownImageSlot(QString altText, QObject* parent = nullptr);
  const MarkdownImageLook& look() const { return look_; }

 signals:
  void lookChanged();

 protected:
  void showLoading();
  void showPicture(QImage picture);
  void showMessage(char16_t glyph, const QString& message);
  void showNothing();

 private:
  MarkdownImageLook look_;
};

// Makes the slot of one image from its address (the source up to its first "#") and its
// alternative text. The slot belongs to `parent`.
using MarkdownImageHook = std::function<MarkdownImageSlot*(const QUrl& address, const QString& altText, QObject* parent)>;

// What an assessment-image address names: the text after "assessment-image:" trimmed, else the
// address's path trimmed (empty for the bare prefix).
QString assessmentImageUid(const QUrl& address);

// A data address's media type and bytes; none when the address is not a well-formed data address.
struct DataAddress {
  QString mediaType;
  QByteArray bytes;
};
std::optional<DataAddress> parseDataAddress(const QUrl& address);

// Decodes picture bytes on a worker thread under the image reader's allocation limit; a null
// image when they are not a picture.
QCoro::Task<QImage> decodePictureOffThread(QByteArray bytes);

// Fetches pictures from plain web addresses: no credentials, tokens or cookies travel, redirects
// stay on http and https, answers larger than `kMaxBytes` or slower than `kTimeoutMs` fail.
class WebPictureFetcher : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
  static constexpr int kTimeoutMs = 20000;

  explicit WebPictureFetcher(QObject* parent = nullptr);
  // The bytes of the answer; throws with the failure's text.
  QCoro::Task<QByteArray> fetch(QUrl address);

 private:
  QNetworkAccessManager* network_;
};

// A picture from a web address, a Qt resource or a data address of an image type; any other
// address is never opened. With `showFailures` a picture that cannot be had shows "Unable to
// display image", else nothing.
class AddressedMarkdownImage final : public MarkdownImageSlot {
  Q_OBJECT
 public:
  AddressedMarkdownImage(QUrl address, QString altText, WebPictureFetcher* fetcher, bool showFailures,
                         QObject* parent = nullptr);

 private:
  QCoro::Task<> load(QUrl address, QPointer<WebPictureFetcher> fetcher);
  void fail();
  bool showFailures_;
};

// A photo of the assessment named by its uid: looks its record up once, then shows the stored
// picture through the cached image view.
class AssessmentPhotoMarkdownImage final : public MarkdownImageSlot {
  Q_OBJECT
 public:
  AssessmentPhotoMarkdownImage(QString uid, QString altText, brenk::ProviderContainer* container,
                               QObject* parent = nullptr);
  const QString& uid() const { return uid_; }

 private:
  QCoro::Task<> lookUp();
  void followPicture();

  QString uid_;
  brenk::ProviderContainer* container_;
  CachedS3ImageWidget* picture_ = nullptr;
};

// The hook of the read-only Markdown viewer: assessment photos by uid, other addresses as above.
MarkdownImageHook assessmentMarkdownImageHook(brenk::ProviderContainer* container, WebPictureFetcher* fetcher);
// The hook of an e-mail body: web and data pictures only, everything else shows nothing.
MarkdownImageHook messageBodyImageHook(WebPictureFetcher* fetcher);

}  // namespace kestrova
