#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "assessment_detail_test_support.h"
#include "brenk_common/services/file_picker_lock.h"
#include "kestrova/services/utils/basic_assessment_image_limit.h"
#include "kestrova/services/utils/file_validation_helper.h"

namespace {

using brenk::PickedFile;
using kestrova::AssessmentDetailController;
using kestrova::ImageUploadPhase;
using kestrova::PendingImageUpload;
using testsupport::waitUntil;

// The size is whatever the caller claims and is independent of the data, which is a single byte,
// so a 50 MB case costs no memory. With withData false the bytes stay unset, which is different
// from being empty.
PickedFile pickedFile(const QString& name, qint64 size, bool withData = true) {
  PickedFile f;
  f.name = name;
  f.size = size;
  if (withData) f.bytes = QByteArray(1, 'x');
  return f;
}

// Encodes a real 24 by 16 PNG in memory. The buffer writes straight into bytes, so bytes has to be
// declared first and outlive it.
QByteArray uploadPngBytes() {
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(QColor(200, 120, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Unlike pickedFile, the size here agrees with the content, and the content is a decodable image,
// so the result suits a complete upload.
PickedFile photo(const QString& name) {
  PickedFile f;
  f.name = name;
  f.bytes = uploadPngBytes();
  f.size = f.bytes->size();
  return f;
}

TEST(FileValidationHelperTest, ChecksSizeTypeAndDataOfEachFile) {
  using kestrova::FileValidationHelper;
  struct Case {
    PickedFile file;
    QStringList errors;
    QStringList warnings;
  };
  // The limit is 50 * 1024 * 1024 = 52428800 bytes and is inclusive: that size only earns a
  // warning, while one byte more is an error and loses the warning. Both print as 50.0 MB because
  // the text keeps one decimal. The extension is compared without regard to case, and a name
  // without a dot, such as README, is itself taken as the extension in lower case.
  const std::vector<Case> cases{
      {pickedFile("max.jpg", 52428800), {}, {"max.jpg is large (50.0 MB) and may take longer to process"}},
      {pickedFile("over.jpg", 52428801), {"over.jpg is too large (50.0 MB > 50.0 MB)"}, {}},
      {pickedFile("SHOUT.JPG", 10), {}, {}},
      {pickedFile("tile.gif", 10), {"tile.gif has unsupported format (gif)"}, {}},
      {pickedFile("README", 10), {"README has unsupported format (readme)"}, {}},
      {pickedFile("empty.png", 10, false), {"empty.png has no accessible data"}, {}},
      {pickedFile("big.webp", 12582912), {}, {"big.webp is large (12.0 MB) and may take longer to process"}},
  };
  for (const Case& c : cases) {
    // Adds the file name to a failure message, since all cases share the same three expectations.
    SCOPED_TRACE(c.file.name.toStdString());
    const auto result = FileValidationHelper::validateFiles({c.file});
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.warnings, c.warnings);
    EXPECT_EQ(result.isValid, c.errors.isEmpty());
  }
  // A path is enough when the bytes are absent; empty.png above fails because it has neither.
  PickedFile onDisk = pickedFile("disk.heic", 10, false);
  onDisk.path = QStringLiteral("/tmp/disk.heic");
  EXPECT_TRUE(FileValidationHelper::validateFiles({onDisk}).isValid);
  // An empty selection counts as invalid and has its own error, so callers need no separate check
  // for it.
  const auto none = FileValidationHelper::validateFiles({});
  EXPECT_FALSE(none.isValid);
  EXPECT_EQ(none.errors, QStringList{"No files selected"});
}

TEST(BasicAssessmentImageLimitTest, OnlyBasicAssessmentsStopAtThree) {
  brenk::Assessment basic(QStringLiteral("b"));
  basic.category = QStringLiteral("BASICASSESSMENT");
  brenk::Assessment damage(QStringLiteral("d"));
  damage.category = QStringLiteral("DAMAGEASSESSMENT");
  EXPECT_TRUE(kestrova::isBasicAssessment(basic));
  EXPECT_FALSE(kestrova::isBasicAssessment(damage));
  // An assessment without a category is not basic, so the limit does not apply to it.
  EXPECT_FALSE(kestrova::isBasicAssessment(brenk::Assessment(QStringLiteral("none"))));
  // The arguments are the present count and the number to add: 2 + 1 = 3 still fits, 2 + 2 = 4
  // does not. The damage assessment passes even with 20 + 20.
  EXPECT_FALSE(kestrova::exceedsBasicAssessmentImageLimit(basic, 2, 1));
  EXPECT_TRUE(kestrova::exceedsBasicAssessmentImageLimit(basic, 2, 2));
  EXPECT_FALSE(kestrova::exceedsBasicAssessmentImageLimit(damage, 20, 20));
}

// ---------------------------------------------------------------------------------------------

class ScriptedPicker : public brenk::FilePicker {
 public:
  // Answers are used up from the front, one per pick. An inner nullopt, or an empty queue, stands
  // for a picker closed without a choice.
  QList<std::optional<QList<PickedFile>>> answers;
  std::vector<brenk::FilePickRequest> requests;
  // Records the request before answering, so a test can inspect it even when the pick yields
  // nothing. It finishes without suspending, so no event loop turn is needed for the answer.
  QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(brenk::FilePickRequest request) override {
    requests.push_back(request);
    std::optional<QList<PickedFile>> answer;
    if (!answers.isEmpty()) answer = answers.takeFirst();
    co_return answer;
  }
};

// Stands in for the screen the controller reports to. The dialog returns at once, as if dismissed
// immediately, and the counters accumulate over a whole test, so expectations on them are running
// totals.
class FakeView : public kestrova::AssessmentUploadView {
 public:
  bool shown = true;
  int dialogs = 0;
  QStringList errors;
  bool isShown() const override { return shown; }
  QCoro::Task<> showImageLimitDialog() override {
    ++dialogs;
    co_return;
  }
  void showError(const QString& text) override { errors << text; }
};

class AssessmentDetailUploadTest : public testsupport::WorkspaceTest {
 protected:
  // The picker is installed through a static setter, so it is shared beyond this fixture. The
  // fixture keeps its own pointer to queue answers after handing the picker over.
  void SetUp() override {
    WorkspaceTest::SetUp();
    openStorage();
    picker_ = std::make_shared<ScriptedPicker>();
    brenk::FilePickerLock::setPicker(picker_);
  }
  void TearDown() override {
    // Without this reset the scripted picker would stay installed for whichever test runs next.
    brenk::FilePickerLock::setPicker(nullptr);
    WorkspaceTest::TearDown();
  }
  // Returns a copy, and needs a controller whose assessment has loaded, because the optional is
  // dereferenced unchecked.
  brenk::Assessment assessmentOf(AssessmentDetailController& c) { return *c.state().assessment; }
  // Counts attempts, not successes: a POST that the server refused is included.
  std::size_t created() { return sent("POST", "/go-api/assessment-images"); }
  void pick(QList<PickedFile> files) { picker_->answers.append(std::optional<QList<PickedFile>>(std::move(files))); }
  PendingImageUpload pendingAt(AssessmentDetailController& c, int i) { return c.state().pendingUploads.at(i); }

  std::shared_ptr<ScriptedPicker> picker_;
  std::shared_ptr<FakeView> view_ = std::make_shared<FakeView>();
};

TEST_F(AssessmentDetailUploadTest, TheLimitCountsPhotosAndPendingUploads) {
  putAssessment("basic", "BASICASSESSMENT");
  putImage("basic", "b1");
  putImage("basic", "b2");
  putAssessment("plain");
  for (const char* id : {"p1", "p2", "p3"}) putImage("plain", id);
  AssessmentDetailController& basic = loaded("basic");
  AssessmentDetailController& plain = loaded("plain");
  // Two photos are stored, so one more makes exactly three and is allowed.
  EXPECT_FALSE(basic.wouldExceedBasicAssessmentImageLimit(assessmentOf(basic), 1));
  EXPECT_TRUE(basic.wouldExceedBasicAssessmentImageLimit(assessmentOf(basic), 2));
  EXPECT_FALSE(plain.wouldExceedBasicAssessmentImageLimit(assessmentOf(plain), 10));

  // Two picked photos would make four: the dialog, and neither is uploaded.
  pick({photo("a.png"), photo("b.png")});
  run(basic.pickAndUploadImages(assessmentOf(basic), view_));
  EXPECT_EQ(view_->dialogs, 1);
  EXPECT_EQ(created(), 0u);
  EXPECT_TRUE(basic.state().pendingUploads.isEmpty());

  // A pending upload (a failed one too) counts.
  PendingImageUpload failed = PendingImageUpload::create(photo("c.png")).copyWith(ImageUploadPhase::error, QStringLiteral("x"));
  basic.addPendingUploads({failed});
  // Two stored photos and the failed upload already make three, so the single photo that was
  // allowed above is now one too many.
  EXPECT_TRUE(basic.wouldExceedBasicAssessmentImageLimit(assessmentOf(basic), 1));
  pick({photo("d.png")});
  run(basic.pickAndUploadImages(assessmentOf(basic), view_));
  EXPECT_EQ(view_->dialogs, 2);
  EXPECT_EQ(created(), 0u);
  // The pick asked for several images with their bytes.
  ASSERT_FALSE(picker_->requests.empty());
  EXPECT_EQ(picker_->requests[0].type, brenk::FileTypeFilter::image);
  EXPECT_TRUE(picker_->requests[0].allowMultiple);
  EXPECT_TRUE(picker_->requests[0].withData);
}

// One bad file refuses the whole pick: ok.png is valid, yet it is not uploaded either and no
// pending entry is left behind.
TEST_F(AssessmentDetailUploadTest, AnInvalidPickIsRefusedWithItsFirstError) {
  putAssessment("a1");
  AssessmentDetailController& c = loaded("a1");
  pick({photo("ok.png"), pickedFile("tile.gif", 10)});
  run(c.pickAndUploadImages(assessmentOf(c), view_));
  EXPECT_EQ(view_->errors, QStringList{"tile.gif has unsupported format (gif)"});
  EXPECT_EQ(created(), 0u);
  EXPECT_TRUE(c.state().pendingUploads.isEmpty());
  // A closed picker ends quietly.
  run(c.pickAndUploadImages(assessmentOf(c), view_));
  // The single answer was used by the first pick, so the second got nullopt. The count is still
  // the one error from tile.gif.
  EXPECT_EQ(view_->errors.size(), 1);
}

TEST_F(AssessmentDetailUploadTest, TheAnalysisFillsOnlyWhatTheUserLeftEmptyAndThePhotoJoinsLater) {
  putAssessment("a1");
  AssessmentDetailController& c = loaded("a1");
  // Queued before the pick because the analysis starts on its own once the image has been created.
  standin().gateway().enqueue(standin::GatewayReply::withContent(
      R"({"name":"AI name","description":"AI description","location":"AI location","authenticity":80})"));
  pick({photo("kitchen.png")});
  run(c.pickAndUploadImages(assessmentOf(c), view_, {.name = QStringLiteral("Typed name")}));
  ASSERT_EQ(created(), 1u);
  EXPECT_EQ(requests("POST", "/go-api/assessment-images").at(0).jsonBody()["name"], "Typed name");
  ASSERT_EQ(c.state().pendingUploads.size(), 1);
  // The call has returned with the image created but the entry still pending, so it is past the
  // uploading phase and already carries the server's id, which the PATCH path below needs.
  EXPECT_NE(pendingAt(c, 0).phase, ImageUploadPhase::uploading);
  ASSERT_TRUE(pendingAt(c, 0).result);
  const QString imageId = pendingAt(c, 0).result->id;

  // The entry leaves the pending list only when the analysis is over, so the PATCH can be
  // inspected from here on.
  ASSERT_TRUE(waitUntil([&] { return c.state().pendingUploads.isEmpty(); }));
  const auto patches = requests("PATCH", "/go-api/assessment-images/" + imageId.toStdString());
  ASSERT_EQ(patches.size(), 1u);
  const brenk::Json body = patches[0].jsonBody();
  // The typed name is protected by leaving the key out of the PATCH, not by sending it again.
  EXPECT_FALSE(body.contains("name"));
  EXPECT_EQ(body["description"], "AI description");
  EXPECT_EQ(body["location"], "AI location");
  EXPECT_TRUE(body["authenticity"].is_number());
  // The photo joins the list and, nothing being selected, is shown with its items.
  ASSERT_EQ(c.state().images.size(), 1);
  EXPECT_EQ(c.state().images[0]->name, "Typed name");
  EXPECT_EQ(c.state().images[0]->description, "AI description");
  ASSERT_TRUE(waitUntil([&] { return c.state().selectedImage && !c.state().isLoading; }));
  EXPECT_EQ(c.state().selectedImage->id, imageId);
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/assessment-images/" + imageId.toStdString() +
                                                  "/image-measurement-results") == 1; }));
}

