#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>

#include "brenk_common/text/markdown_rich_editor_controller.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_document_view.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/markdown_image_slots.h"
#include "kestrova/widgets/markdown_rich_editor.h"
#include "tests/kestrova/screens/tender/document_viewer_test_support.h"

namespace {

using namespace kestrova;
using brenk::Json;
using Kind = MarkdownImageLook::Kind;

class MarkdownViewersTest : public testsupport::DocumentViewerTest {
 protected:
  // The id names both the file record and the stored object, so two files in one test need
  // different ids. Loading may end in an error too, and a timeout only records a failure, so
  // callers check shown() themselves.
  std::unique_ptr<MarkdownFileViewer> open(const QString& id, const QByteArray& bytes) {
    auto viewer = std::make_unique<MarkdownFileViewer>(container(), fileOf(id, id + ".md", store("docs/" + id + ".md", bytes)));
    viewer->resize(700, 900);
    viewer->show();
    EXPECT_TRUE(testsupport::waitUntil([&] { return viewer->shown() != MarkdownFileViewer::Shown::loading; }, std::chrono::seconds(10)));
    return viewer;
  }
  // Waits until no image of the page is loading any more.
  static void settle(MarkdownFileViewer& viewer) {
    // Null slots are skipped and a page without slots passes at once, so callers assert the number
    // of images themselves. A slot counts as finished with a message as well as with a picture.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
          for (MarkdownImageSlot* slot : viewer.documentView()->imageSlots()) {
            if (slot && slot->look().kind == Kind::loading) return false;
          }
          return true;
        },
        std::chrono::seconds(10)));
  }
};

TEST_F(MarkdownViewersTest, PhotoAddressesLookTheirRecordUpOnceAndShowWhatTheyFind) {
  // This record exists but has no image entry, so its lookup succeeds and finds nothing to show.
  // The uid nope further down has no record at all, which gives a different message.
  standin().store().put("assessment-images", "7d1e", Json{{"id", "7d1e"}, {"name", "No picture"}});
  standin().store().put("assessment-images", "p-ok",
                        Json{{"id", "p-ok"},
                             {"name", "Roof"},
                             {"image", Json{{"id", "obj-p-ok"}, {"bucket", "kestrova-files"}, {"key", "photos/p-ok.png"}}}});
  store("photos/p-ok.png", pngOf({40, 20}, Qt::red));
  standin().clearRequests();
  auto viewer = open("photos", "# Photos\n\n![Roof](assessment-image:7d1e#600x400)\n\n![Bare](assessment-image:)\n\n"
                               "![Upper](ASSESSMENT-IMAGE:p-ok)\n\n![Gone](assessment-image:nope)\n");
  ASSERT_EQ(viewer->shown(), MarkdownFileViewer::Shown::document);
  settle(*viewer);
  const QList<MarkdownImageSlot*> images = viewer->documentView()->imageSlots();
  ASSERT_EQ(images.size(), 4);
  EXPECT_EQ(seen("GET", "/go-api/assessment-images/7d1e"), 1u);
  EXPECT_EQ(images[0]->look().kind, Kind::message);
  EXPECT_EQ(images[0]->look().message, QStringLiteral("Image not found"));
  EXPECT_EQ(images[0]->look().altText, QStringLiteral("Roof"));
  // The bare prefix names nothing and asks for nothing.
  EXPECT_EQ(images[1]->look().message, QStringLiteral("Missing image reference"));
  EXPECT_EQ(seen("GET", "/go-api/assessment-images/"), 0u);
  // An upper-case scheme is a photo all the same; its stored picture is shown.
  EXPECT_EQ(seen("GET", "/go-api/assessment-images/p-ok"), 1u);
  EXPECT_TRUE(testsupport::waitUntil([&] { return images[2]->look().kind == Kind::picture; }, std::chrono::seconds(10)));
  EXPECT_EQ(images[2]->look().picture.pixelColor(5, 5), QColor(Qt::red));
  // A lookup that fails says so and is logged with the uid.
  EXPECT_EQ(images[3]->look().message, QStringLiteral("Unable to load image"));
  EXPECT_EQ(logged("Failed to load assessment image nope: "), 1);
  // The picture fills the frame's width with its aspect kept (small pictures are enlarged).
  const QImage drawn = viewer->documentView()->renderedImage(2);
  const int width = viewer->documentView()->frameWidth();
  EXPECT_EQ(drawn.width(), width);
  // The source is 40 by 20, so the height is half the width, plus the 16 pixels the rendered image
  // has beyond the picture itself. A frame 600 wide gives 600 by 316.
  EXPECT_EQ(drawn.height(), width / 2 + 16);
  // Message boxes are as wide as the frame and at least 180 high.
  EXPECT_EQ(viewer->documentView()->renderedImage(0).width(), width);
  EXPECT_GE(viewer->documentView()->renderedImage(0).height(), 180 + 16);
}

