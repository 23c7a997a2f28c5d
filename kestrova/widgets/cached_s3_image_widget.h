#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

// Loads the bytes of one stored object (the program's loader goes through the on-disk byte
// cache and then S3).
using S3BytesLoader = std::function<QCoro::Task<QByteArray>(brenk::S3Object)>;

// How a picture fills its box.
enum class ImageFit { cover, contain, fill, scaleDown, none };

// Everything a CachedS3ImageWidget shows; every member is optional.
struct CachedS3ImageOptions {
  std::optional<brenk::S3Object> image;
  // Shown directly when given; wins over `image` and never touches the memory cache.
  std::optional<QByteArray> imageBytes;
  std::optional<double> width;
  std::optional<double> height;
  ImageFit fit = ImageFit::scaleDown;
  // Made anew each time the view needs one (one factory may serve as placeholder and error view).
  std::function<QWidget*()> placeholder;
  std::function<QWidget*()> errorView;
  std::optional<double> cornerRadius;
  // The byte loader; empty means the program's (defaultLoader()).
  S3BytesLoader loader;
};

// Shows an image stored in S3, or given as bytes, with a placeholder, a loading view and an error
// view. Bytes come from the shared S3ImageCache when present, else from the loader, after which
// they are cached. A failure is logged once and shows the error view until new options come.
class CachedS3ImageWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CachedS3ImageWidget(CachedS3ImageOptions options = {}, QWidget* parent = nullptr);
  ~CachedS3ImageWidget() override;

  // New arguments: same bytes and same image id keep everything; same bytes with another id drop
  // the previous image's cache entry and load; other bytes load.
  void setOptions(CachedS3ImageOptions options);
  const CachedS3ImageOptions& options() const { return options_; }

  // What the view shows now.
  enum class Shown { placeholder, loading, error, picture };
  Shown shown() const;
  bool isLoading() const { return loading_; }
  std::optional<QString> errorText() const { return error_; }
  std::optional<QString> shownCacheKey() const { return shownKey_; }
  // The decoded picture (null while decoding or when nothing is shown).
  QImage picture() const { return picture_; }

  // The program's byte loader (the stored object's own getBinary); replaceable.
  static S3BytesLoader defaultLoader();
  static void setDefaultLoader(S3BytesLoader loader);

  QSize sizeHint() const override;

 signals:
  // Emitted whenever what the view shows changes (for hosts and tests).
  void shownChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void loadImage();
  QCoro::Task<> fetch(brenk::S3Object object, QString key, quint64 generation);
  QCoro::Task<> decode(QByteArray bytes, quint64 generation);
  void showBytes(const QByteArray& bytes, std::optional<QString> key);
  void setError(const QString& text);
  void refresh();
  void applySize();
  QWidget* makeStateView(Shown shown);

  CachedS3ImageOptions options_;
  std::optional<QByteArray> bytes_;
  bool loading_ = false;
  std::optional<QString> error_;
  std::optional<QString> shownKey_;
  QImage picture_;
  bool decodeFailed_ = false;
  quint64 loadGeneration_ = 0;
  quint64 decodeGeneration_ = 0;
  QPointer<QWidget> stateView_;
  std::optional<Shown> stateViewKind_;
};

}  // namespace kestrova
