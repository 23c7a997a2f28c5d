/*
 * Shows and edits the Fergus accounts of the integrations provider: a row of chips picks an
 * account, a form holds its name, token and account codes, and buttons save, test, disable, delete
 * or set the default. The mode lives in adding_ and selected_; account data is read from the
 * provider again whenever it is needed. Actions run as coroutines that call the controller and
 * report by toast, while provider changes come back through onStateChanged(). That reloads the
 * form only if stored settings differ, and then refresh() brings visibility, labels and busy
 * states in line. After an await, a QPointer check must come before any use of the panel.
 */
#include "kestrova/screens/settings/widgets/integration_cards/fergus_integration_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/widgets/integration_cards/fergus_help_dialog.h"
#include "kestrova/screens/settings/widgets/integration_cards/integration_panel_parts.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

const QString kFergusPanelId = QStringLiteral("fergus");
constexpr char16_t kFergusAddGlyph = 0xE145;
constexpr char16_t kFergusHelpGlyph = 0xE887;
constexpr char16_t kFergusDeleteGlyph = 0xE872;
constexpr char16_t kFergusBlockGlyph = 0xE14B;

// Falls back to "Fergus" when the account has no settings or an empty display name, so chips,
// dialogs and toasts have something to show. The form is filled through this function too, so an
// unnamed account shows "Fergus" in its name field.
QString fergusAccountName(const brenk::FergusIntegration& account) {
  const QString name = account.settings() ? account.settings()->displayName : QString();
  return name.isEmpty() ? QStringLiteral("Fergus") : name;
}

// The chip of one account (or of the new one): a checkable button with the star and tick.
QPushButton* fergusAccountChip(const QString& name, bool isDefault, bool enabled, bool selected, QWidget* parent) {
  const auto& cs = brenk::currentTheme().colorScheme;
  QString label = name;
  // The star marks the default account and the tick an enabled one, so "Main Office" with both
  // reads "★ Main Office ✔".
  if (isDefault) label.prepend(QStringLiteral("\u2605 "));
  if (enabled) label.append(QStringLiteral(" \u2714"));
  auto* chip = new QPushButton(label, parent);
  chip->setObjectName(QStringLiteral("fergusAccountChip"));
  // The bare name is kept beside the decorated label, so chipLabels() can return it without
  // stripping the star and tick.
  chip->setProperty("accountName", name);
  chip->setCheckable(true);
  chip->setChecked(selected);
  chip->setCursor(Qt::PointingHandCursor);
  // Colours are fixed from the selected argument and do not follow the checked state afterwards. A
  // change of selection therefore needs new chips, which rebuildSelector() makes.
  const QColor ink = selected ? cs.onPrimary : cs.onSurface;
  chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                     " padding: 6px 12px; font-size: 13px; }")
                          .arg(brenk::cssColor(selected ? cs.primary : cs.surfaceContainerLow), brenk::cssColor(ink),
                               brenk::cssColor(selected ? cs.primary : cs.outlineVariant)));
  return chip;
}

}  // namespace

// The type word ties several places together: it is the key in fields_, the start of the field's
// object name and the lineItemType of a stored mapping. Changing one means that mappings stored
// under the old word no longer find their field. The order here sets the order of the fields and
// of the mappings sent.
const QList<FergusMappedType>& fergusMappedTypes() {
  static const QList<FergusMappedType> types{
      {"MATERIAL", "Material Sales Account Code", "Account code for material line items (e.g., 800)"},
      {"LABOUR", "Labour Sales Account Code", "Account code for labour line items (e.g., 810)"},
      {"EQUIPMENT", "Equipment Sales Account Code", "Account code for equipment line items (e.g., 820)"},
      {"SUBCONTRACT", "Subcontract Sales Account Code", "Account code for subcontract line items (e.g., 830)"},
      {"OVERHEAD", "Overhead Sales Account Code", "Account code for overhead line items (e.g., 840)"},
      {"SITESERVICE", "Site Service Sales Account Code", "Account code for site service line items (e.g., 850)"},
  };
  return types;
}

