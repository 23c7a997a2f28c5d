/*
 * Drives the settings panel of an accounting platform reached through OAuth: connecting, picking
 * export defaults, saving them and disconnecting. integrationsControllerProvider says whether the
 * platform is connected, and from that refresh() shows either the connect button or the defaults.
 * The picked customer, account and tax live in choices_, which the search field and the boxes
 * write to and saveSettings() reads. The flows are coroutines that can outlast the panel, so they
 * hold a QPointer to it and test it after a wait before touching members. The three classes at the
 * end supply a platform and its wording.
 */
#include "kestrova/screens/settings/widgets/integration_cards/oauth_integration_settings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/centralized_error_handler.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_panel_parts.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/services/utils/shell_actions.h"
#include "kestrova/widgets/accounting_choice_box.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/page_snack_bar.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kOAuthLinkOffGlyph = 0xE16F;

// One slot for the whole process, shared by the panels of the different platforms.
std::optional<OAuthIntegrationSettings::Timings>& oauthTimingsSlot() {
  static std::optional<OAuthIntegrationSettings::Timings> slot;
  return slot;
}

// The sleeper comes by reference and must outlive the wait; connectFlow() passes the one in its
// own copy of the timings, which stays in the coroutine frame. An empty sleeper means a real wait.
QCoro::Task<> oauthPause(const brenk::RetrySleeper& sleeper, std::chrono::milliseconds wait) {
  if (sleeper) {
    QCoro::Task<> slept = sleeper(wait);
    co_await std::move(slept);
  } else {
    co_await brenk::ApiRetry::realSleep(wait);
  }
}

}  // namespace

// An empty value brings the defaults back. The search pause is read when a panel is built and the
// polling pace when connectFlow() starts, so a change leaves open panels' search pause and running
// flows as they were.
void OAuthIntegrationSettings::setTimings(std::optional<Timings> timings) { oauthTimingsSlot() = std::move(timings); }

OAuthIntegrationSettings::Timings OAuthIntegrationSettings::timings() { return oauthTimingsSlot().value_or(Timings{}); }

