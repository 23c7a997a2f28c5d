/*
 * Shows one picture, from given bytes or a stored object, with a child box in its place while
 * there is nothing to paint. Options lead to loadImage, which takes bytes at hand, from the shared
 * cache or through the fetch coroutine; showBytes then starts decode, which reads the image on a
 * worker thread. Results land in a few members from which shown() derives the state, and refresh()
 * fits the child view to it. Newer input can overtake either coroutine, so each checks that the
 * widget still exists and that its generation number is current before changing what is shown.
 */
#include "kestrova/widgets/cached_s3_image_widget.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/shared/s3_image_cache.h"

namespace kestrova {

namespace {

constexpr char16_t kPlaceholderGlyph = 0xE0F6;
constexpr char16_t kPlaceholderFallbackGlyph = 0xE3F4;  // "image", where the font lacks the first
constexpr char16_t kBrokenImageGlyph = 0xE3AD;

// The one slot behind defaultLoader and setDefaultLoader, made on first use. Setting it writes
// through the reference, and a fetch without a loader of its own reads it when it starts, so a new
// default reaches later fetches but not running ones.
S3BytesLoader& defaultLoaderSlot() {
  // The record's own byte loading: the on-disk byte cache, then S3.
  static S3BytesLoader loader = [](brenk::S3Object object) -> QCoro::Task<QByteArray> {
    // The object is the coroutine's own by-value parameter, so it lives until the load has
    // finished.
    QCoro::Task<QByteArray> loading = object.getBinary();
    const QByteArray bytes = co_await std::move(loading);
    co_return QByteArray(bytes);
  };
  return loader;
}

// Compares identity, not content: copies of one QByteArray share their data and match, while two
// arrays read separately with equal content count as different. That makes the test cheap for
// large images; constData() is used because data() could detach and change the address.
bool sameBytes(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return a->constData() == b->constData() && a->size() == b->size();
}

// Two option sets without an image both give nullopt and so compare equal.
std::optional<QString> imageId(const CachedS3ImageOptions& options) {
  if (!options.image) return std::nullopt;
  return options.image->id;
}

// The boxes the view draws itself: the placeholder, the loading box and the error box.
class ImageStateBox : public QWidget {
 public:
  enum class Kind { placeholder, loading, error };
  ImageStateBox(Kind kind, std::optional<double> width, QWidget* parent = nullptr)
      : QWidget(parent), kind_(kind), width_(width) {
    setObjectName(kind == Kind::placeholder ? QStringLiteral("imagePlaceholder")
                  : kind == Kind::loading   ? QStringLiteral("imageLoading")
                                            : QStringLiteral("imageError"));
    // Each tick turns the arc by 6 degrees, so a full turn takes 60 ticks of 16 ms, about one
    // second. The timer belongs to the box and ends with it.
    if (kind == Kind::loading) {
      auto* timer = new QTimer(this);
      timer->setInterval(16);
      connect(timer, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
      });
      timer->start();
    }
    connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this,
            qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& t = brenk::currentTheme();
    const brenk::ColorScheme& cs = t.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kind_ == Kind::loading ? cs.surfaceContainerLow : cs.surfaceContainerHighest);
    if (kind_ == Kind::loading) {
      const double size = 16;
      const QRectF box(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
      QPen pen(cs.primary, 2);
      pen.setCapStyle(Qt::RoundCap);
      p.setPen(pen);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
      // negated start makes the arc run clockwise: at angle_ 90 it starts at six o'clock and spans
      // 270 degrees.
      p.drawArc(box, -angle_ * 16, 270 * 16);
      return;
    }
    const QString family = brenk::iconFontFamily();
    // Without an icon font the box stays a plain filled area.
    if (family.isEmpty()) return;
    QFont font(family);
    const double glyphSize = width_ ? *width_ * 0.3 : 40;
    // A width of 200 gives a 60 px glyph, no width gives 40. The lower bound matters for tiny
    // boxes: width 2 gives 0.6, cut to 0, which is not a valid pixel size.
    font.setPixelSize(std::max(1, static_cast<int>(glyphSize)));
    char16_t glyph = kBrokenImageGlyph;
    if (kind_ == Kind::placeholder) {
      // Asked of the icon font itself: the metrics answer for the fallback fonts too.
      glyph = QRawFont::fromFont(font).supportsCharacter(char32_t(kPlaceholderGlyph)) ? kPlaceholderGlyph
                                                                                      : kPlaceholderFallbackGlyph;
    }
    p.setFont(font);
    p.setPen(cs.onSurfaceVariant);
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph)));
  }

 private:
  Kind kind_;
  std::optional<double> width_;
  int angle_ = 0;
};

