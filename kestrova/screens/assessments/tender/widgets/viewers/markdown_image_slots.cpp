/*
 * Turns the image addresses of a Markdown document into slots that load a picture and report each
 * change of look. A hook chooses the slot type from the address; the slot normally shows loading
 * in its constructor, spawns a coroutine and later calls one of the show functions of the base
 * class, which store the look and emit lookChanged(). Web and data pictures are decoded on a
 * worker thread, while assessment photos are found by uid and then followed through a hidden image
 * widget. The slots' coroutines hold a QPointer to their slot, since it can be deleted while they
 * wait.
 */
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_image_slots.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/widgets/cached_s3_image_widget.h"

namespace kestrova {

namespace {

const QString kMdUnableToDisplay = QStringLiteral("Unable to display image");

// A jar that keeps nothing and offers nothing: pictures of documents travel without cookies.
class NoCookieJar final : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

bool isWebScheme(const QString& scheme) {
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

MarkdownImageSlot::MarkdownImageSlot(QString altText, QObject* parent) : QObject(parent) {
  look_.altText = std::move(altText);
}

void MarkdownImageSlot::showLoading() {
  look_.kind = MarkdownImageLook::Kind::loading;
  look_.picture = QImage();
  emit lookChanged();
}

void MarkdownImageSlot::showPicture(QImage picture) {
  look_.kind = MarkdownImageLook::Kind::picture;
  look_.picture = std::move(picture);
  emit lookChanged();
}

void MarkdownImageSlot::showMessage(char16_t glyph, const QString& message) {
  look_.kind = MarkdownImageLook::Kind::message;
  look_.picture = QImage();
  look_.glyph = glyph;
  look_.message = message;
  emit lookChanged();
}

void MarkdownImageSlot::showNothing() {
  look_.kind = MarkdownImageLook::Kind::nothing;
  look_.picture = QImage();
  emit lookChanged();
}

// "assessment-image:ab12" gives "ab12": the prefix is 17 characters long and the rest is trimmed.
// The bare prefix falls through to the path, which is empty, and the photo slot answers that with
// its missing-reference message.
QString assessmentImageUid(const QUrl& address) {
  static const QString prefix = QStringLiteral("assessment-image:");
  const QString whole = address.toString();
  if (whole.startsWith(prefix, Qt::CaseInsensitive)) {
    const QString rest = whole.mid(prefix.size()).trimmed();
    if (!rest.isEmpty()) return rest;
  }
  return address.path().trimmed();
}

std::optional<DataAddress> parseDataAddress(const QUrl& address) {
  if (address.scheme() != QLatin1String("data")) return std::nullopt;
  // For data:image/png;base64,AAAA the rest is image/png;base64,AAAA, the comma stands at index
  // 16, the header splits into image/png and base64, and the payload decodes to three zero bytes.
  // For data:,hi the header is one empty entry, so the type becomes text/plain and the bytes are
  // hi.
  const QString rest = address.toString(QUrl::FullyEncoded).mid(5);  // after "data:"
  const qsizetype comma = rest.indexOf(QLatin1Char(','));
  if (comma < 0) return std::nullopt;
  QStringList header = rest.left(comma).split(QLatin1Char(';'));
  const bool base64 = header.size() > 1 && header.last().trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
  if (base64) header.removeLast();
  DataAddress data;
  data.mediaType = QUrl::fromPercentEncoding(header.value(0).toLatin1()).trimmed().toLower();
  if (data.mediaType.isEmpty()) data.mediaType = QStringLiteral("text/plain");
  const QByteArray payload = QByteArray::fromPercentEncoding(rest.mid(comma + 1).toLatin1());
  if (base64) {
    // The abort option makes a stray character fail the whole address; the default would skip it
    // and return damaged bytes.
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    data.bytes = *decoded;
  } else {
    data.bytes = payload;
  }
  return data;
}

QCoro::Task<QImage> decodePictureOffThread(QByteArray bytes) {
  QFuture<QImage> decoding = QtConcurrent::run([bytes]() {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file; without it photos taken with a turned camera
    // would appear sideways.
    reader.setAutoTransform(true);
    return reader.read();
  });
  co_return co_await decoding;
}

WebPictureFetcher::WebPictureFetcher(QObject* parent) : QObject(parent), network_(new QNetworkAccessManager(this)) {
  network_->setCookieJar(new NoCookieJar(network_));
  // Under this policy a redirect waits until redirectAllowed() is emitted, which gives the handler
  // in fetch() its chance to check the target's scheme.
  network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
  network_->setTransferTimeout(kTimeoutMs);
}

QCoro::Task<QByteArray> WebPictureFetcher::fetch(QUrl address) {
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  request.setMaximumRedirectsAllowed(5);
  QNetworkReply* reply = network_->get(request);
  QPointer<QNetworkReply> guard(reply);
  bool tooLarge = false;
  QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& next) {
    if (isWebScheme(next.scheme().toLower())) emit reply->redirectAllowed();
    else reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 total) {
    // total is -1 when the server gives no length, so the received count has to be checked as
    // well; a declared length over the limit stops the transfer early. The limit is 16777216
    // bytes, and an answer of exactly that size passes.
    if (received > kMaxBytes || total > kMaxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  co_await qCoro(reply).waitForFinished();
  // The reply is a child of the network manager, so it can be destroyed with the fetcher during
  // the wait.
  if (!guard) throw brenk::StateError(QStringLiteral("The request was dropped"));
  reply->deleteLater();
  // Checked ahead of error(), because abort() sets an error too and its general text would hide
  // the real cause.
  if (tooLarge) throw brenk::StateError(QStringLiteral("The picture is too large"));
  if (reply->error() != QNetworkReply::NoError) throw brenk::StateError(reply->errorString());
  co_return reply->readAll();
}

AddressedMarkdownImage::AddressedMarkdownImage(QUrl address, QString altText, WebPictureFetcher* fetcher,
                                               bool showFailures, QObject* parent)
    : MarkdownImageSlot(std::move(altText), parent), showFailures_(showFailures) {
  // Emitted before anyone can connect to this slot, so its maker has to read look() once instead
  // of waiting for the first lookChanged().
  showLoading();
  // A QCoro task runs at once up to its first suspension, so an address that is refused outright
  // has its final look before the constructor returns.
  brenk::spawn(load(std::move(address), fetcher));
}

void AddressedMarkdownImage::fail() {
  if (showFailures_) showMessage(kMarkdownBrokenImageGlyph, kMdUnableToDisplay);
  else showNothing();
}

QCoro::Task<> AddressedMarkdownImage::load(QUrl address, QPointer<WebPictureFetcher> fetcher) {
  QPointer<AddressedMarkdownImage> self(this);
  const QString scheme = address.scheme().toLower();
  QByteArray bytes;
  if (isWebScheme(scheme) && !address.host().isEmpty()) {
    if (!fetcher) co_return fail();
    try {
      QCoro::Task<QByteArray> fetching = fetcher->fetch(address);
      bytes = co_await std::move(fetching);
    } catch (...) {
      if (self) fail();
      co_return;
    }
  } else if (scheme == QLatin1String("resource")) {
    // Only the program's own compiled-in resources: the ":" prefix never reaches the disk.
    const QImage picture(QLatin1Char(':') + address.path());
    if (picture.isNull()) co_return fail();
    co_return showPicture(picture);
  } else if (const std::optional<DataAddress> data = parseDataAddress(address);
             data && data->mediaType.startsWith(QLatin1String("image/"))) {
    bytes = data->bytes;
  } else {
    // Local files, relative addresses and every other scheme are never opened.
    co_return fail();
  }
  if (!self) co_return;
  QCoro::Task<QImage> decoding = decodePictureOffThread(bytes);
  const QImage picture = co_await std::move(decoding);
  if (!self) co_return;
  if (picture.isNull()) co_return fail();
  showPicture(picture);
}

AssessmentPhotoMarkdownImage::AssessmentPhotoMarkdownImage(QString uid, QString altText,
                                                           brenk::ProviderContainer* container, QObject* parent)
    : MarkdownImageSlot(std::move(altText), parent), uid_(std::move(uid)), container_(container) {
  if (uid_.isEmpty()) {
    showMessage(kMarkdownBrokenImageGlyph, QStringLiteral("Missing image reference"));
    return;
  }
  showLoading();
  brenk::spawn(lookUp());
}

QCoro::Task<> AssessmentPhotoMarkdownImage::lookUp() {
  QPointer<AssessmentPhotoMarkdownImage> self(this);
  std::optional<brenk::AssessmentImage> record;
  std::exception_ptr failure;
  try {
    if (!container_) throw brenk::StateError(QStringLiteral("No signed-in client"));
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container_->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentImagesApi api(client);
    QCoro::Task<brenk::AssessmentImage> reading = api.getById(uid_);
    record.emplace(co_await std::move(reading));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    brenk::logError(QStringLiteral("Failed to load assessment image ") + uid_ + QStringLiteral(": ") +
                    brenk::errorText(failure));
    co_return showMessage(kMarkdownBrokenImageGlyph, QStringLiteral("Unable to load image"));
  }
  if (!record || !record->image) {
    co_return showMessage(kMarkdownImageNotSupportedGlyph, QStringLiteral("Image not found"));
  }
  CachedS3ImageOptions options;
  options.image = *record->image;
  options.fit = ImageFit::contain;
  // A widget used only as a loader: it has no parent and is kept off the screen, so the
  // destroyed() connection below is what ends its life with the slot.
  picture_ = new CachedS3ImageWidget(std::move(options));
  picture_->setAttribute(Qt::WA_DontShowOnScreen);
  connect(this, &QObject::destroyed, picture_, &QObject::deleteLater);
  connect(picture_, &CachedS3ImageWidget::shownChanged, this, &AssessmentPhotoMarkdownImage::followPicture);
  // The widget may have reached its state before the connection was made, and that change would
  // otherwise be missed.
  followPicture();
}

// Maps the widget's state to a look. The kind is compared before each change, so repeated signals
// in one state emit lookChanged() once. A picture state with a null picture counts as loading, as
// does any state not named here.
void AssessmentPhotoMarkdownImage::followPicture() {
  if (!picture_) return;
  switch (picture_->shown()) {
    case CachedS3ImageWidget::Shown::picture:
      if (!picture_->picture().isNull()) {
        if (look().kind != MarkdownImageLook::Kind::picture) showPicture(picture_->picture());
        return;
      }
      break;
    case CachedS3ImageWidget::Shown::error:
      if (look().kind != MarkdownImageLook::Kind::message) showMessage(kMarkdownBrokenImageGlyph, kMdUnableToDisplay);
      return;
    default:
      break;
  }
  if (look().kind != MarkdownImageLook::Kind::loading) showLoading();
}

MarkdownImageHook assessmentMarkdownImageHook(brenk::ProviderContainer* container, WebPictureFetcher* fetcher) {
  // A hook can outlive the fetcher; the pointer then turns null and web images fail instead of
  // reaching a deleted object.
  QPointer<WebPictureFetcher> web(fetcher);
  return [container, web](const QUrl& address, const QString& altText, QObject* parent) -> MarkdownImageSlot* {
    if (address.scheme() == QLatin1String("assessment-image")) {
      return new AssessmentPhotoMarkdownImage(assessmentImageUid(address), altText, container, parent);
    }
    return new AddressedMarkdownImage(address, altText, web, true, parent);
  };
}

MarkdownImageHook messageBodyImageHook(WebPictureFetcher* fetcher) {
  QPointer<WebPictureFetcher> web(fetcher);
  return [web](const QUrl& address, const QString& altText, QObject* parent) -> MarkdownImageSlot* {
    const QString scheme = address.scheme();
    // An address that is not allowed is replaced by an empty one, which matches no loading branch
    // of load() and so ends in fail(); with showFailures false that shows nothing. Resource
    // addresses go this way too.
    const bool allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                         scheme == QLatin1String("data");
    // Anything else (local or shared paths, relative addresses, photos) is left unopened.
    return new AddressedMarkdownImage(allowed ? address : QUrl(), altText, web, false, parent);
  };
}

}  // namespace kestrova
