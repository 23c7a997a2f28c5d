/*
 * Turns float audio samples into a WAV file, posts it as a multipart form and returns the
 * recognised text. The access token and user id come from callbacks awaited before the request is
 * built, and a timer limits the wait for the reply's head. Empty samples and failed requests both
 * give an empty string, the failures with a log entry, while a blank user id throws. Members are
 * read between and after the awaits, so the object must outlive a running call.
 */
#include "brenk_common/services/speech/audio_transcription_api.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <cmath>
#include <memory>

#include "brenk_common/api/network_access_manager.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/json.h"

namespace brenk {

namespace {

// The network objects go from the event loop: the call can end inside the reply's own signal.
struct TranscriptionLaterDeleter {
  void operator()(QObject* object) const {
    if (object) object->deleteLater();
  }
};

// Writes the low byte first whatever the machine's own order, as WAV requires: 36 becomes 24 00 00
// 00 in hex.
void appendLe32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}
void appendLe16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

QHttpPart formField(const char* name, const QByteArray& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(QLatin1String(name)));
  part.setBody(value);
  return part;
}

}  // namespace

AudioTranscriptionApi::AudioTranscriptionApi(TextGetter accessToken, TextGetter userId,
                                             std::chrono::milliseconds replyStartLimit,
                                             std::optional<QString> apiBaseUrl)
    : accessToken_(std::move(accessToken)),
      userId_(std::move(userId)),
      replyStartLimit_(replyStartLimit),
      apiBaseUrl_(std::move(apiBaseUrl)) {}

QByteArray AudioTranscriptionApi::buildWavBytes(const std::vector<float>& samples) {
  const auto dataBytes = static_cast<quint32>(samples.size() * 2);
  QByteArray out;
  out.reserve(static_cast<qsizetype>(44 + dataBytes));
  out.append("RIFF");
  // The RIFF size leaves out the file's first 8 bytes, so it is 36 header bytes plus the data. One
  // second of audio, 16000 samples, gives 32000 data bytes, 32036 here and 32044 in all.
  appendLe32(out, 36 + dataBytes);
  out.append("WAVEfmt ");
  appendLe32(out, 16);
  // From here the format fields are PCM, one channel, 16000 samples a second, 32000 bytes a second
  // (16000 * 2), 2 bytes a frame and 16 bits a sample. They depend on each other, so a new rate or
  // channel count changes several.
  appendLe16(out, 1);
  appendLe16(out, 1);
  appendLe32(out, 16000);
  appendLe32(out, 32000);
  appendLe16(out, 2);
  appendLe16(out, 16);
  out.append("data");
  appendLe32(out, dataBytes);
  for (float sample : samples) {
    // std::clamp would hand a NaN through, and casting that to an integer is undefined, so it is
    // replaced first. As for numbers, 0.5 scales to 16383.5 and is stored as 16384, and -2.0 is
    // held to -1.0 and stored as -32767.
    const double clamped = std::isnan(sample) ? 1.0 : std::clamp(static_cast<double>(sample), -1.0, 1.0);
    const double scaled = std::round(clamped * 32767.0);  // halves away from zero
    appendLe16(out, static_cast<quint16>(static_cast<qint16>(std::clamp(scaled, -32768.0, 32767.0))));
  }
  return out;
}

QCoro::Task<QString> AudioTranscriptionApi::transcribe(std::vector<float> samples) const {
  if (samples.empty()) co_return QString();
  const QByteArray wav = buildWavBytes(samples);
  const std::optional<QString> token = co_await accessToken_();
  const QString userId = (co_await userId_()).value_or(QString()).trimmed();
  if (userId.isEmpty()) throw StateError(QStringLiteral("User UID is required for audio transcription usage attribution"));

  // Trailing slashes are cut because the path brings its own: "host/api//" ends up as
  // "host/api/v1/audio/transcriptions".
  QString base = apiBaseUrl_ ? *apiBaseUrl_ : Config::apiBaseUrl();
  while (base.endsWith(QLatin1Char('/'))) base.chop(1);
  QNetworkRequest request(QUrl(base + QStringLiteral("/v1/audio/transcriptions")));
  request.setRawHeader("Authorization", "Bearer " + token.value_or(QString()).toUtf8());
  request.setRawHeader("X-Kestrova-User-UID", userId.toUtf8());
  request.setRawHeader("X-Kestrova-Task-Type", "AUDIO_TRANSCRIPTION");
  // A redirect is not followed; it comes back as a status other than 200 and ends as a logged
  // error.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Zero switches off Qt's own transfer timeout, leaving the timer below as the limit.
  request.setTransferTimeout(0);

  auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  form->append(formField("model", "whisper_groq_turbo"));
  form->append(formField("response_format", "verbose_json"));
  form->append(formField("language", "en"));
  QHttpPart file;
  file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"file\"; filename=\"segment.wav\""));
  file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  file.setBody(wav);
  form->append(file);

  // Locals are destroyed in reverse order, so the reply's deferred deletion is queued before that
  // of its manager.
  std::unique_ptr<QNetworkAccessManager, TranscriptionLaterDeleter> network(new NetworkAccessManager);
  std::unique_ptr<QNetworkReply, TranscriptionLaterDeleter> reply(network->post(request, form));
  // The form must live as long as the upload reads from it; as the reply's child it is deleted
  // together with it.
  form->setParent(reply.get());
  QPointer<QNetworkReply> guard(reply.get());

  // The reply must begin within the limit; once its head has come it is read to the end.
  bool begun = false, timedOut = false;
  std::unique_ptr<QTimer, TranscriptionLaterDeleter> timer(new QTimer);
  timer->setSingleShot(true);
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, timer.get(), [&begun, t = timer.get()] {
    begun = true;
    t->stop();
  });
  QObject::connect(timer.get(), &QTimer::timeout, reply.get(), [guard, &timedOut, &begun] {
    if (begun) return;
    // Set before abort(), which finishes the reply and so lets the waiting code go on to read this
    // flag.
    timedOut = true;
    if (guard) guard->abort();
  });
  timer->start(replyStartLimit_);
  // A finished reply is not waited for, since its finished() signal has already gone out.
  if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
  // The timeout handler holds references to local flags, so the timer must not fire once this call
  // has ended.
  timer->stop();

  if (timedOut) {
    logError(QStringLiteral("[TranscriptionApi] Request failed: the reply did not begin within %1 ms")
                 .arg(replyStartLimit_.count()));
    co_return QString();
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status no HTTP response arrived, for example because the connection failed.
  if (!status.isValid()) {
    logError(QStringLiteral("[TranscriptionApi] Request failed: ") + reply->errorString());
    co_return QString();
  }
  // Read before the status test so that the log can quote the server's error body.
  const QByteArray body = reply->readAll();
  if (status.toInt() != 200) {
    logError(QStringLiteral("[TranscriptionApi] Error %1: %2").arg(status.toInt()).arg(QString::fromUtf8(body)));
    co_return QString();
  }
  try {
    const Json answer = json::parse(body);
    if (!answer.is_object()) throw FormatError(QStringLiteral("The transcription reply is not a JSON object"));
    // A missing "text" gives an empty string and no log entry.
    co_return json::optionalString(answer, "text").value_or(QString()).trimmed();
  } catch (const std::exception& e) {
    logError(QStringLiteral("[TranscriptionApi] Request failed: ") + errorText(e));
    co_return QString();
  }
}

}  // namespace brenk
