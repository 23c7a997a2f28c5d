#include "kestrova/screens/assessments/widgets/grouped_image_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QDropEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QBuffer>
#include <QScrollArea>
#include <QScrollBar>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/models/image_location_groups.h"
#include "kestrova/screens/assessments/widgets/pending_uploads_section.h"
#include "kestrova/widgets/shared/basic_assessment_image_limit_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/assessment_detail_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// An empty optional stands for a photo without a location, which is distinct input from an empty
// or blank string, though grouping treats them alike. Fields other than id and location keep their
// defaults.
ImagePtr galleryPhoto(const QString& id, std::optional<QString> location) {
  auto image = std::make_shared<brenk::AssessmentImage>(id);
  image->location = std::move(location);
  return image;
}

// Encodes a one-colour picture in memory, so uploads carry real, decodable PNG bytes without a
// file on disk.
QByteArray galleryPng(const QColor& colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// An upload of a small picture (or of a file without bytes) in the given phase.
PendingImageUpload galleryUpload(ImageUploadPhase phase, std::optional<QColor> colour) {
  brenk::PickedFile file;
  file.name = QStringLiteral("upload.png");
  // Without a colour the file keeps neither bytes nor a size, which gives the tile an upload it
  // has no picture for.
  if (colour) {
    file.bytes = galleryPng(*colour);
    file.size = file.bytes->size();
  }
  // The error text is set for the error phase alone; the other phases pass an empty optional.
  return PendingImageUpload::create(file).copyWith(phase, phase == ImageUploadPhase::error ? std::optional<QString>(QStringLiteral("refused"))
                                                                                            : std::nullopt);
}

// The order is part of the contract: the pending-uploads test matches its table of expected texts
// by index and retries the entry at index 3, the failed one. The completed entry is the one
// without bytes.
QList<PendingImageUpload> uploadsInEveryPhase() {
  return {galleryUpload(ImageUploadPhase::uploading, QColor(220, 120, 60)),
          galleryUpload(ImageUploadPhase::analyzing, QColor(60, 140, 200)),
          galleryUpload(ImageUploadPhase::completed, std::nullopt),
          galleryUpload(ImageUploadPhase::error, QColor(90, 170, 90))};
}

// Flattens each group to one string such as "Kitchen: a b c", so a single comparison covers the
// label, the order of the groups and the order of photos inside them. Spaces in a label survive,
// which lets " Kitchen: a" and "Kitchen: b" be told apart.
std::vector<std::string> groupsOf(const QList<ImageLocationGroup>& groups) {
  std::vector<std::string> out;
  for (const ImageLocationGroup& group : groups) {
    std::string row = group.label.toStdString() + ":";
    for (const ImagePtr& image : group.images) row += " " + image->id.toStdString();
    out.push_back(row);
  }
  return out;
}

}  // namespace

// Each case lists photos in input order and the rows expected from groupsOf. A group takes its
// label from the first photo that falls into it, so "kitchen" followed by "Kitchen" is labelled
// "kitchen".
TEST(ImageLocationGroups, GroupsByCaseFoldedLocationSortedByCodeUnitsWithNoLocationLast) {
  struct Case {
    QList<std::pair<QString, std::optional<QString>>> photos;
    std::vector<std::string> groups;
  };
  // Blank text counts as no location, yet a leading space on a real name is kept and makes a group
  // of its own. "Zeta" comes before "alpha" because the code unit of Z (0x5A) is smaller than that
  // of a (0x61). A typed "no location" folds into the group of photos without one, and again the
  // first photo decides the spelling of the label.
  const std::vector<Case> cases{
      {{{"a", "Kitchen"}, {"b", "kitchen"}, {"c", "KITCHEN"}}, {"Kitchen: a b c"}},
      {{{"a", "kitchen"}, {"b", "Kitchen"}}, {"kitchen: a b"}},
      {{{"a", std::nullopt}, {"b", ""}, {"c", "   "}, {"d", "Attic"}}, {"Attic: d", "No Location: a b c"}},
      {{{"a", " Kitchen"}, {"b", "Kitchen"}}, {" Kitchen: a", "Kitchen: b"}},
      {{{"a", "alpha"}, {"b", "Zeta"}, {"c", std::nullopt}, {"d", "bathroom"}}, {"Zeta: b", "alpha: a", "bathroom: d", "No Location: c"}},
      {{{"a", std::nullopt}, {"b", "no location"}, {"c", "Zoo"}}, {"Zoo: c", "No Location: a b"}},
      {{{"a", "no location"}, {"b", std::nullopt}}, {"no location: a b"}},
  };
  for (const Case& c : cases) {
    QList<ImagePtr> images;
    for (const auto& [id, location] : c.photos) images.append(galleryPhoto(id, location));
    EXPECT_EQ(groupsOf(groupImagesByLocation(images)), c.groups);
  }
  EXPECT_EQ(imageCountText(1), "1 image");
  EXPECT_EQ(imageCountText(4), "4 images");
}