// Tells whether the token field holds nothing new. std::all_of is true for an empty range, so ""
// and "   " count just as "****" does, while "ab**" does not. saveSettings() relies on the empty
// case to reject a missing token.
bool isAsteriskValue(const QString& text) {
  const QString trimmed = text.trimmed();
  return std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c == QLatin1Char('*'); });
}

// Builds the custom settings from the codes, skipping blank ones. With MATERIAL " 800 " and the
// rest empty, the result is an object whose lineItemTypeMappings array has one entry, MATERIAL
// with "800". If no code is left, the result is nullopt and not an object with an empty array.
std::optional<brenk::Json> fergusMappingSettings(const QMap<QString, QString>& codes) {
  brenk::Json mappings = brenk::Json::array();
  for (const auto& type : fergusMappedTypes()) {
    const QString code = codes.value(QString::fromLatin1(type.type)).trimmed();
    if (code.isEmpty()) continue;
    mappings.push_back(brenk::LineItemTypeMapping{QString::fromLatin1(type.type), code, false}.toJson());
  }
  if (mappings.empty()) return std::nullopt;
  return brenk::Json{{"lineItemTypeMappings", mappings}};
}

FergusIntegrationSettings::FergusIntegrationSettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("fergusIntegrationSettings"));
  const auto& cs = brenk::currentTheme().colorScheme;
  // One map holds all the line edits, so clearForm() and the mapping loops can reach them by key.
  // The fields must exist before the layout code below, which looks them up to place them. Their
  // object names follow from the key, such as "apiTokenField" or "MATERIALField".
  for (const char* key : {"apiToken", "displayName"}) fields_.insert(QString::fromLatin1(key), new QLineEdit);
  for (const auto& type : fergusMappedTypes()) fields_.insert(QString::fromLatin1(type.type), new QLineEdit);
  for (auto it = fields_.begin(); it != fields_.end(); ++it) it.value()->setObjectName(it.key() + QStringLiteral("Field"));
  tokenField()->setEchoMode(QLineEdit::Password);
  tokenField()->setPlaceholderText(QStringLiteral("Enter your Fergus API token"));
  displayNameField()->setPlaceholderText(QStringLiteral("e.g., Main Office"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  selector_ = new QWidget(this);
  auto* selectorColumn = new QVBoxLayout(selector_);
  selectorColumn->setContentsMargins(0, 0, 0, 0);
  selectorColumn->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->addWidget(pageText(QStringLiteral("Accounts"), 15, 600, cs.onSurface, selector_));
  head->addStretch(1);
  addAccount_ = pageButton(QStringLiteral("Add Account"), "text", kFergusAddGlyph, selector_);
  addAccount_->setObjectName(QStringLiteral("addFergusAccount"));
  connect(addAccount_, &QPushButton::clicked, this, &FergusIntegrationSettings::startAddingNew);
  head->addWidget(addAccount_);
  selectorColumn->addLayout(head);
  chips_ = new QWidget(selector_);
  // The layout installs itself on chips_, and chipLabels() and rebuildSelector() later fetch it
  // through chips_->layout().
  new brenk::FlowLayout(8, 8, chips_);
  selectorColumn->addWidget(chips_);
  cancelAdd_ = pageButton(QStringLiteral("Cancel"), "text", 0, selector_);
  cancelAdd_->setObjectName(QStringLiteral("cancelAddFergusAccount"));
  connect(cancelAdd_, &QPushButton::clicked, this, &FergusIntegrationSettings::cancelAddingNew);
  selectorColumn->addWidget(cancelAdd_, 0, Qt::AlignLeft);
  selectorColumn->addWidget(pageDivider(Qt::Horizontal, selector_));
  column->addWidget(selector_);

  auto* helpRow = new QHBoxLayout;
  helpRow->addStretch(1);
  help_ = pageIconButton(kFergusHelpGlyph, QStringLiteral("Integration Help"), cs.primary, 22, this);
  help_->setObjectName(QStringLiteral("fergusHelp"));
  connect(help_, &QAbstractButton::clicked, this, &FergusIntegrationSettings::showHelpDialog);
  helpRow->addWidget(help_);
  column->addLayout(helpRow);

  disabledNotice_ = new QFrame(this);
  disabledNotice_->setObjectName(QStringLiteral("fergusDisabledNotice"));
  disabledNotice_->setStyleSheet(QStringLiteral("#fergusDisabledNotice { background: %1; border-radius: 8px; }")
                                     .arg(brenk::cssColor(brenk::theme::withAlpha(settingsAmber(), 0.14))));
  auto* noticeRow = new QHBoxLayout(disabledNotice_);
  noticeRow->setContentsMargins(12, 10, 12, 10);
  noticeRow->addWidget(pageIcon(PageGlyph::info, settingsAmber(), 20, disabledNotice_));
  auto* noticeText = pageText(QStringLiteral("This account is disabled. Enable it to start using it."), 13, 400,
                              cs.onSurface, disabledNotice_);
  noticeText->setWordWrap(true);
  noticeRow->addWidget(noticeText, 1);
  column->addWidget(disabledNotice_);

  auto* nameBlock = integrationFieldBlock(QStringLiteral("Display Name"), displayNameField(), QStringLiteral(" "), this);
  // refresh() rewrites this line for the current mode, so the text passed above is only a blank.
  // The lookup depends on the explanatory line being the last label in the block; a label added
  // after it would be picked up instead.
  nameLine_ = nameBlock->findChildren<QLabel*>().last();
  column->addWidget(nameBlock);
  column->addWidget(integrationFieldBlock(QStringLiteral("API Token"), tokenField(),
                                          QStringLiteral("Token is stored securely and won't be displayed after saving"),
                                          this));

  mappings_ = new QWidget(this);
  mappings_->setObjectName(QStringLiteral("fergusMappings"));
  auto* mappingColumn = new QVBoxLayout(mappings_);
  mappingColumn->setContentsMargins(0, 8, 0, 0);
  mappingColumn->setSpacing(12);
  mappingColumn->addWidget(pageText(QStringLiteral("Line Item Type Mappings"), 15, 700, cs.onSurface, mappings_));
  auto* mappingLine = pageText(QStringLiteral("Configure which sales account codes to use for different line item types"),
                               13, 400, brenk::theme::withAlpha(cs.onSurface, 0.7), mappings_);
  mappingLine->setWordWrap(true);
  mappingColumn->addWidget(mappingLine);
  for (const auto& type : fergusMappedTypes()) {
    mappingColumn->addWidget(integrationFieldBlock(QString::fromLatin1(type.label), fields_.value(QString::fromLatin1(type.type)),
                                                   QString::fromLatin1(type.line), mappings_));
  }
  column->addWidget(mappings_);

  // The buttons are created here without a layout. arrangeButtons() places them once narrow_ is
  // known.
  buttons_ = new QWidget(this);
  test_ = new BusyButton(QStringLiteral("Test Connection"), "outlined", buttons_);
  test_->setObjectName(QStringLiteral("testFergusConnection"));
  connect(test_, &QPushButton::clicked, this, [this] { brenk::spawn(testConnection()); });
  save_ = new BusyButton(QStringLiteral("Save Settings"), "filled", buttons_);
  save_->setObjectName(QStringLiteral("saveFergusSettings"));
  connect(save_, &QPushButton::clicked, this, [this] { brenk::spawn(saveSettings()); });
  default_ = pageButton(QStringLiteral("Set as Default"), "outlined", PageGlyph::star, buttons_);
  default_->setObjectName(QStringLiteral("setFergusDefault"));
  connect(default_, &QPushButton::clicked, this, [this] { brenk::spawn(setAsDefault()); });
  disable_ = pageButton(QStringLiteral("Disable Account"), "filled", 0, buttons_);
  disable_->setObjectName(QStringLiteral("disableFergusAccount"));
  paintAsDestructive(disable_);
  connect(disable_, &QPushButton::clicked, this, [this] { brenk::spawn(disableIntegration()); });
  delete_ = new BusyButton(QStringLiteral("Delete Account"), "filled", buttons_);
  delete_->setObjectName(QStringLiteral("deleteFergusAccount"));
  paintAsDestructive(delete_, 0.8);
  connect(delete_, &QPushButton::clicked, this, [this] { brenk::spawn(deleteInstance()); });
  column->addWidget(buttons_);

  narrow_ = integrationPanelIsNarrow(this);
  arrangeButtons();
  // The signature is taken before listening starts, so a first notification that brings no new
  // settings does not reload the form.
  lastSignature_ = stateSignature();
  state_ = container_.listen(integrationsControllerProvider, this, [this](const auto&) { onStateChanged(); });
  refresh();
  // The first selection waits until control is back in the event loop, after construction has
  // finished. With this as context, the call is dropped if the panel is destroyed before then.
  QTimer::singleShot(0, this, [this] { initializeSelectedInstance(); });
}

// Filters the provider's instances down to Fergus ones by a dynamic cast, in the provider's order.
// Nothing is cached, so each call reflects the current state, and the shared pointers keep the
// returned accounts alive even if the state is replaced meanwhile.
QList<std::shared_ptr<const brenk::FergusIntegration>> FergusIntegrationSettings::accounts() const {
  QList<std::shared_ptr<const brenk::FergusIntegration>> out;
  for (const IntegrationPtr& entry : container_.read(integrationsControllerProvider).getInstances()) {
    if (auto account = std::dynamic_pointer_cast<const brenk::FergusIntegration>(entry)) out << account;
  }
  return out;
}

// Looks the account up by id on each call, because the selection is stored as an id and not as a
// pointer. Returns null while adding, when nothing is selected, or when the id is no longer in the
// state, so callers have to test the result.
std::shared_ptr<const brenk::FergusIntegration> FergusIntegrationSettings::selectedAccount() const {
  if (adding_ || !selected_) return nullptr;
  for (const auto& account : accounts()) {
    if (account->instanceId() == *selected_) return account;
  }
  return nullptr;
}

// Joins the JSON of the accounts' settings, one per line, into a text that can be compared cheaply
// with the previous one. Accounts without settings are left out, so the arrival of such an account
// does not count as a change.
QString FergusIntegrationSettings::stateSignature() const {
  QString signature;
  for (const auto& account : accounts()) {
    const auto* s = account->settings().get();
    if (!s) continue;
    signature += s->toJson().dump().c_str();
    signature += QLatin1Char('\n');
  }
  return signature;
}

void FergusIntegrationSettings::onStateChanged() {
  // The form is reloaded only when the accounts or their stored values changed: a request's
  // loading flag or a failure leaves what the user typed in place.
  const QString signature = stateSignature();
  if (signature != lastSignature_) {
    lastSignature_ = signature;
    loadSettingsForSelectedInstance();
  }
  refresh();
}

// Picks an account only when none is selected: the default one if there is one, else the first.
// Without accounts it switches to adding mode, so the user sees the empty form. A selection that
// is already set is left alone, and code that wants a new choice must reset selected_ first.
void FergusIntegrationSettings::initializeSelectedInstance() {
  const auto list = accounts();
  if (!list.isEmpty() && !selected_) {
    auto chosen = list.first();
    for (const auto& account : list) {
      if (account->isDefault()) {
        chosen = account;
        break;
      }
    }
    selected_ = chosen->instanceId();
    adding_ = false;
    loadSettingsForSelectedInstance();
  } else if (list.isEmpty()) {
    adding_ = true;
    selected_.reset();
  }
  refresh();
}

void FergusIntegrationSettings::selectAccount(const QString& instanceId) {
  selected_ = instanceId;
  adding_ = false;
  loadSettingsForSelectedInstance();
  refresh();
}

void FergusIntegrationSettings::startAddingNew() {
  adding_ = true;
  // Dropping the selection here is what later lets cancelAddingNew() and a successful add choose
  // an account again through initializeSelectedInstance().
  selected_.reset();
  clearForm();
  refresh();
}

// Returns to the default or first account. If there are no accounts, initializeSelectedInstance()
// turns adding_ on again, so the add form stays.
void FergusIntegrationSettings::cancelAddingNew() {
  adding_ = false;
  initializeSelectedInstance();
}

void FergusIntegrationSettings::clearForm() {
  for (QLineEdit* field : fields_) field->clear();
}

void FergusIntegrationSettings::loadSettingsForSelectedInstance() {
  if (adding_) {
    clearForm();
    return;
  }
  const auto account = selectedAccount();
  if (account) {
    displayNameField()->setText(fergusAccountName(*account));
    // The stored token is not read back; a configured account gets the mask in its place. Only an
    // empty field is filled, so text already there is not overwritten by a reload.
    if (account->isConfigured() && tokenField()->text().isEmpty()) tokenField()->setText(QString::fromLatin1(kFergusTokenMask));
  }
  loadMappings(account.get());
}

// Fills the code fields from the stored mappings and clears those without one. With no account it
// returns early and leaves the fields as they are.
void FergusIntegrationSettings::loadMappings(const brenk::FergusIntegration* account) {
  brenk::logInfo(QStringLiteral("Loading mappings - integration found: ") + brenk::boolText(account != nullptr));
  if (!account) return;
  brenk::logInfo(QStringLiteral("Settings found: ") + brenk::boolText(account->settings() != nullptr));
  QList<brenk::LineItemTypeMapping> stored;
  // If reading the mappings throws, stored stays empty and the panel remains usable: the problem
  // is logged and the loop below clears the code fields.
  try {
    if (account->settings()) stored = account->settings()->lineItemTypeMappings();
  } catch (...) {
    brenk::logWarning(QStringLiteral("Stored line-item type mappings are malformed"),
                      brenk::Json{{"error", brenk::errorText(std::current_exception()).toStdString()}});
  }
  QStringList written;
  for (const auto& m : stored) written << m.lineItemType + QLatin1Char('=') + m.targetCostCode;
  brenk::logInfo(QStringLiteral("Mappings count: ") + QString::number(stored.size()));
  brenk::logInfo(QStringLiteral("Mappings: ") + written.join(QStringLiteral(", ")));
  for (const auto& type : fergusMappedTypes()) {
    const QString word = QString::fromLatin1(type.type);
    // The first match wins if a type is stored twice. Stored types that are not in
    // fergusMappedTypes() appear in the log but have no field to go to.
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&word](const brenk::LineItemTypeMapping& m) { return m.lineItemType == word; });
    if (found != stored.end()) {
      fields_.value(word)->setText(found->targetCostCode);
      brenk::logInfo(QStringLiteral("Setting ") + word + QStringLiteral(" to ") + found->targetCostCode);
    } else {
      fields_.value(word)->clear();
      brenk::logInfo(QStringLiteral("Clearing ") + word + QStringLiteral(" (no mapping found)"));
    }
  }
}

