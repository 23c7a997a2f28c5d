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
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

std::optional<Debouncer::Options>& accountingDebounceSlot() {
  static std::optional<Debouncer::Options> slot;
  return slot;
}

brenk::Json accountingFailure(const std::exception_ptr& failure) {
  return brenk::Json{{"error", brenk::errorText(failure).toStdString()}};
}

// The text under `key` of the integration's custom settings; none when absent or null.
std::optional<QString> accountingDefault(const brenk::Integration& integration, const QString& key) {
  const brenk::IntegrationSettings* settings = integration.baseSettings();
  if (!settings || !settings->customSettings.is_object()) return std::nullopt;
  const auto found = settings->customSettings.find(key.toStdString());
  if (found == settings->customSettings.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw brenk::TypeError(key + QStringLiteral(" is not a text"));
  return QString::fromStdString(found->get<std::string>());
}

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

void AccountingExportOptions::setSearchDebounce(std::optional<Debouncer::Options> options) {
  accountingDebounceSlot() = std::move(options);
}

AccountingExportOptions::AccountingExportOptions(brenk::ProviderContainer& container,
                                                 const AccountingPlatform& platform, Texts texts,
                                                 ExportOptionsChanged onOptionsChanged, QWidget* parent)
    : QWidget(parent),
      container_(container),
      platform_(platform),
      texts_(std::move(texts)),
      onOptionsChanged_(std::move(onOptionsChanged)),
      debounce_(accountingDebounceSlot().value_or(Debouncer::Options{std::chrono::milliseconds(500)})) {
  setObjectName(platform_.id + QStringLiteral("ExportOptions"));
  const auto& cs = brenk::currentTheme().colorScheme;
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  auto* spinnerPage = new QWidget(this);
  auto* spinnerColumn = new QVBoxLayout(spinnerPage);
  spinnerColumn->setContentsMargins(0, 16, 0, 16);
  spinnerColumn->addWidget(pageSpinner(spinnerPage, 32));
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
  completer_ = new QCompleter(suggestions_, this);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setFilterMode(Qt::MatchContains);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setMaxVisibleItems(8);
  search_->setCompleter(completer_);
  brenk::letClicksPassCompleterPopup(completer_);
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
    for (int i = 0; i < results_.size(); ++i) {
      if (results_[i].text == text) return chooseSearchResult(i);
    }
  });
  connect(search_, &QLineEdit::textEdited, this, &AccountingExportOptions::onSearchChanged);
  column->addWidget(accountingField(texts_.customerLabel, search_, form));

  const auto makeBox = [this, form](const QString& hint, const char* name, std::optional<QString>* value,
                                    const QList<AccountingEntry>* entries) {
    auto* box = new QComboBox(form);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(hint);
    box->setMinimumHeight(36);
    connect(box, qOverload<int>(&QComboBox::activated), this, [this, box, value, entries](int index) {
      if (index < 0 || index >= entries->size()) return;
      *value = box->itemData(index).toString();
      report();
    });
    return box;
  };
  accountBox_ = makeBox(texts_.accountHint, "accountChoice", &account_, &accounts_);
  taxBox_ = makeBox(texts_.taxHint, "taxChoice", &tax_, &taxes_);
  column->addWidget(accountingField(texts_.accountLabel, accountBox_, form));
  column->addWidget(accountingField(texts_.taxLabel, taxBox_, form));
  refillBox(accountBox_, accounts_, account_);
  refillBox(taxBox_, taxes_, tax_);
  if (texts_.grouping) {
    groupBox_ = new QComboBox(form);
    groupBox_->setObjectName(QStringLiteral("groupByChoice"));
    groupBox_->setMinimumHeight(36);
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

  QTimer::singleShot(0, this, [this] { brenk::spawn(loadDefaults()); });
}

AccountingExportOptions::~AccountingExportOptions() { debounce_.cancel(); }

void AccountingExportOptions::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  debounce_.cancel();
}

ExportOptions AccountingExportOptions::options() const {
  ExportOptions out;
  if (customer_) out.insert(texts_.customerKey, *customer_);
  if (account_) out.insert(texts_.accountKey, *account_);
  if (tax_) out.insert(texts_.taxKey, *tax_);
  if (texts_.grouping && !groupBy_.isEmpty()) out.insert(QStringLiteral("groupBy"), groupBy_);
  return out;
}

void AccountingExportOptions::report() {
  if (onOptionsChanged_) onOptionsChanged_(options());
}

void AccountingExportOptions::setLoading(bool loading) {
  loading_ = loading;
  stack_->setCurrentIndex(loading ? 0 : 1);
}