// Checks that building thumbnails in two stages ends in the same layout as building them together.
// The 150 photos are dealt over three rooms by i % 3, so each card must announce 50 from the
// start, before its thumbnails exist.
TEST(GroupedImagePanelLargeGallery, ShowsTheFirstScreenAtOnceAndTheRestInPlaceSoonAfter) {
  brenk::ProviderContainer container;
  QList<ImagePtr> images;
  // Ids are padded to three digits, for example photo-007, and the room cycles with i, so Room 0
  // holds photo-000, photo-003, photo-006 and so on.
  for (int i = 0; i < 150; ++i) images.append(galleryPhoto(QStringLiteral("photo-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Room %1").arg(i % 3)));
  GalleryInputs inputs;
  inputs.images = images;
  inputs.onImageSelected = [](ImagePtr) {};
  GroupedImagePanel panel(container);
  // The size is set before the inputs because the first thumbnails are already built inside
  // setInputs, and how many fit on the first screen depends on the panel's height.
  panel.resize(480, 900);
  panel.setInputs(inputs);
  panel.show();
  QApplication::processEvents();
  const auto built = [&panel] { return panel.findChildren<ImageThumbnail*>().size(); };
  // The first screen holds a few rows of the first room; the cards hold the room of every photo.
  const QList<LocationGroupCard*> cards = panel.groupCards();
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(cards[0]->countPill()->text(), imageCountText(50));
  EXPECT_GT(built(), 0);
  EXPECT_LT(built(), 150);
  ImageThumbnail* first = panel.findChildren<ImageThumbnail*>().value(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  // Waiting lets the event loop run, which is where the remaining thumbnails get built.
  ASSERT_TRUE(waitUntil([&] { return built() == 150; }));
  QApplication::processEvents();  // the layout that follows the last cells
  // Every photo stands in its cell, in the order of its room, as a gallery built whole places it.
  for (LocationGroupCard* card : cards) {
    // The card must be exactly as tall as its full set of photos needs, so nothing shifts under
    // the user when late thumbnails arrive.
    EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << card->label().toStdString();
    const QString room = card->label();
    // Counts the photos of this room alone. For Room 1, photo-001 belongs in cell 0 and photo-004
    // in cell 1, although they are entries 1 and 4 of the full list.
    int cell = 0;
    for (const ImagePtr& image : images) {
      if (image->location != room) continue;
      ImageThumbnail* thumbnail = panel.thumbnailFor(image->id);
      ASSERT_NE(thumbnail, nullptr);
      EXPECT_EQ(thumbnail->parentWidget(), card);
      EXPECT_EQ(thumbnail->geometry(), card->cellRect(cell++)) << image->id.toStdString();
    }
  }
}

TEST(GroupedImagePanelLargeGallery, BuildsTheRestOnlyOnceTheFirstScreenWasPainted) {
  brenk::ProviderContainer container;
  GalleryInputs inputs;
  for (int i = 0; i < 150; ++i) inputs.images.append(galleryPhoto(QStringLiteral("p%1").arg(i), QStringLiteral("Room %1").arg(i % 3)));
  GroupedImagePanel panel(container);
  panel.resize(480, 900);
  panel.setInputs(inputs);
  const auto built = [&panel] { return panel.findChildren<ImageThumbnail*>().size(); };
  // No event has been processed since setInputs, so whatever exists here was built synchronously
  // by that call.
  const qsizetype firstScreen = built();
  EXPECT_GT(firstScreen, 0);
  // Running the event loop on a hidden panel shows that the later stage waits for a paint and not
  // merely for idle time.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(built(), firstScreen);  // not painted yet: the event loop builds nothing more
  panel.show();
  ASSERT_TRUE(waitUntil([&] { return built() == 150; }));
}

// The panel is never shown and no events run, so the remaining thumbnails can only come from the
// thumbnailFor call itself. Callers may therefore rely on a non-null result for a photo that is in
// the inputs, even one far below the first screen.
TEST(GroupedImagePanelLargeGallery, AskingForAThumbnailStillToBeBuiltBuildsIt) {
  brenk::ProviderContainer container;
  QList<ImagePtr> images;
  for (int i = 0; i < 200; ++i) images.append(galleryPhoto(QStringLiteral("p%1").arg(i), std::nullopt));
  GalleryInputs inputs;
  inputs.images = images;
  GroupedImagePanel panel(container);
  panel.resize(480, 600);
  panel.setInputs(inputs);
  ImageThumbnail* last = panel.thumbnailFor(QStringLiteral("p199"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->image()->id, QStringLiteral("p199"));
  // Asking for the last photo completes the whole gallery: the count is 200, not the first screen
  // plus one.
  EXPECT_EQ(panel.findChildren<ImageThumbnail*>().size(), 200);
}

// A thumbnail's border, selection control and badge follow its state also after it was first
// painted (they take their look from the gallery's sheet by the thumbnail's state).
TEST(GroupedImagePanelLook, ThumbnailsTakeTheLookOfTheirStateAfterTheyWereShown) {
  // A theme of its own: not whatever an earlier test left (a switch's blend has finer channels).
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  brenk::ProviderContainer container;
  const QList<ImagePtr> images{galleryPhoto("p1", QStringLiteral("Kitchen")), galleryPhoto("p2", QStringLiteral("Kitchen"))};
  GalleryInputs inputs;
  inputs.images = images;
  inputs.onImageSelected = [](ImagePtr) {};
  GroupedImagePanel panel(container);
  panel.resize(480, 900);
  // Expected colours are read after the theme above was applied; reading them earlier would
  // compare against the previous theme.
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::AppSemanticColors semantic = brenk::semanticColors(theme);
  // One state of photo p1: whether it is the photo on show, whether it is in the multi-selection,
  // its score, and the badge colour that score must give.
  struct Step {
    const char* what;
    bool shown;
    bool selected;
    double authenticity;
    QColor badge;
  };
  // The steps build on each other. The first paints the thumbnail, and the next two change every
  // property of the same photo, so a look fixed at the first paint would fail there. The scores
  // fall in the three bands: 95 is above 90, 75 lies between 70 and 90, and 50 is below both.
  const std::vector<Step> steps{
      {"first screen", true, false, 95, semantic.success},
      {"shown elsewhere, selected", false, true, 75, semantic.warning},
      {"shown again, deselected", true, false, 50, theme.colorScheme.error},
  };
  for (const Step& step : steps) {
    // The image is shared by pointer with inputs.images, so the new score reaches the panel
    // through the same object and setInputs has to notice it without a new pointer.
    images[0]->authenticity = step.authenticity;
    inputs.selectedImage = step.shown ? images[0] : images[1];
    panel.setInputs(inputs);
    // The selection call is a toggle, so it is made only when the current state differs from the
    // wanted one; otherwise it would undo it.
    if (panel.selectedImageIds().contains("p1") != step.selected) panel.toggleImageSelection(images[0]);
    panel.show();
    QApplication::processEvents();
    ImageThumbnail* thumbnail = panel.thumbnailFor("p1");
    ASSERT_NE(thumbnail, nullptr);
    // Each widget is grabbed on its own, so pixel coordinates below are relative to that widget.
    // Samples are taken at half height near the left edge, away from the corners.
    const QImage frame = thumbnail->grab().toImage();
    const QImage select = thumbnail->selectButton()->grab().toImage();
    const QImage badge = thumbnail->authenticityBadge()->grab().toImage();
    // A painted pixel has 8 bits a channel, the theme's colours may have more: compared as painted.
    const QRgb primary = theme.colorScheme.primary.rgb();
    // Columns 0 and 2 are both checked, so the border of the photo on show must be at least that
    // thick, and the same pixels must not have the primary colour otherwise.
    EXPECT_EQ(frame.pixel(0, frame.height() / 2) == primary, step.shown) << step.what;
    EXPECT_EQ(frame.pixel(2, frame.height() / 2) == primary, step.shown) << step.what;
    EXPECT_EQ(select.pixel(3, select.height() / 2) == primary, step.selected) << step.what;
    EXPECT_EQ(QColor(badge.pixel(2, badge.height() / 2)), QColor(step.badge.rgb())) << step.what;
  }
}

// A score must exceed a limit to reach the higher band: 90.0 is still uncertain and 90.5 genuine,
// 70.0 is generated and 70.4 uncertain. The text drops the fraction, so 70.0 and 70.4 both read
// "70%" while their bands differ, and 89.9 reads "89%" and not "90%".
TEST(ImageLocationGroups, AuthenticityBadgeBandsAreStrictAndTextTruncates) {
  const std::vector<std::tuple<double, ThumbnailAuthenticity, QString>> cases{
      {90.0, ThumbnailAuthenticity::uncertain, "90%"}, {90.5, ThumbnailAuthenticity::genuine, "90%"},
      {70.0, ThumbnailAuthenticity::generated, "70%"}, {70.4, ThumbnailAuthenticity::uncertain, "70%"},
      {89.9, ThumbnailAuthenticity::uncertain, "89%"},
  };
  for (const auto& [score, band, text] : cases) {
    EXPECT_EQ(thumbnailAuthenticity(score), band) << score;
    EXPECT_EQ(authenticityBadgeText(score), text) << score;
  }
  // The id is cut to its first eight characters; one of exactly eight stays whole.
  EXPECT_EQ(imageUidText("abcdefgh"), "UID: abcdefgh");
  EXPECT_EQ(imageUidText("abcdefghijk"), "UID: abcdefgh");
  // The photo's own location is trimmed and compared without regard to case, so " Kitchen "
  // already matches the group "kitchen". The target label is not trimmed: " Kitchen" with its
  // leading space counts as another group, in line with the grouping above.
  brenk::AssessmentImage own("x");
  own.location = QStringLiteral(" Kitchen ");
  EXPECT_FALSE(dropChangesLocation(own, "kitchen"));
  EXPECT_TRUE(dropChangesLocation(own, " Kitchen"));
  // A photo without a location already belongs to the no-location group, so dropping it there
  // changes nothing. In the other direction that label turns back into an empty optional and is
  // not stored as text.
  own.location = std::nullopt;
  EXPECT_FALSE(dropChangesLocation(own, kNoLocationLabel));
  EXPECT_EQ(locationForGroupLabel(kNoLocationLabel), std::nullopt);
}

// Fixture that joins one panel to a loaded assessment controller and records what the panel
// reports. A test puts its records, calls open once, acts on widgets, then reads the recorded
// lists, the controller's state or the requests. Those lists grow through the whole test and are
// not reset by open.
class GroupedImagePanelTest : public testsupport::WorkspaceTest {
 protected:
  // The theme manager and toast centre are shared by the whole process. The light theme is applied
  // anew so a dark one from an earlier test does not carry over, and receiver_ is the context of
  // the toast connection, so the connection ends with the fixture.
  void SetUp() override {
    WorkspaceTest::SetUp();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_.append(text); });
  }
  // The order matters: the subscription's callback calls feed, which dereferences panel_, so it is
  // dropped before the panel is destroyed. Dialogs still open are deleted next, so that the
  // following test's search through the top-level widgets does not find them.
  void TearDown() override {
    subscription_ = brenk::ProviderSubscription();
    panel_.reset();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QDialog*>(w)) delete w;
    }
    WorkspaceTest::TearDown();
  }

  // A panel fed from the controller at every change, as the workspace does.
  GroupedImagePanel& open(const std::string& id, bool snapshot = false) {
    AssessmentDetailController& controller = loaded(id);
    controller_ = &controller;
    panel_ = std::make_unique<GroupedImagePanel>(container());
    // Has to be set before the first feed, which reads it to decide which callbacks the panel
    // receives.
    snapshot_ = snapshot;
    subscription_ = container().listen(
        assessmentDetailControllerProvider(QString::fromStdString(id)), panel_.get(),
        [this](const AssessmentDetailState&) { feed(); }, false);
    // Gives the panel its first state directly; the subscription takes care of the changes after
    // it.
    feed();
    panel_->resize(480, 900);
    panel_->show();
    // Several rounds, because handling a layout or show event can post further events.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return *panel_;
  }
  // Maps the controller's state to panel inputs. It needs a loaded assessment, since
  // state.assessment is dereferenced without a check, and both controller_ and panel_ must be set.
  void feed() {
    const AssessmentDetailState& state = controller_->state();
    GalleryInputs inputs;
    inputs.images = state.images;
    inputs.selectedImage = state.selectedImage;
    inputs.processingStatus = state.processingStatus;
    inputs.assessment = *state.assessment;
    inputs.onImageSelected = [this](ImagePtr image) { shown_.append(image->id); };
    inputs.onImagesUploaded = [](QList<ImagePtr>) {};
    // In snapshot mode the update, delete and edit callbacks stay empty, and the panel is expected
    // to offer fewer actions because of that.
    if (!snapshot_) {
      // Records the ids and then hands the photos to the controller, which closes the loop: its
      // new state comes back to the panel through the subscription.
      inputs.onImagesUpdated = [this](QList<ImagePtr> images) {
        for (const ImagePtr& image : images) updated_.append(image->id);
        controller_->updateImagesMetadata(images);
      };
      inputs.onDeleteImage = [](ImagePtr) {};
      inputs.onEditMetadata = [](ImagePtr) {};
    }
    panel_->setInputs(std::move(inputs));
  }
  ImageThumbnail* thumb(const char* id) { return panel_->thumbnailFor(QString::fromLatin1(id)); }
  static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
  // Finds the move sheet among the top-level windows, since it is not reached through the panel.
  // The visibility check skips a sheet that was closed but not yet deleted.
  static MoveImagesLocationSheet* openSheet() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* sheet = qobject_cast<MoveImagesLocationSheet*>(w); sheet && sheet->isVisible()) return sheet;
    }
    return nullptr;
  }
  // Lists the PATCH requests in the order they were received, each as path, space, body, so one
  // comparison covers target, content and order.
  std::vector<std::string> patches() {
    std::vector<std::string> out;
    for (const auto& r : standin().requests()) {
      if (r.method == "PATCH") out.push_back(r.path + " " + r.body);
    }
    return out;
  }
  // Selects the photos, moves them through the sheet to `typed` and waits for the write to end.
  void moveThroughSheet(const QStringList& ids, const QString& typed) {
    // Expects an empty selection at the start: a photo already selected would be toggled off, and
    // the sheet's title is compared with the number of ids given.
    for (const QString& id : ids) panel_->thumbnailFor(id)->selectButton()->click();
    // Created before the move begins, so a finish signal that arrives early is still counted.
    QSignalSpy finished(panel_.get(), &GroupedImagePanel::locationUpdateFinished);
    panel_->findChild<QPushButton*>(QStringLiteral("moveSelection"))->click();
    // A failed ASSERT here leaves this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(waitUntil([] { return openSheet() != nullptr; }));
    MoveImagesLocationSheet* sheet = openSheet();
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("moveSheetTitle"))->text(),
              QStringLiteral("Move ") + imageCountText(static_cast<int>(ids.size())));
    sheet->newLocationField()->setText(typed);
    sheet->findChild<QPushButton*>(QStringLiteral("createAndMove"))->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    // The selection may be cleared slightly after the finish signal. The result is ignored on
    // purpose, as the callers check the selection themselves.
    waitUntil([&] { return panel_->selectedImageIds().isEmpty(); }, std::chrono::milliseconds(500));
  }

  std::unique_ptr<GroupedImagePanel> panel_;
  // Not owned: it points at the controller that loaded() returned.
  AssessmentDetailController* controller_ = nullptr;
  brenk::ProviderSubscription subscription_;
  bool snapshot_ = false;
  QObject receiver_;
  // Toast texts, ids of photos the panel asked to show, and ids passed to onImagesUpdated, each in
  // order of arrival.
  QStringList toasts_, shown_, updated_;
};

