#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "kestrova/screens/assessments/measurement/document_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/audio_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/image_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/msg_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/spreadsheet_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"
#include "brenk_common/widgets/viewer_states.h"
#include "tests/kestrova/screens/tender/document_viewer_test_support.h"
#include "tests/support/pdf_samples.h"

namespace {

using namespace kestrova;
using brenk::Json;

// Keeps seeding, opening and lookup in one place so the tests can read a finished viewer in
// straight-line code. The lookups go by object name, so renaming a widget in the viewer shows up
// here as a missing row or label, not as a build error.
class MsgViewerTest : public testsupport::DocumentViewerTest {
 protected:
  // Takes the preview by value because the id is written into it before it is stored. The preview
  // and the file share one id, and the viewer finds the preview through it; a file without such a
  // record ends in the error state.
  void putPreview(const std::string& fileId, Json preview) {
    preview["id"] = fileId;
    standin().store().put("msg-previews", fileId, preview);
    putFile("T1", fileId);
  }
  // Returns once the viewer has left loading, whether it ended in the preview or in an error, so
  // the caller still has to check shown(). A timeout only records a failure and the viewer is
  // returned anyway, because the ASSERT macros cannot be used in a function that returns a value.
  std::unique_ptr<MsgFileViewer> open(const QString& fileId) {
    // The file is named after its id plus ".msg", which is where the toolbar title "full.msg"
    // comes from.
    auto viewer = std::make_unique<MsgFileViewer>(container(), QStringLiteral("T1"), fileOf(fileId, fileId + ".msg"));
    viewer->resize(700, 800);
    EXPECT_TRUE(testsupport::waitUntil([&] { return viewer->shown() != MsgFileViewer::Shown::loading; }, std::chrono::seconds(10)));
    return viewer;
  }
  // Collects the labels in the order findChildren returns the rows, so a comparison checks the
  // order of the rows as well as their presence.
  static QStringList headerLabels(const MsgFileViewer& viewer) {
    QStringList labels;
    for (QWidget* row : viewer.previewPage()->findChildren<QWidget*>(QStringLiteral("emailHeaderRow"))) {
      labels << row->property("headerLabel").toString();
    }
    return labels;
  }
  static QString subjectText(const MsgFileViewer& viewer) {
    auto* subject = viewer.previewPage()->findChild<QLabel*>(QStringLiteral("emailSubject"));
    return subject ? subject->text() : QStringLiteral("<none>");
  }
};

// Uses three previews: one with all fields the test knows, one with only a sender and a body, and
// one with nothing. A widget that must be absent is checked as carefully as one that must be
// there.
TEST_F(MsgViewerTest, HeaderRowsSubjectAndBodyFollowWhatThePreviewHolds) {
  putAssessment("T1");
  putPreview("full", Json{{"subject", "Roof tender"}, {"from", "Dana <d@example.com>"}, {"to", "Tenders"}, {"date", "6 March"},
                          {"body", "Hello **there**"}, {"bodyFormat", "markdown"},
                          {"attachments", Json::array({Json{{"name", "a.pdf"}, {"size", 2048}}})}});
  putPreview("from-only", Json{{"from", "Dana"}, {"body", "Plain *text*"}, {"bodyFormat", "Markdown"}});
  putPreview("empty", Json::object());
  auto full = open(QStringLiteral("full"));
  // Stops here if the load ended in an error, since the checks below read the preview page.
  ASSERT_EQ(full->shown(), MsgFileViewer::Shown::preview);
  EXPECT_EQ(subjectText(*full), QStringLiteral("Roof tender"));
  EXPECT_EQ(headerLabels(*full), (QStringList{"From", "To", "Date"}));
  auto* body = full->previewPage()->findChild<QTextBrowser*>(QStringLiteral("emailBody"));
  ASSERT_TRUE(body);
  EXPECT_EQ(body->property("bodyKind").toString(), QStringLiteral("markdown"));
  // The asterisks are gone because the body was rendered as markdown: "Hello **there**" reads back
  // as "Hello there". Trimming drops any blank space the document layout adds around it.
  EXPECT_EQ(body->toPlainText().trimmed(), QStringLiteral("Hello there"));
  auto* heading = full->previewPage()->findChild<QLabel*>(QStringLiteral("attachmentsHeading"));
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->text(), QStringLiteral("Attachments (1)"));
  EXPECT_EQ(full->toolbar()->titleText(), QStringLiteral("full.msg"));
  // Exactly one entry, so a load that ran twice would fail here.
  EXPECT_EQ(logged("MSG preview loaded: full"), 1);

