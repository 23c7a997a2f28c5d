#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoroTimer>
#include <QImage>
#include <QTimer>

#include "brenk_common/ai/image_analysis_service.h"
#include "brenk_common/services/exif_metadata_extractor.h"
#include "brenk_common/utils/next_signal.h"
#include "tests/brenk_common/ai/session_access_fixture.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// Takes the bytes by value so that the coroutine frame owns them while it is suspended.
QCoro::Task<QString> metadataOf(QByteArray bytes) {
  co_return QStringLiteral("File size: %1 bytes\nEXIF data: Not available\n").arg(bytes.size());
}

class ImageAnalysisTest : public gatewaytest::SessionAccessTest {
 protected:
  // The lambdas capture the fixture, so a service built from them must not call them after the
  // fixture is gone. They are plain functions that pass values on to static coroutines: a
  // coroutine keeps its parameters in its own frame, while a lambda's captures live only as long
  // as the lambda object.
  ImageAnalysisTools tools() {
    ImageAnalysisTools t;
    t.extractMetadata = [](QByteArray bytes) { return metadataOf(std::move(bytes)); };
    t.summariseExif = [this](QByteArray) { return summaryTask(exif); };
    t.compressForProvider = [this](QByteArray bytes) {
      // Counted when the call is made, whereas compressionsDone rises after the gate. The
      // difference between them is the number of compressions still held.
      ++compressions;
      return compressTask(std::move(bytes), compressionGate, &compressionsDone);
    };
    t.detectFormat = [](const QByteArray& bytes) {
      return bytes.startsWith("\x89PNG") ? QStringLiteral("png") : QStringLiteral("jpeg");
    };
    return t;
  }
  static QCoro::Task<ExifSummary> summaryTask(ExifSummary s) { co_return s; }
  // With a gate the compression ends only once the test starts the gate's timer.
  static QCoro::Task<QByteArray> compressTask(QByteArray bytes, std::shared_ptr<QTimer> gate, int* done) {
    if (gate) co_await brenk::nextSignal(gate.get(), &QTimer::timeout);
    ++*done;
    co_return bytes;
  }

  // Both pauses around the model call are set to zero so that tests don't sit through them; only
  // the time limit varies.
  std::shared_ptr<ImageAnalysisService> service(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ImageAnalysisTimings timings;
    timings.modelTimeLimit = limit;
    timings.pauseBeforeCall = std::chrono::milliseconds(0);
    timings.pauseAfterCall = std::chrono::milliseconds(0);
    return runSync(ImageAnalysisService::forCurrentUser(access, tools(), timings));
  }

  // The length counts the 8 signature bytes and the 4 of "rest", which is where "File size: 12
  // bytes" in the expected texts comes from.
  const QByteArray png = QByteArray("\x89PNG\r\n\x1a\nrest", 12);
  // A fraction of 0 with the flag set gives 0.4 as the score from EXIF alone, and 0.6 as the EXIF
  // part of a blend.
  ExifSummary exif{0.0, true};
  std::shared_ptr<QTimer> compressionGate;
  int compressions = 0;
  int compressionsDone = 0;
};

}  // namespace

TEST_F(ImageAnalysisTest, AllValuesGivenMakesNoModelCall) {
  auto analysis = service();
  // Building the service already needs its prompt, so the record is cleared afterwards to leave
  // only what the analysis sends.
  standin().clearRequests();
  const auto result = runSync(analysis->analyzeImage(png, QStringLiteral("ctx"), QStringLiteral("Cracked tile"),
                                                     QStringLiteral("Kitchen"), QStringLiteral("Floor")));
  EXPECT_TRUE(standin().requests().empty());
  EXPECT_EQ(compressions, 0);
  EXPECT_EQ(result.name, "Floor");
  EXPECT_EQ(result.description, "Cracked tile");
  EXPECT_EQ(result.location, "Kitchen");
  EXPECT_EQ(result.reasoning, "Using provided values with EXIF-based authenticity");
  EXPECT_DOUBLE_EQ(result.authenticity, 40.0);  // no EXIF data: (0.7 - 0.3) x 100
  // With no model score to blend, the relevance simply repeats the EXIF-based authenticity.
  EXPECT_DOUBLE_EQ(result.relevanceScore, result.authenticity);
  EXPECT_EQ(result.metadataString, "File size: 12 bytes\nEXIF data: Not available\n");
}