QStringList FergusIntegrationSettings::chipLabels() const {
  QStringList labels;
  QLayout* flow = chips_->layout();
  for (int i = 0; i < flow->count(); ++i) {
    if (QWidget* chip = flow->itemAt(i)->widget()) labels << chip->property("accountName").toString();
  }
  return labels;
}

// Replaces the chips with new ones for the current accounts and selection. Since refresh() calls
// it each time, chips live only briefly and no pointer to one should be kept.
void FergusIntegrationSettings::rebuildSelector() {
  auto* flow = chips_->layout();
  while (QLayoutItem* item = flow->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // A click on a chip leads here through selectAccount(), so the chip being removed may still
      // be delivering its own signal. Deleting it at once would pull it away during that call; it
      // is hidden now and deleted later.
      w->hide();
      w->deleteLater();
    }
    // takeAt() hands the layout item over to the caller, and the widget it refers to is not
    // deleted with it.
    delete item;
  }
  for (const auto& account : accounts()) {
    const bool selected = !adding_ && selected_ && *selected_ == account->instanceId();
    auto* chip = fergusAccountChip(fergusAccountName(*account), account->isDefault(), account->isEnabled(), selected, chips_);
    // The id is copied into the handler, since the account belongs to a state that may be replaced
    // before the click.
    const QString id = account->instanceId();
    connect(chip, &QPushButton::clicked, this, [this, id] { selectAccount(id); });
    flow->addWidget(chip);
  }
  if (adding_) {
    auto* chip = fergusAccountChip(QStringLiteral("+ New Account"), false, false, true, chips_);
    chip->setProperty("accountName", QStringLiteral("New Account"));
    // The chip is checkable, so a click would switch it off. It stands for the mode in progress
    // and is therefore checked again.
    connect(chip, &QPushButton::clicked, chip, [chip] { chip->setChecked(true); });
    flow->addWidget(chip);
  }
}

