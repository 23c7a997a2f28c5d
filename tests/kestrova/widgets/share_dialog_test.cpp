/*
 * Checks the share dialog: making and copying a link, switching between public and restricted, and
 * closing while work is going on. A counting link service stands behind the dialog, and the
 * fixture collects toasts and answers the removal question from a flag. The dialog's operations
 * are coroutines, so a test either runs one to its end with runSync or keeps the task and looks at
 * the state halfway. The callbacks hold plain pointers to the fixture and its service, so each
 * dialog has to be destroyed before them; the tests keep it in a local variable for that.
 */
#include "kestrova/widgets/share/share_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QCoroTimer>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/widgets/screenshot_support.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

// The caller's side of a share: a link service that counts its calls, answers after `delayMs`
// and fails while `failing` is set.
struct LinkService {
  // The counters go up as a call begins, so a call that later fails is counted as well.
  int publicCalls = 0;
  int restrictedCalls = 0;
  int revokeCalls = 0;
  int delayMs = 0;
  bool failing = false;
  QString publicLink = QStringLiteral("https://app.kestrova.test/public/r/abc");

  // The returned function points back to this object and reads its settings when called, not when
  // made. A test can therefore change the link or the delay after the section has been built.
  std::function<QCoro::Task<QString>()> createPublic() {
    return [this]() -> QCoro::Task<QString> {
      ++publicCalls;
      // Copied before the wait, so a change made while a call is pending affects only later calls.
      const int delay = delayMs;
      const bool fail = failing;
      const QString link = publicLink;
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(delay);
      // Even a delay of 0 passes through the event loop, so the caller is suspended here each time
      // and does not get its link at once.
      co_await timer;
      if (fail) throw brenk::Error(QStringLiteral("link service down"));
      co_return QString(link);
    };
  }
  std::function<QCoro::Task<QString>()> createRestricted() {
    return [this]() -> QCoro::Task<QString> {
      ++restrictedCalls;
      co_return QStringLiteral("https://app.kestrova.test/r/abc?share=1");
    };
  }
  // Neither the delay nor the failing flag applies here. The mode test relies on that: with
  // failing set it can still revoke a link before the creation of a new one fails.
  std::function<QCoro::Task<>()> revoke() {
    return [this]() -> QCoro::Task<> {
      ++revokeCalls;
      co_return;
    };
  }
};

class ShareDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brenk::ThemeManager::instance().apply(
        brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    // The connection is tied to receiver_, so it ends with the fixture. The toast centre lives on,
    // and without this context object it would call into a destroyed test.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
    window_.resize(1000, 800);
    window_.show();
  }
  std::unique_ptr<ShareDialog> open(ShareConfig config) {
    auto d = std::make_unique<ShareDialog>(std::move(config), &window_);
    // Set before the dialog is shown, so a question is counted and answered from confirm_ at the
    // moment it is asked.
    d->confirmRemoval = [this](QWidget*) -> QCoro::Task<bool> {
      ++questions_;
      co_return bool(confirm_);
    };
    // Named through the base class because ShareDialog has a static show of its own, which hides
    // this one. The call returns at once instead of waiting for the dialog to close.
    d->QDialog::show();
    // An ASSERT needs a function returning void, so a load that does not end is reported here and
    // the dialog is handed back all the same.
    EXPECT_TRUE(waitUntil([&] { return !d->isLoading(); }));
    testsupport::processEventsFor(std::chrono::milliseconds(10));
    return d;
  }
  // A section that can switch modes but offers no way to make a restricted link, so there is
  // nothing to copy in restricted mode.
  ShareLinkSection changeable() {
    ShareLinkSection s;
    s.canChangeMode = true;
    s.createPublicLink = links_.createPublic();
    s.revokePublicLink = links_.revoke();
    s.restrictedDescription = QStringLiteral("Only people with access can open the link");
    s.publicDescription = QStringLiteral("Anyone with the link can view");
    return s;
  }

  QWidget window_;
  QObject receiver_;
  QStringList toasts_;
  LinkService links_;
  int questions_ = 0;
  // The answer to the removal question; the default false keeps the link.
  bool confirm_ = false;
};

}  // namespace

