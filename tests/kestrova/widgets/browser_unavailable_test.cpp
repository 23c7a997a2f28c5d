/*
 * Checks what happens when the wiki button finds no browser: a launcher that always refuses is
 * installed through a free function, the click is sent through it, and a dialog then offers the
 * address to copy. The fixture installs the launcher once the shell is set up and removes it
 * before its own members go.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QToolButton>

#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/browser_unavailable.h"
#include "tests/kestrova/shell/shell_test_support.h"

namespace {

// A desktop where no browser starts.
class NoBrowserHere final : public brenk::BrowserLauncher {
 public:
  bool openUrl(const QUrl& url) override {
    asked << url;
    return false;
  }
  QList<QUrl> asked;
};

class BrowserUnavailableTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    kestrova::setExternalBrowser(&browser_);
  }
  // Closes dialogs left by a failed test, then withdraws the pointer to browser_, which dies with
  // the fixture.
  void TearDown() override {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<kestrova::BrowserUnavailableDialog*>(top)) top->close();
    }
    kestrova::setExternalBrowser(nullptr);
    ShellTest::TearDown();
  }
  // Null unless a dialog is visible; a closed one that still exists does not count.
  kestrova::BrowserUnavailableDialog* shownDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<kestrova::BrowserUnavailableDialog*>(top);
      if (dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  NoBrowserHere browser_;
};

TEST_F(BrowserUnavailableTest, TheWikiWithoutABrowserOffersItsAddressToCopy) {
  if (!kestrova::wikiUrl().isValid() || kestrova::wikiUrl().scheme().isEmpty()) GTEST_SKIP() << "no wiki address in this build";
  signInToDashboard();
  auto* wiki = find<QToolButton>(QStringLiteral("wikiButton"));
  ASSERT_TRUE(wiki);
  wiki->click();
  ASSERT_EQ(browser_.asked, QList<QUrl>{kestrova::wikiUrl()});
  kestrova::BrowserUnavailableDialog* dialog = nullptr;
  // The dialog may appear after the click returns, so the poll also keeps the pointer it found.
  ASSERT_TRUE(testsupport::waitUntil([&] { return (dialog = shownDialog()) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Could not open your browser"));
  EXPECT_EQ(dialog->addressRow()->address(), kestrova::wikiUrl().toString());
  dialog->addressRow()->copyButton()->click();
  EXPECT_EQ(QApplication::clipboard()->text(), kestrova::wikiUrl().toString());
  dialog->closeButton()->click();
  EXPECT_TRUE(testsupport::waitUntil([&] { return shownDialog() == nullptr; }));
}

}  // namespace
