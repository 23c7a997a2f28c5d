#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"
#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/providers/company_providers.h"
#include "vorta/widgets/snack_bar_host.h"

namespace testsupport {

// The module's settings views against the stand-in: Ann signed in, optionally with a company
// ("acme") on which she holds a role, the view in a window of a given width.
class SettingsViewTest : public VortaHolderTest {
 protected:
  void SetUp() override {
    VortaHolderTest::SetUp();
    // Appearance stays in memory.
    container().set(brenk::preferencesStoreProvider, std::make_shared<brenk::MemoryPreferencesStore>());
    // The few requests sent outside the shared client take the session's token, as at start-up.
    brenk::setSessionAccessTokenSource([this]() -> QCoro::Task<QString> {
      QCoro::Task<QString> token = session().getAccessToken();
      co_return co_await std::move(token);
    });
  }
  void TearDown() override {
    brenk::setSessionAccessTokenSource({});
    window_.reset();
    QApplication::processEvents();
    VortaHolderTest::TearDown();
  }

  // The company "Acme Builders" with Ann's role on it (and `extra` fields on the record).
  void putCompany(const std::string& role, brenk::Json extra = brenk::Json::object()) {
    brenk::Json company{{"id", "acme"}, {"firstName", "Acme Builders"}, {"legalName", "Acme Builders Pty Ltd"},
                        {"userType", "COMPANY"}, {"industry", "Construction"}, {"website", "acme.test"},
                        {"updatedAt", "2026-01-01T00:00:00Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) company[it.key()] = it.value();
    standin().store().put("users", "acme", company);
    putMember("role-ann", "ann", role);
  }
  void putMember(const std::string& id, const std::string& user, const std::string& role) {
    brenk::Json record{{"id", id}, {"role", role}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"},
                       {"entity", {{"id", "acme"}}}};
    if (!user.empty()) record["user"] = brenk::Json{{"id", user}};
    standin().store().put("entity-user-roles", id, record);
  }

  // Signs Ann in and waits for the module's company holder to settle.
  void signInAnn() {
    signIn(kAnn);
    settled(vorta::companyProvider);
    settled(vorta::companyRoleProvider);
    holds_.push_back(container().subscribe(vorta::companyProvider));
    holds_.push_back(container().subscribe(vorta::companyRoleProvider));
  }

  // Shows the view alone in a window `width` wide.
  template <typename V>
  V* mount(V* view, int width, int height = 800) {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(window_.get());
    layout->addWidget(view);
    window_->resize(width, height);
    window_->show();
    QApplication::processEvents();
    return view;
  }
  void resizeTo(int width) {
    window_->resize(width, window_->height());
    QApplication::processEvents();
  }
  // The toast or snack bar on show in the window (empty when none).
  QString toast() const {
    vorta::SnackBarHost* host = window_ ? vorta::SnackBarHost::of(window_.get()) : nullptr;
    return host ? host->text() : QString();
  }
  bool waitForToast(const QString& text) {
    return waitUntil([&] { return toast() == text; });
  }

  std::unique_ptr<QWidget> window_;
};

}  // namespace testsupport