// Covers grouping, badges and draggability on loaded records, then checks that a status change
// reuses the widgets. "Kitchen" and "kitchen" merge, so four photos give three cards, sorted by
// label with "No Location" last.
TEST_F(GroupedImagePanelTest, ShowsGroupsAndKeepsThumbnailsAcrossUpdates) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2", "kitchen");
  putImage("a1", "p3");
  putImage("a1", "p4", "Bathroom", "QUEUED");
  // The stored record is read, changed and put back whole, so its other fields stay as putImage
  // made them.
  auto scored = standin().store().get("assessment-images", "p1");
  (*scored)["authenticity"] = 70.4;
  standin().store().put("assessment-images", "p1", *scored);
  open("a1");
  const QList<LocationGroupCard*> cards = panel_->groupCards();
  ASSERT_EQ(cards.size(), 3);
  EXPECT_EQ(cards[0]->label(), "Bathroom");
  EXPECT_EQ(cards[1]->label(), "Kitchen");
  EXPECT_EQ(cards[1]->countPill()->text(), "2 images");
  EXPECT_EQ(cards[2]->label(), "No Location");
  EXPECT_EQ(cards[0]->countPill()->text(), "1 image");
  EXPECT_EQ(thumb("p1")->authenticityBadge()->text(), "70%");
  EXPECT_TRUE(thumb("p1")->authenticityBadge()->isVisible());
  // p2 has no score, so its badge exists but is hidden.
  EXPECT_FALSE(thumb("p2")->authenticityBadge()->isVisible());
  EXPECT_EQ(thumb("p1")->uidLabel()->text(), "UID: p1");
  // A photo still queued cannot be dragged; the others can.
  EXPECT_FALSE(thumb("p4")->isDraggable());
  EXPECT_TRUE(thumb("p1")->isDraggable());
  EXPECT_EQ(cards[1]->columns(), 2);

  // A poll's status change updates the same thumbnails in place.
  QHash<QString, ImageThumbnail*> before;
  // Pointers are kept for comparison, because a rebuilt thumbnail could look the same and still be
  // a different widget.
  for (const char* id : {"p1", "p2", "p3", "p4"}) before.insert(id, thumb(id));
  setStatus("p4", "SUCCEEDED");
  ASSERT_TRUE(waitUntil([&] { return thumb("p4")->isDraggable(); }));
  for (const char* id : {"p1", "p2", "p3", "p4"}) EXPECT_EQ(thumb(id), before.value(id)) << id;
}

