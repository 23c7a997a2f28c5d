#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QTest>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/shared/quote_attachment_picker_dialog.h"
#include "tests/kestrova/services/handlers/creation_test_support.h"
#include "tests/kestrova/widgets/screenshot_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class QuoteAttachmentPickerTest : public testsupport::CreationSessionTest {
 protected:
  void SetUp() override {
    CreationSessionTest::SetUp();
    // The theme is shared by the whole application, so it is set before any widget is shown, and
    // the screenshots do not depend on what an earlier test applied.
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    window_.resize(1000, 800);
    window_.show();
    signInAnn();
    standin().store().put("assessments", "a-1", {{"id", "a-1"}, {"name", "Harbour House"}});
  }
  // The id and the link to assessment a-1 are written last, over whatever the caller passed, so a
  // test names just the fields it cares about. An empty object gives an image without name or
  // location.
  void putImage(const std::string& id, Json fields) {
    fields["id"] = id;
    fields["assessment"] = {{"id", "a-1"}};
    standin().store().put("assessment-images", id, fields);
  }
  void putFile(const std::string& id, Json fields) {
    fields["id"] = id;
    fields["assessment"] = {{"id", "a-1"}};
    standin().store().put("assessment-files", id, fields);
  }
  std::unique_ptr<QuoteAttachmentPickerDialog> open(QStringList fileIds, QStringList imageIds) {
    auto d = std::make_unique<QuoteAttachmentPickerDialog>(container(), QStringLiteral("a-1"), fileIds, imageIds,
                                                           &window_);
    // The base class has to be named: the picker's own static show(), which returns an awaitable
    // answer, hides QDialog::show().
    d->QDialog::show();
    return d;
  }
  static QStringList column(const QAbstractItemModel& model, int role) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 0).data(role).toString();
    return out;
  }
  // Finds a row by id so that tests need not count headings or know the sorting. Gives -1 when no
  // row has the id.
  static int rowOf(const QAbstractItemModel& model, const QString& id) {
    for (int r = 0; r < model.rowCount(); ++r) {
      if (model.index(r, 0).data(QuoteAttachmentListModel::IdRole).toString() == id) return r;
    }
    return -1;
  }

  // Parent of the dialogs. Those held by a unique_ptr in a test body are destroyed first and take
  // themselves off this parent, so they are not deleted twice.
  QWidget window_;
};

