#pragma once

#include <QByteArray>
#include <QList>
#include <memory>

#include "brenk_common/config.h"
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
    // Uploaded files go to the stand-in storage's bucket.
    brenk::Config::applyOverrides(brenk::Json{{"bucket", "kestrova-files"}});
    const brenk::Json ann = knowAnnBySignInSubject();
    const brenk::Json photos{{"id", "demo-photos"}, {"name", "Kitchen photos"}};
    standin().store().put("assessments", "demo-photos", photos);
    const brenk::Json role =
        standin::routes::newRole(ann, "OWNER", "ASSESSMENT", "assessment", standin::routes::refTo(photos));
    standin().store().put("assessment-user-roles", role["id"].get<std::string>(), role);
    standin::seedDemoTickets(standin(), ann);
  }
  void TearDown() override {
    brenk::FilePickerLock::setPicker(nullptr);
    ShellTest::TearDown();
  }

  // The file dialog answers with these files.
  class ScriptedPicker : public brenk::FilePicker {
   public:
    QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
      ++asked;
      co_return std::optional<QList<brenk::PickedFile>>(answer);
    }
    QList<brenk::PickedFile> answer;
    int asked = 0;  // how often the file dialog was opened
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
