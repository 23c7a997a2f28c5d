#pragma once

#include <QByteArray>
#include <QList>
#include <memory>

#include "brenk_common/config.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/services/file_picker_lock.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed_tickets.h"
#include "tools/standin/route_support.h"

namespace testsupport {

// The program's window over a session of Ann, who has the demo account's support tickets and
// the "Kitchen photos" assessment they refer to.
class TicketsShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The service knows Ann by her sign-in subject.
    brenk::Json ann = *standin().store().get("users", "u-ann");
    ann["cognitoId"] = standin().identity().userRecord(kAnn)->value("sub", brenk::Json());
    standin().store().put("users", "u-ann", ann);
    const brenk::Json photos{{"id", "demo-photos"}, {"name", "Kitchen photos"}};
    standin().store().put("assessments", "demo-photos", photos);
    const brenk::Json role =
        standin::routes::newRole(ann, "OWNER", "ASSESSMENT", "assessment", standin::routes::refTo(photos));
    standin().store().put("assessment-user-roles", role["id"].get<std::string>(), role);
    standin::seedDemoTickets(standin(), ann);
  }
  void TearDown() override {
    brenk::S3Client::setShared(nullptr);
    brenk::FilePickerLock::setPicker(nullptr);
    ShellTest::TearDown();
  }

  // Files go to the stand-in's object storage.
  void useStandinStorage() {
    brenk::Config::applyOverrides(brenk::Json{{"bucket", "kestrova-files"}});
    brenk::S3Client::Settings storage;
    storage.endpoint = url(QStringLiteral("/s3"));
    storage.region = QString::fromStdString(standin().identity().settings().region);
    storage.bucket = QStringLiteral("kestrova-files");
    const QString keyId = QString::fromStdString(standin().options().s3AccessKeyId);
    const QString secret = QString::fromStdString(standin().options().s3SecretKey);
    brenk::S3Client::setShared(std::make_shared<brenk::S3Client>(
        storage, [keyId, secret]() -> QCoro::Task<brenk::sigv4::Credentials> {
          co_return brenk::sigv4::Credentials{keyId, secret, {}};
        }));
  }

  // The file dialog answers with these files.
  class ScriptedPicker : public brenk::FilePicker {
   public:
    QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
      co_return std::optional<QList<brenk::PickedFile>>(answer);
    }
    QList<brenk::PickedFile> answer;
  };
  std::shared_ptr<ScriptedPicker> scriptPicks(QList<brenk::PickedFile> files) {
    auto picker = std::make_shared<ScriptedPicker>();
    picker->answer = std::move(files);
    brenk::FilePickerLock::setPicker(picker);
    return picker;
  }
  static brenk::PickedFile pickedFile(const char* name, const QByteArray& bytes) {
    brenk::PickedFile file;
    file.name = QString::fromUtf8(name);
    file.size = bytes.size();
    file.bytes = bytes;
    return file;
  }
};

}  // namespace testsupport