// Derives everything visible from adding_, the selected account and the busy flags, so any code
// that changes one of these calls it afterwards. It does not touch what the user has typed.
void FergusIntegrationSettings::refresh() {
  const auto account = selectedAccount();
  const bool configured = account && account->isConfigured();
  const bool enabled = account && account->isEnabled();
  const bool isDefault = account && account->isDefault();
  const int count = container_.read(integrationsControllerProvider).getInstanceCount(kFergusPanelId);
  selector_->setVisible(count > 0 || adding_);
  addAccount_->setVisible(!adding_);
  cancelAdd_->setVisible(adding_);
  rebuildSelector();
  disabledNotice_->setVisible(!adding_ && configured && !enabled);
  nameLine_->setText(adding_ ? QStringLiteral("A friendly name to identify this account (e.g., \"Main Office\")")
                             : QStringLiteral("Name shown in the account selector"));
  mappings_->setVisible(!adding_ && configured);
  test_->setVisible(!adding_ && configured);
  // The same button serves three cases: "Add Account" in adding mode, "Enable Account" for a
  // configured but disabled account, and "Save Settings" otherwise. saveSettings() makes the
  // matching distinction.
  const QString saveLabel = adding_                   ? QStringLiteral("Add Account")
                            : configured && !enabled ? QStringLiteral("Enable Account")
                                                     : QStringLiteral("Save Settings");
  save_->setLabel(saveLabel);
  // Offered only for an enabled account that is not yet the default and has at least one other
  // beside it. With a single account there is nothing to choose.
  default_->setVisible(!adding_ && enabled && !isDefault && count >= 2);
  disable_->setVisible(!adding_ && enabled);
  delete_->setVisible(!adding_ && count > 1);
  const bool busy = testing_ || saving_ || deleting_;
  test_->setBusy(testing_);
  save_->setBusy(saving_);
  delete_->setBusy(deleting_);
  // One running request locks all five buttons, so a save cannot start while a test or deletion is
  // still under way.
  for (QPushButton* b : {static_cast<QPushButton*>(test_), static_cast<QPushButton*>(save_), default_, disable_,
                         static_cast<QPushButton*>(delete_)}) {
    b->setEnabled(!busy);
  }
}

