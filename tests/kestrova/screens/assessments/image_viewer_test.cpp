/*
 * Shows an ImageViewer fed by a fake image loader and checks where the overlay and buttons lie and
 * how mouse drags become damage boxes. The fixture swaps the static default loader before each
 * test and puts it back afterwards; open() builds the viewer, sets its inputs and waits until the
 * picture is loaded and the overlay lies on it. Drags are sent to the overlay in its own pixels,
 * and the results come back through callbacks into boxes_ and changed_.
 */
#include "kestrova/screens/assessments/widgets/image_viewer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "brenk_common/models/s3_object.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/measurement/bounding_box_overlay.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

QByteArray viewerPng(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(90, 120, 160));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class ImageViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    // Kept for TearDown, because the loader is a static setting that later tests in the same run
    // would otherwise inherit.
    previousLoader_ = CachedS3ImageWidget::defaultLoader();
    // The stored photo is a 4:3 picture; the viewer letterboxes it.
    CachedS3ImageWidget::setDefaultLoader([](brenk::S3Object) -> QCoro::Task<QByteArray> { co_return viewerPng(800, 600); });
  }
  void TearDown() override {
    // The viewer goes before the loader is swapped back, and while the lists its callbacks append
    // to still exist.
    viewer_.reset();
    CachedS3ImageWidget::setDefaultLoader(previousLoader_);
  }

  // A viewer whose content area is 600 × 300, so the picture takes 400 × 300 in its middle.
  ImageViewer& open(QList<DamageItemPtr> items = {}, DamageItemPtr selected = nullptr) {
    viewer_ = std::make_unique<ImageViewer>();
    image_ = std::make_shared<brenk::AssessmentImage>(QStringLiteral("p1"));
    image_->image = std::make_shared<brenk::S3Object>(QStringLiteral("o1"));
    image_->image->bucket = QStringLiteral("b");
    image_->image->key = QStringLiteral("k/p1.png");
    ImageViewerInputs inputs;
    inputs.image = image_;
    inputs.damageItems = std::move(items);
    inputs.selectedDamageItem = std::move(selected);
    inputs.onNewDamageBox = [this](QList<double> box) { boxes_.append(box); };
    inputs.onDamageItemChanged = [this](DamageItemPtr item) { changed_.append(item->id); };
    viewer_->setInputs(inputs);
    viewer_->resize(616, 316);
    viewer_->show();
    EXPECT_TRUE(waitUntil([&] { return !viewer_->picture()->picture().isNull(); }));
    // The overlay lies over the picture once it is placed for it; the mode it was shown with
    // reaches the overlay on the next turn.
    EXPECT_TRUE(waitUntil([&] { return viewer_->overlay()->geometry() == viewer_->fittedPictureRect(); }));
    testsupport::nextTurn();
    return *viewer_;
  }
  // Copies the current inputs, changes the mode alone and hands the whole set back, so the image,
  // items and callbacks stay as open() set them. It waits for the overlay to take the mode over,
  // so a drag may follow at once.
  void setBoxMode(bool on) {
    ImageViewerInputs inputs = viewer_->inputs();
    inputs.boxMode = on;
    viewer_->setInputs(inputs);
    EXPECT_TRUE(waitUntil([&] { return viewer_->overlay()->boxCreationMode() == on; }));
  }
  // A drag on the overlay between two points of the picture.
  void drag(QPoint from, QPoint to) {
    BoundingBoxOverlay* overlay = viewer_->overlay();
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, (from + to) / 2);
    QTest::mouseMove(overlay, to);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
  }

  std::unique_ptr<ImageViewer> viewer_;
  // Shared with the viewer through its inputs, so a test can change a field here and pass the same
  // inputs again to have it shown.
  ImagePtr image_;
  // Each entry is left, top, right, bottom in percent of the picture.
  QList<QList<double>> boxes_;
  QStringList changed_;
  S3BytesLoader previousLoader_;
};

}  // namespace

// The 616 × 316 widget has an 8 pixel margin, which leaves 600 × 300. An 800 × 600 picture fits
// that at 400 × 300, so its left edge is 8 + (600 - 400) / 2 = 108 and its top is 8.
TEST_F(ImageViewerTest, OverlayCoversExactlyTheFittedPicture) {
  open();
  EXPECT_EQ(viewer_->fittedPictureRect(), QRect(108, 8, 400, 300));
  EXPECT_EQ(viewer_->overlay()->geometry(), QRect(108, 8, 400, 300));
}

TEST_F(ImageViewerTest, BoxModeDrawsBoxesInPercentOfThePictureClampedAndKeepsTheMode) {
  open();
  setBoxMode(true);
  EXPECT_TRUE(viewer_->boxModeBadge()->isVisible());
  drag({40, 30}, {140, 120});
  ASSERT_EQ(boxes_.size(), 1);
  // On the 400 × 300 overlay 40 / 400 and 30 / 300 are 10 %, 140 / 400 is 35 % and 120 / 300 is 40
  // %.
  EXPECT_EQ(boxes_[0], (QList<double>{10, 10, 35, 40}));
  // Past the picture's edges the corners stop at 0 and 100.
  drag({20, 15}, {450, 305});
  ASSERT_EQ(boxes_.size(), 2);
  EXPECT_EQ(boxes_[1], (QList<double>{5, 5, 100, 100}));
  drag({380, 270}, {-30, -5});
  ASSERT_EQ(boxes_.size(), 3);
  // Drawn from bottom right to top left, yet the smaller corner comes first: 380 / 400 is 95 %,
  // 270 / 300 is 90 %, and the negative end stops at 0.
  EXPECT_EQ(boxes_[2], (QList<double>{0, 0, 95, 90}));
  // A box 4 % wide is dropped; the mode stays on.
  drag({100, 100}, {116, 200});
  EXPECT_EQ(boxes_.size(), 3);
  EXPECT_TRUE(viewer_->overlay()->boxCreationMode());
}

