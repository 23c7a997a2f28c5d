#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/ai/interfaces/ai_service_interface.h"
#include "brenk_common/models/prompt.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// How complete a photo's EXIF data is: the share of the seven core tags present (0 to 1), and
// whether the data is too thin to vouch for the photo.
struct ExifSummary {
  double completeness = 0.0;
  bool minimal = true;
};

// The photo utilities an image task uses: the metadata block, the EXIF summary, the compression
// for the gateway and the format detection.
struct ImageAnalysisTools {
  std::function<QCoro::Task<QString>(QByteArray)> extractMetadata;
  std::function<QCoro::Task<ExifSummary>(QByteArray)> summariseExif;
  std::function<QCoro::Task<QByteArray>(QByteArray)> compressForProvider;
  std::function<QString(const QByteArray&)> detectFormat;

  // The program's own: ExifMetadataExtractor for the metadata block and the EXIF summary,
  // ImageCompressionUtils (20 MiB sent unchanged, longest side 2048, JPEG quality 85) for the
  // compression and the format.
  static ImageAnalysisTools standard();
};

// The pauses around a model call (frames get in between heavy steps) and the model step's limit.
struct ImageAnalysisTimings {
  std::chrono::milliseconds modelTimeLimit{std::chrono::seconds(60)};
  std::chrono::milliseconds pauseBeforeCall{100};
  std::chrono::milliseconds pauseAfterCall{50};
};

struct ImageAnalysisResult {
  QString name;
  QString description;
  QString location;
  double authenticity = 0.0;  // 0 to 100
  QString reasoning;
  QString metadataString;
  double relevanceScore = 0.0;
  std::optional<QStringList> suggestions;

  Json toJson() const;
  static ImageAnalysisResult fallback(const std::optional<QString>& description, const std::optional<QString>& location,
                                      const QString& metadataString, const std::optional<QString>& name,
                                      double authenticity);
};

// What an image task of the gateway needs: the client, its prompt, the photo utilities and the
// pauses around a call.
class BaseImageAIService {
 public:
  BaseImageAIService(std::shared_ptr<AIServiceInterface> client, Prompt prompt, std::shared_ptr<AIServiceAccess> access,
                     ImageAnalysisTools tools, ImageAnalysisTimings timings);
  virtual ~BaseImageAIService() = default;

  using Factory = std::function<std::shared_ptr<BaseImageAIService>(std::shared_ptr<AIServiceInterface>,
                                                                    std::shared_ptr<AIServiceAccess>, Prompt)>;
  // Builds the client from "image_process_prompt" for the signed-in user (task type
  // "IMAGE_PROCESS") and hands it to `factory`.
  static QCoro::Task<std::shared_ptr<BaseImageAIService>> createForCurrentUser(Factory factory,
                                                                              std::shared_ptr<AIServiceAccess> access);

  // The held prompt when it has content, else the fetched one.
  QCoro::Task<Prompt> getPromptForAnalysis() const;
  // "image_process_prompt" from the service; none or no content: Error "Prompt ... not found".
  QCoro::Task<Prompt> fetchPrompt() const;
  QCoro::Task<QByteArray> compressImageForProvider(QByteArray bytes) const;
  QCoro::Task<> yieldBeforeAICall() const;
  QCoro::Task<> yieldAfterAICall() const;

  const std::shared_ptr<AIServiceInterface>& client() const { return client_; }
  const Prompt& prompt() const { return prompt_; }

 protected:
  std::shared_ptr<AIServiceInterface> client_;
  Prompt prompt_;
  std::shared_ptr<AIServiceAccess> access_;
  ImageAnalysisTools tools_;
  ImageAnalysisTimings timings_;
};

// Proposes a name, a description and a location for a photo of an assessment, with an
// authenticity score blended from the model's judgement and the photo's EXIF data. Keep it in a
// shared_ptr while an analysis runs.
class ImageAnalysisService : public BaseImageAIService, public std::enable_shared_from_this<ImageAnalysisService> {
 public:
  using BaseImageAIService::BaseImageAIService;

  static QCoro::Task<std::shared_ptr<ImageAnalysisService>> forCurrentUser(
      std::shared_ptr<AIServiceAccess> access, ImageAnalysisTools tools, ImageAnalysisTimings timings = {});

  // With name, description and location all given, no model call. Any failure on the model's
  // path gives the fallback result; only a failure of the fallback's own EXIF pass reaches the
  // caller.
  QCoro::Task<ImageAnalysisResult> analyzeImage(QByteArray imageBytes, QString assessmentContext,
                                                std::optional<QString> description = std::nullopt,
                                                std::optional<QString> location = std::nullopt,
                                                std::optional<QString> name = std::nullopt);

  struct ParsedAnalysis {
    QString name;
    QString description;
    QString location;
    double authenticity = 50.0;
    QString reasoning;
  };
  static ParsedAnalysis parseAnalysisResponse(const QString& content);
  static QString buildAnalysisUserMessage(const QString& metadataString, const QString& assessmentContext,
                                          const std::optional<QString>& description,
                                          const std::optional<QString>& location, const std::optional<QString>& name);
  static QString generateDescriptionFromAvailableData(const std::optional<QString>& name,
                                                      const std::optional<QString>& location,
                                                      const std::optional<QString>& reasoning);
  static double calculateAuthenticityFromExif(const ExifSummary& exif);
  static double combineAuthenticityScores(double modelAuthenticity, const ExifSummary& exif);

 private:
  QCoro::Task<ImageAnalysisResult> analyzeWithModel(QByteArray imageBytes, QString assessmentContext,
                                                    std::optional<QString> description, std::optional<QString> location,
                                                    std::optional<QString> name);
};

}  // namespace brenk
