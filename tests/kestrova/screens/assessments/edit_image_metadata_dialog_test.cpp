#include "kestrova/screens/assessments/widgets/edit_image_metadata_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/services/providers/assessment_detail_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using testsupport::waitUntil;

class EditImageMetadataDialogTest : public testsupport::WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    // The toast centre is a singleton that outlives the test. With receiver_ as context object, Qt
    // drops the connection when the fixture goes, so later toasts do not reach a destroyed
    // fixture.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_.append(text); });
    putAssessment("a1");
    putImage("a1", "p1", "Kitchen");
    image_ = loaded("a1").state().images.value(0);
    image_->description = QStringLiteral("Water stain");
  }
  void TearDown() override {
    // The dialog was built on the container, so it goes before the base class tears down.
    dialog_.reset();
    WorkspaceTest::TearDown();
  }
  EditImageMetadataDialog& open() {
    dialog_ = std::make_unique<EditImageMetadataDialog>(container(), image_, [this](ImagePtr saved) { saved_.append(saved); });
    dialog_->show();
    return *dialog_;
  }
  void saveAndWait() {
    // The spy exists before the click, so a save that ends during the click is counted too.
    QSignalSpy finished(dialog_.get(), &EditImageMetadataDialog::saveFinished);
    dialog_->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
  }
  // Joins path and body into one text per PATCH, so a single comparison covers the target, the
  // values, the key order and the number of requests.
  std::vector<std::string> patchBodies() {
    std::vector<std::string> out;
    for (const auto& r : standin().requests()) {
      if (r.method == "PATCH") out.push_back(r.path + " " + r.jsonBody().dump());
    }
    return out;
  }

  ImagePtr image_;
  std::unique_ptr<EditImageMetadataDialog> dialog_;
  QObject receiver_;
  QStringList toasts_;
  QList<ImagePtr> saved_;
};

TEST_F(EditImageMetadataDialogTest, ClearedFieldsAreSentAsNullAndTheAnswerGoesToTheCallback) {
  open();
  EXPECT_EQ(dialog_->nameField()->text(), "Photo p1");
  EXPECT_EQ(dialog_->locationField()->text(), "Kitchen");
  EXPECT_EQ(dialog_->descriptionField()->toPlainText(), "Water stain");
  // Blanks count as empty: this field ends up as null, just like the two that are cleared.
  dialog_->nameField()->setText("   ");
  dialog_->locationField()->clear();
  dialog_->descriptionField()->clear();
  standin().clearRequests();
  saveAndWait();
  EXPECT_EQ(patchBodies(),
            std::vector<std::string>{R"(/go-api/assessment-images/p1 {"name":null,"description":null,"location":null})"});
  ASSERT_EQ(saved_.size(), 1);
  EXPECT_EQ(saved_[0]->id, "p1");
  EXPECT_EQ(saved_[0]->location, std::nullopt);
  EXPECT_EQ(toasts_, QStringList{"Image metadata updated successfully"});
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(EditImageMetadataDialogTest, TrimmedTextIsSavedAndAFailureKeepsTheDialogOpen) {
  open();
  dialog_->locationField()->setText("  Back Shed ");
  standin().injectStatus("PATCH", "/go-api/assessment-images/p1", 500, R"({"message":"down"})", -1);
  saveAndWait();
  ASSERT_EQ(toasts_.size(), 1);
  EXPECT_TRUE(toasts_[0].startsWith("Failed to update metadata: ")) << toasts_[0].toStdString();
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_TRUE(dialog_->saveButton()->isEnabled());
  EXPECT_TRUE(saved_.isEmpty());
  // The fault is lifted and the log emptied before the second click in the same dialog, so the
  // comparison sees only the request made after the failure, with the text typed before it.
  standin().clearFaults();
  standin().clearRequests();
  saveAndWait();
  EXPECT_EQ(patchBodies(), std::vector<std::string>{
                               R"(/go-api/assessment-images/p1 {"name":"Photo p1","description":"Water stain","location":"Back Shed"})"});
}

TEST_F(EditImageMetadataDialogTest, LongNamesAreRefusedWithoutARequest) {
  open();
  // QLineEdit cuts text beyond its own maximum length. The limit is set well above 101 so that the
  // whole name reaches the check in submit().
  dialog_->nameField()->setMaxLength(200);
  dialog_->nameField()->setText(QString(101, QLatin1Char('x')));
  standin().clearRequests();
  dialog_->submit();
  EXPECT_EQ(dialog_->nameError()->text(), "Name must be 100 characters or less");
  EXPECT_FALSE(dialog_->isSaving());
  EXPECT_TRUE(patchBodies().empty());
}

TEST_F(EditImageMetadataDialogTest, SuggestionsContainTheTypedTextInAnyCase) {
  open();
  EXPECT_EQ(EditImageMetadataDialog::locationSuggestions().size(), 23);
  QCompleter* completer = dialog_->locationCompleter();
  // The capitals and the hits inside "Bedroom" and "Bathroom" show that matching ignores case and
  // is not tied to the start of a word.
  completer->setCompletionPrefix("ROOM");
  QStringList offered;
  // setCurrentRow() returns false past the last match, which ends the loop.
  for (int i = 0; completer->setCurrentRow(i); ++i) offered.append(completer->currentCompletion());
  EXPECT_EQ(offered, (QStringList{"Living Room", "Master Bedroom", "Bedroom", "Bathroom", "Dining Room", "Rumpus Room", "Sun Room"}));
  dialog_->locationField()->setText("room");
  completer->complete();
  QApplication::processEvents();
  EXPECT_LE(completer->popup()->width(), 400);
  EXPECT_LE(completer->popup()->height(), 200);
  widgettest::grab(*dialog_, QStringLiteral("edit_image_metadata_dialog"));
}