// A tap has two meanings: with no selection it shows the photo, and while one exists it adds the
// photo to it. That is why shown_ does not grow at the second tap on p1 and grows again once the
// selection is empty.
TEST_F(GroupedImagePanelTest, TapShowsUntilAMultiSelectionExistsAndSnapshotsOnlyMove) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen", "QUEUED");
  putImage("a1", "p2", "Kitchen");
  open("a1", true);
  tap(thumb("p1"));
  EXPECT_EQ(shown_, QStringList{"p1"});
  thumb("p2")->selectButton()->click();
  EXPECT_TRUE(panel_->selectionBar()->isVisible());
  tap(thumb("p1"));
  EXPECT_EQ(shown_, QStringList{"p1"});
  EXPECT_EQ(panel_->selectedImages().size(), 2);
  EXPECT_EQ(panel_->findChild<QLabel*>(QStringLiteral("selectionCount"))->text(), "2 selected");
  thumb("p1")->selectButton()->click();
  thumb("p2")->selectButton()->click();
  // Waited for, since the bar need not vanish at the moment the last photo is deselected.
  EXPECT_TRUE(waitUntil([&] { return !panel_->selectionBar()->isVisible(); }));
  tap(thumb("p2"));
  EXPECT_EQ(shown_, (QStringList{"p1", "p2"}));
  QStringList entries;
  for (QAction* action : thumb("p1")->menuButton()->menu()->actions()) entries.append(action->text());
  // With the delete and edit callbacks left out in snapshot mode, moving is the one entry that
  // remains in the photo's menu.
  EXPECT_EQ(entries, QStringList{"Move to Location"});
}

