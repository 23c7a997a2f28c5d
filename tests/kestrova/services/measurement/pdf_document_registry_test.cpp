/*
 * Checks that holders of one PDF share a single loaded document and that it goes away with the
 * last of them. The registry finds a document by a source name made of the file id and the storage
 * key, counts the loads it starts and the documents it holds, and loads asynchronously, so the
 * tests wait before they read pages or errors. Those counts span the whole process, which is why
 * they are compared with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

#include "brenk_common/models/s3_object.h"
#include "kestrova/services/measurement/pdf_document_registry.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using namespace kestrova;

namespace {

QByteArray registryTestPdf(int pages) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  QPainter painter(&writer);
  // The writer already stands on a first page, so newPage runs only from the second on: three
  // pages need two calls.
  for (int page = 0; page < pages; ++page) {
    if (page > 0) writer.newPage();
    painter.drawText(200, 200, QStringLiteral("Page %1").arg(page + 1));
  }
  // Ending the painter makes the writer complete the PDF in the buffer; before that the bytes are
  // not a whole document.
  painter.end();
  return bytes;
}

AssessmentFile registryTestFile(const QString& id, const std::optional<QString>& key) {
  Json json{{"id", id.toStdString()}, {"name", "plan.pdf"}};
  // Without a key there is no stored object at all. The object's own id depends on the file id
  // only, so two files with different keys differ in nothing but the key.
  if (key) json["file"] = Json{{"id", "o-" + id.toStdString()}, {"bucket", "b"}, {"key", key->toStdString()}};
  return AssessmentFile::fromJson(json);
}

TEST(PdfDocumentRegistry, SourceNamesJoinTheFileIdAndTheStorageKey) {
  EXPECT_EQ(pdfSourceNameForFile(registryTestFile("f1", QStringLiteral("content/sha256/ab12"))),
            QStringLiteral("assessment-file:f1:content/sha256/ab12"));
  // The last colon stays when there is no key.
  EXPECT_EQ(pdfSourceNameForFile(registryTestFile("f1", std::nullopt)), QStringLiteral("assessment-file:f1:"));
}

TEST(PdfDocumentRegistry, HoldersOfTheSameFileShareOneLoad) {
  const QByteArray bytes = registryTestPdf(3);
  const AssessmentFile file = registryTestFile("shared", QStringLiteral("content/sha256/aa"));
  const int loadsBefore = sharedPdfDocumentLoadCount();

  PdfDocumentRef viewer = pdfDocumentRefForFile(file, bytes);
  // The file is built anew and the first load has not been waited for, so sharing must rest on the
  // name and must work while a load is under way.
  PdfDocumentRef navigator = pdfDocumentRefForFile(registryTestFile("shared", QStringLiteral("content/sha256/aa")), bytes);
  testsupport::runSync(waitUntilLoaded(viewer));
  EXPECT_EQ(viewer.get(), navigator.get());
  EXPECT_EQ(sharedPdfDocumentLoadCount() - loadsBefore, 1);
  EXPECT_TRUE(viewer->isReady());
  EXPECT_EQ(viewer->pageCount(), 3);
  EXPECT_FALSE(viewer->loadError());

  // Another stored object of the same file is another document.
  PdfDocumentRef replaced = pdfDocumentRefForFile(registryTestFile("shared", QStringLiteral("content/sha256/bb")), bytes);
  EXPECT_NE(replaced.get(), viewer.get());
  // The bytes are the same as before, yet the new key alone causes a second load.
  EXPECT_EQ(sharedPdfDocumentLoadCount() - loadsBefore, 2);
}

TEST(PdfDocumentRegistry, TheDocumentIsReleasedWithItsLastHolderAndLoadedAgainAfter) {
  const QByteArray bytes = registryTestPdf(1);
  const AssessmentFile file = registryTestFile("released", QStringLiteral("content/sha256/cc"));
  const int heldBefore = sharedPdfDocumentsHeld();
  // A QPointer doesn't own its object and turns null when that is destroyed, so it can watch the
  // document without being a holder.
  QPointer<QPdfDocument> renderer;
  {
    PdfDocumentRef first = pdfDocumentRefForFile(file, bytes);
    PdfDocumentRef second = pdfDocumentRefForFile(file, bytes);
    renderer = first->document();
    EXPECT_EQ(sharedPdfDocumentsHeld() - heldBefore, 1);
    first.reset();
    EXPECT_FALSE(renderer.isNull());  // the second holder keeps it
  }
  // No event loop runs after the block, so the document must be destroyed at once with its last
  // holder.
  EXPECT_TRUE(renderer.isNull());
  EXPECT_EQ(sharedPdfDocumentsHeld(), heldBefore);

  const int loadsBefore = sharedPdfDocumentLoadCount();
  PdfDocumentRef again = pdfDocumentRefForFile(file, bytes);
  testsupport::runSync(waitUntilLoaded(again));
  EXPECT_EQ(sharedPdfDocumentLoadCount() - loadsBefore, 1);
  EXPECT_EQ(again->pageCount(), 1);
}

TEST(PdfDocumentRegistry, BytesThatAreNoPdfReportTheRenderersError) {
  PdfDocumentRef broken = pdfDocumentRefForFile(registryTestFile("broken", QStringLiteral("k")), QByteArray("%PDF-1.4 garbage"));
  // Waiting ends on failure as well; the outcome is told by isReady and loadError. The bytes begin
  // like a PDF but have no readable content, so no page is counted.
  testsupport::runSync(waitUntilLoaded(broken));
  EXPECT_FALSE(broken->isReady());
  EXPECT_EQ(broken->pageCount(), 0);
  ASSERT_TRUE(broken->loadError());
  EXPECT_FALSE(broken->loadError()->isEmpty());

  PdfDocumentRef empty = pdfDocumentRefForFile(registryTestFile("empty", QStringLiteral("k")), QByteArray());
  testsupport::runSync(waitUntilLoaded(empty));
  ASSERT_TRUE(empty->loadError());
}

TEST(PdfDocumentRegistry, AFileWithoutStoredObjectCannotBeOpened) {
  // Only the file is passed here, without bytes, so there is nothing to load from. The exception
  // comes out when the task is run.
  EXPECT_THROW(testsupport::runSync(openSharedPdfDocument(registryTestFile("nothing", std::nullopt))), std::exception);
}

}  // namespace