TEST_F(MarkdownViewersTest, OtherAddressesLoadOnlyFromTheWebResourcesAndImageData) {
  QTemporaryDir dir;
  const QString local = dir.filePath(QStringLiteral("notes.png"));
  {
    // The file really exists, so its refusal below cannot come from a missing file. The inner
    // block closes it, which writes out the buffered bytes before the viewer opens.
    QFile out(local);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pngOf({8, 8}));
  }
  const QByteArray png64 = pngOf({10, 10}, Qt::green).toBase64();
  const QString web = baseUrl() + QStringLiteral("/demo-pictures/chart.png");
  standin().clearRequests();
  const QByteArray text = "![Chart](images/chart.png)\n\n![Local](file://" + local.toUtf8() +
                          ")\n\n![Data](data:image/png;base64," + png64 + ")\n\n![Plain](data:text/plain;base64,aGVsbG8=)\n\n"
                          "![Web](" + web.toUtf8() + ")\n\n![Broken](data:image/png;base64,bm90IGEgcGljdHVyZQ==)\n";
  auto viewer = open("other", text);
  settle(*viewer);
  const QList<MarkdownImageSlot*> images = viewer->documentView()->imageSlots();
  ASSERT_EQ(images.size(), 6);
  struct Case {
    int index;
    Kind kind;
    const char* message;
  };
  // A picture has an empty message, so each row checks both fields. Row 3 is data of a type that
  // is not an image, and row 5 claims to be a PNG but cannot be shown as one; both end in the same
  // message as the refused addresses.
  const Case cases[] = {{0, Kind::message, "Unable to display image"}, {1, Kind::message, "Unable to display image"},
                        {2, Kind::picture, ""},                        {3, Kind::message, "Unable to display image"},
                        {4, Kind::picture, ""},                        {5, Kind::message, "Unable to display image"}};
  for (const Case& c : cases) {
    EXPECT_EQ(images[c.index]->look().kind, c.kind) << c.index;
    EXPECT_EQ(images[c.index]->look().message, QString::fromLatin1(c.message)) << c.index;
  }
  EXPECT_EQ(images[0]->look().altText, QStringLiteral("Chart"));
  EXPECT_EQ(images[2]->look().picture.pixelColor(2, 2), QColor(Qt::green));
  // The web picture went out without the session's credentials.
  const auto fetched = standin().requests("GET", "/demo-pictures/chart.png");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_FALSE(fetched[0].hasHeader("Authorization"));
  EXPECT_FALSE(fetched[0].hasHeader("Cookie"));
  // Nothing else was asked for: the relative address was not turned into a request.
  EXPECT_EQ(seen("GET", "/images/chart.png"), 0u);
}

TEST_F(MarkdownViewersTest, AddressParsingHelpers) {
  EXPECT_EQ(assessmentImageUid(QUrl(QStringLiteral("assessment-image:7d1e"))), QStringLiteral("7d1e"));
  EXPECT_EQ(assessmentImageUid(QUrl(QStringLiteral("assessment-image: 7d1e "))), QStringLiteral("7d1e"));
  EXPECT_EQ(assessmentImageUid(QUrl(QStringLiteral("assessment-image:"))), QString());
  // The media type comes back in lower case, however the address spelt it.
  const auto data = parseDataAddress(QUrl(QStringLiteral("data:image/PNG;base64,aGk=")));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->mediaType, QStringLiteral("image/png"));
  EXPECT_EQ(data->bytes, QByteArray("hi"));
  // Data that is not base64 gives no value at all rather than an entry with empty bytes, and so
  // does an address of another scheme.
  EXPECT_FALSE(parseDataAddress(QUrl(QStringLiteral("data:image/png;base64,%%%"))));
  EXPECT_FALSE(parseDataAddress(QUrl(QStringLiteral("https://example.com/a.png"))));
}