  // An empty subject with a From: only the From row; "Markdown" with a capital M is plain text.
  auto fromOnly = open(QStringLiteral("from-only"));
  // With a sender present, a missing subject creates no label. The fully empty preview below gets
  // a "(No subject)" label instead.
  EXPECT_EQ(subjectText(*fromOnly), QStringLiteral("<none>"));
  EXPECT_EQ(headerLabels(*fromOnly), QStringList{"From"});
  auto* plain = fromOnly->previewPage()->findChild<QTextBrowser*>(QStringLiteral("emailBody"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->property("bodyKind").toString(), QStringLiteral("text"));
  // The asterisks survive, which shows that the text did not pass through the markdown path.
  EXPECT_EQ(plain->toPlainText(), QStringLiteral("Plain *text*"));

  // Every field empty.
  auto empty = open(QStringLiteral("empty"));
  EXPECT_EQ(subjectText(*empty), QStringLiteral("(No subject)"));
  // Without a body the object name emailBody belongs to a QLabel, not to the QTextBrowser of the
  // other two previews, so the lookup has to ask for the right class.
  auto* none = empty->previewPage()->findChild<QLabel*>(QStringLiteral("emailBody"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->text(), QStringLiteral("(No message body)"));
  // With no attachments the whole section is left out; it is not shown empty.
  EXPECT_FALSE(empty->previewPage()->findChild<QWidget*>(QStringLiteral("emailAttachments")));
}

TEST_F(MsgViewerTest, AFailedPreviewOffersRetryAndIsLogged) {
  putAssessment("T1");
  // Only the file is registered and no preview is stored under its id, so the first load must
  // fail.
  putFile("T1", "missing");
  auto viewer = open(QStringLiteral("missing"));
  ASSERT_EQ(viewer->shown(), MsgFileViewer::Shown::error);
  // Only the prefix is compared, as the rest of the text depends on how the request failed.
  EXPECT_TRUE(viewer->errorText()->startsWith(QStringLiteral("Failed to load email preview: ")));
  EXPECT_EQ(logged("Failed to load MSG preview: "), 1);
  EXPECT_EQ(logged("\"fileId\":\"missing\""), 1);
  ASSERT_TRUE(viewer->errorView()->retryButton());
  // The preview has to be stored before the click, since the retry asks the backend again. The
  // same viewer then moves from error to preview without being rebuilt by its host.
  putPreview("missing", Json{{"subject", "Now there"}});
  viewer->errorView()->retryButton()->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer->shown() == MsgFileViewer::Shown::preview; }));
  EXPECT_EQ(subjectText(*viewer), QStringLiteral("Now there"));
}