QCoro::Task<> AccountingExportOptions::loadDefaults() {
  QPointer<AccountingExportOptions> self(this);
  const QString failureText = texts_.defaultsFailed;
  if (!container_.read(integrationProvider(platform_.id))) {
    listsDone_ = true;
    co_return;
  }
  setLoading(true);
  std::exception_ptr failure;
  try {
    const IntegrationPtr integration = container_.read(integrationsControllerProvider).getIntegration(platform_.id);
    if (integration && integration->id() == platform_.id && integration->baseSettings()) {
      customer_ = accountingDefault(*integration, platform_.customerDefaultKey);
      account_ = accountingDefault(*integration, platform_.accountDefaultKey);
      tax_ = accountingDefault(*integration, platform_.taxDefaultKey);
      refillBox(accountBox_, accounts_, account_);
      refillBox(taxBox_, taxes_, tax_);
      report();
    }
    // Both lists load at once; the panel waits for both.
    QCoro::Task<> accounts = loadList(AccountingList::accounts);
    QCoro::Task<> taxes = loadList(AccountingList::tax);
    co_await std::move(accounts);
    co_await std::move(taxes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(failureText, accountingFailure(failure));
  if (!self) co_return;
  listsDone_ = true;
  setLoading(false);
}

QCoro::Task<> AccountingExportOptions::loadList(AccountingList list) {
  QPointer<AccountingExportOptions> self(this);
  const AccountingPlatform& platform = platform_;
  const bool accounts = list == AccountingList::accounts;
  const QString failureText = accounts ? texts_.accountsFailed : texts_.taxFailed;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QList<brenk::Json>>> fetch = fetchAccountingList(platform, list);
    const std::optional<QList<brenk::Json>> records = co_await std::move(fetch);
    if (records && self) {
      QList<AccountingEntry> entries;
      for (const brenk::Json& record : *records) {
        entries << accountingEntry(platform, accounts ? AccountingRecord::account : AccountingRecord::tax, record);
      }
      if (accounts) {
        accounts_ = entries;
        refillBox(accountBox_, accounts_, account_);
      } else {
        taxes_ = entries;
        refillBox(taxBox_, taxes_, tax_);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(failureText, accountingFailure(failure));
}

void AccountingExportOptions::refillBox(QComboBox* box, const QList<AccountingEntry>& entries,
                                        const std::optional<QString>& value) {
  box->clear();
  int current = -1;
  for (int i = 0; i < entries.size(); ++i) {
    box->addItem(entries[i].text, entries[i].value);
    if (value && entries[i].value == *value && current < 0) current = i;
  }
  box->setCurrentIndex(current);
}

void AccountingExportOptions::onSearchChanged(const QString& text) {
  if (text.isEmpty()) {
    debounce_.cancel();
    suggestions_->setStringList({});
    return;
  }
  debounce_.schedule([this, text] {
    const int number = ++searchesStarted_;
    brenk::spawn(searchCustomers(text, number));
  });
  offerSuggestions();
}

void AccountingExportOptions::offerSuggestions() {
  QStringList texts;
  for (const auto& entry : results_) texts << entry.text;
  suggestions_->setStringList(texts);
}

void AccountingExportOptions::chooseSearchResult(int index) {
  if (index < 0 || index >= results_.size()) return;
  const AccountingEntry entry = results_[index];
  customer_ = entry.value;
  if (search_->text() != entry.text) search_->setText(entry.text);
  report();
}

QCoro::Task<> AccountingExportOptions::searchCustomers(QString text, int number) {
  QPointer<AccountingExportOptions> self(this);
  const AccountingPlatform& platform = platform_;
  const QString failureText = texts_.searchFailed;
  if (text.trimmed().isEmpty()) {
    results_.clear();
    offerSuggestions();
    co_return;
  }
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QList<brenk::Json>>> search = searchAccountingCustomers(platform, text);
    const std::optional<QList<brenk::Json>> records = co_await std::move(search);
    if (self) ++searchesEnded_;
    // Only the reply of the latest search started is applied (and none for a closed panel).
    if (records && self && number == searchesStarted_) {
      QList<AccountingEntry> entries;
      for (const brenk::Json& record : *records) entries << accountingEntry(platform, AccountingRecord::customer, record);
      results_ = entries;
      ++searchesApplied_;
      offerSuggestions();
      if (search_->hasFocus() && !search_->text().isEmpty() && !results_.isEmpty()) completer_->complete();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) brenk::logError(failureText, accountingFailure(failure));
}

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
