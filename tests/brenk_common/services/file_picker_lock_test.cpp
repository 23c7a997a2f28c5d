/*
 * Checks that FilePickerLock lets one file dialog be open at a time and frees itself after a
 * choice, a cancel or a failure. HeldPicker plays a dialog that stays open, start() launches a
 * request without waiting for it, and close() shuts the dialog and waits until the Outcome is
 * filled. Log records are checked beside the results, since they tell an ignored request from a
 * cancelled one. The picker is registered globally, so the fixture sets and clears it for each
 * test.
 */
#include "brenk_common/services/file_picker_lock.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"

namespace {

using brenk::FilePickerLock;
using brenk::FileTypeFilter;
using brenk::PickedFile;
using testsupport::runSync;

// A dialog that stays open until the test closes it, answering files, none or a failure.
class HeldPicker final : public brenk::FilePicker {
 public:
  // Grows by one for each dialog that really opened, so a refused request leaves no trace here.
  std::vector<brenk::FilePickRequest> requests;
  std::optional<QList<PickedFile>> answer;
  // Wins over the answer when set, and is thrown once the dialog closes.
  std::exception_ptr failure;
  bool open = false;

  QCoro::Task<std::optional<QList<PickedFile>>> pickFiles(brenk::FilePickRequest request) override {
    requests.push_back(request);
    open = true;
    while (open) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    if (failure) std::rethrow_exception(failure);
    // Hands out a copy, so the same answer is there for a later request.
    std::optional<QList<PickedFile>> out = answer;
    co_return out;
  }
};

struct Outcome {
  // The outer optional says whether the call returned at all, the inner one whether it brought
  // files. A cancel is therefore a set outer value around an empty inner one, and a failure leaves
  // the outer one empty.
  std::optional<std::optional<QList<PickedFile>>> result;
  QString error;
  bool done = false;
};

// Takes the outcome by value as a shared pointer, so the coroutine keeps it alive across its
// suspensions. Exceptions are turned into text here because nobody awaits this task.
QCoro::Task<> drive(QCoro::Task<std::optional<QList<PickedFile>>> task, std::shared_ptr<Outcome> out) {
  try {
    out->result = co_await std::move(task);
  } catch (...) {
    out->error = brenk::errorText(std::current_exception());
  }
  out->done = true;
}

class FilePickerLockTest : public ::testing::Test {
 protected:
  void SetUp() override { FilePickerLock::setPicker(picker_); }
  void TearDown() override { FilePickerLock::setPicker(nullptr); }

  std::shared_ptr<Outcome> start(FileTypeFilter type = FileTypeFilter::any,
                                 std::optional<QStringList> extensions = std::nullopt) {
    auto out = std::make_shared<Outcome>();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on by itself.
    // A refused request is therefore done when start() returns, while an accepted one is waiting
    // in HeldPicker. The two flags are allowMultiple and withData.
    drive(FilePickerLock::pickFiles(type, extensions, false, true), out);
    return out;
  }
  void close(std::shared_ptr<Outcome> out) {
    picker_->open = false;
    // The picker notices the change at its next 2 ms wake-up, so the event loop has to run before
    // the outcome is done.
    ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
  }
  std::vector<brenk::Json> records() const { return buffer_->bufferedRecords(); }

  testsupport::ScopedLogBuffer buffer_;
  std::shared_ptr<HeldPicker> picker_ = std::make_shared<HeldPicker>();
};

TEST_F(FilePickerLockTest, ASecondRequestWhileADialogIsOpenGetsNothingAtOnce) {
  picker_->answer = QList<PickedFile>{PickedFile{"a.pdf", 3, {}, QByteArray("abc")}};
  auto first = start(FileTypeFilter::custom, QStringList{"pdf"});
  auto second = start(FileTypeFilter::image);
  // No wait comes before this check: the refusal must be immediate, with an empty result and no
  // error, while the first dialog stays open.
  EXPECT_TRUE(second->done);
  ASSERT_TRUE(second->result.has_value());
  EXPECT_FALSE(second->result->has_value());
  EXPECT_FALSE(first->done);
  close(first);
  // Tests both layers: the call returned, and it returned files.
  ASSERT_TRUE(first->result && *first->result);
  EXPECT_EQ((*first->result)->size(), 1);
  EXPECT_EQ(picker_->requests.size(), 1u);
  EXPECT_EQ(picker_->requests[0].allowedExtensions, QStringList{"pdf"});
  EXPECT_FALSE(picker_->requests[0].withReadStream);

  const auto log = records();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].at("message"), "Opening file picker");
  EXPECT_EQ(log[0].at("type"), "custom");
  EXPECT_EQ(log[0].at("withData"), "true");
  EXPECT_EQ(log[0].at("withReadStream"), "false");
  EXPECT_EQ(log[1].at("message"), "File picker request ignored because another picker is active");
  EXPECT_EQ(log[1].at("type"), "image");
  EXPECT_EQ(log[1].at("allowMultiple"), "false");
  EXPECT_EQ(log[2].at("message"), "File picker selected files");
  EXPECT_EQ(log[2].at("fileCount"), "1");
  EXPECT_EQ(log[2].at("prop_platform"), "windows");
  EXPECT_FALSE(FilePickerLock::isActive());
}

TEST_F(FilePickerLockTest, AfterACancelTheNextRequestOpensADialog) {
  auto first = start();
  close(first);
  ASSERT_TRUE(first->result);
  EXPECT_FALSE(first->result->has_value());
  EXPECT_EQ(records().back().at("message"), "File picker closed without selecting files");
  auto next = start();
  // A lock still held would have refused this request at once, so a pending one shows that the
  // cancel freed it.
  EXPECT_FALSE(next->done);
  close(next);
  EXPECT_EQ(picker_->requests.size(), 2u);
}

// The code decides the outcome: "multiple_request" is swallowed and looks like a cancel, whereas
// "read_failed" is logged and passed on to the caller.
TEST_F(FilePickerLockTest, NativeFailures) {
  picker_->failure = std::make_exception_ptr(brenk::FilePickerError("multiple_request", std::nullopt));
  auto multiple = start();
  close(multiple);
  ASSERT_TRUE(multiple->result);
  EXPECT_FALSE(multiple->result->has_value());
  EXPECT_EQ(records().back().at("message"), "File picker native multiple request ignored");

  picker_->failure = std::make_exception_ptr(brenk::FilePickerError("read_failed", std::nullopt));
  auto native = start();
  close(native);
  EXPECT_FALSE(native->error.isEmpty());
  const auto failure = records().back();
  EXPECT_EQ(failure.at("message"), "File picker native failure");
  EXPECT_EQ(failure.at("code"), "read_failed");
  // The error was made without a message, which is logged as an empty string.
  EXPECT_EQ(failure.at("prop_message"), "");

  picker_->failure = nullptr;
  auto again = start();
  // Being still open proves that the failure before it released the lock.
  EXPECT_FALSE(again->done);
  close(again);
  EXPECT_TRUE(again->error.isEmpty());
}

}  // namespace