// No analysis reply is queued and the PATCH is set to be refused, yet the photo still moves from
// the pending list to the images. With nothing typed, its name is that of the picked file.
TEST_F(AssessmentDetailUploadTest, AFailedAnalysisStillCompletes) {
  putAssessment("a1");
  AssessmentDetailController& c = loaded("a1");
  standin().injectStatus("PATCH", "/go-api/assessment-images/.*", 400, "refused", -1);
  pick({photo("hall.png")});
  run(c.pickAndUploadImages(assessmentOf(c), view_));
  ASSERT_TRUE(waitUntil([&] { return c.state().pendingUploads.isEmpty(); }));
  ASSERT_EQ(c.state().images.size(), 1);
  EXPECT_EQ(c.state().images[0]->name, "hall.png");
}

// The refused create does not make the pick call throw; the failure is kept in the pending entry,
// whose id is the handle for a retry. An unknown id does throw.
TEST_F(AssessmentDetailUploadTest, AnUploadThatCreatedNothingFailsAndCanBeRetried) {
  putAssessment("a1");
  AssessmentDetailController& c = loaded("a1");
  standin().injectStatus("POST", "/go-api/assessment-images", 400, "refused", 1);
  pick({photo("roof.png")});
  run(c.pickAndUploadImages(assessmentOf(c), view_, {.description = QStringLiteral("typed first")}));
  ASSERT_EQ(c.state().pendingUploads.size(), 1);
  EXPECT_EQ(pendingAt(c, 0).phase, ImageUploadPhase::error);
  EXPECT_EQ(pendingAt(c, 0).errorMessage, "Upload returned no images");

  EXPECT_EQ(requests("POST", "/go-api/assessment-images").at(0).jsonBody()["description"], "typed first");

  run(c.retryPendingUpload(assessmentOf(c), pendingAt(c, 0).id));
  ASSERT_EQ(created(), 2u);
  // The details typed at the first attempt are not kept with the pending entry, so the retry's
  // body has no description.
  EXPECT_FALSE(requests("POST", "/go-api/assessment-images").at(1).jsonBody().contains("description"));
  ASSERT_TRUE(waitUntil([&] { return c.state().images.size() == 1; }));

  EXPECT_EQ(failure(c.retryPendingUpload(assessmentOf(c), QStringLiteral("nope"))), "Bad state: Pending upload not found");
}

TEST_F(AssessmentDetailUploadTest, PhotosAddedElsewhereAreSelectedWhenNothingIs) {
  putAssessment("a1");
  AssessmentDetailController& c = loaded("a1");
  ASSERT_FALSE(c.state().selectedImage);
  putImage("a1", "n1");
  putDamage("a1", "n1", "d-n1");
  auto added = std::make_shared<brenk::AssessmentImage>(QStringLiteral("n1"));
  c.addUploadedImages({added});
  // Compares pointers: the selection is the very object that was handed in, not a reloaded copy.
  EXPECT_EQ(c.state().selectedImage, added);
  // Selecting the photo also loads its damage items from the server, which is why n1 and its
  // damage were stored first.
  EXPECT_TRUE(waitUntil([&] { return idsOf(c.state().damageItems) == Calls{"d-n1"}; }));
  // With a selection, a later photo is only appended.
  c.addUploadedImages({std::make_shared<brenk::AssessmentImage>(QStringLiteral("n2"))});
  EXPECT_EQ(idsOf(c.state().images), (Calls{"n1", "n2"}));
  EXPECT_EQ(c.state().selectedImage, added);
}

}  // namespace