void FergusIntegrationSettings::arrangeButtons() {
  // A widget can hold only one layout, so the old one must go before the new one is made. Deleting
  // a layout leaves its widgets alive, and on the first call there is none, which delete accepts.
  delete buttons_->layout();
  QBoxLayout* row = narrow_ ? static_cast<QBoxLayout*>(new QVBoxLayout(buttons_)) : new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(12);
  for (QPushButton* b : {static_cast<QPushButton*>(test_), static_cast<QPushButton*>(save_), default_, disable_,
                         static_cast<QPushButton*>(delete_)}) {
    row->addWidget(b);
  }
  // In the wide form the stretch keeps the buttons at the left; in the narrow form they fill the
  // width of the column.
  if (!narrow_) row->addStretch(1);
}

void FergusIntegrationSettings::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = integrationPanelIsNarrow(this);
  // The layout is rebuilt only when the width crosses the narrow limit, not on each resize step.
  if (narrow != narrow_) {
    narrow_ = narrow;
    arrangeButtons();
  }
}

void FergusIntegrationSettings::showHelpDialog() { FergusHelpDialog::open(this); }

// Adds a new account, or updates the selected one, depending on adding_. The form is read before
// the first await, so typing during the request does not alter what is sent. Input that fails a
// check ends in an info toast, without a request and without the busy state.
QCoro::Task<> FergusIntegrationSettings::saveSettings() {
  QPointer<FergusIntegrationSettings> self(this);
  IntegrationsController& controller = container_.notifier(integrationsControllerProvider);
  const QString token = tokenField()->text().trimmed();
  const QString name = displayNameField()->text().trimmed();
  const bool noNewToken = isAsteriskValue(token);
  QMap<QString, QString> codes;
  for (const auto& type : fergusMappedTypes()) codes.insert(QString::fromLatin1(type.type), fields_.value(QString::fromLatin1(type.type))->text());
  const std::optional<brenk::Json> custom = fergusMappingSettings(codes);
  const std::optional<QString> displayName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);

  if (adding_) {
    if (noNewToken) {
      showInfoToast(this, QStringLiteral("Please enter a valid API token"));
      co_return;
    }
    if (name.isEmpty()) {
      showInfoToast(this, QStringLiteral("Please enter a display name for this account"));
      co_return;
    }
    // The flag is set only after the checks, so the early returns above have nothing to undo.
    saving_ = true;
    refresh();
    // A coroutine cannot await inside a catch block, and the panel may be gone when the request
    // fails. The exception is therefore stored, and reported only after the check on self.
    std::exception_ptr failure;
    try {
      QCoro::Task<> create = controller.createInstance(name, brenk::FergusAuth{kFergusPanelId, token}, custom);
      co_await std::move(create);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
      showErrorToast(this, QStringLiteral("Error adding account: ") + brenk::errorText(failure));
    } else {
      showSuccessToast(this, QStringLiteral("New Fergus account added successfully!"));
      adding_ = false;
      // In adding mode selected_ is empty, so this call chooses the default or first account from
      // the list as it is by then.
      QTimer::singleShot(0, this, [this] { initializeSelectedInstance(); });
    }
    saving_ = false;
    refresh();
    co_return;
  }

  const auto account = selectedAccount();
  const bool configured = account && account->isConfigured();
  const bool enabled = account && account->isEnabled();
  // An account that is not configured has no saved token to fall back on, so a blank or masked
  // field is refused here. A configured one may continue without a new token.
  if (!configured && noNewToken) {
    showInfoToast(this, QStringLiteral("Please enter a valid API token"));
    co_return;
  }
  if (!selected_) co_return;
  const QString instanceId = *selected_;
  QString success;
  QString failurePrefix = QStringLiteral("Error saving settings: ");
  // The token starts as nullopt and is filled in only when the user typed a new one, so the mask
  // is not sent as a token.
  brenk::FergusAuth auth{kFergusPanelId, std::nullopt};
  std::optional<brenk::Json> sentSettings = custom;
  // Three cases follow. A disabled, configured account without a new token is enabled with what is
  // saved, and no mapping settings are sent. An unchanged token otherwise sends just the name and
  // mappings. A new token is sent along with them.
  if (configured && !enabled && noNewToken) {
    success = QStringLiteral("Integration enabled successfully using saved credentials!");
    failurePrefix = QStringLiteral("Error enabling integration: ");
    sentSettings.reset();
  } else if (noNewToken) {
    success = QStringLiteral("Settings saved successfully!");
  } else {
    auth.apiToken = token;
    success = QStringLiteral("Settings saved successfully! Your API token is stored securely.");
  }
  saving_ = true;
  refresh();
  std::exception_ptr failure;
  try {
    QCoro::Task<> update = controller.updateInstance(instanceId, displayName, auth, sentSettings);
    co_await std::move(update);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, failurePrefix + brenk::errorText(failure));
  } else {
    showSuccessToast(this, success);
  }
  saving_ = false;
  refresh();
}

