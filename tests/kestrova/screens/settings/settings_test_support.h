#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/settings_screen.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/shell/shell_test_support.h"

namespace testsupport {

// The platform picker's place: answers from a script (none: cancelled) and counts the requests.
class SettingsPicker : public brenk::FilePicker {
 public:
  // Used up from the front, one per request. Once the list is empty, each further request is
  // answered as cancelled.
  QList<std::optional<QList<brenk::PickedFile>>> answers;
  int requests = 0;
  QCoro::Task<std::optional<QList<brenk::PickedFile>>> pickFiles(brenk::FilePickRequest) override {
    ++requests;
    std::optional<QList<brenk::PickedFile>> answer;
    if (!answers.isEmpty()) answer = answers.takeFirst();
    co_return answer;
  }
};

// The program's window signed in as Ann, who the service knows by her sign-in subject, with
// helpers for her company, its members and the toasts shown.
class SettingsTest : public ShellTest {
 protected:
  // The base set-up has to run first, since the steps below already use the store, the identity
  // records and the session.
  void SetUp() override {
    ShellTest::SetUp();
    knowBySubject("u-ann", kAnn);
    // The few requests sent outside the shared client take the session's token, as at start-up.
    brenk::setSessionAccessTokenSource([this]() -> QCoro::Task<QString> {
      // Calls session() before the first suspension, so once the coroutine waits it needs nothing
      // more from the lambda's captures.
      QCoro::Task<QString> token = session().getAccessToken();
      co_return co_await std::move(token);
    });
    // The test keeps its own share of the picker, so it can add answers and read the request count
    // while the lock uses the same object.
    picker_ = std::make_shared<SettingsPicker>();
    brenk::FilePickerLock::setPicker(picker_);
    QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown, &toastWatch_,
                     [this](kestrova::ToastKind kind, const QString& message) { toasts_ << Toast{kind, message}; });
  }
  // Clears the process-wide hooks before the base is taken down: the token source captures this
  // test, and left in place it would point at a destroyed object in the next one.
  void TearDown() override {
    QObject::disconnect(&kestrova::ToastCenter::instance(), nullptr, &toastWatch_, nullptr);
    brenk::FilePickerLock::setPicker(nullptr);
    brenk::setSessionAccessTokenSource({});
    ShellTest::TearDown();
  }

  // Both the user record and the sign-in record must exist already, as each is dereferenced
  // unchecked. The record is copied, given the subject and put back, so its other fields stay.
  void knowBySubject(const std::string& id, const char* email) {
    brenk::Json user = *standin().store().get("users", id);
    user["cognitoId"] = standin().identity().userRecord(email)->value("sub", brenk::Json());
    standin().store().put("users", id, user);
  }
  void putCompany(const std::string& id = "c1", const std::string& name = "Acme Roofing") {
    // A company is a record in "users", told apart by its userType. The default name gives the
    // legal name "Acme Roofing Ltd".
    standin().store().put("users", id,
                          brenk::Json{{"id", id}, {"firstName", name}, {"legalName", name + " Ltd"},
                                      {"userType", "COMPANY"}, {"updatedAt", "2026-01-01T00:00:00Z"}});
  }
  void putMembership(const std::string& id, const std::string& userId, const std::string& role,
                     const std::string& status = "ACTIVE", const std::string& company = "c1") {
    // Ties a user to a company purely by their ids, so the company argument has to match the id
    // given to putCompany, "c1" by default.
    standin().store().put("entity-user-roles", id,
                          brenk::Json{{"id", id}, {"user", {{"id", userId}}}, {"role", role},
                                      {"userRoleType", "ENTITY"}, {"status", status}, {"entity", {{"id", company}}}});
  }
  // A person the service knows (not able to sign in).
  void putPerson(const std::string& id, const std::string& email, const std::string& first, const std::string& last) {
    standin().store().put("users", id,
                          brenk::Json{{"id", id}, {"email", email}, {"firstName", first}, {"lastName", last},
                                      {"userType", "CONTRACTOR"}});
  }
  // Ann with a company on which she holds `role`.
  void giveAnnCompany(const std::string& role = "OWNER") {
    // Changes the store alone; a screen already open shows the company after refreshCompany. The
    // fixed id "m-ann" lets a test remove the membership again.
    putCompany();
    putMembership("m-ann", "u-ann", role);
  }