// Returns where the whole image is drawn, centred on the box; it may reach beyond it. A 400x200
// image in a 100x100 box becomes 200x100 at x = -50 with cover, and 100x50 at y = 25 with contain.
// scaleDown acts like contain for that image but leaves a 50x50 one at its own size.
QRectF fittedRect(const QSizeF& image, const QRectF& box, ImageFit fit) {
  // An empty size has no usable aspect ratio to scale by.
  if (image.isEmpty() || box.isEmpty()) return box;
  QSizeF size = image;
  switch (fit) {
    case ImageFit::fill:
      return box;
    case ImageFit::cover:
      size = image.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
      break;
    case ImageFit::contain:
      size = image.scaled(box.size(), Qt::KeepAspectRatio);
      break;
    case ImageFit::scaleDown:
      if (image.width() > box.width() || image.height() > box.height()) {
        size = image.scaled(box.size(), Qt::KeepAspectRatio);
      }
      break;
    case ImageFit::none:
      break;
  }
  return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                size.height());
}

}  // namespace

CachedS3ImageWidget::CachedS3ImageWidget(CachedS3ImageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto* layout = new QVBoxLayout(this);
  // No margins, so that a state view covers the widget's whole area.
  layout->setContentsMargins(0, 0, 0, 0);
  applySize();
  loadImage();
}

CachedS3ImageWidget::~CachedS3ImageWidget() = default;

S3BytesLoader CachedS3ImageWidget::defaultLoader() { return defaultLoaderSlot(); }

void CachedS3ImageWidget::setDefaultLoader(S3BytesLoader loader) { defaultLoaderSlot() = std::move(loader); }

// The old options are moved aside first because both the comparison and the cache removal need
// them after options_ has been replaced.
void CachedS3ImageWidget::setOptions(CachedS3ImageOptions next) {
  CachedS3ImageOptions previous = std::move(options_);
  options_ = std::move(next);
  applySize();
  const bool bytesSame = sameBytes(previous.imageBytes, options_.imageBytes);
  if (bytesSame && imageId(previous) == imageId(options_)) {
    // Only the presentation may differ (size, fit, views): the state views are made anew.
    // Hidden at once: a deferred delete can wait a while, and the box would cover the picture.
    if (stateView_) {
      stateView_->hide();
      stateView_->deleteLater();
    }
    stateView_ = nullptr;
    stateViewKind_.reset();
    refresh();
    return;
  }
  if (bytesSame && previous.image) S3ImageCache::shared().remove(S3ImageCache::cacheKey(*previous.image));
  loadImage();
}

// The order of the tests is the precedence: a running load hides an earlier error or picture, and
// an error hides bytes kept from before. Bytes that are still being decoded already count as a
// picture; refresh() handles that gap.
CachedS3ImageWidget::Shown CachedS3ImageWidget::shown() const {
  if (!options_.imageBytes && !options_.image) return Shown::placeholder;
  if (loading_) return Shown::loading;
  if (error_) return Shown::error;
  if (bytes_) return decodeFailed_ ? Shown::error : Shown::picture;
  return Shown::placeholder;
}

