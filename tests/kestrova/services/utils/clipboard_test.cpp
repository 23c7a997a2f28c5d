/*
 * Runs the asynchronous copy to its end and reads the text back through Qt's own clipboard object.
 */
#include "kestrova/services/utils/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "tests/support/run_sync.h"

namespace {

TEST(CopyToClipboard, PutsTheTextOnTheSystemClipboard) {
  testsupport::runSync(kestrova::copyToClipboard(QStringLiteral("UID: a-17")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("UID: a-17"));
}

}  // namespace
