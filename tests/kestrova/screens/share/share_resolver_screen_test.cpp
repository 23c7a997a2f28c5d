/*
 * Opens share links of the form /s/ plus a reference through the app's router and checks where
 * each one leads. A good link must reach its record or report; the others end on the dashboard
 * with one notice. `open` clears the collected toasts, follows the link and waits for the expected
 * location, after which `resolverToasts` and `logged` tell what the user saw and what was logged.
 * The last test opens a link before sign-in and expects it to be followed afterwards.
 */
#include <gtest/gtest.h>

#include "kestrova/services/providers/records_providers.h"
#include "kestrova/widgets/toast.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/shell/shell_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

class ShareResolverTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Ann has one voice record.
    knowAnnBySignInSubject();
    // The record can be named in two ways: by its id, file-7, or by walk-7, the file name in its
    // key without the extension. The page address uses the second.
    const brenk::Json record{{"id", "file-7"},
                             {"name", "Roof walk"},
                             {"kind", "voice-record"},
                             {"userRoles", brenk::Json::array({{{"user", {{"id", "u-ann"}}}, {"role", "OWNER"}}})},
                             {"file", {{"id", "o-7"}, {"bucket", "b"}, {"key", "files/u-ann/records/walk-7.m4a"}}}};
    standin().store().put("assessment-files", "file-7", record);
    // `toastWatch_` is the context object of the connection, so the connection ends with the
    // fixture and needs no explicit disconnect.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &toastWatch_,
                     [this](ToastKind kind, const QString& text) { toasts_ << toastLabel(kind) + text; });
  }
  // Putting the kind before the text lets one string comparison check both.
  static QString toastLabel(ToastKind kind) {
    return kind == ToastKind::error ? QStringLiteral("error: ") : kind == ToastKind::info ? QStringLiteral("info: ") : QStringLiteral("other: ");
  }
  // The resolver's own notices (a page it opened may show its own, later).
  QStringList resolverToasts() const {
    QStringList mine;
    for (const QString& toast : toasts_) {
      if (toast.contains(QLatin1String("This link opens in the web viewer")) ||
          toast.contains(QLatin1String("You don't have access to this item"))) {
        mine << toast;
      }
    }
    return mine;
  }
  // Searches all records buffered since the fixture was made, not just those of the last link.
  bool logged(const QString& text) {
    for (const auto& record : log_->bufferedRecords()) {
      if (QString::fromStdString(record["message"].get<std::string>()).contains(text)) return true;
    }
    return false;
  }
  // Opens the link and waits for the page it leads to.
  void open(const QString& ref, const QString& expected) {
    // Without this the toasts of an earlier link would be counted for this one.
    toasts_.clear();
    router().go(QStringLiteral("/s/") + ref);
    EXPECT_TRUE(waitUntil([&] { return router().currentLocation() == expected; }))
        << ref.toStdString() << " → " << router().currentLocation().toStdString();
    settle();
  }

  testsupport::ScopedLogBuffer log_;
  QObject toastWatch_;
  QStringList toasts_;
};

}  // namespace

TEST_F(ShareResolverTest, RecordLinksOpenTheRecordFoundByItsAddressOrItsFileId) {
  signInToDashboard();
  for (const char* ref : {"record_walk-7", "record_file-7"}) {
    open(QString::fromUtf8(ref), QStringLiteral("/records/walk-7"));
    // The pointer form of `any_cast` gives null when the page was handed something else or
    // nothing, so the assertion can report it instead of an exception ending the test.
    const auto* record = std::any_cast<RecordItem>(&router().current().extra);
    ASSERT_TRUE(record) << ref << ": the record is handed to its page";
    EXPECT_EQ(record->fileId, QStringLiteral("file-7"));
    EXPECT_TRUE(resolverToasts().isEmpty()) << toasts_.join(QStringLiteral(" | ")).toStdString();
  }
  // A record the user does not have is refused like any other link.
  open(QStringLiteral("record_someone-elses"), QStringLiteral("/dashboard"));
  EXPECT_EQ(resolverToasts(), QStringList{QStringLiteral("error: You don't have access to this item")});
}

TEST_F(ShareResolverTest, ReportPublicAndInvalidLinks) {
  signInToDashboard();
  open(QStringLiteral("report_r1"), QStringLiteral("/reports/r1/edit"));
  EXPECT_TRUE(resolverToasts().isEmpty());
  const QString refusal = QStringLiteral("error: You don't have access to this item");
  struct Case {
    const char* ref;
    const char* toast;
    const char* reason;
  };
  // "recordpub_x" is a known kind that only gets an information notice, so no log reason is
  // expected. "record_" has the right prefix but nothing after it. "Record_x" shows that the
  // prefix is matched with its case.
  const Case cases[] = {{"recordpub_x", "info: This link opens in the web viewer", nullptr},
                        {"record_", "error: You don't have access to this item", "record ref has empty id"},
                        {"Record_x", "error: You don't have access to this item", "unrecognised ref prefix"}};
  for (const Case& c : cases) {
    // The previous case ended on the dashboard. Moving away first makes sure that arriving there
    // is the work of this link and not a leftover location.
    router().go(QStringLiteral("/analytics"));
    settle();
    open(QString::fromUtf8(c.ref), QStringLiteral("/dashboard"));
    EXPECT_EQ(resolverToasts(), QStringList{QString::fromUtf8(c.toast)}) << c.ref;
    if (c.reason) {
      EXPECT_TRUE(logged(QString::fromUtf8(c.reason))) << c.ref;
    }
  }
  EXPECT_TRUE(logged(QStringLiteral("ShareResolver: invalid ref \"Record_x\" — unrecognised ref prefix")));
  // The whole reference never reaches the log.
  router().go(QStringLiteral("/analytics"));
  open(QStringLiteral("record_secret-token-1234"), QStringLiteral("/dashboard"));
  EXPECT_EQ(resolverToasts(), QStringList{refusal});
  EXPECT_FALSE(logged(QStringLiteral("secret-token-1234")));
  // Just the first eleven characters of the reference are logged, followed by an ellipsis:
  // "record_" and four letters of the id. The shorter "Record_x" above appears whole.
  EXPECT_TRUE(logged(QStringLiteral("record_secr…")));
}

TEST_F(ShareResolverTest, ALinkOpenedSignedOutOpensAfterSignIn) {
  window();
  router().go(QStringLiteral("/s/record_walk-7"));
  settle();
  // While signed out the record must not open, but the link must not be lost either: after
  // `signIn` there is no second `go`, so the record page can be reached only from the remembered
  // link.
  EXPECT_NE(router().currentLocation(), QStringLiteral("/records/walk-7"));
  signIn(kAnn);
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/records/walk-7"); }))
      << router().currentLocation().toStdString();
  EXPECT_TRUE(std::any_cast<RecordItem>(&router().current().extra));
}