// Three photos are enough to reach the limit of this assessment type. Both ways to add images, the
// panel's upload button and the button in a group's header, must lead to the limit dialog.
TEST_F(GroupedImagePanelTest, BasicAssessmentAtItsLimitOpensTheLimitDialogFromUpload) {
  putAssessment("b1", "BASICASSESSMENT");
  for (const char* id : {"p1", "p2", "p3"}) putImage("b1", id, "Kitchen");
  open("b1");
  EXPECT_TRUE(panel_->basicAssessmentImageLimitReached());
  for (QAbstractButton* trigger :
       QList<QAbstractButton*>{panel_->uploadButton(), panel_->groupCards()[0]->findChild<QToolButton*>(QStringLiteral("addImagesButton"))}) {
    trigger->click();
    ASSERT_TRUE(waitUntil([] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<BasicAssessmentImageLimitDialog*>(w) && w->isVisible()) return true;
      }
      return false;
    }));
    // The dialog is rejected before the next round; if it stayed visible, the wait for the second
    // trigger would succeed at once without proving anything.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<BasicAssessmentImageLimitDialog*>(w); d && d->isVisible()) d->reject();
    }
  }
}

// The photos are picked as p3, p1, p2, but the writes go out as p1, p2, p3: the order follows the
// gallery's photos and not the clicks. The typed " Roof " is trimmed before it is sent and before
// it becomes the new group's label.
TEST_F(GroupedImagePanelTest, MovingTheSelectionWritesTrimmedLocationInOrder) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2", "Kitchen");
  putImage("a1", "p3");
  open("a1");
  // Drops the requests made while loading, so patches() holds only what the move sends.
  standin().clearRequests();
  moveThroughSheet({"p3", "p1", "p2"}, " Roof ");
  EXPECT_EQ(patches(), (std::vector<std::string>{"/go-api/assessment-images/p1 {\"location\":\"Roof\"}",
                                                 "/go-api/assessment-images/p2 {\"location\":\"Roof\"}",
                                                 "/go-api/assessment-images/p3 {\"location\":\"Roof\"}"}));
  EXPECT_EQ(toasts_, (QStringList{"Updating location for 3 image(s)...", "Successfully updated location for 3 image(s)"}));
  EXPECT_TRUE(panel_->selectedImageIds().isEmpty());
  // All three photos now share one location, so the former groups are gone.
  ASSERT_EQ(panel_->groupCards().size(), 1);
  EXPECT_EQ(panel_->groupCards()[0]->label(), "Roof");
  EXPECT_EQ(updated_, (QStringList{"p1", "p2", "p3"}));
}

// Writes run one after another and stop at the first refusal: p1 is already at "Roof", p2 is
// refused, and p3 is never moved. There is no rollback of p1, and onImagesUpdated is not called
// even for it, so updated_ stays empty.
TEST_F(GroupedImagePanelTest, AFailedWriteStopsTheMoveAndStillClearsTheSelection) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2", "Kitchen");
  putImage("a1", "p3", "Kitchen");
  open("a1");
  standin().injectStatus("PATCH", "/go-api/assessment-images/p2", 500, R"({"message":"boom"})", -1);
  moveThroughSheet({"p1", "p2", "p3"}, "Roof");
  EXPECT_EQ(controller_->state().images[0]->location, QStringLiteral("Roof"));
  EXPECT_EQ(controller_->state().images[2]->location, QStringLiteral("Kitchen"));
  // The first toast announces the start and the second reports the failure; no success message
  // follows.
  ASSERT_EQ(toasts_.size(), 2);
  EXPECT_TRUE(toasts_[1].startsWith("Failed to update location: ")) << toasts_[1].toStdString();
  EXPECT_TRUE(updated_.isEmpty());
  EXPECT_TRUE(panel_->selectedImageIds().isEmpty());
}

