#pragma once

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "tests/kestrova/services/providers/tender_workspace_test_support.h"

namespace testsupport {

// Viewers of a document workspace against the stand-in: a signed-in account (for the service's
// records) and storage, with files stored under keys of the test's choice.
class DocumentViewerTest : public TenderWorkspaceTest {
 protected:
  std::shared_ptr<brenk::S3Object> store(const QString& key, const QByteArray& bytes, const QString& contentType = {}) {
    runSync(brenk::S3Client::shared()->putObject(key, bytes));
    brenk::Json json{{"id", ("obj-" + key).toStdString()}, {"bucket", "kestrova-files"}, {"key", key.toStdString()}};
    if (!contentType.isEmpty()) json["contentType"] = contentType.toStdString();
    return std::make_shared<brenk::S3Object>(brenk::S3Object::fromJson(json));
  }
  static brenk::AssessmentFile fileOf(const QString& id, std::optional<QString> name,
                                      std::shared_ptr<brenk::S3Object> object = nullptr) {
    brenk::AssessmentFile file;
    file.id = id;
    file.name = std::move(name);
    file.file = std::move(object);
    return file;
  }
  static QByteArray pngOf(const QSize& size, const QColor& colour = QColor(0x60, 0x90, 0xC0)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  // A PDF of A4 pages, each with its number.
  static QByteArray pdfOf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      painter.drawText(100, 100, QStringLiteral("Page %1").arg(page + 1));
    }
    painter.end();
    return bytes;
  }
  // How many requests the stand-in saw for the method and path.
  std::size_t seen(const std::string& method, const std::string& path) {
    return standin().requests(method, path).size();
  }
};

}  // namespace testsupport