TEST_F(ImageAnalysisTest, ScoresBlendTheModelAndTheExifData) {
  struct Case {
    double model;
    ExifSummary exif;
    double combined;
    double exifOnly;
  };
  // Model scores above 1 are read as percentages, so 0.9 and 90 both give 81. The blend is 0.7 x
  // model + 0.3 x EXIF part, where the part is 0.6 with the flag set and the fraction otherwise:
  // 50 with {1.0, false} gives 0.35 + 0.3 = 65. The score from EXIF alone is 0.7 + 0.2 x fraction,
  // less 0.3 with the flag: 2/7 with the flag gives about 45.71. Limits apply after blending: -20
  // ends at 0, where clamping the model score first would give 18.
  const Case cases[] = {
      {80, {0.0, true}, 74.0, 40.0},   {0.9, {0.0, true}, 81.0, 40.0},  {90, {0.0, true}, 81.0, 40.0},
      {50, {1.0, false}, 65.0, 90.0},  {1.0, {4.0 / 7, false}, 87.142857142857139, 81.428571428571431},
      {250, {1.0, false}, 100.0, 90.0}, {-20, {2.0 / 7, true}, 0.0, 45.714285714285715},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ImageAnalysisService::combineAuthenticityScores(c.model, c.exif), c.combined, 1e-9) << c.model;
    EXPECT_NEAR(ImageAnalysisService::calculateAuthenticityFromExif(c.exif), c.exifOnly, 1e-9) << c.model;
  }
}

TEST_F(ImageAnalysisTest, ModelAnswerFillsTheMissingValues) {
  auto analysis = service();
  standin().clearRequests();
  // The object is wrapped in prose and a code fence and has braces inside a string, so the parser
  // must find it without tripping over "{ring}".
  standin().gateway().enqueue(standin::GatewayReply::withContent(
      "Here is the result:\n```json\n{\"name\": \"Water stain\", \"description\": \"Brown {ring} on ceiling\",\n"
      "\"location\": \"Hallway\", \"authenticity\": 80, \"reasoning\": \"Consistent lighting\"}\n```"));
  const auto result =
      runSync(analysis->analyzeImage(png, QStringLiteral("Assessment Information:"), std::nullopt, std::nullopt,
                                     QStringLiteral("My name")));
  // The supplied name wins over the model's "Water stain", while the two values left out come from
  // the answer.
  EXPECT_EQ(result.name, "My name");
  EXPECT_EQ(result.description, "Brown {ring} on ceiling");
  EXPECT_EQ(result.location, "Hallway");
  EXPECT_EQ(result.reasoning, "Consistent lighting");
  // 80 becomes 0.8, and 0.8 x 0.7 + 0.6 x 0.3 = 0.74.
  EXPECT_DOUBLE_EQ(result.authenticity, 74.0);
  EXPECT_DOUBLE_EQ(result.relevanceScore, 74.0);
  EXPECT_EQ(compressions, 1);

  const auto sent = gatewayRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("X-Kestrova-Task-Type"), "IMAGE_PROCESS");
  const Json messages = sent[0].jsonBody()["messages"];
  EXPECT_EQ(messages[0]["role"], "system");
  const Json parts = messages[1]["content"];
  EXPECT_EQ(parts[0]["text"],
            "Please analyze this image and provide metadata in the specified JSON format.\n\n"
            "=== IMAGE METADATA ===\nFile size: 12 bytes\nEXIF data: Not available\n\n\n"
            "=== ASSESSMENT CONTEXT ===\nAssessment Information:\n\n"
            "=== USER-PROVIDED VALUES ===\n(Use as context but still analyze and generate all fields):\n"
            "- User provided name: \"My name\"");
  // A prefix check: the data URL must carry the detected format, png.
  EXPECT_EQ(parts[1]["image_url"]["url"].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
}

