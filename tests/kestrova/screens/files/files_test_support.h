#pragma once

#include <QLineEdit>
#include <QTemporaryDir>

#include "brenk_common/services/file_download.h"
#include "brenk_common/utils/clock.h"
#include "tests/support/fake_clock.h"
#include "kestrova/screens/files/global_files_screen.h"
#include "kestrova/screens/files/widgets/files_toolbar.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/screens/files/widgets/library_tile_view.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

namespace testsupport {

// Saves to a path inside the test's folder and remembers the suggested names.
class FilesSaveDialog : public brenk::SaveFileDialog {
 public:
  QString folder;
  QStringList suggested;
  QCoro::Task<std::optional<QString>> pickSavePath(QString, QString suggestedName) override {
    suggested << suggestedName;
    co_return std::optional<QString>(folder + QLatin1Char('/') + suggestedName);
  }
};

// Ann signed in with a library of her own on the stand-in (whose storage holds the bytes).
class FilesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    useStandinStorage();
    saver_ = std::make_shared<FilesSaveDialog>();
    saver_->folder = saveDir_.path();
    brenk::setSaveFileDialog(saver_);
    // The searches wait 300 ms on this clock (it starts at the real time, so sign-in holds).
    clock_ = std::make_shared<FakeClock>(brenk::DateTime::now());
    brenk::Clock::setGlobal(clock_);
  }
  void TearDown() override {
    brenk::Clock::setGlobal(nullptr);
    brenk::setSaveFileDialog(nullptr);
    SettingsTest::TearDown();
  }

  // A library file of Ann's (OWNER), with a stored object when `bytes` are given.
  brenk::Json putFile(const std::string& id, const std::string& name, const brenk::Json& path,
                      const std::string& createdAt = "2025-03-01T10:00:00Z", const std::string& contentType = "application/pdf",
                      const std::string& bytes = "%PDF-1.4", const std::string& status = "SUCCEEDED") {
    brenk::Json file{{"id", id},
                     {"name", name},
                     {"status", status},
                     {"createdAt", createdAt},
                     {"userRoles", brenk::Json::array({brenk::Json{{"id", "r-" + id},
                                                                   {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                                                                   {"role", "OWNER"},
                                                                   {"userRoleType", "ASSESSMENTFILE"},
                                                                   {"status", "ACTIVE"}}})}};
    if (!path.is_null()) file["path"] = path;
    if (!bytes.empty()) {
      const std::string key = "library/" + id + "/" + name;
      standin().objects().put("kestrova-files", key, bytes);
      const brenk::Json object{{"id", "o-" + id}, {"bucket", "kestrova-files"}, {"key", key},
                               {"contentType", contentType}, {"size", bytes.size()}};
      standin().store().put("s3-objects", "o-" + id, object);
      file["file"] = object;
    }
    standin().store().put("assessment-files", id, file);
    return file;
  }

  // As after a change elsewhere: every list of the library loads again.
  void raiseUserFiles() { kestrova::raiseChangeCounter(container(), kestrova::userFilesVersionProvider); }

  kestrova::GlobalFilesScreen* openFiles() {
    signInToDashboard();
    router().go(QStringLiteral("/files"));
    kestrova::GlobalFilesScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      screen = window().findChild<kestrova::GlobalFilesScreen*>();
      return screen && screen->isVisible();
    }));
    settle();
    return screen;
  }
  // Waits until the list shows `count` tiles and no load is running.
  bool waitForTiles(kestrova::LibraryTileView* view, int count) {
    return waitUntil([&] { return view && view->isVisible() && view->tileModel()->rowCount() == count; });
  }
  static QStringList tileNames(kestrova::LibraryTileView* view) {
    QStringList names;
    for (int row = 0; row < view->tileModel()->rowCount(); ++row) {
      names << view->tileModel()->data(view->tileModel()->index(row), Qt::DisplayRole).toString();
    }
    return names;
  }
  // Types the search and lets the 300 ms pass on the fake clock.
  void search(kestrova::GlobalFilesScreen* screen, const QString& text) {
    screen->toolbar()->searchField()->setText(text);
    clock_->advanceMilliseconds(300);
    screen->searchDebouncer().runIfDue();
    settle();
  }
  std::vector<standin::RecordedRequest> requestsTo(const std::string& method, const std::string& prefix) {
    std::vector<standin::RecordedRequest> out;
    for (const auto& r : standin().requests()) {
      if (r.method == method && r.path.rfind(prefix, 0) == 0) out.push_back(r);
    }
    return out;
  }

  QTemporaryDir saveDir_;
  std::shared_ptr<FilesSaveDialog> saver_;
  std::shared_ptr<FakeClock> clock_;
};

}  // namespace testsupport