TEST_F(GroupedImagePanelTest, MovingToNoLocationClearsTheLocation) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2");
  open("a1");
  standin().clearRequests();
  for (const char* id : {"p1"}) thumb(id)->selectButton()->click();
  QSignalSpy finished(panel_.get(), &GroupedImagePanel::locationUpdateFinished);
  panel_->findChild<QPushButton*>(QStringLiteral("moveSelection"))->click();
  ASSERT_TRUE(waitUntil([] { return openSheet() != nullptr; }));
  QStringList rows;
  QPushButton* noLocation = nullptr;
  // Each row of the sheet carries its location in the "label" property, which is matched here. The
  // no-location entry is listed after the real ones.
  for (auto* row : openSheet()->findChildren<QPushButton*>(QStringLiteral("existingLocation"))) {
    rows.append(row->property("label").toString());
    if (row->property("label") == kNoLocationLabel) noLocation = row;
  }
  EXPECT_EQ(rows, (QStringList{"Kitchen", "No Location"}));
  ASSERT_TRUE(noLocation);
  // Clicking an existing location starts the move directly, without the create button used for a
  // typed name.
  noLocation->click();
  ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
  // The field is sent as JSON null, neither left out nor filled with the label's text.
  EXPECT_EQ(patches(), std::vector<std::string>{"/go-api/assessment-images/p1 {\"location\":null}"});
  EXPECT_EQ(controller_->state().images[0]->location, std::nullopt);
}

TEST_F(GroupedImagePanelTest, DropsMoveOnlyPhotosDraggedFromThisPanelToAnotherGroup) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2");
  open("a1");
  standin().clearRequests();
  // Looks the card up again at each use, because the set of cards can change with the groups;
  // returns null when no group has that label.
  auto cardOf = [this](const QString& label) -> LocationGroupCard* {
    for (LocationGroupCard* card : panel_->groupCards()) {
      if (card->label() == label) return card;
    }
    return nullptr;
  };
  QMimeData mime;
  // The payload names p1 during the whole test, yet the first drop below is refused. The data
  // alone does not make a drop valid; the panel must also have started the drag itself.
  mime.setData(GroupedImagePanel::imageMimeType(), "p1");
  // As the desktop delivers a drop: only to the widget that took the drag's enter (the toolkit
  // hands a drop to the last widget that took an enter, whichever widget it is sent to).
  auto dropOn = [&](LocationGroupCard* card) {
    // The event's accepted flag is the card's answer. When it is refused no drop is sent, and the
    // lambda returns false.
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &drop);
    return true;
  };
  // Not started here: refused.
  EXPECT_FALSE(dropOn(cardOf(kNoLocationLabel)));
  panel_->beginImageDrag(controller_->state().images[0]);
  // Its own group: refused, though highlighted while over it.
  EXPECT_FALSE(dropOn(cardOf("Kitchen")));
  EXPECT_EQ(panel_->dragOverLocation(), QStringLiteral("Kitchen"));
  EXPECT_TRUE(cardOf("Kitchen")->isHighlighted());
  // The earlier refused attempts must not have written anything, which the single expected PATCH
  // below confirms.
  QSignalSpy finished(panel_.get(), &GroupedImagePanel::locationUpdateFinished);
  EXPECT_TRUE(dropOn(cardOf(kNoLocationLabel)));
  // Ending the drag clears its state at once, while the write is still to be waited for; the move
  // does not depend on the drag state staying set.
  panel_->endImageDrag();
  EXPECT_FALSE(panel_->draggingImage());
  EXPECT_FALSE(panel_->dragOverLocation());
  ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
  EXPECT_EQ(patches(), std::vector<std::string>{"/go-api/assessment-images/p1 {\"location\":null}"});
  EXPECT_EQ(toasts_, QStringList{"Moved image to No Location"});
  // Kitchen lost its one photo and vanished, leaving both photos under "No Location".
  ASSERT_EQ(panel_->groupCards().size(), 1);
  EXPECT_EQ(panel_->groupCards()[0]->countPill()->text(), "2 images");
}

// Goes through both themes and two widths, checking the column counts and saving a picture of the
// top and of the end of the gallery for each combination.
TEST_F(GroupedImagePanelTest, GridTakesTwoColumnsOnlyWhenWideEnough) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2", "Kitchen");
  putImage("a1", "p3", "Bathroom", "IN_PROGRESS");
  putImage("a1", "p4");
  open("a1");
  // One photo is selected so that the selection bar is part of the pictures too.
  thumb("p2")->selectButton()->click();
  controller_->addPendingUploads(uploadsInEveryPhase());
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    feed();
    for (const int width : {280, 480}) {
      panel_->resize(width, 900);
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      // Index 1 is Kitchen, since the cards are sorted as Bathroom, Kitchen, No Location.
      LocationGroupCard* kitchen = panel_->groupCards()[1];
      EXPECT_EQ(kitchen->columns(), width == 480 ? 2 : 1) << width;
      // Kitchen's two photos fill one row in two columns and two rows in one column. The card must
      // be taller than those rows alone, as its header also needs room.
      const int rows = kitchen->columns() == 2 ? 1 : 2;
      EXPECT_GT(kitchen->height(), rows * thumb("p1")->height()) << width;
      EXPECT_EQ(thumb("p1")->width(), thumb("p1")->height());
      EXPECT_EQ(panel_->pendingSection()->columns(), 2) << width;
      // The selection bar has faded in before the picture is taken.
      EXPECT_TRUE(waitUntil([&] {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel_->selectionBar()->graphicsEffect());
        return fade && fade->opacity() == 1.0;
      }));
      widgettest::grab(*panel_, QStringLiteral("gallery_%1_%2").arg(width).arg(brightness == brenk::Brightness::dark ? "dark" : "light"));
      // Scrolled to the end: the uploads in every phase below the groups.
      auto* scroll = panel_->findChild<QScrollArea*>(QStringLiteral("galleryScroll"));
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      QApplication::processEvents();
      // Allows one pixel of difference; otherwise the whole section must be in view at the end of
      // the scroll range, not cut by the panel's lower edge.
      EXPECT_TRUE(panel_->pendingSection()->visibleRegion().boundingRect().height() >= panel_->pendingSection()->height() - 1) << width;
      widgettest::grab(*panel_,
                       QStringLiteral("gallery_%1_%2_pending").arg(width).arg(brightness == brenk::Brightness::dark ? "dark" : "light"));
      // Back to the top, so the next combination's first picture starts from the same place.
      scroll->verticalScrollBar()->setValue(0);
    }
  }
}

