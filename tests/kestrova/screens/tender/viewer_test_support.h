#pragma once

#include <QtEndian>
#include <memory>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "tests/brenk_common/services/storage_test_support.h"
#include "tests/support/run_sync.h"

namespace testsupport {

// File viewers against the stand-in's storage: files are stored under keys of the test's choice.
class ViewerTest : public StorageTest {
 protected:
  // Stores the bytes at `key` and gives the stored object's record.
  std::shared_ptr<brenk::S3Object> store(const QString& key, const QByteArray& bytes, const QString& contentType = {}) {
    runSync(brenk::S3Client::shared()->putObject(key, bytes));
    brenk::Json json{{"id", ("obj-" + key).toStdString()}, {"bucket", "kestrova-files"}, {"key", key.toStdString()}};
    if (!contentType.isEmpty()) json["contentType"] = contentType.toStdString();
    return std::make_shared<brenk::S3Object>(brenk::S3Object::fromJson(json));
  }

  static brenk::AssessmentFile fileOf(const QString& id, const QString& name, std::shared_ptr<brenk::S3Object> object) {
    brenk::AssessmentFile file;
    file.id = id;
    file.name = name;
    file.file = std::move(object);
    return file;
  }

  // Two seconds of 8 kHz mono silence as a WAV file.
  static QByteArray silentWav() {
    const quint32 samples = 16000;
    QByteArray bytes("RIFF");
    auto u32 = [&](quint32 v) {
      v = qToLittleEndian(v);
      bytes.append(reinterpret_cast<const char*>(&v), 4);
    };
    auto u16 = [&](quint16 v) {
      v = qToLittleEndian(v);
      bytes.append(reinterpret_cast<const char*>(&v), 2);
    };
    u32(36 + samples * 2);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(samples * 2);
    bytes.append(QByteArray(samples * 2, '\0'));
    return bytes;
  }
};

}  // namespace testsupport
