#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "brenk_common/utils/spawn_for.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/create_project_dialog.h"
#include "vorta/widgets/snack_bar_host.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

brenk::PickedFile pickedFile(const char* name, const char* bytes) {
  brenk::PickedFile out;
  out.name = QString::fromLatin1(name);
  out.bytes = QByteArray(bytes);
  out.size = out.bytes->size();
  return out;
}

class CreateProjectTest : public vortatest::TaskViewTest {
 protected:
  CreateProjectDialog* open() {
    // Cleared before the spawn, so that a wait on done_ cannot be met by an earlier dialog's
    // answer.
    done_ = false;
    // The error callback does nothing: a flow that throws leaves done_ false, and the wait on it
    // fails.
    brenk::spawnFor(window_.get(), showCreateProjectDialog(window_.get(), container()),
                    [this](std::shared_ptr<brenk::Assessment> project) {
                      result_ = project;
                      done_ = true;
                    },
                    [](std::exception_ptr) {});
    return find<CreateProjectDialog>();
  }
  std::vector<Json> creates() { return bodies("POST", "/go-api/pm/projects"); }

  bool done_ = false;
  std::shared_ptr<brenk::Assessment> result_;
};

TEST_F(CreateProjectTest, ABlankNameDoesNothingAndABlankDescriptionIsLeftOut) {
  signIn(kAnn);
  watch(projectProvider);
  showWindow();
  CreateProjectDialog* dialog = open();
  ASSERT_TRUE(dialog);
  vortatest::saveShot(window_.get(), QStringLiteral("create_project_dialog_light"));
  // Three spaces trim to nothing, so Enter must neither start a submit nor send a request.
  dialog->nameField()->setText(QStringLiteral("   "));
  QTest::keyClick(dialog->nameField(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(dialog->isSubmitting());
  EXPECT_TRUE(creates().empty());

  dialog->nameField()->setText(QStringLiteral("  Deck rebuild "));
  // Blanks and a newline count as no description; the exact comparison below would fail on an
  // extra key.
  dialog->setDescription(QStringLiteral("  \n "));
  dialog->setStatus(brenk::ProcessingStatus::todayActive);
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return done_; }));
  ASSERT_EQ(creates().size(), 1u);
  EXPECT_EQ(creates().front(), (Json{{"name", "Deck rebuild"}, {"status", "TODAY_ACTIVE"}}));
  ASSERT_TRUE(result_);
  // The created project leads the list.
  const auto list = container().read(projectProvider).valueOrNull();
  ASSERT_TRUE(list && !list->isEmpty());
  EXPECT_EQ(list->first()->id, result_->id);
}

TEST_F(CreateProjectTest, FilesGoToTheirRegistrationsAndAFailedUploadIsRetriedAloneOnTheSameProject) {
  signIn(kAnn);
  openStorage();
  showWindow();
  CreateProjectDialog* dialog = open();
  ASSERT_TRUE(dialog);
  dialog->nameField()->setText(QStringLiteral("With files"));
  dialog->setDescription(QStringLiteral("**Scope** of works"));
  // The PDF and the file without an extension register under the project's files, the JPG goes to
  // the images.
  dialog->addPendingFiles({pickedFile("plan.pdf", "%PDF-1.4 plan"), pickedFile("site.JPG", "jpeg bytes"), pickedFile("notes", "n")});
  // Refuses the second file in the list, so the first is linked and the third is not reached.
  standin().injectStatus("POST", "/go-api/assessment-images", 500, R"({"message":"image refused"})");
  dialog->submit();
  // Both conditions are needed: createdProject() tells that the project itself got through, the
  // idle dialog that the failure has been handled.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting() && dialog->createdProject(); }));
  EXPECT_FALSE(done_);
  EXPECT_TRUE(SnackBarHost::of(window_.get())->text().startsWith(QStringLiteral("Failed to create project: ")));
  const QString id = dialog->createdProject()->id;
  const std::string files = "/go-api/assessments/" + id.toStdString() + "/files";
  ASSERT_EQ(bodies("POST", files).size(), 1u) << "the third file is not uploaded after the failure";
  const QByteArray digest = QCryptographicHash::hash("%PDF-1.4 plan", QCryptographicHash::Sha256).toHex();
  const Json plan = bodies("POST", files)[0];
  EXPECT_EQ(plan["name"], "plan.pdf");
  EXPECT_EQ(plan["contentType"], "application/pdf");
  // The length of "%PDF-1.4 plan": 8 characters, a space and 4 more. The key is built from the
  // SHA-256 of the same bytes.
  EXPECT_EQ(plan["size"], 13);
  EXPECT_EQ(plan["key"], "content/sha256/" + digest.toStdString());
  EXPECT_TRUE(plan.contains("bucket"));
  EXPECT_EQ(dialog->pendingFiles().size(), 2) << "the linked file left the list";
  EXPECT_EQ(creates().front()["description"], "**Scope** of works");

  dialog->submit();
  ASSERT_TRUE(waitUntil([&] { return done_; }));
  EXPECT_EQ(creates().size(), 1u) << "no second project";
  ASSERT_TRUE(result_);
  EXPECT_EQ(result_->id, id);
  const auto images = bodies("POST", "/go-api/assessment-images");
  // The refused post is at index 0 and the retry at index 1, which the checks read.
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1]["assessment"], (Json{{"id", id.toStdString()}}));
  EXPECT_EQ(images[1]["name"], "site.JPG");
  EXPECT_TRUE(images[1]["image"]["id"].is_string() && !images[1]["image"]["id"].get<std::string>().empty());
  ASSERT_EQ(bodies("POST", files).size(), 2u);
  EXPECT_EQ(bodies("POST", files)[1]["name"], "notes");
  EXPECT_EQ(bodies("POST", files)[1]["contentType"], "application/octet-stream");
}

}  // namespace