TEST_F(ShareDialogTest, WithoutSectionsOnlyDoneShowsAndTheTitleIsQuoted) {
  // The two empty values are the access section and the link section. Without the latter there is
  // neither a copy button nor a mode selector.
  auto d = open({QStringLiteral("Roof report"), std::nullopt, std::nullopt});
  EXPECT_EQ(d->headerLabel()->text(), QStringLiteral("Share \"Roof report\""));
  EXPECT_FALSE(d->copyButton()->isVisible());
  EXPECT_TRUE(d->doneButton()->isVisible());
  EXPECT_FALSE(d->modeSelector());
  d->doneButton()->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
}

// Closed from inside the event loop, as in the running program, the opening completes, and a
// second opening shows a dialog again.
TEST_F(ShareDialogTest, AnOpeningCompletesWhenTheDialogIsClosedAndOpensAgain) {
  // The second round shows that the first left nothing behind that would block another opening.
  for (int round = 1; round <= 2; ++round) {
    // The dialog appears only once runSync below is running, so a repeating timer looks for it
    // from inside the event loop.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, &window_, [&] {
      auto* dialog = window_.findChild<ShareDialog*>();
      if (!dialog || !dialog->isVisible()) return;
      // Stopped only when a visible dialog was found. A timer still active after the run therefore
      // means that no dialog was shown.
      closer.stop();
      dialog->doneButton()->click();
    });
    closer.start();
    EXPECT_NO_THROW(runSync(ShareDialog::show(&window_, {QStringLiteral("Roof report"), std::nullopt, std::nullopt}),
                            std::chrono::seconds(5)))
        << "round " << round;
    ASSERT_FALSE(closer.isActive()) << "round " << round << " showed no dialog";
    // Deletion may come after the opening has completed. Without the wait, the next round's search
    // could find the old dialog.
    ASSERT_TRUE(waitUntil([&] { return !window_.findChild<ShareDialog*>(); })) << "deleted after round " << round;
  }
}