void CachedS3ImageWidget::loadImage() {
  if (options_.imageBytes) {
    error_.reset();
    loading_ = false;
    showBytes(*options_.imageBytes, std::nullopt);
    return;
  }
  if (!options_.image) {
    // Turns away a fetch still running for the image that was taken out.
    ++loadGeneration_;
    bytes_.reset();
    shownKey_.reset();
    picture_ = QImage();
    decodeFailed_ = false;
    error_.reset();
    loading_ = false;
    refresh();
    return;
  }
  const QString key = S3ImageCache::cacheKey(*options_.image);
  if (shownKey_ == key && bytes_) return;
  if (const std::optional<QByteArray> cached = S3ImageCache::shared().get(key)) {
    error_.reset();
    loading_ = false;
    showBytes(*cached, key);
    return;
  }
  loading_ = true;
  error_.reset();
  refresh();
  // The raised number goes into the coroutine, which makes this fetch the current one and any
  // earlier one superseded.
  brenk::spawn(fetch(*options_.image, key, ++loadGeneration_));
}

QCoro::Task<> CachedS3ImageWidget::fetch(brenk::S3Object object, QString key, quint64 generation) {
  QPointer<CachedS3ImageWidget> self(this);
  // Read before the wait, so that putIfSince is told the cache generation in which the fetch
  // began, not the one in which it ended.
  const quint64 session = S3ImageCache::shared().generation();
  // A copy held in the coroutine: setOptions may replace options_ during the wait, and a loader
  // that is itself a coroutine lambda needs its closure alive until it finishes.
  const S3BytesLoader loader = options_.loader ? options_.loader : defaultLoader();
  QByteArray bytes;
  std::exception_ptr failure;
  try {
    QCoro::Task<QByteArray> pending = loader(object);
    bytes = co_await std::move(pending);
  } catch (...) {
    // Only kept here; it is reported after the checks below, since the widget may be gone by now.
    failure = std::current_exception();
  }
  if (!self) co_return;  // a view gone during its fetch neither updates nor caches
  if (failure) {
    // The failure of a superseded fetch is dropped without a log entry, as it says nothing about
    // the image now wanted.
    if (generation != loadGeneration_) co_return;
    loading_ = false;
    setError(brenk::errorText(failure));
    co_return;
  }
  if (generation != loadGeneration_) {
    // Superseded by newer options: the bytes are still right for their key.
    S3ImageCache::shared().putIfSince(session, key, bytes);
    co_return;
  }
  loading_ = false;
  error_.reset();
  showBytes(bytes, key);
  S3ImageCache::shared().putIfSince(session, key, bytes);
}

void CachedS3ImageWidget::showBytes(const QByteArray& bytes, std::optional<QString> key) {
  ++loadGeneration_;  // any fetch still running no longer decides what is shown
  // Must be worked out before bytes_ is overwritten on the next line.
  const bool same = bytes_ && sameBytes(bytes_, bytes);
  bytes_ = bytes;
  shownKey_ = std::move(key);
  // The same bytes were already decoded, or already failed to, so a second decode would bring
  // nothing new.
  if (same && (!picture_.isNull() || decodeFailed_)) {
    refresh();
    return;
  }
  decodeFailed_ = false;
  refresh();
  // Raising the number makes a decode still running for earlier bytes discard its result,
  // whichever of the two finishes first.
  brenk::spawn(decode(bytes, ++decodeGeneration_));
}

QCoro::Task<> CachedS3ImageWidget::decode(QByteArray bytes, quint64 generation) {
  QPointer<CachedS3ImageWidget> self(this);
  struct Decoded {
    QImage image;
    QString failure;
  };
  // The future is held in a local: no temporary with a destructor lives across the suspension.
  QFuture<Decoded> pending = QtConcurrent::run([bytes]() {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, such as a photo's EXIF rotation.
    reader.setAutoTransform(true);
    Decoded d;
    d.image = reader.read();
    if (d.image.isNull()) d.failure = reader.errorString();
    return d;
  });
  const Decoded decoded = co_await pending;
  // self is tested first because decodeGeneration_ is a member and cannot be read once the widget
  // is gone.
  if (!self || generation != decodeGeneration_) co_return;
  if (decoded.image.isNull()) {
    brenk::logError(QStringLiteral("Error displaying image: ") + decoded.failure);
    picture_ = QImage();
    decodeFailed_ = true;
  } else {
    picture_ = decoded.image;
    decodeFailed_ = false;
  }
  // The size hint follows the picture's proportions, so the surrounding layout has to be told of
  // the new one.
  applySize();
  refresh();
}

