#include "kestrova/screens/assessments/widgets/empty_state_upload_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/shared/basic_assessment_image_limit_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/assessment_detail_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using testsupport::nextTurn;
using testsupport::waitUntil;

namespace {

// Encodes a plain 64 by 48 picture in memory, so the dropped files hold real image data and not
// just an image's name.
QByteArray imageBytes(const char* format, QColor colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

class EmptyStateUploadTest : public testsupport::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    openStorage();
    useTheme(brenk::Brightness::light);
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind kind, const QString& text) { toasts_.append({kind, text}); });
  }
  void TearDown() override {
    // The widget uses the container, so it is destroyed before the base class tears down.
    widget_.reset();
    WorkspaceTest::TearDown();
  }
  static void useTheme(brenk::Brightness brightness) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
  }

  EmptyStateUploadWidget& open(const std::string& id, int width = 900) {
    AssessmentDetailController& controller = loaded(id);
    widget_ = std::make_unique<EmptyStateUploadWidget>(container(), *controller.state().assessment);
    widget_->resize(width, 760);
    widget_->show();
    return *widget_;
  }
  // The file is closed when the function returns, so its bytes are on disk before the URL is
  // dropped. The temporary directory goes with the fixture.
  QUrl fileWith(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
  }
  // Drops the URLs on the zone as the desktop would and waits until the drop is handled.
  void drop(const QList<QUrl>& urls) {
    QSignalSpy handled(widget_.get(), &EmptyStateUploadWidget::dropHandled);
    // The events keep only a pointer to the MIME data, so it has to outlive both of them.
    QMimeData mime;
    mime.setUrls(urls);
    // The enter event comes first, as on a desktop. It has to be accepted and turns the dragging
    // state on, which the drop then turns off.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget_->dropZone(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(widget_->dropZone()->isDragging());
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget_->dropZone(), &event);
    EXPECT_FALSE(widget_->dropZone()->isDragging());
    EXPECT_TRUE(waitUntil([&] { return handled.count() > 0; }));
  }
  AssessmentDetailController& controllerOf(const std::string& id) {
    return container().notifier(assessmentDetailControllerProvider(QString::fromStdString(id)));
  }
  // The dialog is a window of its own, so it is sought among the top-level widgets. Null means
  // none is visible yet, which lets a wait poll this function.
  BasicAssessmentImageLimitDialog* openLimitDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<BasicAssessmentImageLimitDialog*>(w); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }

  QTemporaryDir dir_;
  std::unique_ptr<EmptyStateUploadWidget> widget_;
  QObject receiver_;
  QList<std::pair<ToastKind, QString>> toasts_;
};

TEST_F(EmptyStateUploadTest, DroppedDocumentsAreSetAsideAndPhotosUploadTogether) {
  putAssessment("a1");
  open("a1");
  // The photos' records wait at the stand-in until both entries have been looked at.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/assessment-images", 2);
  // Four URLs give one toast and two uploads: the PDF is named in the toast, the upper-case .JPEG
  // ending is accepted, and the web address is passed over without a message.
  drop({fileWith("report.pdf", "%PDF-1.4"), fileWith("front.jpg", imageBytes("JPG", Qt::red)),
        fileWith("BACK.JPEG", imageBytes("JPG", Qt::blue)), QUrl(QStringLiteral("https://example.test/x.jpg"))});
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_EQ(toasts_[0].first, ToastKind::info);
  EXPECT_EQ(toasts_[0].second, "report.pdf is not an image. Use the Files tab to upload documents.");
  // Both entries are added at once and both uploads are under way before either ends.
  const auto pending = controllerOf("a1").state().pendingUploads;
  ASSERT_EQ(pending.size(), 2);
  EXPECT_EQ(pending[0].file.name, "front.jpg");
  EXPECT_EQ(pending[1].file.name, "BACK.JPEG");
  EXPECT_EQ(pending[1].file.size, pending[1].file.bytes->size());
  standin().clearFaults();
  standin().releaseHeld();
  EXPECT_TRUE(waitUntil([&] { return controllerOf("a1").state().images.size() == 2; }, std::chrono::seconds(10)));
  auto* title = widget_->findChild<QLabel*>(QStringLiteral("pendingUploadsTitle"));
  ASSERT_TRUE(title);

  // Three documents: their number, nothing uploaded.
  toasts_.clear();
  // A single skipped file is named, while several are only counted. The name "b" has no ending and
  // counts as a non-image.
  drop({fileWith("a.docx", "x"), fileWith("b", "x"), fileWith("c.txt", "x")});
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_EQ(toasts_[0].second, "3 non-image files skipped. Use the Files tab to upload documents.");
  // The list is empty for two reasons: this drop added nothing, and the two earlier photos left it
  // once they had become images.
  EXPECT_TRUE(controllerOf("a1").state().pendingUploads.isEmpty());
}