TEST_F(ShareDialogTest, AFixedPublicLinkIsCreatedOnTheFirstCopyAndReusedAfter) {
  ShareLinkSection s;
  s.initialMode = ShareLinkMode::publicLink;
  s.createPublicLink = links_.createPublic();
  s.publicDescription = QStringLiteral("Anyone with this link can view the quote");
  auto d = open({QStringLiteral("Quote Q-7"), std::nullopt, s});
  EXPECT_FALSE(d->modeSelector());
  EXPECT_EQ(d->modeDescription()->text(), QStringLiteral("Anyone with this link can view the quote"));
  ASSERT_TRUE(d->copyButton()->isVisible());
  // The first copy creates the link and the second takes the kept one: one service call, two
  // toasts.
  for (int i = 0; i < 2; ++i) runSync(d->copyLink());
  EXPECT_EQ(links_.publicCalls, 1);
  EXPECT_EQ(QApplication::clipboard()->text(), links_.publicLink);
  EXPECT_EQ(toasts_, QStringList({"Link copied to clipboard", "Link copied to clipboard"}));

  // An empty link is never copied.
  toasts_.clear();
  // A known text, so that an unwanted write to the clipboard would be noticed.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  links_.publicLink.clear();
  // A new dialog is needed, as the first already holds a link and would not ask the service again.
  auto e = open({QStringLiteral("Quote Q-8"), std::nullopt, s});
  runSync(e->copyLink());
  EXPECT_EQ(toasts_, QStringList{"Link is not available"});
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(ShareDialogTest, ModeChangesAskBeforeRemovingALinkAndRunOneAtATime) {
  ShareLinkSection s = changeable();
  // The dialog starts in public mode with a known link, which is what makes leaving that mode ask
  // first.
  s.loadInitialMode = []() -> QCoro::Task<ShareLinkMode> { co_return ShareLinkMode::publicLink; };
  s.loadInitialLink = []() -> QCoro::Task<std::optional<QString>> {
    co_return std::optional<QString>(QStringLiteral("https://app.kestrova.test/public/r/old"));
  };
  auto d = open({QStringLiteral("Roof report"), std::nullopt, s});
  ASSERT_EQ(d->linkMode(), ShareLinkMode::publicLink);
  EXPECT_EQ(d->modeSelector()->currentText(), QStringLiteral("Anyone with the link"));
  widgettest::grab(*d, "share_dialog");  // before any toast covers it

  // confirm_ is still false: the question is asked once, and neither the mode nor the link
  // changes.
  runSync(d->changeLinkMode(ShareLinkMode::restricted));  // "Cancel"
  EXPECT_EQ(questions_, 1);
  EXPECT_EQ(d->linkMode(), ShareLinkMode::publicLink);
  EXPECT_EQ(links_.revokeCalls, 0);

  confirm_ = true;
  runSync(d->changeLinkMode(ShareLinkMode::restricted));
  EXPECT_EQ(links_.revokeCalls, 1);
  EXPECT_EQ(d->linkMode(), ShareLinkMode::restricted);
  EXPECT_FALSE(d->currentLink());
  EXPECT_FALSE(d->copyButton()->isVisible()) << "restricted without a restricted link to make";
  EXPECT_EQ(toasts_.back(), QStringLiteral("Public link revoked"));

  // A slow switch to public: the selector waits for it, and a second change is not started.
  links_.delayMs = 150;
  // The task runs up to the service's timer before it is handed back, so the busy state can be
  // checked before the event loop turns again.
  QCoro::Task<> first = d->changeLinkMode(ShareLinkMode::publicLink);
  EXPECT_TRUE(d->isChangingMode());
  EXPECT_FALSE(d->modeSelector()->isEnabled());
  // Refused while the first change is pending: it returns without a revoke, and the count stays at
  // 1 below.
  runSync(d->changeLinkMode(ShareLinkMode::restricted));
  runSync(std::move(first));
  EXPECT_EQ(links_.publicCalls, 1);
  EXPECT_EQ(links_.revokeCalls, 1);
  EXPECT_EQ(d->linkMode(), ShareLinkMode::publicLink);
  EXPECT_TRUE(d->modeSelector()->isEnabled());
  EXPECT_EQ(d->currentLink(), std::optional<QString>(links_.publicLink));
  EXPECT_TRUE(d->copyButton()->isVisible());

  // Back to restricted without a known link would not ask; a failing switch to public returns.
  links_.failing = true;
  links_.delayMs = 0;
  confirm_ = true;
  // This switch succeeds, as revoking ignores the failing flag. The next one then fails from a
  // known restricted state, to which both the mode and the selector must return.
  runSync(d->changeLinkMode(ShareLinkMode::restricted));
  runSync(d->changeLinkMode(ShareLinkMode::publicLink));
  EXPECT_EQ(d->linkMode(), ShareLinkMode::restricted);
  EXPECT_EQ(d->modeSelector()->currentText(), QStringLiteral("Restricted"));
  EXPECT_EQ(toasts_.back(), QStringLiteral("Failed to update link: Exception: link service down"));
}

TEST_F(ShareDialogTest, ClosingDuringAChangeLeavesNoToastAndAFailedLoadShowsNothing) {
  ShareLinkSection s = changeable();
  s.loadInitialLink = []() -> QCoro::Task<std::optional<QString>> {
    throw brenk::Error(QStringLiteral("offline"));
    // Not reached, but it makes the lambda a coroutine. The error is thus kept in the task and
    // raised when the dialog awaits it, not when the lambda is called.
    co_return std::nullopt;
  };
  auto d = open({QStringLiteral("Roof report"), ShareAccessSection{[](QWidget* parent) {
                   return new QLabel(QStringLiteral("Ann Lee (owner)"), parent);
                 }},
                 s});
  EXPECT_FALSE(d->isLoading());
  EXPECT_FALSE(d->currentLink());
  EXPECT_TRUE(toasts_.isEmpty());
  // Long enough for the creation to be still pending when Done is clicked.
  links_.delayMs = 100;
  QCoro::Task<> change = d->changeLinkMode(ShareLinkMode::publicLink);
  d->doneButton()->click();
  // The closed dialog is still owned by d, so the rest of the change runs on a living object and
  // must stay silent.
  runSync(std::move(change));
  EXPECT_EQ(links_.publicCalls, 1);  // the call itself still completes
  EXPECT_TRUE(toasts_.isEmpty());
  EXPECT_FALSE(d->currentLink());
}
