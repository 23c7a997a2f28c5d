#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/error/shown_error_text.h"

namespace {

TEST(ShownErrorText, LeavesOutThePlainKindsPrefixOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"Exception: Upload failed", "Upload failed"},
      {"Failed to upload rate book: Exception: Upload failed: bad row", "Failed to upload rate book: Upload failed: bad row"},
      {"Exception: Exception: twice", "Exception: twice"},
      {"SocketException: refused", "SocketException: refused"},
      {"Failed: SocketException: refused; Exception: later", "Failed: SocketException: refused; later"},
      {"Bad state: no user", "Bad state: no user"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(brenk::shownErrorText(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  EXPECT_EQ(brenk::shownErrorText(std::make_exception_ptr(brenk::Error(QStringLiteral("Upload failed")))),
            QStringLiteral("Upload failed"));
  EXPECT_EQ(brenk::shownErrorText(std::exception_ptr()), QString());
}

}  // namespace