TEST_F(MarkdownViewersTest, LoadFailuresAndBlankFilesInBothViewers) {
  // In UTF-8 the byte C3 opens a two-byte sequence, and 28, an opening parenthesis, cannot
  // continue it. Both viewers must report this as a load failure instead of showing replacement
  // characters.
  const QByteArray invalid("# Notes \xC3\x28 broken", 18);
  auto readOnly = open("bad", invalid);
  EXPECT_EQ(readOnly->shown(), MarkdownFileViewer::Shown::error);
  EXPECT_TRUE(readOnly->errorText()->startsWith(QStringLiteral("Failed to load file: "))) << readOnly->errorText()->toStdString();
  auto blank = open("blank", "  \n\n ");
  EXPECT_EQ(blank->shown(), MarkdownFileViewer::Shown::document);
  EXPECT_TRUE(blank->documentView()->toPlainText().trimmed().isEmpty());
  // Without a stored object there is nothing to show.
  MarkdownFileViewer missing(container(), fileOf(QStringLiteral("none"), QStringLiteral("none.md")));
  // No events are processed between the constructor and this check, so the message must already be
  // set during construction.
  EXPECT_EQ(missing.errorText(), QStringLiteral("File not available"));

  auto editable = [&](const QString& id, const QByteArray& bytes) {
    FileViewerItem item = FileViewerItem::fromAssessmentFile(fileOf(id, id + ".md", store("docs/" + id + ".md", bytes)));
    auto viewer = std::make_unique<EditableMarkdownFileViewer>(item);
    EXPECT_TRUE(testsupport::waitUntil([&] { return viewer->shown() != EditableMarkdownFileViewer::Shown::loading; }));
    return viewer;
  };
  auto badEditor = editable("bad-e", invalid);
  ASSERT_EQ(badEditor->shown(), EditableMarkdownFileViewer::Shown::error);
  EXPECT_TRUE(badEditor->errorText()->startsWith(QStringLiteral("Failed to load markdown: ")));
  auto blankEditor = editable("blank-e", " \n");
  ASSERT_EQ(blankEditor->shown(), EditableMarkdownFileViewer::Shown::editor);
  // A text document never has fewer than one block, so 1 means empty here. The check on the text
  // does no trimming, unlike the one for the read-only viewer: the blank and the line break must
  // not survive in the editor.
  EXPECT_EQ(blankEditor->controller()->document()->blockCount(), 1);
  EXPECT_TRUE(blankEditor->controller()->document()->toPlainText().isEmpty());
}

TEST_F(MarkdownViewersTest, TheEditableViewerDropsEditsWhenGivenAnotherFile) {
  auto itemOf = [&](const QString& id, const QByteArray& bytes) {
    return FileViewerItem::fromAssessmentFile(fileOf(id, id + ".md", store("docs/" + id + ".md", bytes)));
  };
  EditableMarkdownFileViewer viewer(itemOf(QStringLiteral("first"), "# First\n\nOriginal text"));
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() == EditableMarkdownFileViewer::Shown::editor; }));
  // A QPointer turns null when its object is deleted, which lets the last check accept a
  // controller that is already gone as well as one that is disposed but still in memory.
  QPointer<brenk::MarkdownRichEditorController> firstController = viewer.controller();
  viewer.editor()->textEdit()->append(QStringLiteral("An unsaved edit"));
  EXPECT_TRUE(viewer.controller()->markdown().contains(QStringLiteral("An unsaved edit")));
  viewer.setItem(itemOf(QStringLiteral("second"), "Second file"));
  // setItem has to leave the editor state before it returns, or the first file's editor would
  // satisfy this wait at once.
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() == EditableMarkdownFileViewer::Shown::editor; }));
  EXPECT_TRUE(viewer.controller()->markdown().contains(QStringLiteral("Second file")));
  EXPECT_FALSE(viewer.controller()->markdown().contains(QStringLiteral("An unsaved edit")));
  // The first file's editor is disposed, not kept beside the new one.
  EXPECT_TRUE(firstController.isNull() || firstController->isDisposed());
}

TEST_F(MarkdownViewersTest, ALoadOvertakenByAnotherFileIsIgnored) {
  const auto slow = store("docs/slow.md", "Slow text");
  const auto fast = store("docs/fast.md", "Fast text");
  standin().injectFault(standin::FaultKind::Delay, "GET", "/s3/kestrova-files/docs/slow\\.md", 1, std::chrono::milliseconds(600));
  MarkdownFileViewer viewer(container(), fileOf(QStringLiteral("slow"), QStringLiteral("slow.md"), slow));
  viewer.setFile(fileOf(QStringLiteral("fast"), QStringLiteral("fast.md"), fast));
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() == MarkdownFileViewer::Shown::document; }));
  // The document shows as soon as the fast file is in, while the slow answer is still under way.
  // Running events for 900 ms, longer than the 600 ms delay, lets that late answer arrive, and
  // only then does the text prove that it was dropped.
  testsupport::processEventsFor(std::chrono::milliseconds(900));
  EXPECT_EQ(viewer.text(), QStringLiteral("Fast text"));
}

}  // namespace