TEST_F(QuoteAttachmentPickerTest, ListsImagesBeforeFilesWithTheirTitlesAndSubtitles) {
  putFile("f-1", {{"name", "Plans.pdf"}, {"path", "/jobs/harbour"}});
  putFile("f-2", Json::object());
  putFile("f-3", {{"name", "Quote.docx"}, {"file", {{"id", "s3-f3"}, {"key", "f3.pdf"}, {"contentType", "application/pdf"}}}});
  putImage("i-1", {{"name", "Roof north"}, {"location", "Roof"}});
  putImage("i-2", Json::object());
  auto d = open({}, {});
  // Attached before the rows arrive, so that the model's change signals are checked during the
  // load; a broken model contract ends the run at once.
  QAbstractItemModelTester tester(d->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Seven rows are two headings, two images and three files.
  ASSERT_TRUE(waitUntil([&] { return d->model()->rowCount() == 7; })) << d->bodyText().toStdString() << " rows " << d->model()->rowCount();
  EXPECT_EQ(column(*d->model(), Qt::DisplayRole),
            (QStringList{"Images", "Roof north", "Unnamed image", "Files", "Plans.pdf", "Unnamed file", "Quote.docx"}));
  // Headings have no subtitle. An image shows its location, a file its path or, as f-3 has none,
  // its content type; with nothing to show, the kind stands in: "Image" or "File".
  EXPECT_EQ(column(*d->model(), QuoteAttachmentListModel::SubtitleRole),
            (QStringList{"", "Roof", "Image", "", "/jobs/harbour", "File", "application/pdf"}));
  EXPECT_EQ(d->list()->isVisible(), true);
  EXPECT_EQ(d->countLabel()->text(), QStringLiteral("0 selected"));
  widgettest::grab(*d, "quote_attachment_picker");
}

TEST_F(QuoteAttachmentPickerTest, KeepsTheOrderOfChoosingAndIdsThatMatchNothing) {
  putFile("f-1", {{"name", "Plans.pdf"}});
  putFile("f-2", {{"name", "Specs.pdf"}});
  putImage("i-1", {{"name", "Roof north"}});
  putImage("i-2", {{"name", "Gutter"}});
  // No record exists for "gone-file". It must survive loading, so that applying the dialog does
  // not drop an id it could not list.
  auto d = open({"f-2", "gone-file", "f-1"}, {"i-1"});
  ASSERT_TRUE(waitUntil([&] { return d->model()->rowCount() == 6; }));
  EXPECT_EQ(d->countLabel()->text(), QStringLiteral("4 selected")) << "an id that matches no row still counts";
  QuoteAttachmentListModel& m = *d->model();
  EXPECT_EQ(m.index(rowOf(m, "f-2"), 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(m.index(rowOf(m, "i-2"), 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

  // Ticking and unticking a row that was not chosen leaves the choice as it was.
  const QRect gutter = d->list()->visualRect(m.index(rowOf(m, "i-2"), 0));
  // Real clicks on the viewport test the view's own handling of a tick; further down the model is
  // toggled directly.
  QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, gutter.center());
  EXPECT_EQ(d->countLabel()->text(), QStringLiteral("5 selected"));
  QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, gutter.center());
  EXPECT_EQ(d->selection(), (QuoteAttachmentSelection{{"f-2", "gone-file", "f-1"}, {"i-1"}}));

  // Unticking and ticking again a preselected row moves it to the end; a tick goes last.
  m.toggle(rowOf(m, "f-2"));
  m.toggle(rowOf(m, "f-2"));
  m.toggle(rowOf(m, "i-2"));
  d->applyButton()->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // Files go from f-2, gone-file, f-1 to gone-file, f-1 when f-2 is unticked, and ticking it again
  // appends it. Images keep an order of their own, so i-2 lands after i-1.
  EXPECT_EQ(d->selection(), (QuoteAttachmentSelection{{"gone-file", "f-1", "f-2"}, {"i-1", "i-2"}}));
}

TEST_F(QuoteAttachmentPickerTest, BodyTextsForNoContentAndAFailedLoad) {
  auto empty = open({}, {});
  ASSERT_TRUE(waitUntil([&] { return !empty->bodyText().isEmpty(); }));
  EXPECT_EQ(empty->bodyText(), QStringLiteral("No files or images are available on this assessment."));
  empty.reset();

  // Just the files request of a-2 is made to fail, and that is enough to replace the list with the
  // error text.
  standin().injectStatus("GET", R"(/go-api/assessments/a-2/files)", 500, R"({"error":"storage offline"})");
  auto d = std::make_unique<QuoteAttachmentPickerDialog>(container(), QStringLiteral("a-2"), QStringList{"f-9"},
                                                         QStringList{}, &window_);
  d->QDialog::show();
  ASSERT_TRUE(waitUntil([&] { return !d->bodyText().isEmpty(); }));
  EXPECT_TRUE(d->bodyText().startsWith("Failed to load files: ")) << d->bodyText().toStdString();
  d->applyButton()->click();
  EXPECT_EQ(d->selection(), (QuoteAttachmentSelection{{"f-9"}, {}})) << "the footer stays usable";
}

TEST_F(QuoteAttachmentPickerTest, ShowAnswersThePreselectionWhileLoadingAndNothingOnCancel) {
  putFile("f-1", {{"name", "Plans.pdf"}});
  // The first listing is held at the stand-in while the dialog is answered.
  standin().injectFault(standin::FaultKind::Hold, "GET", R"(/go-api/assessments/a-1/files)", 1);
  // Two levels are needed: the outer optional tells whether the awaited call has returned, the
  // inner one whether the dialog was applied or cancelled.
  std::optional<std::optional<QuoteAttachmentSelection>> answer;
  const QStringList files{"f-1", "f-7"};
  const QStringList images{"i-3"};
  // The captures live in this lambda object and not in the coroutine's frame, so run must stay
  // alive until the coroutine has finished. As a local of the test it does, since each answer is
  // waited for.
  auto run = [&](QWidget* context) -> QCoro::Task<> {
    answer = co_await QuoteAttachmentPickerDialog::show(context, container(), QStringLiteral("a-1"), files, images);
  };
  brenk::spawn(run(&window_));
  QuoteAttachmentPickerDialog* d = nullptr;
  // The dialog is created inside show(), so the test gets hold of it as a child of the context
  // widget.
  ASSERT_TRUE(waitUntil([&] { return (d = window_.findChild<QuoteAttachmentPickerDialog*>()) != nullptr; }));
  EXPECT_EQ(d->model()->rowCount(), 0) << "still loading";
  d->applyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->has_value());
  EXPECT_EQ(**answer, (QuoteAttachmentSelection{{"f-1", "f-7"}, {"i-3"}}));
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  standin().releaseHeld();

  answer.reset();
  d = nullptr;
  brenk::spawn(run(&window_));
  ASSERT_TRUE(waitUntil([&] {
    // The first dialog may still be a child of the window, waiting to be deleted, so the search
    // takes one that is visible.
    for (auto* shown : window_.findChildren<QuoteAttachmentPickerDialog*>()) {
      if (shown->isVisible()) d = shown;
    }
    return d && d->isVisible();
  }));
  d->closeButton()->click();
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  // The call has returned, but with no selection, which a caller can tell apart from an empty
  // selection that was applied.
  EXPECT_FALSE(answer->has_value());
}

}  // namespace