// A shortened label holds the cut text itself, so the tests read text() for the ellipsis and the
// tooltip for the full wording. Both widths are tried in rising order, which also shows that the
// full text returns when room does.
TEST_F(GroupedImagePanelTest, TitleEndsInAnEllipsisWhenThePanelIsNarrow) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2", "Conservatory");
  open("a1");
  auto* title = panel_->findChild<QLabel*>(QStringLiteral("galleryTitle"));
  ASSERT_NE(title, nullptr);
  for (const int width : {280, 480}) {
    panel_->resize(width, 600);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (width == 480) {
      EXPECT_EQ(title->text(), "Images by Location");
    } else {
      EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
      // The ellipsis alone is not proof: the shortened text must also measure no wider than the
      // label's content area.
      EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->contentsRect().width());
    }
    EXPECT_EQ(title->toolTip(), "Images by Location");
  }
  // A location's name keeps its words whole where they fit; a word wider than the room ends the
  // name in an ellipsis instead of being cut.
  LocationGroupCard* card = nullptr;
  for (LocationGroupCard* each : panel_->groupCards()) {
    if (each->label() == "Conservatory") card = each;
  }
  ASSERT_NE(card, nullptr);
  QLabel* name = card->titleLabel();
  for (const int width : {200, 480}) {
    panel_->resize(width, 600);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (width == 480) {
      EXPECT_EQ(name->text(), "Conservatory");
    } else {
      EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
      EXPECT_LE(name->fontMetrics().horizontalAdvance(name->text()), name->contentsRect().width());
    }
    EXPECT_EQ(name->toolTip(), "Conservatory");
  }
}

// Adds one upload per phase, checks each tile, then retries the failed one and follows it until
// the server has a second photo.
TEST_F(GroupedImagePanelTest, PendingUploadsShowTheirPhaseInPlaceAndAFailedOneIsRetried) {
  openStorage();
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  open("a1");
  PendingUploadsSection* section = panel_->pendingSection();
  EXPECT_FALSE(section->isVisible());

  const QList<PendingImageUpload> uploads = uploadsInEveryPhase();
  controller_->addPendingUploads(uploads);
  // Checked without running the event loop, so the section has to appear within the
  // addPendingUploads call.
  ASSERT_TRUE(section->isVisible());
  EXPECT_EQ(section->countPill()->text(), "4 images");
  // The section follows the groups, in upload order, each tile with its phase.
  auto* column = panel_->findChild<QScrollArea*>(QStringLiteral("galleryScroll"))->widget();
  EXPECT_GT(section->mapTo(column, QPoint()).y(), panel_->groupCards().last()->mapTo(column, QPoint()).y());
  // For each upload in order: the phase text, whether the spinner runs, and whether the retry
  // button is offered. A completed upload shows none of the three.
  const std::vector<std::tuple<QString, bool, bool>> shown{
      {"Uploading...", true, false}, {"Analyzing...", true, false}, {"", false, false}, {"Error", false, true}};
  ASSERT_EQ(section->tiles().size(), 4);
  for (int i = 0; i < 4; ++i) {
    GalleryPendingTile* tile = section->tiles()[i];
    EXPECT_EQ(tile, section->tileFor(uploads[i].id));
    EXPECT_EQ(tile->phaseText(), std::get<0>(shown[i])) << i;
    // isVisibleTo(tile) asks about the control's own state within its tile and does not depend on
    // the tile's ancestors being visible.
    EXPECT_EQ(tile->spinner()->isVisibleTo(tile), std::get<1>(shown[i])) << i;
    EXPECT_EQ(tile->retryButton()->isVisibleTo(tile), std::get<2>(shown[i])) << i;
  }

  // "Retry" uploads the failed photo again through the workspace; its tile stays the same widget.
  GalleryPendingTile* failed = section->tileFor(uploads[3].id);
  failed->retryButton()->click();
  ASSERT_TRUE(waitUntil([&] { return sent("POST", "/go-api/assessment-images") == 1; }));
  ASSERT_TRUE(waitUntil([&] { return panel_->inputs().images.size() == 2; }));
  EXPECT_EQ(panel_->thumbnailFor(panel_->inputs().images[1]->id)->isVisible(), true);
  // The retried upload may already have left the pending list by now. If it is still there, it
  // must have left the error phase and kept its widget.
  const QList<PendingImageUpload> now = controller_->state().pendingUploads;
  for (const PendingImageUpload& upload : now) {
    if (upload.id == uploads[3].id) {
      EXPECT_NE(upload.phase, ImageUploadPhase::error);
      EXPECT_EQ(section->tileFor(upload.id), failed);
    }
  }
}