TEST_F(ImageAnalysisTest, UnreadableAnswersGiveDefaultsButKeepTheCombinedScore) {
  auto analysis = service();
  standin().gateway().enqueue(standin::GatewayReply::withContent("I cannot help with that."));
  // An answer that arrives but can't be parsed is not treated as a failed call: it gets default
  // texts, a reason that names the parse failure, and a blend using the default model score of 50.
  const auto result = runSync(analysis->analyzeImage(png, QStringLiteral("ctx")));
  EXPECT_EQ(result.name, "Uploaded Image");
  EXPECT_EQ(result.description, "Image uploaded for assessment");
  EXPECT_EQ(result.location, "General");
  EXPECT_TRUE(result.reasoning.startsWith("Failed to parse AI response: ")) << result.reasoning.toStdString();
  EXPECT_DOUBLE_EQ(result.authenticity, 53.0);  // (0.5 x 0.7 + 0.6 x 0.3) x 100
  EXPECT_DOUBLE_EQ(result.relevanceScore, 53.0);
}

TEST_F(ImageAnalysisTest, ParsingFillsGapsFromWhatTheModelSaid) {
  struct Case {
    const char* content;
    const char* description;
    double authenticity;
    const char* reasoning;
  };
  // A missing description is composed from the name, the location or the reasoning, but one that
  // is present and empty stays empty. The score is returned as given, so 0.4 stays 0.4 here;
  // scaling belongs to the blending step.
  const Case cases[] = {
      {R"({"name":"Roof","location":"Attic"})", "Image shows Roof located in Attic area.", 50, "AI analysis completed"},
      {R"({"name":"Roof"})", "Image shows Roof captured during assessment.", 50, "AI analysis completed"},
      {R"({"location":"Attic","authenticity":0.4})", "Image captured in Attic area showing assessment details.", 0.4,
       "AI analysis completed"},
      {R"({"reasoning":"Blurry"})", "Assessment image with the following details: Blurry", 50, "Blurry"},
      {R"({})", "Assessment image uploaded for property inspection review.", 50, "AI analysis completed"},
      {R"({"description":""})", "", 50, "AI analysis completed"},
  };
  for (const Case& c : cases) {
    const auto parsed = ImageAnalysisService::parseAnalysisResponse(QString::fromUtf8(c.content));
    EXPECT_EQ(parsed.description, c.description) << c.content;
    EXPECT_DOUBLE_EQ(parsed.authenticity, c.authenticity) << c.content;
    EXPECT_EQ(parsed.reasoning, c.reasoning) << c.content;
  }
  // One field of the wrong type discards the whole answer, just as a non-object root or invalid
  // JSON does.
  for (const char* bad : {R"({"authenticity":"high"})", "[1]", R"({"name":7})", "{not json}"}) {
    const auto parsed = ImageAnalysisService::parseAnalysisResponse(QString::fromUtf8(bad));
    EXPECT_EQ(parsed.description, "Image uploaded for assessment") << bad;
    EXPECT_TRUE(parsed.reasoning.startsWith("Failed to parse AI response: ")) << bad;
  }
}

