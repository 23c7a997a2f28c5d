/*
 * Loads the list of integrations and shows one of three views: a spinner, an error message with a
 * retry button, or a scroll page with one card per registered integration. load() sets a local
 * loading flag and spawns the request; the state listener and the end of the request both lead to
 * refresh(), which derives the view from that flag and the controller's state. The view is
 * replaced only when the mode or the shown error changes.
 */
#include "kestrova/screens/settings/tabs/integrations_settings.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_card.h"
#include "kestrova/services/integrations/integration_registry.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"

namespace kestrova {

namespace {

// The callback holds a plain pointer to the tab, so it may run only after the QPointer has shown
// that the tab still exists.
QCoro::Task<> runIntegrationsLoad(QPointer<IntegrationsSettings> tab, IntegrationsController& controller,
                      std::function<void()> done) {
  QCoro::Task<> load = controller.loadIntegrations();
  co_await std::move(load);
  if (tab) done();
}

}  // namespace

IntegrationsSettings::IntegrationsSettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("integrationsSettings"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  state_ = container_.listen(integrationsControllerProvider, this, [this](const auto&) { refresh(); });
  refresh();
  // Puts the load off until control is back in the event loop, after construction has finished.
  // With the tab as context, the call is dropped if the tab is destroyed first.
  QTimer::singleShot(0, this, [this] { load(); });
}

// The flag is set before refresh() so that the spinner appears at once. While it is set it
// outranks the controller's state, so state changes during the request do not replace the spinner.
void IntegrationsSettings::load() {
  loading_ = true;
  refresh();
  std::function<void()> done = [this] {
    loading_ = false;
    refresh();
  };
  brenk::spawn(runIntegrationsLoad(QPointer<IntegrationsSettings>(this), container_.notifier(integrationsControllerProvider), done));
}

void IntegrationsSettings::retry() { load(); }

// Searches the current view only, so the list is empty while the spinner or the error is shown.
// The pointers are good until refresh() next replaces the view.
QList<IntegrationCard*> IntegrationsSettings::cards() const {
  return view_ ? view_->findChildren<IntegrationCard*>() : QList<IntegrationCard*>();
}

IntegrationCard* IntegrationsSettings::card(const QString& integrationId) const {
  for (IntegrationCard* c : cards()) {
    if (c->integrationId() == integrationId) return c;
  }
  return nullptr;
}

void IntegrationsSettings::refresh() {
  const auto& cs = brenk::currentTheme().colorScheme;
  const IntegrationsState& state = container_.read(integrationsControllerProvider);
  // Only a failed listing replaces the cards; a panel's failed request is told by the panel.
  const bool failed = state.error && state.loadFailed;
  const Mode mode = loading_ ? Mode::loading : failed ? Mode::error : Mode::list;
  // In list mode a state change stops here, which keeps the existing cards and whatever they are
  // showing. An error is redrawn only if its text differs; reading *state.error is valid because
  // error mode requires it to be set.
  if (mode == mode_ && (mode != Mode::error || shownError_ == *state.error)) return;
  mode_ = mode;
  if (view_) {
    column_->removeWidget(view_);
    view_->hide();
    // A click on Retry gets here from a button inside this very view, so the view must not be
    // deleted on the spot. It is hidden now and destroyed later by the event loop.
    view_->deleteLater();
    view_ = nullptr;
  }
  if (mode == Mode::loading) {
    view_ = pageSpinner(this);
    view_->setObjectName(QStringLiteral("integrationsLoading"));
  } else if (mode == Mode::error) {
    shownError_ = *state.error;
    auto* retry = pageButton(QStringLiteral("Retry"), "filled");
    retry->setObjectName(QStringLiteral("retryIntegrations"));
    connect(retry, &QPushButton::clicked, this, &IntegrationsSettings::retry);
    view_ = pageMessage(PageGlyph::error, cs.error, QStringLiteral("Error loading integrations"), shownError_, retry, this);
    view_->setObjectName(QStringLiteral("integrationsError"));
  } else {
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    list->addWidget(new ContentCard(settingsHeader(QStringLiteral("Integrations"),
                                                   QStringLiteral("Connect Kestrova with your business tools to "
                                                                  "streamline workflows and export data.")),
                                    QMargins(24, 24, 24, 24)));
    for (const QString& id : IntegrationRegistry::availableIntegrations()) {
      list->addWidget(new IntegrationCard(container_, id, content));
    }
    list->addStretch(1);
    view_ = settingsScrollPage(content, this);
  }
  column_->addWidget(view_);
}

}  // namespace kestrova