TEST_F(GroupedImagePanelTest, ALongPressSelectsAndNarrowHeadersFoldTheirActionsIntoAMenu) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  putImage("a1", "p2", "Kitchen");
  open("a1");
  // A press held past the press-and-hold interval toggles the photo and shows nothing.
  QTest::mousePress(thumb("p1"), Qt::LeftButton, {}, thumb("p1")->rect().center());
  ASSERT_TRUE(waitUntil([&] { return panel_->selectedImageIds().contains("p1"); }));
  QTest::mouseRelease(thumb("p1"), Qt::LeftButton, {}, thumb("p1")->rect().center());
  // The release after a long press must not count as a tap, which would toggle p1 off again or
  // show it.
  EXPECT_TRUE(shown_.isEmpty());
  EXPECT_EQ(panel_->selectedImageIds().size(), 1);
  // A quick tap is no long press: with a selection it adds the photo.
  tap(thumb("p2"));
  EXPECT_EQ(panel_->selectedImageIds().size(), 2);

  LocationGroupCard* card = panel_->groupCards()[0];
  panel_->resize(480, 800);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_FALSE(card->showsCompactActions());
  // The header row is the card less 20: from 110 px the two buttons, below it the menu.
  for (const auto& [width, compact] : std::vector<std::pair<int, bool>>{{130, false}, {129, true}, {200, false}}) {
    // The card is resized directly, bypassing the panel's layout, to hit the limit exactly: 130 -
    // 20 = 110 keeps the buttons, 129 - 20 = 109 folds them. The last width, 200, checks that they
    // come back.
    card->resize(width, card->height());
    EXPECT_EQ(card->showsCompactActions(), compact) << width;
    EXPECT_EQ(card->findChild<QToolButton*>(QStringLiteral("editLocationButton"))->isVisibleTo(card), !compact) << width;
    EXPECT_EQ(card->findChild<QToolButton*>(QStringLiteral("addImagesButton"))->isVisibleTo(card), !compact) << width;
  }
  card->resize(120, card->height());
  QToolButton* menuButton = card->compactActionsButton();
  EXPECT_EQ(menuButton->toolTip(), "Location actions");
  QStringList entries;
  for (QAction* action : menuButton->menu()->actions()) entries.append(action->text());
  EXPECT_EQ(entries, (QStringList{"Edit location", "Add images"}));
  // Emits the menu's signal with its first action instead of opening the popup, so the test needs
  // no mouse handling inside the menu.
  emit menuButton->menu()->triggered(menuButton->menu()->actions()[0]);
  ASSERT_TRUE(waitUntil([] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "editLocationDialog" && w->isVisible()) return true;
    }
    return false;
  }));
  auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // The named field of the dialog replaces the focus widget, so the result does not depend on
    // which window has the focus.
    if (w->objectName() == "editLocationDialog") field = w->findChild<QLineEdit*>(QStringLiteral("locationNameField"));
  }
  ASSERT_NE(field, nullptr);
  // The dialog starts from the group's present name.
  EXPECT_EQ(field->text(), "Kitchen");
}

TEST_F(GroupedImagePanelTest, SelectionBarAndDropHighlightFadeAndIconsFollowTheTheme) {
  putAssessment("a1");
  putImage("a1", "p1", "Kitchen");
  open("a1");
  // The bar fades in over 180 ms rather than appearing at full strength.
  thumb("p1")->selectButton()->click();
  // The effect is read right after the click with no events in between, so the opacity must still
  // be below full strength. The bar itself is already visible then; only its opacity is animated.
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel_->selectionBar()->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(panel_->selectionBar()->isVisible());
  EXPECT_LT(fade->opacity(), 1.0);
  ASSERT_TRUE(waitUntil([&] { return fade->opacity() == 1.0; }));
  // The drop highlight fades over 200 ms.
  LocationGroupCard* card = panel_->groupCards()[0];
  // Takes the first animation found below the card and checks its duration, which ties it to the
  // highlight.
  auto* highlight = card->findChild<QVariantAnimation*>();
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->duration(), 200);
  card->setHighlighted(true);
  EXPECT_LT(card->highlightLevel(), 1.0);
  ASSERT_TRUE(waitUntil([&] { return card->highlightLevel() == 1.0; }));
  card->setHighlighted(false);
  ASSERT_TRUE(waitUntil([&] { return card->highlightLevel() == 0.0; }));

  // Built in the light theme, the legend and the group's action icons take the dark one's colours.
  const auto dots = [&] {
    QList<QColor> colours;
    for (QLabel* dot : panel_->findChildren<QLabel*>(QStringLiteral("legendDot"))) colours.append(dot->property("dotColour").value<QColor>());
    return colours;
  };
  // The icon is rendered to a 16 by 16 image, because icons have no comparison of their own while
  // images compare by content.
  const auto editIcon = [&] {
    return card->findChild<QToolButton*>(QStringLiteral("editLocationButton"))->icon().pixmap(16, 16).toImage();
  };
  // Taken before the switch to dark; afterwards the same widgets are read again, so a difference
  // shows that they were recoloured in place.
  const QList<QColor> lightDots = dots();
  const QImage lightIcon = editIcon();
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::dark, brenk::AppStyle::material));
  const brenk::ThemeData& dark = brenk::currentTheme();
  const brenk::AppSemanticColors semantic = brenk::semanticColors(dark);
  // The legend's order is success, warning, error, matching the badge bands from high to low.
  EXPECT_EQ(dots(), (QList<QColor>{semantic.success, semantic.warning, dark.colorScheme.error}));
  EXPECT_NE(dots(), lightDots);
  EXPECT_NE(editIcon(), lightIcon);
}

// "kitchen-ceiling" is cut to its first eight characters, "kitchen-", by the fixed length and not
// by the width; the tooltip keeps the whole id.
TEST_F(GroupedImagePanelTest, AThumbnailsIdReadsWholeAgainWhenThePanelWidens) {
  putAssessment("a1");
  putImage("a1", "kitchen-ceiling", "Kitchen");
  open("a1");
  auto* uid = panel_->findChild<QLabel*>(QStringLiteral("thumbnailUid"));
  ASSERT_NE(uid, nullptr);
  ASSERT_EQ(uid->text(), "UID: kitchen-");
  EXPECT_EQ(uid->toolTip(), "UID: kitchen-ceiling");
  // The picture narrowed and widened again, as when the gallery's first width is not its last.
  QWidget* picture = uid->parentWidget();
  const QSize full = picture->size();
  // Resizes the picture directly to 90 px, too narrow for the label, which then gets less than its
  // size hint asks for.
  picture->resize(90, full.height());
  ASSERT_TRUE(testsupport::waitUntil([&] { return uid->width() < uid->sizeHint().width(); }));
  // Back at the old size the label must regain its full width; one that kept its narrowed width
  // would still show a cut id.
  picture->resize(full);
  EXPECT_TRUE(testsupport::waitUntil([&] { return uid->width() >= uid->sizeHint().width(); }))
      << uid->width() << " of " << uid->sizeHint().width();
}