void CachedS3ImageWidget::setError(const QString& text) {
  error_ = text;
  // Logged once when the failure happens, not on every repaint.
  brenk::logError(QStringLiteral("Error loading S3 image: ") + text);
  refresh();
}

// The custom placeholder also stands in for the loading view. A null result is possible for the
// picture state or from a factory, and refresh() allows for it.
QWidget* CachedS3ImageWidget::makeStateView(Shown shown) {
  switch (shown) {
    case Shown::placeholder:
      if (options_.placeholder) return options_.placeholder();
      return new ImageStateBox(ImageStateBox::Kind::placeholder, options_.width);
    case Shown::loading:
      if (options_.placeholder) return options_.placeholder();
      return new ImageStateBox(ImageStateBox::Kind::loading, options_.width);
    case Shown::error:
      if (options_.errorView) return options_.errorView();
      return new ImageStateBox(ImageStateBox::Kind::error, options_.width);
    case Shown::picture:
      break;
  }
  return nullptr;
}

void CachedS3ImageWidget::refresh() {
  const Shown now = shown();
  // While a new picture decodes the previous one stays visible; before the first one the
  // placeholder shows.
  std::optional<Shown> wanted;
  if (now != Shown::picture) {
    wanted = now;
  } else if (picture_.isNull()) {
    wanted = Shown::placeholder;
  }
  // The second test makes a view again when the state is unchanged but the view is gone, for
  // instance because it was destroyed elsewhere.
  if (wanted != stateViewKind_ || (wanted && !stateView_)) {
    // Hidden at once: a deferred delete can wait a while, and the box would cover the picture.
    if (stateView_) {
      stateView_->hide();
      stateView_->deleteLater();
    }
    stateView_ = nullptr;
    stateViewKind_ = wanted;
    if (wanted) {
      stateView_ = makeStateView(*wanted);
      if (stateView_) {
        stateView_->setParent(this);
        layout()->addWidget(stateView_);
        // setParent() leaves a widget hidden, so it must be shown explicitly.
        stateView_->show();
      }
    }
  }
  update();
  emit shownChanged();
}

void CachedS3ImageWidget::applySize() {
  // A fixed width or height sets both limits, so the limits are opened first; otherwise a size
  // dropped from the options would stay in force.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (options_.width) setFixedWidth(qRound(*options_.width));
  if (options_.height) setFixedHeight(qRound(*options_.height));
  updateGeometry();
}

// With one side given, the other follows the picture's proportions: an 800x600 picture with width
// 200 gives 200x150, and with height 300 gives 400x300. Before there is a picture a 40x40 square
// stands in, so width 200 gives 200x200.
QSize CachedS3ImageWidget::sizeHint() const {
  const QSize natural = picture_.isNull() ? QSize(40, 40) : picture_.size();
  if (options_.width && options_.height) return {qRound(*options_.width), qRound(*options_.height)};
  if (options_.width) {
    const double h = natural.width() > 0 ? *options_.width * natural.height() / natural.width() : *options_.width;
    return {qRound(*options_.width), qRound(h)};
  }
  if (options_.height) {
    const double w = natural.height() > 0 ? *options_.height * natural.width() / natural.height() : *options_.height;
    return {qRound(w), qRound(*options_.height)};
  }
  return natural;
}

void CachedS3ImageWidget::paintEvent(QPaintEvent*) {
  // While a state is set its child view fills the area, so an older picture must not be painted
  // beneath it.
  if (picture_.isNull() || stateViewKind_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  if (options_.cornerRadius && *options_.cornerRadius > 0) {
    QPainterPath clip;
    clip.addRoundedRect(box, *options_.cornerRadius, *options_.cornerRadius);
    p.setClipPath(clip);
  } else {
    // With the cover and none fits the target rectangle can be larger than the box; the clip cuts
    // off the rest.
    p.setClipRect(box);
  }
  p.drawImage(fittedRect(picture_.size(), box, options_.fit), picture_);
}

}  // namespace kestrova
