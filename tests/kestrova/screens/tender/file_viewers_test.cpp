#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>

#include "brenk_common/documents/zip_archive.h"
#include "brenk_common/platform/audio/mpv_audio_player.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/audio_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/docx_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_viewer_toolbar.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/image_file_viewer.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/unsupported_file_viewer.h"
#include "kestrova/screens/records/widgets/audio_player_bar.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/screens/tender/viewer_test_support.h"

namespace {

using namespace kestrova;

// A DOCX is a zip archive, and this one holds just the document part. The body is inserted as it
// stands, so it must be well-formed and use the `w:` prefix declared here.
QByteArray docx(const QString& body) {
  return brenk::documents::writeZip(
      {{QStringLiteral("word/document.xml"),
        (QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>") + body +
         QStringLiteral("</w:body></w:document>")).toUtf8()}});
}

QByteArray png(const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0x60, 0x90, 0xC0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The CRC-32 that PNG chunks use, computed bit by bit: it starts with all ones and is inverted at
// the end.
quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : data) {
    // `char` may be signed; without the cast a byte such as 0x89 would be widened to 0xFFFFFF89
    // and disturb the upper bits.
    crc ^= static_cast<quint8>(byte);
    // `0u - (crc & 1u)` is all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header claims `width` × `height` (with a valid checksum) over a tiny body.
QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray bytes = png({1, 1});
  // A PNG starts with 8 signature bytes and the 4-byte length of the first chunk, which puts the
  // chunk's type at offset 12. Within these 17 bytes the width is at 4 and the height at 8, both
  // big-endian.
  QByteArray header = bytes.mid(12, 17);  // "IHDR" and its 13 bytes
  qToBigEndian(width, header.data() + 4);
  qToBigEndian(height, header.data() + 8);
  bytes.replace(12, 17, header);
  // The checksum covers the type and the data but not the length, and is stored right behind them
  // at 12 + 17 = 29. It has to be right, or a decoder could reject the file for its checksum and
  // the claimed size would never be tested.
  const quint32 crc = crc32(header);
  qToBigEndian(crc, bytes.data() + 29);
  return bytes;
}

FileViewerItem itemOf(const QString& id, std::optional<QString> name, std::shared_ptr<brenk::S3Object> object) {
  FileViewerItem item;
  item.id = id;
  item.name = std::move(name);
  item.s3Object = std::move(object);
  return item;
}

class FileViewersTest : public testsupport::ViewerTest {
 protected:
  void SetUp() override {
    testsupport::ViewerTest::SetUp();
    // Must be in place before a viewer creates its player, since the viewer has no parameter for
    // one.
    brenk::AudioPlayer::setFactory([] { return std::make_unique<brenk::MpvAudioPlayer>(QStringLiteral("null")); });
  }
  void TearDown() override {
    brenk::AudioPlayer::setFactory({});
    testsupport::ViewerTest::TearDown();
  }
};

TEST_F(FileViewersTest, WordViewerShowsTheParagraphsOrWhyNot) {
  // One paragraph and one table cell, expected as "Scope\nCell": the cell's text follows in
  // document order on a line of its own.
  const QString body = QStringLiteral(
      "<w:p><w:r><w:t>Scope</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
  struct Case {
    const char* name;
    std::shared_ptr<brenk::S3Object> object;
    DocxFileViewer::Shown shown;
    QString text;
  };
  // A document with only empty paragraphs is not an error; it has a state of its own, apart from a
  // broken archive or a missing file.
  const Case cases[] = {
      {"paragraphs and table cells", store("docs/a.docx", docx(body)), DocxFileViewer::Shown::text, QStringLiteral("Scope\nCell")},
      {"no document part", store("docs/b.docx", brenk::documents::writeZip({{QStringLiteral("x.xml"), "<x/>"}})), DocxFileViewer::Shown::error,
       QStringLiteral("Failed to load document: Document.xml not found in DOCX file")},
      {"paragraphs without text", store("docs/c.docx", docx(QStringLiteral("<w:p/><w:p/>"))), DocxFileViewer::Shown::empty, QString()},
      {"no stored file", nullptr, DocxFileViewer::Shown::error, QStringLiteral("No document file attached")},
  };
  for (const Case& c : cases) {
    DocxFileViewer viewer(fileOf(QString::fromLatin1(c.name), "report.docx", c.object));
    // Stops on any state but loading, so a wrong result is reported by the comparison below and
    // not as a timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() != DocxFileViewer::Shown::loading; })) << c.name;
    EXPECT_EQ(viewer.shown(), c.shown) << c.name;
    EXPECT_EQ(c.shown == DocxFileViewer::Shown::error ? viewer.errorText().value_or(QString()) : viewer.text(), c.text) << c.name;
    EXPECT_EQ(viewer.toolbar()->badgeShown(), QStringLiteral("DOCX"));
  }
}

TEST_F(FileViewersTest, ImageViewerZoomsInSteps) {
  ImageFileViewer viewer(itemOf("i1", QStringLiteral("roof.png"), store("docs/roof.png", png({400, 300}))), {});
  viewer.resize(1000, 700);
  viewer.show();
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() == ImageFileViewer::Shown::picture; }));
  // More calls than needed, to test the limits. In steps of 25 points, two reach 50% from 100% and
  // the third must change nothing; likewise twelve reach 400% below and the thirteenth stays
  // there.
  viewer.zoomOut();
  viewer.zoomOut();
  viewer.zoomOut();
  EXPECT_EQ(viewer.percentageText(), QStringLiteral("50%"));
  viewer.resetZoom();
  for (int i = 0; i < 13; ++i) viewer.zoomIn();
  EXPECT_EQ(viewer.percentageText(), QStringLiteral("400%"));
  viewer.resetZoom();
  EXPECT_EQ(viewer.percentageText(), QStringLiteral("100%"));
  EXPECT_TRUE(viewer.canvas()->viewTransform().isIdentity());

  // The gesture changes the canvas but not the percentage. The next button press starts from the
  // 100% shown and gives exactly 1.25, so nothing of the 1.8 is left in the transform.
  viewer.canvas()->gestureZoom(1.8, QPointF(300, 200));
  EXPECT_EQ(viewer.percentageText(), QStringLiteral("100%")) << "a gesture leaves the percentage";
  viewer.zoomIn();
  EXPECT_EQ(viewer.canvas()->viewTransform(), QTransform::fromScale(1.25, 1.25)) << "the button continues from the scale shown";

  EXPECT_EQ(viewer.toolbar()->actions().size(), 4) << "no Measure without a measure action";
  EXPECT_EQ(viewer.toolbar()->actions().first()->toolTip(), QStringLiteral("Zoom out"));
  // At four bytes a pixel a picture of this size would need 16 GiB, although the file is tiny. The
  // viewer has to refuse it instead of trying to hold it.
  viewer.setItem(itemOf("i2", QStringLiteral("bomb.png"), store("docs/bomb.png", pngClaiming(65536, 65536))));
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() != ImageFileViewer::Shown::loading; }));
  EXPECT_EQ(viewer.shown(), ImageFileViewer::Shown::undecodable) << "a 65536 × 65536 header is refused";
  EXPECT_EQ(viewer.percentageText(), QStringLiteral("125%")) << "another image keeps the zoom";

  int measured = 0;
  ImageFileViewer unattached(itemOf("i3", std::nullopt, nullptr), [&] { ++measured; });
  EXPECT_EQ(unattached.errorText(), QStringLiteral("No image file attached"));
  // When a measure action is given, its button comes before the zoom buttons, and it works even
  // with no image attached.
  EXPECT_EQ(unattached.toolbar()->actions().first()->toolTip(), QStringLiteral("Measure"));
  qobject_cast<QToolButton*>(unattached.toolbar()->actions().first())->click();
  EXPECT_EQ(measured, 1);
}

