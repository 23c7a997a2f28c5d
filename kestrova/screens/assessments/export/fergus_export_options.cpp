/*
 * Lets the user choose, or create on the spot, the Fergus customer, site and job that an export
 * goes to. The pickers load their lists through free coroutines that get the integrations service
 * from the provider container. A choice or a successful creation is stored in customer_, site_ or
 * job_; then refresh() brings the widgets in line and report() hands the ids to the callback, both
 * reading those members. The job list depends on the customer, so refresh() replaces the job
 * picker when the customer changes. The creation coroutines can outlive the widget and their
 * dialog, so they check QPointers after waiting.
 */
#include "kestrova/screens/assessments/export/fergus_export_options.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/export/fergus_create_dialog.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kFergusAddGlyph = 0xE147;  // add_circle_outline
// Given to all three pickers. The service calls below pass an offset but no page length, so
// changing this number does not change what they ask for.
constexpr int kFergusPageSize = 50;

// Turns an empty search box into "no filter" rather than a search for an empty text. The query is
// not trimmed: a single space is still passed on as a search.
std::optional<QString> fergusSearch(const QString& query) {
  if (query.isEmpty()) return std::nullopt;
  return query;
}

// Makes an optional form field either real text or absent: "  Ann " becomes "Ann" and "   "
// becomes nullopt. The checks for missing contact details in the creation dialogs rely on this, as
// they only test whether a value is present.
std::optional<QString> fergusFilled(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// Fetches one page of customers for the picker's loader. The id and query are taken by value
// because the coroutine suspends and must keep its own copies; the container is only pointed to
// and has to outlive the load. Without a service the page is empty, while a failed request leaves
// as an exception for the picker to receive.
QCoro::Task<QList<brenk::FergusCustomer>> fergusCustomersPage(brenk::ProviderContainer* container,
                                                             std::optional<QString> instanceId, QString query,
                                                             int offset) {
  QCoro::Task<std::shared_ptr<IntegrationsService>> getting = container->future(integrationsServiceProvider);
  const std::shared_ptr<IntegrationsService> service = co_await std::move(getting);
  if (!service) co_return QList<brenk::FergusCustomer>();
  QCoro::Task<brenk::FergusCustomerListResponse> listing =
      service->getFergusCustomers(fergusSearch(query), offset, instanceId);
  const brenk::FergusCustomerListResponse page = co_await std::move(listing);
  co_return *page.items;
}

// Works like fergusCustomersPage(), for sites. The chosen customer is not part of the request, so
// the site picker needs no rebuild when the customer changes.
QCoro::Task<QList<brenk::FergusSite>> fergusSitesPage(brenk::ProviderContainer* container,
                                                     std::optional<QString> instanceId, QString query, int offset) {
  QCoro::Task<std::shared_ptr<IntegrationsService>> getting = container->future(integrationsServiceProvider);
  const std::shared_ptr<IntegrationsService> service = co_await std::move(getting);
  if (!service) co_return QList<brenk::FergusSite>();
  QCoro::Task<brenk::FergusSiteListResponse> listing = service->getFergusSites(fergusSearch(query), offset, instanceId);
  const brenk::FergusSiteListResponse page = co_await std::move(listing);
  co_return *page.items;
}

QCoro::Task<QList<brenk::FergusJob>> fergusJobsPage(brenk::ProviderContainer* container,
                                                   std::optional<QString> instanceId, std::optional<qint64> customerId,
                                                   QString query, int offset) {
  // Without a customer there is nothing to list, so this ends before the service is even looked
  // up.
  if (!customerId) co_return QList<brenk::FergusJob>();
  QCoro::Task<std::shared_ptr<IntegrationsService>> getting = container->future(integrationsServiceProvider);
  const std::shared_ptr<IntegrationsService> service = co_await std::move(getting);
  if (!service) co_return QList<brenk::FergusJob>();
  QCoro::Task<brenk::FergusJobListResponse> listing =
      service->getFergusJobsByCustomer(*customerId, fergusSearch(query), offset, instanceId);
  const brenk::FergusJobListResponse page = co_await std::move(listing);
  co_return *page.items;
}

// A picker row: a check-circle before a selected row's semi-bold title, a small subtitle.
QWidget* fergusRow(const std::pair<QString, QString>& texts, bool selected) {
  const auto& cs = brenk::currentTheme().colorScheme;
  // The row is created without a parent, so the picker that calls the item builder has to take it
  // over.
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("fergusPickerRow"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(12, 6, 12, 6);
  line->setSpacing(10);
  if (selected) line->addWidget(pageIcon(PageGlyph::checkCircle, cs.primary, 20, row), 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* title = pageText(texts.first, 14, selected ? QFont::DemiBold : QFont::Normal, cs.onSurface, row);
  title->setObjectName(QStringLiteral("rowTitle"));
  column->addWidget(title);
  if (!texts.second.isEmpty()) {
    auto* subtitle = pageText(texts.second, 12, QFont::Normal, cs.onSurfaceVariant, row);
    subtitle->setObjectName(QStringLiteral("rowSubtitle"));
    subtitle->setWordWrap(true);
    // Caps the wrapped subtitle at about two lines so that a long description cannot stretch the
    // row; with a line spacing of 15 pixels the limit is 32.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(subtitle);
  }
  line->addLayout(column, 1);
  return row;
}

QToolButton* fergusAddButton(const QString& tooltip, QWidget* parent) {
  auto* button = pageIconButton(kFergusAddGlyph, tooltip, brenk::currentTheme().colorScheme.primary, 24, parent);
  button->setFixedSize(40, 40);
  return button;
}

// Gives the picker all the spare width and keeps the button at the bottom edge. The layout has no
// parent until the caller adds it with addLayout(), which takes ownership.
QHBoxLayout* fergusPickerRow(QWidget* picker, QToolButton* add) {
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  row->addWidget(picker, 1);
  row->addWidget(add, 0, Qt::AlignBottom);
  return row;
}

}  // namespace

// The subtitle joins the contact details that are present and ends with the id, so it cannot be
// empty and customers of the same name stay distinguishable. With no email, phone "555" and id 7
// it reads "555 • ID: 7".
std::pair<QString, QString> FergusExportOptions::customerRowTexts(const brenk::FergusCustomer& customer) {
  QStringList parts;
  if (customer.email && !customer.email->isEmpty()) parts << *customer.email;
  if (customer.phone && !customer.phone->isEmpty()) parts << *customer.phone;
  parts << QStringLiteral("ID: %1").arg(customer.id);
  return {customer.customerFullName, parts.join(QStringLiteral(" \u2022 "))};
}

// Puts the contact first when there is one. Contact "Ann", site "Depot", id 7 and no address give
// the title "Ann (ID: 7)" and the subtitle "Depot"; without the contact the title is "Depot (ID:
// 7)" and the subtitle falls back to "ID: 7".
std::pair<QString, QString> FergusExportOptions::siteRowTexts(const brenk::FergusSite& site) {
  const bool contact = site.contactName && !site.contactName->isEmpty();
  const QString title = (contact ? *site.contactName : site.name) + QStringLiteral(" (ID: %1)").arg(site.id);
  QStringList parts;
  if (contact) parts << site.name;
  if (site.address && !site.address->isEmpty()) parts << *site.address;
  const QString subtitle = parts.isEmpty() ? QStringLiteral("ID: %1").arg(site.id) : parts.join(QStringLiteral(" \u2022 "));
  return {title, subtitle};
}

// Prefers the job's description as subtitle and falls back to its type and id when the description
// is absent or empty.
std::pair<QString, QString> FergusExportOptions::jobRowTexts(const brenk::FergusJob& job) {
  if (job.description && !job.description->isEmpty()) return {job.displayName(), *job.description};
  return {job.displayName(), QStringLiteral("Job Type: %1 \u2022 ID: %2").arg(job.jobType).arg(job.id)};
}

// Builds the pickers and buttons, then lets refresh() add the job picker. An empty instanceId is
// stored as nullopt, so the service calls see a single form of "no instance". The container is
// kept by reference and must outlive this widget as well as page loads still running.
FergusExportOptions::FergusExportOptions(brenk::ProviderContainer& container, std::optional<QString> instanceId,
                                         ExportOptionsChanged onOptionsChanged, QWidget* parent)
    : QWidget(parent),
      container_(container),
      instanceId_(instanceId && !instanceId->isEmpty() ? instanceId : std::nullopt),
      onOptionsChanged_(std::move(onOptionsChanged)) {
  setObjectName(QStringLiteral("fergusExportOptions"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // The loaders capture this pointer and a copy of the id instead of `this`, so a page load that
  // is still running does not touch the widget after it is destroyed.
  brenk::ProviderContainer* reach = &container_;
  const std::optional<QString> instance = instanceId_;

  SearchableDropdown<brenk::FergusCustomer>::Options customers;
  customers.loader = [reach, instance](QString query, int offset) {
    return fergusCustomersPage(reach, instance, std::move(query), offset);
  };
  customers.itemLabel = [](const brenk::FergusCustomer& c) { return c.customerFullName; };
  customers.itemBuilder = [](const brenk::FergusCustomer& c, bool selected) { return fergusRow(customerRowTexts(c), selected); };
  // Compares by id alone, so a copy loaded later still counts as the same customer when its other
  // fields have changed.
  customers.sameItem = [](const brenk::FergusCustomer& a, const brenk::FergusCustomer& b) { return a.id == b.id; };
  customers.label = QStringLiteral("Customer");
  customers.hint = QStringLiteral("Select a customer");
  customers.pageSize = kFergusPageSize;
  customerPicker_ = new SearchableDropdown<brenk::FergusCustomer>(std::move(customers), this);
  customerPicker_->setObjectName(QStringLiteral("fergusCustomerPicker"));
  customerPicker_->setOnChanged([this](const brenk::FergusCustomer& c) { chooseCustomer(c); });
  createCustomer_ = fergusAddButton(QStringLiteral("Create New Customer"), this);
  // A click handler cannot await, so the coroutine is handed to spawn() to run on its own. The
  // same holds for the two other creation buttons.
  connect(createCustomer_, &QToolButton::clicked, this, [this] { brenk::spawn(showCreateCustomerDialog()); });
  column->addLayout(fergusPickerRow(customerPicker_, createCustomer_));

  SearchableDropdown<brenk::FergusSite>::Options sites;
  sites.loader = [reach, instance](QString query, int offset) {
    return fergusSitesPage(reach, instance, std::move(query), offset);
  };
  sites.itemLabel = [](const brenk::FergusSite& s) { return s.name; };
  sites.itemBuilder = [](const brenk::FergusSite& s, bool selected) { return fergusRow(siteRowTexts(s), selected); };
  sites.sameItem = [](const brenk::FergusSite& a, const brenk::FergusSite& b) { return a.id == b.id; };
  sites.label = QStringLiteral("Site");
  sites.hint = QStringLiteral("Select a site");
  sites.pageSize = kFergusPageSize;
  sitePicker_ = new SearchableDropdown<brenk::FergusSite>(std::move(sites), this);
  sitePicker_->setObjectName(QStringLiteral("fergusSitePicker"));
  sitePicker_->setOnChanged([this](const brenk::FergusSite& s) { chooseSite(s); });
  createSite_ = fergusAddButton(QStringLiteral("Create New Site"), this);
  connect(createSite_, &QToolButton::clicked, this, [this] { brenk::spawn(showCreateSiteDialog()); });
  column->addLayout(fergusPickerRow(sitePicker_, createSite_));

  createJob_ = fergusAddButton(QStringLiteral("Create New Job"), this);
  connect(createJob_, &QToolButton::clicked, this, [this] { brenk::spawn(showCreateJobDialog()); });
  // Stays empty here and is filled by rebuildJobPicker(). Keeping the picker in a layout of its
  // own lets it be swapped while the button beside it stays in place.
  jobRow_ = new QVBoxLayout;
  jobRow_->setContentsMargins(0, 0, 0, 0);
  auto* jobLine = new QHBoxLayout;
  jobLine->setSpacing(8);
  jobLine->addLayout(jobRow_, 1);
  jobLine->addWidget(createJob_, 0, Qt::AlignBottom);
  column->addLayout(jobLine);

  auto* note = pageText(QStringLiteral("Select the customer and site in Fergus where this assessment should be exported."),
                        12, QFont::Normal, faded(brenk::currentTheme().colorScheme.onSurface, 0.6), this);
  note->setWordWrap(true);
  column->addWidget(note);
  // Creates the first job picker, since jobPickerFor_ is still unset. It uses both other pickers,
  // jobRow_ and createJob_, so it has to come after all of them.
  refresh();

  // Waits for the event loop, so the callback does not run while the caller is still constructing
  // this widget. With `this` as context the call is dropped if the widget is destroyed first.
  QTimer::singleShot(0, this, [this] { report(); });
}

// Replaces the job picker with one bound to the current customer. It does not restore the chosen
// job; refresh() does that afterwards.
void FergusExportOptions::rebuildJobPicker() {
  const bool hasCustomer = customer_.has_value();
  if (jobPicker_) {
    jobRow_->removeWidget(jobPicker_);
    // The old picker lives on until the event loop deletes it, so code of its own that is still on
    // the call stack can finish. jobPicker_ is pointed at the new one below, before anything else
    // uses it.
    jobPicker_->deleteLater();
  }
  brenk::ProviderContainer* reach = &container_;
  const std::optional<QString> instance = instanceId_;
  // The loader captures this id by value, which ties the picker to one customer for its whole
  // life.
  const std::optional<qint64> customerId = customer_ ? std::optional<qint64>(customer_->id) : std::nullopt;
  SearchableDropdown<brenk::FergusJob>::Options jobs;
  jobs.loader = [reach, instance, customerId](QString query, int offset) {
    return fergusJobsPage(reach, instance, customerId, std::move(query), offset);
  };
  jobs.itemLabel = [](const brenk::FergusJob& j) { return j.displayName(); };
  jobs.itemBuilder = [](const brenk::FergusJob& j, bool selected) { return fergusRow(jobRowTexts(j), selected); };
  jobs.sameItem = [](const brenk::FergusJob& a, const brenk::FergusJob& b) { return a.id == b.id; };
  jobs.label = QStringLiteral("Job");
  jobs.hint = hasCustomer ? QStringLiteral("Select a job") : QStringLiteral("Select a customer first");
  // With no customer the picker is still shown, but disabled and with a hint that names the
  // missing step.
  jobs.enabled = hasCustomer;
  jobs.pageSize = kFergusPageSize;
  jobPicker_ = new SearchableDropdown<brenk::FergusJob>(std::move(jobs), this);
  jobPicker_->setObjectName(QStringLiteral("fergusJobPicker"));
  jobPicker_->setOnChanged([this](const brenk::FergusJob& j) { chooseJob(j); });
  jobRow_->addWidget(jobPicker_);
  // Recorded even when there is no customer: the outer optional then says that a picker exists,
  // and the empty inner one that it was made for no customer.
  jobPickerFor_ = customerId;
}

// Brings the widgets in line with customer_, site_ and job_. It must follow every change to these
// members, or the job picker would keep listing the jobs of the previous customer.
void FergusExportOptions::refresh() {
  customerPicker_->setValue(customer_);
  sitePicker_->setValue(site_);
  // The job picker's customer is fixed when it is made: a new customer makes a new picker.
  const bool pickerFits = jobPickerFor_ && jobPickerFor_->has_value() == customer_.has_value() &&
                          (!customer_ || **jobPickerFor_ == customer_->id);
  // A picker made for customer 7 is kept while 7 stays chosen and replaced when the choice becomes
  // 9 or none. Before the first build the outer optional is empty, so nothing fits and a picker is
  // made.
  if (!pickerFits) rebuildJobPicker();
  // Has to come after the possible rebuild, because a new picker starts without the chosen job.
  jobPicker_->setValue(job_);
  createJob_->setEnabled(customer_.has_value());
}

// Leaves out the key of anything not chosen instead of inserting an empty text. Customer 12 and
// site 5 without a job give "customerId" = "12" and "siteId" = "5".
ExportOptions FergusExportOptions::options() const {
  ExportOptions out;
  if (customer_) out.insert(QStringLiteral("customerId"), QString::number(customer_->id));
  if (site_) out.insert(QStringLiteral("siteId"), QString::number(site_->id));
  if (job_) out.insert(QStringLiteral("jobId"), QString::number(job_->id));
  return out;
}

// The callback may be empty, in which case choices are kept but not announced.
void FergusExportOptions::report() {
  if (onOptionsChanged_) onOptionsChanged_(options());
}

// Searches from the window because the dialogs are parented to it, not to this widget. Hidden ones
// are skipped, as a closed dialog can linger until its deferred deletion.
FergusCreateDialog* FergusExportOptions::createDialog() const {
  for (FergusCreateDialog* dialog : window()->findChildren<FergusCreateDialog*>()) {
    if (dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// Drops the site and job picked earlier, even when the same customer is chosen again. The members
// are all set before refresh() and report(), so neither the pickers nor the callback sees the new
// customer paired with the old site or job.
void FergusExportOptions::chooseCustomer(const brenk::FergusCustomer& customer) {
  customer_ = customer;
  site_.reset();
  job_.reset();
  refresh();
  report();
}

// Leaves the customer and job as they are, unlike chooseCustomer().
void FergusExportOptions::chooseSite(const brenk::FergusSite& site) {
  site_ = site;
  refresh();
  report();
}

// The customer is unchanged here, so refresh() keeps the job picker and does not replace it from
// within its own change callback.
void FergusExportOptions::chooseJob(const brenk::FergusJob& job) {
  job_ = job;
  refresh();
  report();
}

// Shows the dialog and waits for its result without blocking, since open() returns at once. The
// dialog is not deleted here: callers still read its fields and then dispose of it.
QCoro::Task<int> FergusExportOptions::runDialog(FergusCreateDialog* dialog) {
  QPointer<FergusCreateDialog> guard(dialog);
  dialog->open();
  const int result = co_await qCoro(dialog, &QDialog::finished);
  // The window may have destroyed the dialog during the wait, and a vanished dialog counts as
  // cancelled.
  co_return guard ? result : int(QDialog::Rejected);
}

// Asks for the details, checks them, creates the customer and makes it the chosen one. The widget
// may be destroyed at any co_await, so `self` is tested after each wait before members are used or
// a toast is shown.
QCoro::Task<> FergusExportOptions::showCreateCustomerDialog() {
  QPointer<FergusExportOptions> self(this);
  // The container and instance id are taken into locals now, so the later steps do not have to
  // read them through a widget that may be gone.
  brenk::ProviderContainer& container = container_;
  const std::optional<QString> instance = instanceId_;
  auto* dialog = new FergusCreateDialog(QStringLiteral("Create New Customer"), window());
  dialog->addField(QStringLiteral("customerName"), QStringLiteral("Customer Name *"), QStringLiteral("Enter customer name"));
  dialog->addHeading(QStringLiteral("Main Contact (required)"));
  dialog->addField(QStringLiteral("firstName"), QStringLiteral("First Name"), QStringLiteral("Enter first name"));
  dialog->addField(QStringLiteral("lastName"), QStringLiteral("Last Name"), QStringLiteral("Enter last name"));
  dialog->addField(QStringLiteral("company"), QStringLiteral("Company"), QStringLiteral("Or enter company name"));
  dialog->addField(QStringLiteral("email"), QStringLiteral("Email"), QStringLiteral("Enter email address"),
                   FergusCreateDialog::Input::email);
  dialog->addField(QStringLiteral("phone"), QStringLiteral("Phone"), QStringLiteral("Enter phone number"),
                   FergusCreateDialog::Input::phone);
  QPointer<FergusCreateDialog> guard(dialog);
  QCoro::Task<int> asking = runDialog(dialog);
  const int result = co_await std::move(asking);
  IntegrationsService::NewFergusCustomer customer;
  // The fields are read and the dialog disposed of before any early return, so a cancelled dialog
  // is cleaned up too.
  if (guard) {
    customer.customerFullName = guard->text(QStringLiteral("customerName")).trimmed();
    customer.firstName = fergusFilled(guard->text(QStringLiteral("firstName")));
    customer.lastName = fergusFilled(guard->text(QStringLiteral("lastName")));
    customer.company = fergusFilled(guard->text(QStringLiteral("company")));
    customer.email = fergusFilled(guard->text(QStringLiteral("email")));
    customer.phone = fergusFilled(guard->text(QStringLiteral("phone")));
    guard->deleteLater();
  }
  // Cancelling and leaving the name blank both end without a message. A name made only of spaces
  // counts as blank because it was trimmed above.
  if (!self || result != QDialog::Accepted || customer.customerFullName.isEmpty()) co_return;
  // One of the three is enough: a company alone passes, and so does a first name alone.
  if (!customer.firstName && !customer.lastName && !customer.company) {
    showInfoToast(self, QStringLiteral("Please provide contact information (name or company)"));
    co_return;
  }
  std::optional<brenk::FergusCustomer> created;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> getting = container.future(integrationsServiceProvider);
    const std::shared_ptr<IntegrationsService> service = co_await std::move(getting);
    if (!self) co_return;
    // Caught just below, so a missing service reaches the user through the same error toast as a
    // failed request.
    if (!service) throw brenk::StateError(QStringLiteral("Integrations service not available"));
    showInfoToast(self, QStringLiteral("Creating customer..."));
    QCoro::Task<brenk::FergusCustomer> creating = service->createFergusCustomer(customer, instance);
    created = co_await std::move(creating);
  } catch (...) {
    // The exception is kept and shown after the try block, so that the test of `self` comes first
    // for success and failure alike.
    failure = std::current_exception();
  }
  // If the widget is gone, only the display is skipped; a request that succeeded has still created
  // the customer.
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Failed to create customer: ") + brenk::errorText(failure));
    co_return;
  }
  customer_ = *created;
  // The new customer has an id of its own, so this also builds a job picker for it.
  refresh();
  report();
  showInfoToast(self, QStringLiteral("Customer \"%1\" created successfully").arg(created->customerFullName));
}

// Follows the same course as showCreateCustomerDialog(), with an address required as well. The
// dialog has already closed when the input is checked, so after a message the user has to open a
// new one.
QCoro::Task<> FergusExportOptions::showCreateSiteDialog() {
  QPointer<FergusExportOptions> self(this);
  brenk::ProviderContainer& container = container_;
  const std::optional<QString> instance = instanceId_;
  auto* dialog = new FergusCreateDialog(QStringLiteral("Create New Site"), window());
  dialog->addField(QStringLiteral("siteName"), QStringLiteral("Site Name *"), QStringLiteral("Enter site name"));
  dialog->addHeading(QStringLiteral("Default Contact (required)"));
  dialog->addField(QStringLiteral("firstName"), QStringLiteral("First Name"), QStringLiteral("Enter first name"));
  dialog->addField(QStringLiteral("lastName"), QStringLiteral("Last Name"), QStringLiteral("Enter last name"));
  dialog->addField(QStringLiteral("company"), QStringLiteral("Company"), QStringLiteral("Or enter company name"));
  dialog->addHeading(QStringLiteral("Site Address (required)"));
  dialog->addField(QStringLiteral("address"), QStringLiteral("Address *"), QStringLiteral("Enter street address"));
  dialog->addField(QStringLiteral("city"), QStringLiteral("City"), QStringLiteral("Enter city"));
  dialog->addField(QStringLiteral("postcode"), QStringLiteral("Postcode"), QStringLiteral("Enter postcode"));
  QPointer<FergusCreateDialog> guard(dialog);
  QCoro::Task<int> asking = runDialog(dialog);
  const int result = co_await std::move(asking);
  IntegrationsService::NewFergusSite site;
  // Name and address are kept as trimmed texts because they are required and tested for emptiness;
  // the others become nullopt when blank.
  if (guard) {
    site.name = guard->text(QStringLiteral("siteName")).trimmed();
    site.address1 = guard->text(QStringLiteral("address")).trimmed();
    site.firstName = fergusFilled(guard->text(QStringLiteral("firstName")));
    site.lastName = fergusFilled(guard->text(QStringLiteral("lastName")));
    site.company = fergusFilled(guard->text(QStringLiteral("company")));
    site.addressCity = fergusFilled(guard->text(QStringLiteral("city")));
    site.addressPostcode = fergusFilled(guard->text(QStringLiteral("postcode")));
    guard->deleteLater();
  }
  if (!self || result != QDialog::Accepted || site.name.isEmpty()) co_return;
  if (!site.firstName && !site.lastName && !site.company) {
    showInfoToast(self, QStringLiteral("Please provide contact information (name or company)"));
    co_return;
  }
  // Checked after the contact, so when both are missing only the contact message appears.
  if (site.address1.isEmpty()) {
    showInfoToast(self, QStringLiteral("Please provide site address"));
    co_return;
  }
  std::optional<brenk::FergusSite> created;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> getting = container.future(integrationsServiceProvider);
    const std::shared_ptr<IntegrationsService> service = co_await std::move(getting);
    if (!self) co_return;
    if (!service) throw brenk::StateError(QStringLiteral("Integrations service not available"));
    showInfoToast(self, QStringLiteral("Creating site..."));
    QCoro::Task<brenk::FergusSite> creating = service->createFergusSite(site, instance);
    created = co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Failed to create site: ") + brenk::errorText(failure));
    co_return;
  }
  // Safe to dereference: without a failure the try block has either filled `created` or left the
  // coroutine.
  site_ = *created;
  refresh();
  report();
  showInfoToast(self, QStringLiteral("Site \"%1\" created successfully").arg(created->name));
}

// Creates a job for the chosen customer and site. Unlike the two other dialogs it depends on
// earlier choices, so these are checked both before the dialog opens and after it closes.
QCoro::Task<> FergusExportOptions::showCreateJobDialog() {
  // The button is disabled without a customer, but this method is public and can be called
  // directly.
  if (!customer_) co_return;
  QPointer<FergusExportOptions> self(this);
  brenk::ProviderContainer& container = container_;
  const std::optional<QString> instance = instanceId_;
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* dialog = new FergusCreateDialog(QStringLiteral("Create New Job"), window());
  dialog->addField(QStringLiteral("jobTitle"), QStringLiteral("Job Title *"), QStringLiteral("Enter job title"));
  dialog->addField(QStringLiteral("jobDescription"), QStringLiteral("Description *"),
                   QStringLiteral("Enter job description"), FergusCreateDialog::Input::multiLine);
  dialog->addLine(QStringLiteral("Customer: ") + (customer_ ? customer_->customerFullName : QStringLiteral("None")),
                  cs.onSurfaceVariant);
  // A missing site does not stop the dialog from opening. It is announced here, and a confirmed
  // dialog is then turned down by the site check further below.
  if (site_) {
    dialog->addLine(QStringLiteral("Site: ") + site_->name, cs.onSurfaceVariant);
  } else {
    dialog->addLine(QStringLiteral("Site: Not selected (required)"), cs.error);
    dialog->addLine(QStringLiteral("Please select a site before creating a job"), cs.error, true);
  }
  QPointer<FergusCreateDialog> guard(dialog);
  QCoro::Task<int> asking = runDialog(dialog);
  const int result = co_await std::move(asking);
  QString title;
  QString description;
  if (guard) {
    title = guard->text(QStringLiteral("jobTitle")).trimmed();
    description = guard->text(QStringLiteral("jobDescription")).trimmed();
    guard->deleteLater();
  }
  // Only cancelling is silent here; a blank title or description gets a message of its own.
  if (!self || result != QDialog::Accepted) co_return;
  if (title.isEmpty()) {
    showInfoToast(self, QStringLiteral("Job title is required"));
    co_return;
  }
  if (description.isEmpty()) {
    showInfoToast(self, QStringLiteral("Job description is required"));
    co_return;
  }
  // Tested again because the choices are live members that chooseCustomer() and chooseSite() can
  // change while the dialog is open.
  if (!customer_) {
    showInfoToast(self, QStringLiteral("Please select a customer first"));
    co_return;
  }
  if (!site_) {
    showInfoToast(self, QStringLiteral("Please select a site before creating a job"));
    co_return;
  }
  // The ids are copied before the next wait, so the request uses the choices as they were at
  // confirmation, whatever happens to the widget meanwhile.
  const qint64 customerId = customer_->id;
  const qint64 siteId = site_->id;
  std::optional<brenk::FergusJob> created;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<IntegrationsService>> getting = container.future(integrationsServiceProvider);
    const std::shared_ptr<IntegrationsService> service = co_await std::move(getting);
    if (!self) co_return;
    if (!service) throw brenk::StateError(QStringLiteral("Integrations service not available"));
    showInfoToast(self, QStringLiteral("Creating job..."));
    QCoro::Task<brenk::FergusJob> creating = service->createFergusJob(title, description, customerId, siteId, instance);
    created = co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Failed to create job: ") + brenk::errorText(failure));
    co_return;
  }
  // The customer is not touched, so refresh() normally keeps the job picker and just shows the new
  // job in it.
  job_ = *created;
  refresh();
  report();
  showInfoToast(self, QStringLiteral("Job \"%1\" created successfully").arg(created->jobNumber));
}

}  // namespace kestrova