TEST_F(MsgViewerTest, AttachmentTypesAndSizes) {
  struct TypeCase {
    const char* name;
    const char* contentType;
    SupportedFileType type;
  };
  // An upper-case extension still counts. "README" has no extension, "scan." has nothing after its
  // dot and ".xyz" is not a known one, so these three take their type from the content type. For
  // "photos.zip" neither source gives a supported type.
  const TypeCase types[] = {{"report.PDF", "", SupportedFileType::pdf},
                            {"README", "text/markdown", SupportedFileType::markdown},
                            {"photos.zip", "application/zip", SupportedFileType::unsupported},
                            {"scan.", "image/png", SupportedFileType::image},
                            {"notes.xyz", "application/pdf", SupportedFileType::pdf}};
  for (const TypeCase& c : types) {
    EXPECT_EQ(msgAttachmentType(MsgAttachment{QString::fromLatin1(c.name), QString::fromLatin1(c.contentType), 0}), c.type) << c.name;
  }
  // The unit is chosen before rounding. 1023 bytes stay in whole bytes and 1024 become "1.0 KB".
  // 1048575 bytes are still below 1024 * 1024, so they are divided by 1024 to 1023.999 and print
  // as "1024.0 KB"; one byte more gives "1.0 MB".
  const std::pair<qint64, const char*> sizes[] = {{0, ""},          {-5, ""},           {1, "1 B"},
                                                  {1023, "1023 B"}, {1024, "1.0 KB"},   {1048575, "1024.0 KB"},
                                                  {1048576, "1.0 MB"}, {1073741824, "1.0 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(msgAttachmentSizeText(bytes), QString::fromLatin1(text)) << bytes;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

class FileViewerDispatchTest : public testsupport::DocumentViewerTest {};

TEST_F(FileViewerDispatchTest, TheTypeComesFromTheContentTypeTheKeyOrTheName) {
  struct Case {
    const char* name;
    const char* contentType;  // "" none
    const char* key;          // "" no stored object
    SupportedFileType type;
  };
  // In the first row the key's .xlsx decides, although the content type starts with text/csv and
  // carries a charset parameter. The second row shows that the case of the key's extension does
  // not matter. In the third, a bare name "csv" without a dot is enough. In the last, the
  // unhelpful .bin key does not stop the item from being msg.
  const Case cases[] = {{"rates", "text/csv; charset=utf-8", "k/rates.xlsx", SupportedFileType::xlsx},
                        {"drawings", "", "k/DRAWINGS.PDF", SupportedFileType::pdf},
                        {"csv", "", "k/blob", SupportedFileType::csv},
                        {"notes.md", "", "", SupportedFileType::markdown},
                        {"mail.msg", "application/vnd.ms-outlook", "k/x.bin", SupportedFileType::msg}};
  for (const Case& c : cases) {
    FileViewerItem item;
    item.id = QStringLiteral("f");
    item.name = QString::fromLatin1(c.name);
    // Without a key the item keeps a null s3Object, so detection has only the name to go by.
    if (*c.key) {
      Json json{{"id", "o"}, {"bucket", "kestrova-files"}, {"key", c.key}};
      // The field is left out of the JSON when there is no content type, so the object is parsed
      // without one.
      if (*c.contentType) json["contentType"] = c.contentType;
      item.s3Object = std::make_shared<brenk::S3Object>(brenk::S3Object::fromJson(json));
    }
    EXPECT_EQ(FileViewer::detectFileType(item), c.type) << c.name;
  }
}

TEST_F(FileViewerDispatchTest, EachHostGetsTheViewerAndActionsItAsksFor) {
  putAssessment("T1");
  const auto md = store("docs/n.md", "# Notes", "text/markdown");
  const auto png = store("docs/p.png", pngOf({4, 4}), "image/png");
  const auto bin = store("docs/b.bin", "raw");
  // Host that builds its inputs with the assessmentFile factory. It has no way to pass a download
  // callback here, and its markdown opens read-only.
  auto estimation = [&](const brenk::AssessmentFile& file) {
    return FileViewerInputs::assessmentFile(QStringLiteral("T1"), file, 0, [](int) {}, [](int) {}, [](const QStringList&) {},
                                            [] {});
  };
  // Host that fills the struct by hand: it adds a download callback and asks for editable
  // markdown. The differences checked below come from these inputs, as both hosts get the same
  // files.
  auto preview = [&](const brenk::AssessmentFile& file) {
    FileViewerInputs inputs;
    inputs.assessmentId = QStringLiteral("T1");
    inputs.item = FileViewerItem::fromAssessmentFile(file);
    inputs.onDownload = [] {};
    inputs.markdownMode = FileViewerMarkdownMode::editable;
    return inputs;
  };
  const auto mdFile = fileOf(QStringLiteral("md"), QStringLiteral("n.md"), md);
  FileViewer readOnly(container(), estimation(mdFile));
  EXPECT_TRUE(qobject_cast<MarkdownFileViewer*>(readOnly.content()));
  FileViewer editable(container(), preview(mdFile));
  EXPECT_TRUE(qobject_cast<EditableMarkdownFileViewer*>(editable.content()));

  const auto pngFile = fileOf(QStringLiteral("png"), QStringLiteral("p.png"), png);
  FileViewer imageInTab(container(), estimation(pngFile));
  FileViewer imageInPreview(container(), preview(pngFile));
  // Compares both text and tooltip, so the button is found whether it shows a caption or only an
  // icon. The static_cast requires an ImageFileViewer, so call this only for image content.
  auto hasMeasure = [](QWidget* viewer) {
    for (QWidget* action : static_cast<ImageFileViewer*>(viewer)->toolbar()->actions()) {
      if (auto* button = qobject_cast<QAbstractButton*>(action); button && (button->text() == QStringLiteral("Measure") || button->toolTip() == QStringLiteral("Measure"))) return true;
    }
    return false;
  };
  ASSERT_TRUE(qobject_cast<ImageFileViewer*>(imageInTab.content()));
  EXPECT_TRUE(hasMeasure(imageInTab.content()));
  EXPECT_FALSE(hasMeasure(imageInPreview.content()));

  const auto binFile = fileOf(QStringLiteral("bin"), QStringLiteral("b.bin"), bin);
  FileViewer unsupportedInTab(container(), estimation(binFile));
  FileViewer unsupportedInPreview(container(), preview(binFile));
  // A null downloadButton() means the viewer offers no download, which is the case when the host
  // gave no callback for it.
  auto hasDownload = [](QWidget* viewer) { return static_cast<UnsupportedFileViewer*>(viewer)->downloadButton() != nullptr; };
  ASSERT_TRUE(qobject_cast<UnsupportedFileViewer*>(unsupportedInTab.content()));
  EXPECT_FALSE(hasDownload(unsupportedInTab.content()));
  EXPECT_TRUE(hasDownload(unsupportedInPreview.content()));
}

TEST_F(FileViewerDispatchTest, TheSameIdKeepsItsTypeAndAPhotoItemNeedsAFile) {
  putAssessment("T1");
  const auto csv = store("docs/q.csv", "a,b\n1,2\n", "text/csv");
  std::vector<int> counts;
  auto inputsFor = [&](std::shared_ptr<brenk::S3Object> object) {
    // The page callback and the last one are null here, so the viewer also has to work for a host
    // that takes only the counts and sheet names.
    return FileViewerInputs::assessmentFile(QStringLiteral("T1"), fileOf(QStringLiteral("same"), QStringLiteral("q.csv"), object), 0,
                                            nullptr, [&](int count) { counts.push_back(count); }, [](const QStringList&) {}, nullptr);
  };
  FileViewer viewer(container(), inputsFor(csv));
  ASSERT_EQ(viewer.fileType(), SupportedFileType::csv);
  QWidget* first = viewer.content();
  // The same id under another content type keeps the type and the viewer.
  auto renamed = std::make_shared<brenk::S3Object>(*csv);
  renamed->contentType = QStringLiteral("application/pdf");
  viewer.setInputs(inputsFor(renamed));
  EXPECT_EQ(viewer.fileType(), SupportedFileType::csv);
  // The same pointer proves that the content widget was kept and not replaced by a new one of the
  // same class.
  EXPECT_EQ(viewer.content(), first);
  EXPECT_TRUE(testsupport::waitUntil([&] { return !counts.empty(); }));

  // This item comes from an image and so has no AssessmentFile behind it. With the name "Roof.md"
  // it ends in the error state and not in a viewer.
  brenk::AssessmentImage image(QStringLiteral("img-1"));
  image.name = QStringLiteral("Roof.md");
  FileViewerInputs photo;
  photo.item = FileViewerItem::fromAssessmentImage(image);
  FileViewer photoViewer(container(), photo);
  auto* error = qobject_cast<brenk::ViewerErrorState*>(photoViewer.content());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text(), QStringLiteral("This viewer requires an AssessmentFile source."));
}

TEST_F(FileViewerDispatchTest, APdfOpensInTheDocumentViewerWhichReportsItsPagesAndFollowsThePageAskedFor) {
  putAssessment("T1");
  // The two documents have different page counts, 3 and 2, so a reported total also tells which
  // one was loaded. The size is A4 in points.
  const auto plan = store("docs/plan.pdf", testsupport::samplePlanPdf(QSizeF(595, 842), 3), "application/pdf");
  const auto other = store("docs/other.pdf", testsupport::samplePlanPdf(QSizeF(595, 842), 2), "application/pdf");
  std::vector<int> totals;
  std::vector<int> shown;
  auto inputsFor = [&](const brenk::AssessmentFile& file, int page) {
    return FileViewerInputs::assessmentFile(
        QStringLiteral("T1"), file, page, [&](int p) { shown.push_back(p); }, [&](int n) { totals.push_back(n); },
        [](const QStringList&) {}, [] {});
  };
  const auto planFile = fileOf(QStringLiteral("plan"), QStringLiteral("plan.pdf"), plan);
  FileViewer viewer(container(), inputsFor(planFile, 1));
  auto* pdf = qobject_cast<DocumentViewer*>(viewer.content());
  ASSERT_NE(pdf, nullptr);
  ASSERT_TRUE(testsupport::waitUntil([&] { return pdf->shown() == DocumentViewer::Shown::pages; }));
  // Comparing the whole vector shows that the total was reported once for the load, not once per
  // page.
  EXPECT_EQ(totals, std::vector<int>{3});
  EXPECT_EQ(pdf->currentPage(), 1);

  // The host moving to another page keeps the viewer; another file gets its own.
  viewer.setInputs(inputsFor(planFile, 2));
  EXPECT_EQ(viewer.content(), pdf);
  EXPECT_EQ(pdf->currentPage(), 2);
  // The page callback also fires for a page the host itself asked for, so a host must cope with
  // hearing its own choice back.
  EXPECT_EQ(shown.back(), 2);
  viewer.setInputs(inputsFor(fileOf(QStringLiteral("other"), QStringLiteral("other.pdf"), other), 0));
  auto* second = qobject_cast<DocumentViewer*>(viewer.content());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, pdf);
  // The new viewer loads its own document, so its total of 2 can be expected only after this wait.
  ASSERT_TRUE(testsupport::waitUntil([&] { return second->shown() == DocumentViewer::Shown::pages; }));
  EXPECT_EQ(totals.back(), 2);
}

}  // namespace