TEST_F(FileViewersTest, AudioViewerPlaysFromASignedAddress) {
  // Clears what was recorded before, so the count below covers only the viewer without a file.
  standin().clearRequests();
  AudioFileViewer missing(itemOf("a0", QStringLiteral("memo.m4a"), nullptr), {});
  EXPECT_EQ(missing.errorText(), QStringLiteral("Audio file not available"));
  EXPECT_EQ(missing.downloadButton(), nullptr);
  EXPECT_EQ(count("GET", "/"), 0u) << "no address asked for";

  int downloads = 0;
  // Neither the name nor the key has an extension, so the badge falls back to the general word.
  AudioFileViewer viewer(itemOf("a1", QStringLiteral("site visit"), store("content/sha256/abc123", silentWav(), "audio/wav")), [&] { ++downloads; });
  EXPECT_EQ(viewer.toolbar()->badgeShown(), QStringLiteral("AUDIO")) << "a key without a dot";
  ASSERT_TRUE(testsupport::waitUntil([&] { return viewer.shown() != AudioFileViewer::Shown::loading; }));
  ASSERT_EQ(viewer.shown(), AudioFileViewer::Shown::player) << viewer.errorText().value_or(QString()).toStdString();
  AudioPlayerBar* bar = viewer.playerBar();
  // The viewer shows its player before the sound is loaded, and the duration can come later still,
  // so each stage is waited for by itself.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !bar->isLoading(); }, std::chrono::seconds(10)));
  ASSERT_FALSE(bar->errorText()) << bar->errorText()->toStdString();
  ASSERT_TRUE(testsupport::waitUntil([&] { return bar->durationText() == QStringLiteral("00:02"); }));
  EXPECT_TRUE(bar->seekSlider()->isEnabled());
  // The slider counts in milliseconds: two seconds of sound give 2000.
  EXPECT_EQ(bar->seekSlider()->maximum(), 2000);
  viewer.downloadButton()->click();
  EXPECT_EQ(downloads, 1);
}