// choices_ is built from texts_ because the texts parameter has been moved from by then, so texts_
// has to be declared before choices_ in the class.
OAuthIntegrationSettings::OAuthIntegrationSettings(brenk::ProviderContainer& container,
                                                   const AccountingPlatform& platform, Texts texts, QWidget* parent)
    : QWidget(parent),
      container_(container),
      platform_(platform),
      texts_(std::move(texts)),
      choices_(new AccountingChoices(platform, {texts_.accountsLoadFailed, texts_.taxLoadFailed, texts_.searchFailed}, this)),
      debounce_(timings().searchDebounce) {
  setObjectName(platform_.id + QStringLiteral("IntegrationSettings"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(buildStatusBox());
  connect_ = new BusyButton(QStringLiteral("Connect to ") + platform_.name, "filled", this);
  connect_->setObjectName(QStringLiteral("connectIntegration"));
  connect(connect_, &QPushButton::clicked, this, [this] {
    // Keeps a second flow from polling beside the first.
    if (!connecting_) brenk::spawn(connectFlow());
  });
  auto* connectRow = new QHBoxLayout;
  connectRow->addWidget(connect_);
  connectRow->addStretch(1);
  column->addLayout(connectRow);
  column->addWidget(buildDefaults());
  // The card builds the panel without a parent, so this first answer goes by the panel's own
  // width; resizeEvent() asks again once the panel stands in its window. arrange() needs the grid
  // and the blocks made by buildDefaults().
  narrow_ = integrationPanelIsNarrow(this);
  arrange();
  // Has to follow the building of the status box and the defaults, since refresh() writes to their
  // widgets.
  state_ = container_.listen(integrationsControllerProvider, this, [this](const auto&) { refresh(); });
  refresh();
  // Runs from the event loop once construction is over; with this as its context the call is
  // dropped if the panel is deleted first.
  QTimer::singleShot(0, this, [this] { brenk::spawn(loadSettings()); });
}

// The scheduled search captures this, so a pending one must not fire once the panel is gone.
OAuthIntegrationSettings::~OAuthIntegrationSettings() { debounce_.cancel(); }

// A platform missing from the state counts as not connected, as does one that is present but not
// configured.
bool OAuthIntegrationSettings::isConnected() const {
  const IntegrationPtr integration = container_.read(integrationsControllerProvider).getIntegration(platform_.id);
  return integration && integration->isConfigured();
}

// Builds bare labels; their text and colours and the frame's fill come from refresh(), which the
// constructor runs before the panel can be shown.
QWidget* OAuthIntegrationSettings::buildStatusBox() {
  status_ = new QFrame(this);
  status_->setObjectName(QStringLiteral("connectionStatus"));
  auto* row = new QHBoxLayout(status_);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  statusIcon_ = new QLabel(status_);
  row->addWidget(statusIcon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  statusTitle_ = new QLabel(status_);
  statusTitle_->setObjectName(QStringLiteral("connectionStatusTitle"));
  statusLine_ = new QLabel(status_);
  statusLine_->setObjectName(QStringLiteral("connectionStatusLine"));
  statusLine_->setWordWrap(true);
  texts->addWidget(statusTitle_);
  texts->addWidget(statusLine_);
  row->addLayout(texts, 1);
  return status_;
}

QWidget* OAuthIntegrationSettings::buildDefaults() {
  const auto& cs = brenk::currentTheme().colorScheme;
  defaults_ = new QWidget(this);
  defaults_->setObjectName(QStringLiteral("defaultExportSettings"));
  auto* column = new QVBoxLayout(defaults_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(pageText(QStringLiteral("Default Export Settings"), 15, 600, cs.onSurface, defaults_));

  // Made without a parent, as integrationFieldBlock() gives the field to its block.
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("customerSearch"));
  search_->setPlaceholderText(texts_.customerHint);
  search_->setClearButtonEnabled(true);
  suggestions_ = new QStringListModel(this);
  completer_ = attachAccountingSuggestions(search_, suggestions_, this);
  // The popup puts the suggestion under its cursor into the field; that is no typing. These run
  // before the field's own handlers, which the completer connects when the field takes focus.
  connect(completer_, qOverload<const QString&>(&QCompleter::highlighted), this,
          [this](const QString& text) { previewText_ = text; });
  // The suggestion arrives as text, so it is looked up in the current results; a text no longer
  // among them picks nothing. Dropping previewText_ first keeps the pick from being taken for a
  // preview.
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
    previewText_.clear();
    if (const std::optional<int> index = accountingResultIndex(choices_->results(), text)) chooseSearchResult(*index);
  });
  connect(search_, &QLineEdit::textChanged, this, &OAuthIntegrationSettings::onSearchChanged);
  customerBlock_ = integrationFieldBlock(texts_.customerLabel, search_, QString(), defaults_);

  // The box writes the picked item's data through value straight into choices_, so the pointer
  // must stay good for as long as the box can be used; the panel owns both.
  const auto makeBox = [this](const QString& hint, const char* name, std::optional<QString>* value) {
    auto* box = makeAccountingChoiceBox(hint, QString::fromLatin1(name));
    // activated fires on a user's pick and not on changes made in code, so refilling a box does
    // not overwrite the stored choice through this handler.
    connect(box, qOverload<int>(&QComboBox::activated), this, [box, value](int index) {
      if (index >= 0 && index < box->count()) *value = box->itemData(index).toString();
    });
    return box;
  };
  accountBox_ = makeBox(texts_.accountHint, "accountDefault", &choices_->account);
  taxBox_ = makeBox(texts_.taxHint, "taxDefault", &choices_->tax);
  accountBlock_ = integrationFieldBlock(texts_.accountLabel, accountBox_, QString(), defaults_);
  taxBlock_ = integrationFieldBlock(texts_.taxLabel, taxBox_, QString(), defaults_);
  // Called once before the lists arrive, which leaves a box disabled while its list is empty.
  refillBoxes();
  connect(choices_, &AccountingChoices::listChanged, this, &OAuthIntegrationSettings::refillBoxes);
  connect(choices_, &AccountingChoices::resultsChanged, this, [this] {
    offerSuggestions();
    // The search that follows a choice refreshes the suggestions without offering them again.
    if (search_->hasFocus() && !search_->text().isEmpty() && search_->text() != chosenText_ &&
        !choices_->results().isEmpty()) {
      // Results come in after the keystroke that asked for them, when the completer has already
      // done its own matching, so the popup is opened by hand.
      completer_->complete();
    }
  });

  buttons_ = new QWidget(defaults_);
  save_ = new BusyButton(QStringLiteral("Save Settings"), "filled", buttons_);
  save_->setObjectName(QStringLiteral("saveIntegrationSettings"));
  connect(save_, &QPushButton::clicked, this, [this] {
    if (!saving_) brenk::spawn(saveSettings());
  });
  disconnect_ = pageButton(QStringLiteral("Disconnect Integration"), "text", 0, buttons_);
  disconnect_->setObjectName(QStringLiteral("disconnectIntegration"));
  disconnect_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(brenk::cssColor(cs.error)));
  connect(disconnect_, &QPushButton::clicked, this, [this] { brenk::spawn(disconnectFlow()); });

  // Left empty here; arrange() places the blocks to suit the window width.
  grid_ = new QGridLayout;
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(16);
  grid_->setVerticalSpacing(12);
  column->addLayout(grid_);
  column->addWidget(buttons_);
  return defaults_;
}

