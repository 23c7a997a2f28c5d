/*
 * Checks how the names of error kinds are taken out of text meant for the user. shownErrorText
 * drops both "Exception: " and "Bad state: " and also accepts an exception pointer, while
 * withoutStateErrorKind drops only "Bad state: ".
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/error/shown_error_text.h"

namespace {

TEST(ShownErrorText, LeavesOutThePlainAndTheStateKindsPrefixes) {
  // A prefix is dropped at the start or further inside the text, but not as the tail of a longer
  // word, so "SocketException: " stays. Of two prefixes in a row only the first goes.
  const std::pair<const char*, const char*> cases[] = {
      {"Exception: Upload failed", "Upload failed"},
      {"Failed to upload rate book: Exception: Upload failed: bad row", "Failed to upload rate book: Upload failed: bad row"},
      {"Exception: Exception: twice", "Exception: twice"},
      {"SocketException: refused", "SocketException: refused"},
      {"Failed: SocketException: refused; Exception: later", "Failed: SocketException: refused; later"},
      {"Bad state: no user", "no user"},
      {"Failed to save recording: Bad state: User not authenticated", "Failed to save recording: User not authenticated"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(brenk::shownErrorText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  EXPECT_EQ(brenk::shownErrorText(std::make_exception_ptr(brenk::Error(QStringLiteral("Upload failed")))),
            QStringLiteral("Upload failed"));
  // Rethrowing a null exception_ptr is undefined behaviour, so null needs its own way out and
  // gives empty text.
  EXPECT_EQ(brenk::shownErrorText(std::exception_ptr()), QString());
  EXPECT_EQ(brenk::shownErrorText(std::make_exception_ptr(brenk::StateError(QStringLiteral("User not authenticated")))),
            QStringLiteral("User not authenticated"));
}

TEST(ShownErrorText, NotificationsLeaveOutOnlyTheStateErrorsKind) {
  // The last two rows must come back unchanged: one has the other kind, the other has the prefix
  // inside a longer word.
  const std::pair<const char*, const char*> cases[] = {
      {"Bad state: User not authenticated", "User not authenticated"},
      {"Failed to start report generation: Bad state: Session not ready.", "Failed to start report generation: Session not ready."},
      {"Failed: Exception: kept", "Failed: Exception: kept"},
      {"ABad state: kept", "ABad state: kept"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(brenk::withoutStateErrorKind(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