  // Settles after the refresh, so that widgets have taken in the new company before the caller
  // looks at them.
  void refreshCompany() {
    runSync(container().notifier(kestrova::companyProvider).refresh());
    settle();
  }
  kestrova::SettingsScreen* openSettings() {
    signInToDashboard();
    router().go(QStringLiteral("/settings"));
    // Waits for the company load to end, because the tab list depends on it. A load that failed
    // ends the wait as well.
    EXPECT_TRUE(waitUntil([&] { return !container().read(kestrova::companyProvider).isLoading(); }));
    settle();
    return settingsScreen();
  }
  kestrova::SettingsScreen* settingsScreen() {
    auto* page = window().routerView()->currentPage();
    // The screen may sit inside the current page or be that page itself, and findChild does not
    // look at its starting object. With no page at all the cast yields null.
    auto* screen = page ? page->findChild<kestrova::SettingsScreen*>() : nullptr;
    if (!screen) screen = qobject_cast<kestrova::SettingsScreen*>(page);
    return screen;
  }
  // Selects the tab of this label and gives its view.
  QWidget* openTab(kestrova::SettingsScreen* screen, const QString& label) {
    const int at = screen->tabLabels().indexOf(label);
    EXPECT_GE(at, 0) << label.toStdString();
    screen->selectTab(at);
    settle();
    // This view lasts until another tab is selected; keep it in a QPointer if it is needed beyond
    // that.
    return screen->currentTabView();
  }
  void useDarkTheme() {
    runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
    EXPECT_TRUE(waitUntil([] { return brenk::currentTheme().brightness == brenk::Brightness::dark; }));
    settle();
  }

  template <typename T = QWidget>
  static T* shownChild(QWidget* root, const QString& name) {
    if (!root) return nullptr;
    for (T* child : root->findChildren<T*>(name)) {
      // Asks whether the child would show within its window, so one under a hidden parent is
      // skipped even if it was not hidden itself.
      if (child->isVisibleTo(root->window())) return child;
    }
    return nullptr;
  }
  // The first shown button (push or tool) with this text.
  static QAbstractButton* buttonWithText(QWidget* root, const QString& text) {
    if (!root) return nullptr;
    for (auto* b : root->findChildren<QAbstractButton*>()) {
      if (b->text() == text && b->isVisibleTo(root->window())) return b;
    }
    return nullptr;
  }
  // Clicks the segment at `index`, as the user chooses it.
  static void clickSegment(brenk::SegmentedButton* segments, int index) {
    const auto buttons = segments->findChildren<QPushButton*>();
    // An index outside the segments does nothing and reports nothing, so the caller has to check
    // the effect of the click.
    if (index >= 0 && index < buttons.size()) buttons[index]->click();
  }
  static bool showsText(QWidget* root, const QString& text) {
    if (!root) return false;
    for (auto* l : root->findChildren<QLabel*>()) {
      if (l->text() == text && l->isVisibleTo(root->window())) return true;
    }
    return false;
  }
  // The open overlay dialog's view, if any.
  QWidget* overlay() {
    // Hidden hosts are passed over, so a dialog that has closed but is not yet destroyed does not
    // count as open.
    for (auto* host : window().findChildren<brenk::OverlayDialogHost*>()) {
      if (host->isVisible()) return host->content();
    }
    return nullptr;
  }

  struct Toast {
    kestrova::ToastKind kind;
    QString message;
  };
  bool toastShown(const QString& message) {
    // Nothing in this class empties toasts_, so a toast from earlier in the same test matches too.
    for (const auto& t : toasts_) {
      if (t.message == message) return true;
    }
    return false;
  }
  bool toastStartingWith(const QString& prefix, QString* message = nullptr) {
    for (const auto& t : toasts_) {
      if (t.message.startsWith(prefix)) {
        // Hands out the first match in order of showing; without a match the caller's string stays
        // as it was.
        if (message) *message = t.message;
        return true;
      }
    }
    return false;
  }
  std::shared_ptr<SettingsPicker> picker_;
  QList<Toast> toasts_;
  // Receiver of the toast connection, so TearDown can cut exactly this listener and leave the
  // others on the shared ToastCenter alone.
  QObject toastWatch_;
};

}  // namespace testsupport