// An account that is not enabled needs text in the token field other than the mask; an enabled one
// skips that check. The result comes back as a bool, which decides between the two toasts.
QCoro::Task<> FergusIntegrationSettings::testConnection() {
  QPointer<FergusIntegrationSettings> self(this);
  IntegrationsController& controller = container_.notifier(integrationsControllerProvider);
  const auto account = selectedAccount();
  if (!(account && account->isEnabled())) {
    const QString token = tokenField()->text().trimmed();
    if (token.isEmpty() || token == QLatin1String(kFergusTokenMask)) {
      {
      showInfoToast(this, QStringLiteral("Please enter a valid API token before testing"));
      co_return;
    }
    }
  }
  testing_ = true;
  refresh();
  QCoro::Task<bool> test = controller.testConnection();
  const bool ok = co_await std::move(test);
  if (!self) co_return;
  if (ok) {
    showSuccessToast(this, QStringLiteral("Connection successful!"));
  } else {
    showErrorToast(this, QStringLiteral("Connection failed. Please check your credentials."));
  }
  testing_ = false;
  refresh();
}

QCoro::Task<> FergusIntegrationSettings::deleteInstance() {
  if (!selected_) co_return;
  QPointer<FergusIntegrationSettings> self(this);
  IntegrationsController& controller = container_.notifier(integrationsControllerProvider);
  // The id and name are copied before the question is asked. The selection can change while the
  // dialog is open, and after the deletion the name can no longer be looked up for the toast.
  const QString instanceId = *selected_;
  const auto account = selectedAccount();
  const QString name = account ? fergusAccountName(*account) : QStringLiteral("this account");
  QCoro::Task<bool> ask = DialogUtils::confirm(
      this, QStringLiteral("Delete Fergus Account"),
      QStringLiteral("Are you sure you want to delete \"%1\"?\n\nThis action cannot be undone. All settings and "
                     "credentials for this account will be permanently removed.")
          .arg(name),
      QStringLiteral("Delete"), kFergusDeleteGlyph);
  const bool yes = co_await std::move(ask);
  // The panel can be destroyed while the dialog is open, so both the answer and self are checked
  // before any member is touched.
  if (!yes || !self) co_return;
  deleting_ = true;
  refresh();
  std::exception_ptr failure;
  try {
    QCoro::Task<> remove = controller.deleteInstance(instanceId);
    co_await std::move(remove);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  deleting_ = false;
  if (failure) {
    showErrorToast(this, QStringLiteral("Error deleting account: ") + brenk::errorText(failure));
  } else {
    showInfoToast(this, name + QStringLiteral(" deleted"));
    // initializeSelectedInstance() skips its choice while an id is set, so the deleted one has to
    // be cleared first. If that was the last account, it switches to adding mode.
    selected_.reset();
    QTimer::singleShot(0, this, [this] { initializeSelectedInstance(); });
  }
  refresh();
}

// Asks first, then disables, with the name taken before the wait. No busy flag is set and
// refresh() is not called here; the panel is redrawn through onStateChanged() when the provider
// reports the change.
QCoro::Task<> FergusIntegrationSettings::disableIntegration() {
  QPointer<FergusIntegrationSettings> self(this);
  IntegrationsController& controller = container_.notifier(integrationsControllerProvider);
  const auto account = selectedAccount();
  const QString name = account ? fergusAccountName(*account) : QStringLiteral("Fergus");
  QCoro::Task<bool> ask = DialogUtils::confirm(
      this, QStringLiteral("Disable ") + name,
      QStringLiteral("Are you sure you want to disable \"%1\"?\n\nYour API credentials will be kept securely and you can "
                     "re-enable this account later without re-entering them.")
          .arg(name),
      QStringLiteral("Disable"), kFergusBlockGlyph);
  const bool yes = co_await std::move(ask);
  if (!yes || !self) co_return;
  std::exception_ptr failure;
  try {
    QCoro::Task<> disable = controller.disableIntegration(kFergusPanelId);
    co_await std::move(disable);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Error disabling integration: ") + brenk::errorText(failure));
  } else {
    showInfoToast(this, name + QStringLiteral(" disabled"));
  }
}

// Runs without a confirmation and does nothing if no account is selected. The star moves to the
// other chip when the provider's change reaches onStateChanged(), not from here.
QCoro::Task<> FergusIntegrationSettings::setAsDefault() {
  if (!selected_) co_return;
  QPointer<FergusIntegrationSettings> self(this);
  IntegrationsController& controller = container_.notifier(integrationsControllerProvider);
  const QString instanceId = *selected_;
  std::exception_ptr failure;
  try {
    QCoro::Task<> makeDefault = controller.setDefaultInstance(instanceId);
    co_await std::move(makeDefault);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Error setting default: ") + brenk::errorText(failure));
  } else {
    showSuccessToast(this, QStringLiteral("Default account updated"));
  }
}

}  // namespace kestrova