TEST_F(ImageViewerTest, MovingTheSelectedBoxChangesItInPlaceAndReportsOnRelease) {
  auto item = std::make_shared<brenk::DamageItem>(QStringLiteral("d1"));
  item->boundingBox = QList<double>{10, 10, 30, 30};
  auto other = std::make_shared<brenk::DamageItem>(QStringLiteral("d2"));
  other->boundingBox = QList<double>{50, 50, 70, 70};
  open({item, other}, item);
  BoundingBoxOverlay* overlay = viewer_->overlay();
  // The press at 20 %, 20 % lies inside d1's box, and the release at 30 %, 30 % shifts the box by
  // 10 points both ways, from 10 to 30 into 20 to 40.
  QTest::mousePress(overlay, Qt::LeftButton, {}, {80, 60});
  QTest::mouseMove(overlay, {100, 75});
  QTest::mouseMove(overlay, {120, 90});
  EXPECT_TRUE(changed_.isEmpty());
  QTest::mouseRelease(overlay, Qt::LeftButton, {}, {120, 90});
  EXPECT_EQ(item->boundingBox, (QList<double>{20, 20, 40, 40}));
  EXPECT_EQ(changed_, QStringList{"d1"});
  // A box that is not selected does not move.
  drag({240, 180}, {300, 220});
  // That press at 60 %, 60 % was inside d2's box, so the missing selection is what keeps the box
  // in place.
  EXPECT_EQ(other->boundingBox, (QList<double>{50, 50, 70, 70}));
  EXPECT_EQ(changed_.size(), 1);
}

TEST_F(ImageViewerTest, SwitchingTheModeOffDuringADrawDropsIt) {
  open();
  setBoxMode(true);
  BoundingBoxOverlay* overlay = viewer_->overlay();
  QTest::mousePress(overlay, Qt::LeftButton, {}, {40, 30});
  QTest::mouseMove(overlay, {140, 120});
  EXPECT_TRUE(overlay->isDragging());
  // Set on the overlay itself and not through the inputs, so the mode changes between press and
  // release without a turn of the event loop. The release that follows must find no drag to
  // finish.
  overlay->setBoxCreationMode(false);
  EXPECT_FALSE(overlay->isDragging());
  QTest::mouseRelease(overlay, Qt::LeftButton, {}, {140, 120});
  EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(ImageViewerTest, AuthenticityButtonFollowsTheScore) {
  open();
  const std::vector<std::tuple<std::optional<double>, QString>> cases{
      {90.5, "Authenticity 90%"}, {90.0, "Authenticity 90%"}, {70.0, "Authenticity 70%"}, {std::nullopt, "Not analysed"}};
  for (const auto& [score, text] : cases) {
    image_->authenticity = score;
    // The score was changed inside the shared image, so the same inputs are handed in again to
    // make the button read it.
    viewer_->setInputs(viewer_->inputs());
    EXPECT_EQ(viewer_->authenticityButton()->text(), text);
  }
  ImageViewerInputs inputs = viewer_->inputs();
  inputs.imageData.isChecked = true;
  viewer_->setInputs(inputs);
  EXPECT_EQ(viewer_->verificationButton()->text(), "Verified");
}

TEST_F(ImageViewerTest, TheAuthenticityAndVerifyButtonsSitOnThePictureAsShown) {
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::dark, brenk::AppStyle::material));
  open();
  image_->authenticity = 89.4;
  viewer_->setInputs(viewer_->inputs());
  // Pillarboxed (the picture narrower than the view) and letterboxed (the picture lower than
  // the view's top, as in a tall window).
  for (const QSize size : {QSize(616, 316), QSize(416, 716), QSize(916, 800)}) {
    viewer_->resize(size);
    // Less the 8 pixel margin the sizes leave 600 × 300, 400 × 700 and 900 × 784, so the picture
    // should take 400 × 300, 400 × 300 and 900 × 675.
    ASSERT_TRUE(waitUntil([&] { return viewer_->overlay()->geometry() == viewer_->fittedPictureRect(); })) << size.width();
    const QRect picture = viewer_->fittedPictureRect();
    const QRect authenticity = viewer_->authenticityButton()->geometry();
    const QRect verify = viewer_->verificationButton()->geometry();
    EXPECT_TRUE(picture.contains(authenticity)) << size.width() << "x" << size.height();
    EXPECT_TRUE(picture.contains(verify)) << size.width() << "x" << size.height();
    EXPECT_EQ(authenticity.top(), picture.top() + 6) << size.width();
    EXPECT_LE(std::abs((authenticity.left() + verify.right()) / 2 - picture.center().x()), 1) << size.width();
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) viewer_->grab().save(dir + QStringLiteral("/image_viewer_%1x%2_dark.png").arg(size.width()).arg(size.height()));
  }
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
}
