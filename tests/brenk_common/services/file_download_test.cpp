/*
 * Replaces the save dialog with a scripted one and follows triggerBrowserDownload from the
 * suggested name to the file on disk. The call cleans the name, asks the dialog for a path and
 * writes the bytes there; it yields true after a write, false after a cancel, and throws when the
 * write fails or no dialog is set. The dialog is registered globally, so the fixture sets it
 * before each test and clears it afterwards.
 */
#include "brenk_common/services/file_download.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/error/errors.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// The user's answer to the save-file dialog, and what the dialog was asked.
class ScriptedSaveDialog : public SaveFileDialog {
 public:
  QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString suggestedName) override {
    askedTitle = title;
    askedName = suggestedName;
    co_return std::optional<QString>(answer);  // a copy: the member is answered again
  }
  // Empty until a test sets it, which stands for a user who cancels.
  std::optional<QString> answer;
  QString askedTitle;
  QString askedName;
};

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override { setSaveFileDialog(dialog_); }
  void TearDown() override { setSaveFileDialog(nullptr); }
  // The marker text keeps a file that cannot be opened apart from one that is empty.
  QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  std::shared_ptr<ScriptedSaveDialog> dialog_ = std::make_shared<ScriptedSaveDialog>();
  QTemporaryDir dir_;
};

TEST_F(FileDownloadTest, ThePickedFileIsWrittenOrReplacedAndACancelWritesNothing) {
  const QString path = dir_.filePath(QStringLiteral("report.pdf"));
  dialog_->answer = path;
  EXPECT_TRUE(runSync(triggerBrowserDownload(QByteArray("first version"), QStringLiteral("report.pdf"))));
  EXPECT_EQ(dialog_->askedTitle, QStringLiteral("Save file"));
  EXPECT_EQ(dialog_->askedName, QStringLiteral("report.pdf"));
  EXPECT_EQ(contentOf(path), QByteArray("first version"));
  // The second content is shorter than the first, so a write that did not truncate would leave a
  // visible tail.
  EXPECT_TRUE(runSync(triggerBrowserDownload(QByteArray("second"), QStringLiteral("report.pdf"))));
  EXPECT_EQ(contentOf(path), QByteArray("second")) << "an existing file is replaced whole";

  dialog_->answer = std::nullopt;
  EXPECT_FALSE(runSync(triggerBrowserDownload(QByteArray("never"), QStringLiteral("other.pdf"))));
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("other.pdf"))));
  EXPECT_EQ(contentOf(path), QByteArray("second"));
}

// Both kinds of slash split the name and the last part is kept. When that part is empty or "..",
// the dialog is offered "file".
TEST_F(FileDownloadTest, TheDialogIsOfferedOnlyABareFileName) {
  struct Case {
    const char* suggested;
    const char* offered;
  } cases[] = {{"rate_book_export.csv", "rate_book_export.csv"},
               {"../../.ssh/authorized_keys", "authorized_keys"},
               {"folder\\inner\\photo.jpg", "photo.jpg"},
               {"reports/", "file"},
               {"..", "file"},
               {"", "file"}};
  for (const Case& c : cases) {
    // No answer is set, so the download is cancelled and nothing is written, yet the dialog has
    // already recorded the name it was offered.
    runSync(triggerBrowserDownload(QByteArray("x"), QString::fromUtf8(c.suggested)));
    EXPECT_EQ(dialog_->askedName, QString::fromUtf8(c.offered)) << c.suggested;
  }
}

// The two failures differ in type: a folder that does not exist gives an Error from the write, and
// a missing dialog gives a StateError.
TEST_F(FileDownloadTest, AFailedWriteOrAMissingDialogReachesTheCaller) {
  dialog_->answer = dir_.filePath(QStringLiteral("no-such-folder/report.pdf"));
  EXPECT_THROW(runSync(triggerBrowserDownload(QByteArray("x"), QStringLiteral("report.pdf"))), brenk::Error);
  setSaveFileDialog(nullptr);
  EXPECT_THROW(runSync(triggerBrowserDownload(QByteArray("x"), QStringLiteral("report.pdf"))), brenk::StateError);
}

}  // namespace
