/*
 * Builds the form in which a user picks the customer, account and tax values, and for some
 * platforms a grouping, that go along with an export to an accounting platform. One shared panel
 * holds the behaviour, and the platform classes at the end supply only wording, option keys and
 * the grouping switch. Choices live in a child AccountingChoices object: stored settings, the
 * combo boxes and the customer search all write there, and its signals refill the widgets. After a
 * choice the panel rebuilds the whole option map and hands it to the caller's callback.
 */
#include "kestrova/screens/assessments/export/accounting_export_options.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/completer_click_through.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/accounting_choice_box.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

// The function-local static is shared by all panels, and each panel reads it once, in its
// constructor.
std::optional<Debouncer::Options>& accountingDebounceSlot() {
  static std::optional<Debouncer::Options> slot;
  return slot;
}

// Adding the field to the block's layout reparents it, so the block owns it from then on, whatever
// parent it was created with.
QWidget* accountingField(const QString& caption, QWidget* field, QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(pageText(caption, 13, QFont::Medium, brenk::currentTheme().colorScheme.onSurface, block));
  column->addWidget(field);
  return block;
}

}  // namespace

// Affects only panels constructed afterwards; passing nullopt brings back the 500 ms default.
void AccountingExportOptions::setSearchDebounce(std::optional<Debouncer::Options> options) {
  accountingDebounceSlot() = std::move(options);
}

// The initialisers read the member texts_ rather than the parameter, which has been moved from by
// then. The form is built and shown at once, and loading starts later from the event loop.
AccountingExportOptions::AccountingExportOptions(brenk::ProviderContainer& container,
                                                 const AccountingPlatform& platform, Texts texts,
                                                 ExportOptionsChanged onOptionsChanged, QWidget* parent)
    : QWidget(parent),
      container_(container),
      platform_(platform),
      texts_(std::move(texts)),
      onOptionsChanged_(std::move(onOptionsChanged)),
      choices_(new AccountingChoices(platform, {texts_.accountsFailed, texts_.taxFailed, texts_.searchFailed}, this)),
      debounce_(accountingDebounceSlot().value_or(Debouncer::Options{std::chrono::milliseconds(500)})) {
  setObjectName(platform_.id + QStringLiteral("ExportOptions"));
  const auto& cs = brenk::currentTheme().colorScheme;
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  auto* spinnerPage = new QWidget(this);
  auto* spinnerColumn = new QVBoxLayout(spinnerPage);
  spinnerColumn->setContentsMargins(0, 16, 0, 16);
  spinnerColumn->addWidget(pageSpinner(spinnerPage, 32));
  // The spinner must be added first: setLoading() relies on it being page 0 and the form page 1.
  stack_->addWidget(spinnerPage);

  auto* form = new QWidget(this);
  form->setObjectName(QStringLiteral("accountingExportForm"));
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  search_ = new QLineEdit(form);
  search_->setObjectName(QStringLiteral("customerSearch"));
  search_->setPlaceholderText(texts_.customerHint);
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(36);
  suggestions_ = new QStringListModel(this);
  completer_ = attachAccountingSuggestions(search_, suggestions_, this);
  brenk::letClicksPassCompleterPopup(completer_);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
    // The completer reports only the chosen text, so it is mapped back to a search result here;
    // text that matches no result is ignored.
    if (const std::optional<int> index = accountingResultIndex(choices_->results(), text)) chooseSearchResult(*index);
  });
  // textEdited fires for the user's typing but not for setText(), so filling in a chosen
  // customer's name does not start another search.
  connect(search_, &QLineEdit::textEdited, this, &AccountingExportOptions::onSearchChanged);
  column->addWidget(accountingField(texts_.customerLabel, search_, form));

  // Each box writes straight into the choices_ field it is given. As activated is emitted for user
  // picks only, refilling a box from code neither overwrites the field nor reports.
  const auto makeBox = [this, form](const QString& hint, const char* name, std::optional<QString>* value) {
    auto* box = makeAccountingChoiceBox(hint, QString::fromLatin1(name), form);
    connect(box, qOverload<int>(&QComboBox::activated), this, [this, box, value](int index) {
      if (index < 0 || index >= box->count()) return;
      *value = box->itemData(index).toString();
      report();
    });
    return box;
  };
  accountBox_ = makeBox(texts_.accountHint, "accountChoice", &choices_->account);
  taxBox_ = makeBox(texts_.taxHint, "taxChoice", &choices_->tax);
  column->addWidget(accountingField(texts_.accountLabel, accountBox_, form));
  column->addWidget(accountingField(texts_.taxLabel, taxBox_, form));
  refillBoxes();
  connect(choices_, &AccountingChoices::listChanged, this, &AccountingExportOptions::refillBoxes);
  connect(choices_, &AccountingChoices::resultsChanged, this, [this] {
    offerSuggestions();
    // Results arrive after the keystroke that asked for them, so the popup has to be opened by
    // hand, and only while the user is still in a non-empty search field.
    if (search_->hasFocus() && !search_->text().isEmpty() && !choices_->results().isEmpty()) completer_->complete();
  });
  if (texts_.grouping) {
    groupBox_ = new QComboBox(form);
    groupBox_->setObjectName(QStringLiteral("groupByChoice"));
    groupBox_->setMinimumHeight(36);
    // The empty data makes options() leave the groupBy key out.
    groupBox_->addItem(QStringLiteral("No grouping"), QString());
    groupBox_->addItem(QStringLiteral("Group by Location"), QStringLiteral("location"));
    groupBox_->addItem(QStringLiteral("Group by Damage Type"), QStringLiteral("damageType"));
    connect(groupBox_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
      groupBy_ = index >= 0 ? groupBox_->itemData(index).toString() : QString();
      report();
    });
    column->addWidget(accountingField(QStringLiteral("Group By"), groupBox_, form));
  }
  auto* note = pageText(QStringLiteral("Leave fields empty to use default values from integration settings."), 12,
                        QFont::Normal, faded(cs.onSurfaceVariant, 0.85), form);
  QFont italic = note->font();
  italic.setItalic(true);
  note->setFont(italic);
  note->setWordWrap(true);
  column->addWidget(note);
  stack_->addWidget(form);
  stack_->setCurrentIndex(1);

  // Waits for the event loop so that the callback cannot run while the caller is still
  // constructing the panel. With this as context, the call is dropped if the panel is destroyed
  // first.
  QTimer::singleShot(0, this, [this] { brenk::spawn(loadDefaults()); });
}