// Lays out the same widgets in two ways: narrow puts customer, account and tax in one column, wide
// puts customer and account side by side with tax below the customer. It can be repeated, as
// nothing but the button row's layout is recreated.
void OAuthIntegrationSettings::arrange() {
  // Takes the blocks out of the grid without deleting them; on the first run they are not in it
  // yet and nothing happens.
  for (QWidget* block : {customerBlock_, accountBlock_, taxBlock_}) grid_->removeWidget(block);
  if (narrow_) {
    grid_->addWidget(customerBlock_, 0, 0);
    grid_->addWidget(accountBlock_, 1, 0);
    grid_->addWidget(taxBlock_, 2, 0);
    // Takes back the stretch the wide arrangement gave the second column, which could otherwise
    // still claim a share of the width.
    grid_->setColumnStretch(1, 0);
  } else {
    grid_->addWidget(customerBlock_, 0, 0);
    grid_->addWidget(accountBlock_, 0, 1);
    grid_->addWidget(taxBlock_, 1, 0);
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
  }
  // A widget holds one layout, and Qt refuses a second while the first exists. Deleting the layout
  // does not delete the buttons in it; on the first run there is no layout and the delete does
  // nothing.
  delete buttons_->layout();
  QBoxLayout* row = narrow_ ? static_cast<QBoxLayout*>(new QVBoxLayout(buttons_)) : new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(12);
  row->addWidget(save_);
  row->addWidget(disconnect_);
  if (!narrow_) row->addStretch(1);
}

void OAuthIntegrationSettings::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = integrationPanelIsNarrow(this);
  // The widgets are moved when the threshold is crossed, not on every step of a window drag.
  if (narrow != narrow_) {
    narrow_ = narrow;
    arrange();
  }
}

