/*
 * Turns the bytes of a photo and whatever text the user entered into a name, description, location
 * and authenticity score. analyzeImage is the outer call: it runs analyzeWithModel, which reads
 * the photo's metadata and asks the model only when one of the three texts is missing, and it
 * builds default values if that fails. The photo utilities and timings are handed in at
 * construction, and the prompt is either held from then or fetched when needed. Instances must be
 * owned by a shared_ptr, because the analysis coroutines take a share of their own service.
 */
#include "brenk_common/ai/image_analysis_service.h"

#include <QCoroTimer>
#include <QRegularExpression>
#include <algorithm>

#include "brenk_common/ai/openai/openai_chat_service.h"
#include "brenk_common/ai/rewrite_service.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/services/exif_metadata_extractor.h"
#include "brenk_common/services/image_compression_utils.h"
#include "brenk_common/utils/time_limit.h"

namespace brenk {

namespace {

// fetchPrompt's error text spells this name out again, so a change has to be made in both places.
const QString kImagePrompt = QStringLiteral("image_process_prompt");

QCoro::Task<> pause(std::chrono::milliseconds duration) {
  if (duration.count() > 0) co_await QCoro::sleepFor(duration);
}

bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

// The bounded model step: compression for the gateway, the format of what is sent, the call.
QCoro::Task<std::shared_ptr<const AIResponse>> callModel(std::shared_ptr<const BaseImageAIService> service,
                                                         std::shared_ptr<AIServiceInterface> gateway,
                                                         ImageAnalysisTools tools, QByteArray bytes, QString system,
                                                         QString user, std::shared_ptr<CancelSignal> cancel) {
  // The parameters are values and shared pointers, so this step still owns the service and the
  // bytes when the waiting caller has gone after a timeout.
  auto compress = service->compressImageForProvider(bytes);
  const QByteArray compressed = co_await std::move(compress);
  // Past the limit the caller has let go: no gateway call for a result nobody takes.
  if (cancel && cancel->isCancelled()) throw Error(QStringLiteral("The analysis was cancelled"));
  const QString format = tools.detectFormat ? tools.detectFormat(compressed) : QStringLiteral("jpeg");
  auto call = gateway->getChatResponseWithImages(AIMessageList{}, compressed, format, system, user, std::move(cancel));
  const std::shared_ptr<const AIResponse> response = co_await std::move(call);
  co_return std::shared_ptr<const AIResponse>(response);
}

}  // namespace

// ---- ImageAnalysisTools

namespace {

QCoro::Task<ExifSummary> summariseWithExtractor(QByteArray bytes) {
  auto read = ExifMetadataExtractor::readExifFromBytesAsync(std::move(bytes));
  const ExifTagMap tags = co_await std::move(read);
  ExifSummary summary;
  summary.completeness = ExifMetadataExtractor::analyzeExifCompleteness(tags);
  summary.minimal = ExifMetadataExtractor::hasMinimalExifData(tags);
  co_return ExifSummary(summary);
}

QCoro::Task<QByteArray> compressForGateway(QByteArray bytes) {
  ImageCompressionConfig config;
  // 20971520 is 20 × 1024 × 1024, a limit of 20 MiB.
  config.maxBytes = 20971520;
  config.maxDimension = 2048;
  config.quality = 85;
  auto compress = ImageCompressionUtils::compressImage(std::move(bytes), config);
  const QByteArray compressed = co_await std::move(compress);
  co_return QByteArray(compressed);
}

}  // namespace

// Other sets of tools may leave functions empty, with different results: without
// compressForProvider the bytes go out unchanged, without detectFormat the format is taken to be
// jpeg, and without extractMetadata or summariseExif the analysis ends in a StateError.
ImageAnalysisTools ImageAnalysisTools::standard() {
  ImageAnalysisTools tools;
  tools.extractMetadata = [](QByteArray bytes) { return ExifMetadataExtractor::extractImageMetadata(std::move(bytes)); };
  tools.summariseExif = [](QByteArray bytes) { return summariseWithExtractor(std::move(bytes)); };
  tools.compressForProvider = [](QByteArray bytes) { return compressForGateway(std::move(bytes)); };
  tools.detectFormat = [](const QByteArray& bytes) { return ImageCompressionUtils::detectImageFormat(bytes); };
  return tools;
}

// ---- ImageAnalysisResult

Json ImageAnalysisResult::toJson() const {
  Json out = Json::object();
  out["name"] = name.toStdString();
  out["description"] = description.toStdString();
  out["location"] = location.toStdString();
  out["authenticity"] = authenticity;
  out["reasoning"] = reasoning.toStdString();
  out["metadataString"] = metadataString.toStdString();
  out["relevanceScore"] = relevanceScore;
  out["suggestions"] = suggestions ? json::fromStringList(*suggestions) : Json(nullptr);
  return out;
}

// Values the user entered win over the defaults. The relevance is a fixed 50 here, whereas a
// completed analysis sets it equal to the authenticity.
ImageAnalysisResult ImageAnalysisResult::fallback(const std::optional<QString>& description,
                                                  const std::optional<QString>& location,
                                                  const QString& metadataString, const std::optional<QString>& name,
                                                  double authenticity) {
  ImageAnalysisResult r;
  r.name = name.value_or(QStringLiteral("Uploaded Image"));
  r.description = description.value_or(QString());
  r.location = location.value_or(QStringLiteral("General"));
  r.authenticity = authenticity;
  r.reasoning = QStringLiteral("Analysis failed, using default values");
  r.metadataString = metadataString;
  r.relevanceScore = 50;
  return r;
}

// ---- BaseImageAIService

BaseImageAIService::BaseImageAIService(std::shared_ptr<AIServiceInterface> client, Prompt prompt,
                                       std::shared_ptr<AIServiceAccess> access, ImageAnalysisTools tools,
                                       ImageAnalysisTimings timings)
    : client_(std::move(client)),
      prompt_(std::move(prompt)),
      access_(std::move(access)),
      tools_(std::move(tools)),
      timings_(timings) {}

QCoro::Task<std::shared_ptr<BaseImageAIService>> BaseImageAIService::createForCurrentUser(
    Factory factory, std::shared_ptr<AIServiceAccess> access) {
  // The access is passed without a move because the factory call after the wait still needs it.
  auto build = buildClientForCurrentUser(access, kImagePrompt, task_type::imageProcess);
  PromptedClient built = co_await std::move(build);
  co_return factory(std::move(built.client), std::move(access), std::move(built.prompt));
}

QCoro::Task<Prompt> BaseImageAIService::getPromptForAnalysis() const {
  // A held prompt counts only if it has content. Otherwise the prompt is fetched, and since the
  // result is not stored, such a service fetches again for each analysis that reaches the model.
  if (prompt_.content) {
    Prompt held = prompt_;
    co_return std::decay_t<decltype(held)>(held);
  }
  auto fetch = fetchPrompt();
  const Prompt fetched = co_await std::move(fetch);
  co_return Prompt(fetched);
}

QCoro::Task<Prompt> BaseImageAIService::fetchPrompt() const {
  const auto access = access_;
  std::optional<Prompt> prompt;
  if (access) {
    auto fetch = access->getPrompt(kImagePrompt);
    prompt = co_await std::move(fetch);
  }
  // No access, no stored prompt and a prompt without content all end in this one error, so callers
  // get a prompt with content or an exception.
  if (!prompt || !prompt->content) throw Error(QStringLiteral("Prompt \"image_process_prompt\" not found"));
  Prompt found = std::move(*prompt);
  co_return std::decay_t<decltype(found)>(found);
}

QCoro::Task<QByteArray> BaseImageAIService::compressImageForProvider(QByteArray bytes) const {
  if (!tools_.compressForProvider) co_return std::decay_t<decltype(bytes)>(bytes);
  // The function is copied into the coroutine's frame, so its captures stay alive while the
  // compression is suspended.
  const auto compress = tools_.compressForProvider;
  auto compressing = compress(std::move(bytes));
  const QByteArray compressed = co_await std::move(compressing);
  co_return QByteArray(compressed);
}

// Not a coroutine itself: the duration is read at once and passed by value, so the returned task
// does not depend on the service.
QCoro::Task<> BaseImageAIService::yieldBeforeAICall() const { return pause(timings_.pauseBeforeCall); }

QCoro::Task<> BaseImageAIService::yieldAfterAICall() const { return pause(timings_.pauseAfterCall); }

// ---- ImageAnalysisService

QCoro::Task<std::shared_ptr<ImageAnalysisService>> ImageAnalysisService::forCurrentUser(
    std::shared_ptr<AIServiceAccess> access, ImageAnalysisTools tools, ImageAnalysisTimings timings) {
  Factory factory = [tools, timings](std::shared_ptr<AIServiceInterface> client, std::shared_ptr<AIServiceAccess> a,
                                     Prompt prompt) -> std::shared_ptr<BaseImageAIService> {
    // The factory receives access before prompt, while the constructor takes prompt before access.
    return std::make_shared<ImageAnalysisService>(std::move(client), std::move(prompt), std::move(a), tools, timings);
  };
  auto create = createForCurrentUser(std::move(factory), std::move(access));
  const std::shared_ptr<BaseImageAIService> built = co_await std::move(create);
  // The static cast holds because the factory above creates nothing but ImageAnalysisService
  // objects.
  co_return std::static_pointer_cast<ImageAnalysisService>(built);
}

double ImageAnalysisService::calculateAuthenticityFromExif(const ExifSummary& exif) {
  // Scores a photo from its metadata alone. Completeness 0.5 gives 0.5 × 0.2 + 0.7 = 0.8, so 80;
  // with the minimal flag set, 0.3 comes off and the result is 50. For a completeness from 0 to 1
  // the score runs from 70 to 90, or from 40 to 60 with the flag.
  double s = exif.completeness * 0.2 + 0.7;
  if (exif.minimal) s -= 0.3;
  return std::clamp(s * 100.0, 0.0, 100.0);
}

double ImageAnalysisService::combineAuthenticityScores(double modelAuthenticity, const ExifSummary& exif) {
  // The model may answer as a fraction or as a percentage: anything above 1 is divided by 100,
  // while exactly 1 counts as a full score. The model weighs 70 % and the metadata 30 %. An answer
  // of 80 with completeness 0.5 gives 0.8 × 0.7 + 0.5 × 0.3 = 0.71, so 71; with the minimal flag,
  // 0.6 replaces the completeness and the result is 74.
  const double a = modelAuthenticity > 1.0 ? modelAuthenticity / 100.0 : modelAuthenticity;
  const double e = exif.minimal ? 0.6 : exif.completeness;
  return std::clamp((a * 0.7 + e * 0.3) * 100.0, 0.0, 100.0);
}

QString ImageAnalysisService::generateDescriptionFromAvailableData(const std::optional<QString>& name,
                                                                   const std::optional<QString>& location,
                                                                   const std::optional<QString>& reasoning) {
  // Tried from the most to the least specific, with empty strings treated as missing. The
  // two-argument arg() fills both places in one pass, so a name such as "Panel %2" is not itself
  // filled with the location.
  if (hasText(name) && hasText(location)) {
    return QStringLiteral("Image shows %1 located in %2 area.").arg(*name, *location);
  }
  if (hasText(name)) return QStringLiteral("Image shows %1 captured during assessment.").arg(*name);
  if (hasText(location)) return QStringLiteral("Image captured in %1 area showing assessment details.").arg(*location);
  if (hasText(reasoning)) return QStringLiteral("Assessment image with the following details: ") + *reasoning;
  return QStringLiteral("Assessment image uploaded for property inspection review.");
}

ImageAnalysisService::ParsedAnalysis ImageAnalysisService::parseAnalysisResponse(const QString& content) {
  try {
    // Greedy and across line breaks, so it takes everything from the first "{" to the last "}":
    // text or code fences around the answer are dropped and nested objects stay whole. An answer
    // with two separate objects is captured as one span, fails to parse and gets the defaults
    // below. Without braces the whole text goes to the parser.
    static const QRegularExpression objectPattern(QStringLiteral("\\{.*\\}"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = objectPattern.match(content);
    const QString text = match.hasMatch() ? match.captured(0) : content;
    const Json decoded = json::parse(text.toUtf8());
    json::requireObject(decoded, "analysis");
    const std::optional<QString> name = json::optionalString(decoded, "name");
    const std::optional<QString> location = json::optionalString(decoded, "location");
    const std::optional<QString> reasoning = json::optionalString(decoded, "reasoning");
    const std::optional<QString> description = json::optionalString(decoded, "description");
    const std::optional<double> authenticity = json::optionalDouble(decoded, "authenticity");
    ParsedAnalysis parsed;
    parsed.name = name.value_or(QStringLiteral("Uploaded Image"));
    // Uses the raw optionals, not the defaults already filled in, so "Uploaded Image" does not end
    // up in a generated sentence. With only the name "Gutter" in the answer, the text becomes
    // "Image shows Gutter captured during assessment."
    parsed.description = description ? *description : generateDescriptionFromAvailableData(name, location, reasoning);
    parsed.location = location.value_or(QStringLiteral("General"));
    parsed.authenticity = authenticity.value_or(50.0);
    parsed.reasoning = reasoning.value_or(QStringLiteral("AI analysis completed"));
    return parsed;
  } catch (...) {
    // An unreadable answer does not count as a failed analysis: these defaults go back to
    // analyzeWithModel, which still applies the user's values and mixes the 50 with the metadata
    // score. analyzeImage's fallback is not involved.
    ParsedAnalysis parsed;
    parsed.name = QStringLiteral("Uploaded Image");
    parsed.description = QStringLiteral("Image uploaded for assessment");
    parsed.location = QStringLiteral("General");
    parsed.authenticity = 50.0;
    parsed.reasoning = QStringLiteral("Failed to parse AI response: ") + errorText(std::current_exception());
    return parsed;
  }
}

QString ImageAnalysisService::buildAnalysisUserMessage(const QString& metadataString, const QString& assessmentContext,
                                                       const std::optional<QString>& description,
                                                       const std::optional<QString>& location,
                                                       const std::optional<QString>& name) {
  QString out;
  const auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
  line(QStringLiteral("Please analyze this image and provide metadata in the specified JSON format."));
  line({});
  line(QStringLiteral("=== IMAGE METADATA ==="));
  line(metadataString);
  line({});
  line(QStringLiteral("=== ASSESSMENT CONTEXT ==="));
  line(assessmentContext);
  line({});
  // analyzeWithModel returns before this step when all three values are given, so from there at
  // most two of these lines appear.
  if (name || description || location) {
    line(QStringLiteral("=== USER-PROVIDED VALUES ==="));
    line(QStringLiteral("(Use as context but still analyze and generate all fields):"));
    if (name) line(QStringLiteral("- User provided name: \"%1\"").arg(*name));
    if (description) line(QStringLiteral("- User provided description: \"%1\"").arg(*description));
    if (location) line(QStringLiteral("- User provided location: \"%1\"").arg(*location));
    line({});
  }
  return out;
}

QCoro::Task<ImageAnalysisResult> ImageAnalysisService::analyzeWithModel(QByteArray imageBytes,
                                                                        QString assessmentContext,
                                                                        std::optional<QString> description,
                                                                        std::optional<QString> location,
                                                                        std::optional<QString> name) {
  // Keeps the service alive across the suspensions below, even if the caller drops its pointer
  // meanwhile.
  const auto self = shared_from_this();
  const ImageAnalysisTools tools = tools_;
  if (!tools.extractMetadata || !tools.summariseExif) throw StateError(QStringLiteral("No photo utilities"));
  auto extract = tools.extractMetadata(imageBytes);
  const QString metadataString = co_await std::move(extract);
  auto summarise = tools.summariseExif(imageBytes);
  const ExifSummary exif = co_await std::move(summarise);

  // With all three texts given there is nothing left to ask, so no prompt is fetched and no model
  // is called. Being set is what counts: an empty string that is set also counts as given.
  if (name && location && description) {
    ImageAnalysisResult result;
    result.name = *name;
    result.description = *description;
    result.location = *location;
    result.authenticity = calculateAuthenticityFromExif(exif);
    result.reasoning = QStringLiteral("Using provided values with EXIF-based authenticity");
    result.metadataString = metadataString;
    result.relevanceScore = result.authenticity;
    co_return std::decay_t<decltype(result)>(result);
  }

  auto resolve = self->getPromptForAnalysis();
  const Prompt prompt = co_await std::move(resolve);
  const QString systemPrompt = prompt.content.value_or(QString());
  const QString userMessage = buildAnalysisUserMessage(metadataString, assessmentContext, description, location, name);
  // Both pauses lie outside the time limit, whereas compression runs inside callModel and uses up
  // part of it.
  co_await self->yieldBeforeAICall();

  const auto client = self->client_;
  if (!client) throw StateError(QStringLiteral("The image analysis has no gateway client"));
  // The limit calls this with the cancel signal that callModel checks after compressing. The
  // lambda is no coroutine; it passes its captures by value to callModel, whose own frame then
  // holds them.
  std::function<QCoro::Task<std::shared_ptr<const AIResponse>>(std::shared_ptr<CancelSignal>)> start =
      [self, client, tools, imageBytes, systemPrompt, userMessage](std::shared_ptr<CancelSignal> cancel) {
        return callModel(self, client, tools, imageBytes, systemPrompt, userMessage, std::move(cancel));
      };
  auto limited = withTimeLimit<std::shared_ptr<const AIResponse>>(std::move(start), self->timings_.modelTimeLimit,
                                                                   QStringLiteral("AI analysis timed out"));
  const std::shared_ptr<const AIResponse> response = co_await std::move(limited);
  co_await self->yieldAfterAICall();

  const ParsedAnalysis parsed = parseAnalysisResponse(response->content());
  ImageAnalysisResult result;
  result.authenticity = combineAuthenticityScores(parsed.authenticity, exif);
  // The user's values replace the model's one by one, so a given name is kept while the
  // description and location still come from the answer.
  result.name = name.value_or(parsed.name);
  result.description = description.value_or(parsed.description);
  result.location = location.value_or(parsed.location);
  result.reasoning = parsed.reasoning;
  result.metadataString = metadataString;
  result.relevanceScore = result.authenticity;
  co_return std::decay_t<decltype(result)>(result);
}

QCoro::Task<ImageAnalysisResult> ImageAnalysisService::analyzeImage(QByteArray imageBytes, QString assessmentContext,
                                                                    std::optional<QString> description,
                                                                    std::optional<QString> location,
                                                                    std::optional<QString> name) {
  const auto self = shared_from_this();
  // The outcome is carried out of the try block because co_await is not allowed inside a catch
  // handler, and the fallback has to wait for the metadata.
  std::optional<ImageAnalysisResult> result;
  try {
    auto analysis = self->analyzeWithModel(imageBytes, assessmentContext, description, location, name);
    result = co_await std::move(analysis);
  } catch (...) {
    logWarning(QStringLiteral("[AI] Image analysis failed, using default values: ") +
               errorText(std::current_exception()));
  }
  if (result) {
    ImageAnalysisResult done = std::move(*result);
    co_return std::decay_t<decltype(done)>(done);
  }
  // The metadata is read again, since the failed attempt hands nothing back. An error from the
  // photo utilities themselves therefore reaches the caller: with extractMetadata missing, the
  // first StateError is logged and the second one leaves this method. A timeout or a missing
  // client ends in default values instead, scored from the metadata alone.
  const ImageAnalysisTools tools = self->tools_;
  if (!tools.extractMetadata || !tools.summariseExif) throw StateError(QStringLiteral("No photo utilities"));
  auto extract = tools.extractMetadata(imageBytes);
  const QString metadataString = co_await std::move(extract);
  auto summarise = tools.summariseExif(imageBytes);
  const ExifSummary exif = co_await std::move(summarise);
  co_return ImageAnalysisResult::fallback(description, location, metadataString, name,
                                          calculateAuthenticityFromExif(exif));
}

}  // namespace brenk