// The scheduled search captures this, so it must not outlive the panel.
AccountingExportOptions::~AccountingExportOptions() { debounce_.cancel(); }

// Hiding the panel drops a search that is still waiting; one already started is not stopped here.
void AccountingExportOptions::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  debounce_.cancel();
}

// Only values that are set get a key, under the platform's own name. With just account "200"
// chosen, the Xero panel yields {accountCode: "200"}.
ExportOptions AccountingExportOptions::options() const {
  ExportOptions out;
  if (choices_->customer) out.insert(texts_.customerKey, *choices_->customer);
  if (choices_->account) out.insert(texts_.accountKey, *choices_->account);
  if (choices_->tax) out.insert(texts_.taxKey, *choices_->tax);
  if (texts_.grouping && !groupBy_.isEmpty()) out.insert(QStringLiteral("groupBy"), groupBy_);
  return out;
}

// Sends the complete map each time, not just the change, so the receiver can replace what it
// holds.
void AccountingExportOptions::report() {
  if (onOptionsChanged_) onOptionsChanged_(options());
}

void AccountingExportOptions::setLoading(bool loading) {
  loading_ = loading;
  stack_->setCurrentIndex(loading ? 0 : 1);
}

// Stored settings are applied and reported before the lists are awaited, so the caller has the
// defaults early. An exception is logged and the form still comes back, usable without the lists.
QCoro::Task<> AccountingExportOptions::loadDefaults() {
  QPointer<AccountingExportOptions> self(this);
  // Copied to a local because the panel, and texts_ with it, may be gone when the await returns.
  const QString failureText = texts_.defaultsFailed;
  // With no integration there is nothing to load, and the form is already the visible page.
  if (!container_.read(integrationProvider(platform_.id))) {
    listsDone_ = true;
    co_return;
  }
  setLoading(true);
  std::exception_ptr failure;
  try {
    const IntegrationPtr integration = container_.read(integrationsControllerProvider).getIntegration(platform_.id);
    if (integration && integration->id() == platform_.id && integration->baseSettings()) {
      choices_->takeStored(*integration);
      refillBoxes();
      report();
    }
    // The panel waits for both lists.
    QCoro::Task<> lists = choices_->loadLists();
    co_await std::move(lists);
  } catch (...) {
    failure = std::current_exception();
  }
  // Logging uses locals only and comes before the self check, so a failure is recorded even if the
  // panel has been destroyed. Members may be touched only after that check.
  if (failure) brenk::logError(failureText, accountingFailureProperties(failure));
  if (!self) co_return;
  listsDone_ = true;
  setLoading(false);
}