TEST_F(ImageAnalysisTest, FailuresOnTheModelPathGiveTheFallback) {
  // A late gateway reply, a stalled compression and a gateway error all end in the fallback,
  // and the time limit bounds the wait.
  // The late reply is held at the stand-in until it stops, so it never takes a reply queued for
  // a later call.
  auto analysis = service(std::chrono::milliseconds(300));
  standin().injectFault(standin::FaultKind::Hold, "POST", "/v1/chat/completions");
  // Well under the default limit, so an analysis that kept to the default would not end in time.
  auto result = runSync(analysis->analyzeImage(png, QStringLiteral("ctx"), QStringLiteral("Given")), std::chrono::seconds(30));
  // The fallback keeps the supplied description and the EXIF-only authenticity of 40, but sets the
  // relevance to a fixed 50.
  EXPECT_EQ(result.reasoning, "Analysis failed, using default values");
  EXPECT_DOUBLE_EQ(result.relevanceScore, 50.0);
  EXPECT_DOUBLE_EQ(result.authenticity, 40.0);
  EXPECT_EQ(result.name, "Uploaded Image");
  EXPECT_EQ(result.description, "Given");
  EXPECT_EQ(result.location, "General");

  // The timer isn't started yet, so the next compression waits on it for longer than the 300 ms
  // limit.
  compressionGate = std::make_shared<QTimer>();
  compressionGate->setSingleShot(true);
  auto stalled = service(std::chrono::milliseconds(300));
  standin().clearRequests();
  result = runSync(stalled->analyzeImage(png, QStringLiteral("ctx")), std::chrono::seconds(30));
  EXPECT_EQ(result.reasoning, "Analysis failed, using default values");
  // The time limit ended the analysis while its compression was still held. The abandoned step
  // ends after its compression: it neither asks the session for its user nor sends anything to
  // the gateway.
  const int reads = userIdReads;
  // The first analysis finished its compression and the second is still held, hence a difference
  // of exactly one.
  ASSERT_EQ(compressionsDone, compressions - 1);
  compressionGate->start(0);
  ASSERT_TRUE(testsupport::waitUntil([&] { return compressionsDone == compressions; }));
  // Gives the resumed step a turn of the event loop in which a stray user lookup or request would
  // show up before the checks.
  testsupport::nextTurn();
  EXPECT_EQ(userIdReads, reads);
  EXPECT_TRUE(gatewayRequests().empty());

  // With no gate the next compression ends at once, so the failure tested here is the gateway's
  // status 500 and not the time limit.
  compressionGate.reset();
  standin().gateway().enqueue(standin::GatewayReply::raw(500, ""));
  result = runSync(service()->analyzeImage(png, QStringLiteral("ctx")));
  EXPECT_EQ(result.reasoning, "Analysis failed, using default values");
  // Comparing the whole text pins the key order and the null suggestions. No description was
  // supplied, so the fallback leaves it empty.
  EXPECT_EQ(result.toJson().dump(),
            R"({"name":"Uploaded Image","description":"","location":"General","authenticity":40.0,)"
            R"("reasoning":"Analysis failed, using default values",)"
            R"("metadataString":"File size: 12 bytes\nEXIF data: Not available\n","relevanceScore":50.0,"suggestions":null})");
}

TEST_F(ImageAnalysisTest, BuildingNeedsTheImagePrompt) {
  // This prompt has no modelSetting, so the failure must come while the service is being built,
  // before a picture is analysed.
  storePrompt(Json::parse(R"({"id":"x","name":"image_process_prompt","content":"c"})"));
  try {
    runSync(ImageAnalysisService::forCurrentUser(access, tools()));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.toString(), "Exception: Prompt \"image_process_prompt\" missing modelSetting");
  }
}

// Uses the standard tools in place of the fixture's, on a real PNG encoded in memory, to show that
// extraction, format detection and compression fit together with the model call.
TEST_F(ImageAnalysisTest, TheProgramsPhotoUtilitiesFeedTheModelCall) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));

  ImageAnalysisTimings timings;
  timings.pauseBeforeCall = std::chrono::milliseconds(0);
  timings.pauseAfterCall = std::chrono::milliseconds(0);
  auto analysis = runSync(ImageAnalysisService::forCurrentUser(access, ImageAnalysisTools::standard(), timings));
  standin().clearRequests();
  standin().gateway().enqueue(standin::GatewayReply::withContent(R"({"name":"Wall","authenticity":100})"));
  const auto result = runSync(analysis->analyzeImage(bytes, QStringLiteral("ctx")));

  // The extractor's block is what the result and the model see; a small picture goes unchanged
  // and labelled as what it is; a picture without EXIF data counts as minimal (0.6).
  const QString block = runSync(ExifMetadataExtractor::extractImageMetadata(bytes));
  // 64 is the picture's width, so the block must come from reading the image itself.
  EXPECT_TRUE(block.contains(QStringLiteral("64"))) << block.toStdString();
  EXPECT_EQ(result.metadataString, block);
  EXPECT_DOUBLE_EQ(result.authenticity, 88.0);  // (1.0 x 0.7 + 0.6 x 0.3) x 100
  const auto sent = gatewayRequests();
  ASSERT_EQ(sent.size(), 1u);
  const Json parts = sent[0].jsonBody()["messages"][1]["content"];
  EXPECT_NE(parts[0]["text"].get<std::string>().find(block.toStdString()), std::string::npos);
  // Comparing the full base64 text shows that the original bytes were sent, without re-encoding.
  EXPECT_EQ(parts[1]["image_url"]["url"], "data:image/png;base64," + bytes.toBase64().toStdString());
}