TEST(AudioPlayerBar, FormatsDurationsInMinutes) {
  EXPECT_EQ(formatPlayerDuration(std::nullopt), QStringLiteral("--:--"));
  // Minutes are not carried over into hours, so 65 minutes read 65:00. In the next case 4503900 ms
  // are 75 minutes, 3 seconds and 900 ms; the rest is cut off, not rounded up to 75:04.
  EXPECT_EQ(formatPlayerDuration(65 * 60 * 1000), QStringLiteral("65:00"));
  EXPECT_EQ(formatPlayerDuration((75 * 60 + 3) * 1000 + 900), QStringLiteral("75:03"));
}

TEST_F(FileViewersTest, UnsupportedViewerOffersADownloadOnlyWithAnAction) {
  UnsupportedFileViewer plain(itemOf("u1", QStringLiteral("archive"), store("content/sha256/ff00", "x")), {});
  EXPECT_EQ(plain.detectedType(), SupportedFileType::unsupported);
  EXPECT_EQ(plain.toolbar()->badgeShown(), QStringLiteral("FILE"));
  EXPECT_EQ(plain.downloadButton(), nullptr);
  // Without a name the label comes from the key, and it is whatever follows the last dot of the
  // whole key, even when that dot is in a folder's name.
  EXPECT_EQ(fileExtensionLabel(itemOf("u", std::nullopt, store("my.folder/file", "x")), QStringLiteral("file")), QStringLiteral("folder/file"));
  int downloads = 0;
  // The item has no name either, so the badge DWG is taken from the key docs/plan.dwg.
  UnsupportedFileViewer offered(itemOf("u2", std::nullopt, store("docs/plan.dwg", "x")), [&] { ++downloads; });
  EXPECT_EQ(offered.toolbar()->badgeShown(), QStringLiteral("DWG"));
  ASSERT_NE(offered.downloadButton(), nullptr);
  offered.downloadButton()->click();
  EXPECT_EQ(downloads, 1);
}

TEST(FileViewerToolbar, TheTypeIconCopiesTheFileId) {
  QStringList toasts;
  QObject watching;  // the connection ends with the test
  QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &watching,
                   [&](ToastKind, const QString& message) { toasts.append(message); });
  // The clipboard is shared, so a known text is put there first; finding it unchanged proves that
  // a click without a file id copies nothing.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  FileViewerToolbar empty({QString(), QString(), QStringLiteral("File"), SupportedFileType::pdf, std::nullopt});
  empty.typeIcon()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(toasts.isEmpty());
  EXPECT_EQ(empty.titleText(), QString()) << "an empty name is not replaced by the fallback";

  // A missing name, unlike an empty one, is replaced by the fallback title. The badge given here
  // is shown in capitals and wins over the CSV type.
  FileViewerToolbar toolbar({QStringLiteral("file-42"), std::nullopt, QStringLiteral("Spreadsheet"), SupportedFileType::csv, QStringLiteral("md")});
  EXPECT_EQ(toolbar.titleText(), QStringLiteral("Spreadsheet"));
  EXPECT_EQ(toolbar.badgeShown(), QStringLiteral("MD"));
  toolbar.typeIcon()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("file-42"));
  // Compares the whole list, so a second toast would fail as well.
  EXPECT_EQ(toasts, QStringList{QStringLiteral("Copied file UID: file-42")});
}

}  // namespace