// Passes the current choice along with each list, so a refill after a list arrives keeps the
// selection.
void AccountingExportOptions::refillBoxes() {
  fillAccountingChoiceBox(accountBox_, choices_->accounts(), choices_->account);
  fillAccountingChoiceBox(taxBox_, choices_->taxes(), choices_->tax);
}

// Emptying the field cancels the waiting search and clears the suggestions at once, without the
// delay.
void AccountingExportOptions::onSearchChanged(const QString& text) {
  if (text.isEmpty()) {
    debounce_.cancel();
    suggestions_->setStringList({});
    return;
  }
  // The text is captured by value, as the field may hold something else when the search runs.
  debounce_.schedule([this, text] { brenk::spawn(choices_->search(text)); });
  // Offers the previous results while the new search waits, which also restores the list after the
  // field had been emptied.
  offerSuggestions();
}

void AccountingExportOptions::offerSuggestions() {
  offerAccountingSuggestions(suggestions_, choices_->results());
}

void AccountingExportOptions::chooseSearchResult(int index) {
  if (index < 0 || index >= choices_->results().size()) return;
  // A copy, so the entry stays valid if the results are replaced while the text is set or the
  // callback runs.
  const AccountingEntry entry = choices_->results()[index];
  choices_->customer = entry.value;
  if (search_->text() != entry.text) search_->setText(entry.text);
  report();
}

// The Texts values are positional: label and hint for customer, account and tax, then the three
// option keys, the grouping switch and four failure messages. Swapping two strings still compiles
// but mislabels a field or sends a value under the wrong key. Grouping is off here, so no Group By
// box is created.
XeroExportOptions::XeroExportOptions(brenk::ProviderContainer& container, ExportOptionsChanged onOptionsChanged,
                                     QWidget* parent)
    : AccountingExportOptions(
          container, AccountingPlatform::xero(),
          Texts{QStringLiteral("Contact"), QStringLiteral("Search Xero contacts (optional)..."),
                QStringLiteral("Account Code"), QStringLiteral("Select account code (optional)..."),
                QStringLiteral("Tax Type"), QStringLiteral("Select tax type (optional)..."),
                QStringLiteral("contactId"), QStringLiteral("accountCode"), QStringLiteral("taxType"), false,
                QStringLiteral("Failed to load Xero export defaults"), QStringLiteral("Failed to load account codes"),
                QStringLiteral("Failed to load tax rates"), QStringLiteral("Failed to search contacts")},
          std::move(onOptionsChanged), parent) {}

// Grouping is on, so choosing "Group by Location" adds groupBy "location" beside the Uid keys.
MyobExportOptions::MyobExportOptions(brenk::ProviderContainer& container, ExportOptionsChanged onOptionsChanged,
                                     QWidget* parent)
    : AccountingExportOptions(
          container, AccountingPlatform::myob(),
          Texts{QStringLiteral("Customer"), QStringLiteral("Search MYOB customers (optional)..."),
                QStringLiteral("Income Account"), QStringLiteral("Select account (optional)..."),
                QStringLiteral("Tax Code"), QStringLiteral("Select tax code (optional)..."),
                QStringLiteral("customerUid"), QStringLiteral("accountUid"), QStringLiteral("taxCodeUid"), true,
                QStringLiteral("Failed to load MYOB export defaults"), QStringLiteral("Failed to load MYOB accounts"),
                QStringLiteral("Failed to load MYOB tax codes"), QStringLiteral("Failed to search MYOB customers")},
          std::move(onOptionsChanged), parent) {}

// The account slot carries items here: picking item "7" with no other choice reports {itemId:
// "7"}.
QuickBooksExportOptions::QuickBooksExportOptions(brenk::ProviderContainer& container,
                                                 ExportOptionsChanged onOptionsChanged, QWidget* parent)
    : AccountingExportOptions(
          container, AccountingPlatform::quickBooks(),
          Texts{QStringLiteral("Customer"), QStringLiteral("Search QuickBooks customers (optional)..."),
                QStringLiteral("Item"), QStringLiteral("Select item (optional)..."), QStringLiteral("Tax Code"),
                QStringLiteral("Select tax code (optional)..."), QStringLiteral("customerId"), QStringLiteral("itemId"),
                QStringLiteral("taxCodeRef"), true, QStringLiteral("Failed to load QuickBooks export defaults"),
                QStringLiteral("Failed to load QuickBooks items"), QStringLiteral("Failed to load QuickBooks tax codes"),
                QStringLiteral("Failed to search QuickBooks customers")},
          std::move(onOptionsChanged), parent) {}

}  // namespace kestrova