TEST_F(EmptyStateUploadTest, ABasicAssessmentRefusesPhotosPastItsLimit) {
  putAssessment("basic", "BASICASSESSMENT");
  open("basic");
  AssessmentDetailController& controller = controllerOf("basic");
  // Builds an upload that is already in the error phase, which fills the pending list without any
  // request.
  const auto failed = [] {
    brenk::PickedFile file;
    file.name = QStringLiteral("earlier.png");
    return PendingImageUpload::create(file).copyWith(ImageUploadPhase::error, QStringLiteral("x"));
  };
  controller.addPendingUploads({failed(), failed()});
  auto* title = widget_->findChild<QLabel*>(QStringLiteral("pendingUploadsTitle"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Uploading 2 images...");

  QSignalSpy handled(widget_.get(), &EmptyStateUploadWidget::dropHandled);
  // The handler is called directly because drop() would wait for dropHandled before the test could
  // answer the limit dialog.
  widget_->handleDroppedFiles({fileWith("one.png", imageBytes("PNG", Qt::green)), fileWith("two.png", imageBytes("PNG", Qt::green))});
  ASSERT_TRUE(waitUntil([&] { return openLimitDialog() != nullptr; }));
  BasicAssessmentImageLimitDialog* dialog = openLimitDialog();
  EXPECT_EQ(dialog->windowTitle(), "Image limit reached");
  EXPECT_TRUE(dialog->findChild<QLabel*>() != nullptr);
  dialog->okButton()->click();
  ASSERT_TRUE(waitUntil([&] { return handled.count() == 1; }));
  // The two failed entries are still there and neither new picture was added, so the refusal
  // covers the whole drop.
  EXPECT_EQ(controller.state().pendingUploads.size(), 2);
  EXPECT_EQ(sent("POST", "/go-api/assessment-images"), 0u);
}

TEST_F(EmptyStateUploadTest, OversizedOrUnreadableDropsUploadNothing) {
  putAssessment("a1");
  open("a1");
  QFile big(dir_.filePath(QStringLiteral("huge.jpg")));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // The limit is 50 * 1024 * 1024 = 52428800 bytes and this is one byte more. Both sizes round to
  // 50.0 MB, hence the equal numbers in the message. Resizing gives the file its length without
  // writing any content.
  ASSERT_TRUE(big.resize(52428801));
  big.close();
  drop({fileWith("fine.jpg", imageBytes("JPG", Qt::red)), QUrl::fromLocalFile(big.fileName())});
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_EQ(toasts_[0].first, ToastKind::error);
  EXPECT_EQ(toasts_[0].second, "huge.jpg is too large (50.0 MB > 50.0 MB)");

  toasts_.clear();
  // The second URL points to a file that was never created. The valid picture beside it is not
  // uploaded either.
  drop({fileWith("fine.jpg", imageBytes("JPG", Qt::red)), QUrl::fromLocalFile(dir_.filePath(QStringLiteral("gone.png")))});
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_EQ(toasts_[0].second, "gone.png could not be read");
  EXPECT_TRUE(controllerOf("a1").state().pendingUploads.isEmpty());
  EXPECT_EQ(sent("POST", "/go-api/assessment-images"), 0u);
}

TEST_F(EmptyStateUploadTest, PicturesInBothThemesAndWidths) {
  putAssessment("a1");
  putAssessment("basic", "BASICASSESSMENT");
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    useTheme(brightness);
    const QString theme = brightness == brenk::Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
    for (int width : {700, 1200}) {
      open(width == 700 ? "basic" : "a1", width);
      const QImage empty = widgettest::grab(*widget_, QStringLiteral("empty_state_%1_%2").arg(theme).arg(width));
      // The grabbed picture is measured in device pixels: at a ratio of 2, a width of 700 gives
      // 1400.
      EXPECT_EQ(empty.width(), width * empty.devicePixelRatio());
      QList<PendingImageUpload> uploads;
      const QColor colours[] = {QColor(220, 120, 60), QColor(60, 140, 200), QColor(90, 170, 90), QColor(190, 60, 60)};
      // The numbers 0 to 3 are cast to upload phases, so each tile shows a different one. This
      // relies on the numeric values of the enum.
      for (int phase = 0; phase < 4; ++phase) {
        brenk::PickedFile file;
        file.name = QStringLiteral("photo%1.png").arg(phase);
        // One entry is left without bytes, so a tile with no picture to show is drawn too.
        if (phase != 2) file.bytes = imageBytes("PNG", colours[phase]);
        uploads.append(PendingImageUpload::create(file).copyWith(static_cast<ImageUploadPhase>(phase)));
      }
      const std::string id = width == 700 ? "basic" : "a1";
      controllerOf(id).addPendingUploads(uploads);
      QApplication::processEvents();
      const QImage pending = widgettest::grab(*widget_, QStringLiteral("empty_state_pending_%1_%2").arg(theme).arg(width));
      EXPECT_FALSE(pending == empty);
      EXPECT_EQ(widget_->findChildren<QWidget*>(QStringLiteral("pendingUploadTile")).size(), 4);
      // The same two assessments return in the dark theme and must again show exactly four tiles,
      // so the uploads added here must not carry over. The widget goes first, then the fixture's
      // holds, and then one turn of the event loop passes.
      widget_.reset();
      holds_.clear();
      nextTurn();
    }
  }
}

}  // namespace
