#include "kestrova/widgets/shared/image_upload_handler.h"

#include <gtest/gtest.h>

#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"

using namespace kestrova;
using testsupport::runSync;

namespace {

class ImageUploadHandlerTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    // The toast centre is a shared instance, so the connection is tied to receiver_ and ends with
    // the fixture instead of reaching into the next test.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
    signInAnn();
    standin().store().put("assessment-images", "img-1", {{"id", "img-1"}, {"assessment", {{"id", "a-1"}}}});
    view_.show();
  }
  QWidget view_;
  QObject receiver_;
  QStringList toasts_;
};

}  // namespace

TEST_F(ImageUploadHandlerTest, DeletionAnswersAndTellsTheUserOnlyWhileTheScreenShows) {
  ImageUploadHandler handler = createImageUploadHandler(&view_, container());
  EXPECT_TRUE(runSync(handler.deleteImage("a-1", brenk::AssessmentImage(QStringLiteral("img-1")))));
  EXPECT_FALSE(standin().store().get("assessment-images", "img-1"));
  EXPECT_EQ(toasts_, QStringList{"Image deleted successfully"});

  // The service refuses: false, the image stays, one error toast.
  toasts_.clear();
  standin().store().put("assessment-images", "img-2", {{"id", "img-2"}});
  // The injected 400 is expected to answer a single request: the same image is deleted
  // successfully further down without any reset.
  standin().injectStatus("DELETE", "/go-api/assessment-images/img-2", 400, R"({"error":"locked"})");
  EXPECT_FALSE(runSync(handler.deleteImage("a-1", brenk::AssessmentImage(QStringLiteral("img-2")))));
  EXPECT_TRUE(standin().store().get("assessment-images", "img-2"));
  EXPECT_EQ(toasts_, QStringList{"Failed to delete image"});

  // The screen has gone: the answer still comes, no toast.
  toasts_.clear();
  // This is the widget the handler was created with; hiding it stands for the user having left the
  // screen.
  view_.hide();
  EXPECT_TRUE(runSync(handler.deleteImage("a-1", brenk::AssessmentImage(QStringLiteral("img-2")))));
  EXPECT_TRUE(toasts_.isEmpty());
}