// Repaints from the container's state and the two flags, so a flow changes its flag first and then
// calls this. The connect button and the defaults take turns: one is visible when the other is
// not.
void OAuthIntegrationSettings::refresh() {
  const auto& theme = brenk::currentTheme();
  const auto& cs = theme.colorScheme;
  const bool connected = isConnected();
  std::optional<QString> name;
  if (connected) {
    const IntegrationPtr integration = container_.read(integrationsControllerProvider).getIntegration(platform_.id);
    // If reading the stored name throws, the panel still says Connected, just without the name
    // line.
    try {
      if (integration && integration->id() == platform_.id) name = accountingStoredText(*integration, texts_.nameKey);
    } catch (...) {
      name.reset();
    }
  }
  const QColor fill = connected ? brenk::theme::withAlpha(cs.primary, 0.08) : cs.surfaceContainerHigh;
  const QColor border = connected ? brenk::theme::withAlpha(cs.primary, 0.3) : theme.dividerColor;
  status_->setStyleSheet(QStringLiteral("#connectionStatus { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(brenk::cssColor(fill), brenk::cssColor(border)));
  brenk::setThemedGlyph(statusIcon_, connected ? PageGlyph::checkCircle : PageGlyph::info,
                        connected ? &brenk::ColorScheme::primary : &brenk::ColorScheme::onSurfaceVariant, 24);
  statusTitle_->setText(connected ? QStringLiteral("Connected") : QStringLiteral("Not Connected"));
  statusTitle_->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: %1; background: transparent;")
                                  .arg(brenk::cssColor(cs.onSurface)));
  // With the Xero texts a stored name of North gives "Organization: North"; a missing or empty
  // name gives an empty line, which is hidden so that it takes no room.
  const QString line = connected ? (name && !name->isEmpty() ? texts_.namePrefix + *name : QString())
                                 : QStringLiteral("Connect your %1 account to export assessments").arg(platform_.name);
  statusLine_->setText(line);
  statusLine_->setVisible(!line.isEmpty());
  statusLine_->setStyleSheet(QStringLiteral("font-size: 13px; color: %1; background: transparent;")
                                 .arg(brenk::cssColor(cs.onSurfaceVariant)));
  connect_->setVisible(!connected);
  // setBusy() changes the look; the setEnabled() after it is what stops clicks.
  connect_->setBusy(connecting_);
  connect_->setEnabled(!connecting_);
  defaults_->setVisible(connected);
  save_->setBusy(saving_);
  save_->setEnabled(!saving_);
}

// Runs when a list changes and when stored settings are taken over. A box with an empty list is
// disabled, but that does not clear the choice behind it in choices_, which saveSettings() still
// sends.
void OAuthIntegrationSettings::refillBoxes() {
  fillAccountingChoiceBox(accountBox_, choices_->accounts(), choices_->account);
  fillAccountingChoiceBox(taxBox_, choices_->taxes(), choices_->tax);
  accountBox_->setEnabled(!choices_->accounts().isEmpty());
  taxBox_->setEnabled(!choices_->taxes().isEmpty());
}

// Sorts field changes into three cases. A text equal to previewText_ is the popup's own preview
// and is swallowed once; an empty text clears the suggestions and starts no search; other text is
// searched for after the debounce pause.
void OAuthIntegrationSettings::onSearchChanged(const QString& text) {
  if (!previewText_.isEmpty() && text == previewText_) {
    previewText_.clear();
    return;
  }
  previewText_.clear();
  if (text != chosenText_) chosenText_.clear();  // typed on from the chosen name
  if (text.isEmpty()) {
    suggestions_->setStringList({});
    return;
  }
  // The text is captured by value, as the field may have moved on when the pause ends. Until new
  // results come, the ones at hand are offered.
  debounce_.schedule([this, text] { brenk::spawn(choices_->search(text)); });
  offerSuggestions();
}

void OAuthIntegrationSettings::offerSuggestions() {
  offerAccountingSuggestions(suggestions_, choices_->results());
}

void OAuthIntegrationSettings::chooseSearchResult(int index) {
  if (index < 0 || index >= choices_->results().size()) return;
  const AccountingEntry entry = choices_->results()[index];
  choices_->customer = entry.value;
  // Set before setText(), whose textChanged runs onSearchChanged() at once and compares against
  // it: a match keeps chosenText_, and the popup then stays shut when the results of this search
  // arrive.
  chosenText_ = entry.text;
  // The chosen text is a change like any other: its search follows after the pause.
  if (search_->text() != entry.text) {
    search_->setText(entry.text);
  } else {
    // setText() with the same text emits no textChanged, so the handler is called directly.
    onSearchChanged(entry.text);
  }
}

// Sends the user to the address from startAccountingOAuth() and learns of success by polling, as
// the browser reports nothing back to this code. The container, the timings and the failure text
// are put in locals before the first wait, so they need no panel afterwards.
QCoro::Task<> OAuthIntegrationSettings::connectFlow() {
  QPointer<OAuthIntegrationSettings> self(this);
  brenk::ProviderContainer& container = container_;
  const AccountingPlatform& platform = platform_;
  const Timings pace = timings();
  const QString failureText = QStringLiteral("Failed to connect to ") + platform.name;
  connecting_ = true;
  refresh();
  brenk::logInfo(QStringLiteral("Starting %1 OAuth flow").arg(platform.name));
  std::exception_ptr failure;
  bool connected = false;
  try {
    QCoro::Task<QUrl> start = startAccountingOAuth(platform);
    const QUrl address = co_await std::move(start);
    // A closed panel ends the flow as an exception, which is logged below but not shown, since
    // self is null by then.
    if (!self) throw brenk::StateError(QStringLiteral("the settings panel was closed"));
    externalBrowser().openUrl(address);
    // Waits first, then reloads and looks. With 3 attempts and a 2 second interval it gives up
    // after about 6 seconds plus the time of the reloads. Running out is not treated as a failure:
    // no toast or error appears and the connect button comes back.
    for (int attempt = 0; attempt < pace.maxAttempts && !connected; ++attempt) {
      QCoro::Task<> wait = oauthPause(pace.sleeper, pace.pollInterval);
      co_await std::move(wait);
      if (!self) throw brenk::StateError(QStringLiteral("the settings panel was closed"));
      QCoro::Task<> reload = container.notifier(integrationsControllerProvider).loadIntegrations();
      co_await std::move(reload);
      if (!self) throw brenk::StateError(QStringLiteral("the settings panel was closed"));
      const IntegrationPtr integration = container.read(integrationsControllerProvider).getIntegration(platform.id);
      connected = integration && integration->isConfigured();
    }
    if (connected) {
      brenk::logInfo(QStringLiteral("%1 connection successful").arg(platform.name));
      // A load that ran while the platform was not configured returned early, so the defaults are
      // fetched now.
      QCoro::Task<> load = self->loadSettings();
      co_await std::move(load);
      if (self) showSuccessToast(self, QStringLiteral("Successfully connected to %1!").arg(platform.name));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Logged even when the panel is gone; the error bar needs a living panel and a PageSnackBar
    // found from it.
    brenk::logError(failureText, accountingFailureProperties(failure));
    if (self) {
      if (PageSnackBar* bar = PageSnackBar::of(self)) {
        brenk::CentralizedErrorHandler::instance().handleError(*bar, failure, failureText);
      }
    }
  }
  // Members are touched from here on, so the panel must still exist.
  if (!self) co_return;
  connecting_ = false;
  refresh();
}

// Started by the constructor's timer and again after a successful connect; while the platform is
// not configured it does nothing. A failure caught here is logged and not shown.
QCoro::Task<> OAuthIntegrationSettings::loadSettings() {
  QPointer<OAuthIntegrationSettings> self(this);
  const IntegrationPtr integration = container_.read(integrationsControllerProvider).getIntegration(platform_.id);
  if (!integration || !integration->isConfigured()) co_return;
  const QString failureText = texts_.settingsLoadFailed;
  std::exception_ptr failure;
  try {
    if (integration->id() == platform_.id) {
      if (integration->baseSettings()) {
        // Stored defaults go in before the lists load, so the refill that follows listChanged
        // already has the choice to select.
        choices_->takeStored(*integration);
        refillBoxes();
      }
      // Both lists load at once; each ends on its own.
      QCoro::Task<> lists = choices_->loadLists();
      co_await std::move(lists);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(failureText, accountingFailureProperties(failure));
  (void)self;
}

QCoro::Task<> OAuthIntegrationSettings::saveSettings() {
  QPointer<OAuthIntegrationSettings> self(this);
  brenk::ProviderContainer& container = container_;
  const AccountingPlatform& platform = platform_;
  saving_ = true;
  refresh();
  // Built before the first wait, so it holds the choices as they were at the click. A default that
  // is not set is left out rather than sent as null: with just an account picked, the object has
  // one key.
  brenk::Json custom = brenk::Json::object();
  if (choices_->customer) custom[platform.customerDefaultKey.toStdString()] = choices_->customer->toStdString();
  if (choices_->account) custom[platform.accountDefaultKey.toStdString()] = choices_->account->toStdString();
  if (choices_->tax) custom[platform.taxDefaultKey.toStdString()] = choices_->tax->toStdString();
  std::exception_ptr failure;
  try {
    QCoro::Task<> save = saveAccountingDefaults(platform, custom);
    co_await std::move(save);
    brenk::logInfo(QStringLiteral("%1 settings saved").arg(platform.name));
    // Reloads the shared state after the save, so its readers need not go on with what was loaded
    // before.
    QCoro::Task<> reload = container.notifier(integrationsControllerProvider).loadIntegrations();
    co_await std::move(reload);
    if (self) showSuccessToast(self, QStringLiteral("%1 integration settings saved successfully!").arg(platform.name));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("Failed to save %1 settings").arg(platform.name), accountingFailureProperties(failure));
    if (self) {
      if (PageSnackBar* bar = PageSnackBar::of(self)) {
        brenk::CentralizedErrorHandler::instance().handleError(*bar, failure, QStringLiteral("Failed to save settings"));
      }
    }
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the button can be used again.
  saving_ = false;
  refresh();
}

QCoro::Task<> OAuthIntegrationSettings::disconnectFlow() {
  QPointer<OAuthIntegrationSettings> self(this);
  brenk::ProviderContainer& container = container_;
  const AccountingPlatform& platform = platform_;
  QCoro::Task<bool> ask = DialogUtils::confirm(
      this, QStringLiteral("Disconnect %1 Integration").arg(platform.name),
      QStringLiteral("Are you sure you want to disconnect the %1 integration? You can reconnect anytime.").arg(platform.name),
      QStringLiteral("Disconnect"), kOAuthLinkOffGlyph);
  const bool yes = co_await std::move(ask);
  // The panel can be closed while the question is open, hence the second test.
  if (!yes || !self) co_return;
  std::exception_ptr failure;
  try {
    // No refresh() follows in this flow: the panel turns to Not Connected through its listener
    // when the state changes.
    QCoro::Task<> disable = container.notifier(integrationsControllerProvider).disableIntegration(platform.id);
    co_await std::move(disable);
  } catch (...) {
    failure = std::current_exception();
  }
  // With the panel gone there is nothing to attach a toast or an error bar to.
  if (!self) co_return;
  if (!failure) {
    showInfoToast(self, QStringLiteral("%1 integration disconnected").arg(platform.name));
    co_return;
  }
  if (PageSnackBar* bar = PageSnackBar::of(self)) {
    brenk::CentralizedErrorHandler::instance().handleError(*bar, failure,
                                                           QStringLiteral("Failed to disconnect integration"));
  }
}

// The texts go in by position, so their order must match Texts: the name's key and prefix, then
// label and hint for customer, account and tax, then the four failure messages for settings,
// accounts, tax and search.
XeroIntegrationSettings::XeroIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent)
    : OAuthIntegrationSettings(container, AccountingPlatform::xero(),
                               Texts{QStringLiteral("tenantName"), QStringLiteral("Organization: "),
                                     QStringLiteral("Default Contact"), QStringLiteral("Search contacts..."),
                                     QStringLiteral("Default Account Code"), QStringLiteral("Select account code..."),
                                     QStringLiteral("Default Tax Type"), QStringLiteral("Select tax type..."),
                                     QStringLiteral("Failed to load Xero settings"),
                                     QStringLiteral("Failed to load account codes"),
                                     QStringLiteral("Failed to load tax rates"),
                                     QStringLiteral("Failed to search contacts")},
                               parent) {}

// The stored name is read under companyName here, where Xero uses tenantName; without a name under
// that key the status line stays hidden.
MyobIntegrationSettings::MyobIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent)
    : OAuthIntegrationSettings(container, AccountingPlatform::myob(),
                               Texts{QStringLiteral("companyName"), QStringLiteral("Company: "),
                                     QStringLiteral("Default Customer"), QStringLiteral("Search customers..."),
                                     QStringLiteral("Default Income Account"), QStringLiteral("Select account..."),
                                     QStringLiteral("Default Tax Code"), QStringLiteral("Select tax code..."),
                                     QStringLiteral("Failed to load MYOB settings"),
                                     QStringLiteral("Failed to load MYOB accounts"),
                                     QStringLiteral("Failed to load MYOB tax codes"),
                                     QStringLiteral("Failed to search MYOB customers")},
                               parent) {}

// The account slot carries an item here: what is picked under Default Item still travels as
// choices_->account and is saved under the platform's accountDefaultKey.
QuickBooksIntegrationSettings::QuickBooksIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent)
    : OAuthIntegrationSettings(container, AccountingPlatform::quickBooks(),
                               Texts{QStringLiteral("companyName"), QStringLiteral("Company: "),
                                     QStringLiteral("Default Customer"), QStringLiteral("Search customers..."),
                                     QStringLiteral("Default Item"), QStringLiteral("Select item..."),
                                     QStringLiteral("Default Tax Code"), QStringLiteral("Select tax code..."),
                                     QStringLiteral("Failed to load QuickBooks settings"),
                                     QStringLiteral("Failed to load QuickBooks items"),
                                     QStringLiteral("Failed to load QuickBooks tax codes"),
                                     QStringLiteral("Failed to search QuickBooks customers")},
                               parent) {}

}  // namespace kestrova
