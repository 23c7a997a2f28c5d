/*
 * Shows the company record in a stack of four pages (spinner, error, creation prompt, profile) and
 * sends edits back through the company notifier. The company and role listeners both end in
 * rebuild(), which picks the page, sets what the user may edit and passes the record to
 * fillFromRecord() and refreshLogo(). Save, delete and logo upload run as spawned coroutines that
 * can outlive the tab, so they hold a QPointer to it and test that after waiting, before they
 * touch the tab or show a toast. The creation dialog works the same way with a pointer to itself.
 */
#include "kestrova/screens/settings/tabs/company_settings_tab.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/services/file_picker_lock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The two captions of one form key: the profile page uses the first, the creation dialog the
// second. They differ for the name, which the dialog marks as required, and for the description.
struct CompanyFieldLabels {
  const char* profile;
  const char* dialog;
};

// The table is built once, on the first call. A key that is not in it gives a pair of null
// pointers, which fromLatin1() turns into an empty caption, so a new form key needs an entry here
// as well as in companyRecordValue() and companyDetailsFromForm().
CompanyFieldLabels companyFieldLabels(const QString& key) {
  static const QMap<QString, CompanyFieldLabels> labels{
      {"name", {"Company Name", "Company Name *"}}, {"legalName", {"Legal Name", "Legal Name"}},
      {"industry", {"Industry", "Industry"}},       {"companySize", {"Company Size", "Company Size"}},
      {"website", {"Website", "Website"}},          {"telephone", {"Phone Number", "Phone Number"}},
      {"address", {"Address", "Address"}},          {"description", {"Company Description", "Description"}},
  };
  return labels.value(key);
}

// Reads one field of the record by its form key. An absent field and an unknown key both come back
// as an empty string, so the result can go straight into an editor.
QString companyRecordValue(const brenk::User& company, const QString& key) {
  if (key == QLatin1String("name")) return company.name().value_or(QString());
  if (key == QLatin1String("legalName")) return company.legalName.value_or(QString());
  if (key == QLatin1String("industry")) return company.industry.value_or(QString());
  if (key == QLatin1String("companySize")) return company.companySize.value_or(QString());
  if (key == QLatin1String("website")) return company.website.value_or(QString());
  if (key == QLatin1String("telephone")) return company.telephone.value_or(QString());
  if (key == QLatin1String("address")) return company.address.value_or(QString());
  if (key == QLatin1String("description")) return company.description.value_or(QString());
  return {};
}

// Trims first and tests afterwards, so "  Retail " becomes "Retail" while "   " becomes nullopt. A
// key missing from the map reads as an empty string and is therefore absent too.
std::optional<QString> presentCompanyValue(const QMap<QString, QString>& values, const char* key) {
  const QString v = values.value(QString::fromLatin1(key)).trimmed();
  return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

}  // namespace

// Both the profile form and the creation dialog pass through here. The dialog hands over raw
// editor text and relies on the trimming done here; callers must test the name before they
// dereference it.
CompanyDetails companyDetailsFromForm(const QMap<QString, QString>& values) {
  CompanyDetails d;
  d.name = presentCompanyValue(values, "name");
  d.legalName = presentCompanyValue(values, "legalName");
  d.industry = presentCompanyValue(values, "industry");
  d.companySize = presentCompanyValue(values, "companySize");
  d.website = presentCompanyValue(values, "website");
  d.telephone = presentCompanyValue(values, "telephone");
  d.address = presentCompanyValue(values, "address");
  d.description = presentCompanyValue(values, "description");
  return d;
}

// Builds all four pages before it subscribes, because rebuild() uses the widgets of each of them
// without creating any. The last call shows the state the holders have at this moment, without
// waiting for a change.
CompanySettingsTab::CompanySettingsTab(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  pages_ = new QStackedWidget(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(pages_);

  loadingPage_ = pageSpinner();
  pages_->addWidget(loadingPage_);

  auto* retry = pageButton(QStringLiteral("Retry"), "filled");
  retry->setObjectName(QStringLiteral("companyRetry"));
  connect(retry, &QPushButton::clicked, this, [this] { brenk::spawn(container_.notifier(companyProvider).refresh()); });
  errorPage_ = pageMessage(0xE000, scheme.error, QStringLiteral("Error loading company data"), QStringLiteral(" "), retry);
  // The label is looked up by its object name so that rebuild() can replace the blank text with
  // the actual error; the pointer stays null if no such label is found.
  errorText_ = errorPage_->findChild<QLabel*>(QStringLiteral("pageMessageLine"));
  pages_->addWidget(errorPage_);

  auto* create = pageButton(QStringLiteral("Create Company Profile"), "filled", PageGlyph::add);
  create->setObjectName(QStringLiteral("createCompanyButton"));
  connect(create, &QPushButton::clicked, this, &CompanySettingsTab::openCreateDialog);
  auto* createInner = pageMessage(
      0xE0AF, scheme.primary, QStringLiteral("No Company Profile"),
      QStringLiteral("Create a company profile to manage your business information, branding, and team settings."), create);
  createPage_ = new ContentCard(createInner, QMargins(24, 40, 24, 40));
  auto* createHolder = new QWidget;
  auto* createColumn = new QVBoxLayout(createHolder);
  createColumn->setContentsMargins(0, 0, 0, 0);
  createColumn->addWidget(createPage_);
  createColumn->addStretch(1);
  // The member now stands for the holder, not the card inside it. rebuild() passes it to
  // setCurrentWidget(), which accepts direct pages of the stack only; the stretch in the holder
  // keeps the card at the top.
  createPage_ = createHolder;
  pages_->addWidget(createPage_);

  profilePage_ = settingsScrollPage(buildProfile());
  pages_->addWidget(profilePage_);

  company_ = container_.listen(companyProvider, this, [this](const auto&) { rebuild(); });
  role_ = container_.listen(companyRoleProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

// A role that has no value, or whose value is null, counts as not being the owner, so the profile
// is read-only until an owner role is known. The pointer refers into the local result, which has
// to stay in scope while it is used.
bool CompanySettingsTab::isOwner() const {
  const auto role = container_.read(companyRoleProvider);
  const auto* value = role.valueOrNull();
  return value && *value && (*value)->role == brenk::Role::owner;
}

// Creates the profile's widgets once; later changes only refill, enable or move them. The fields
// are made in one loop, but just address and description go straight into the column at full
// width. The other six wait in blocks_ until arrangeFields() puts them into the grid, so that call
// must come after the grid, logo box and button row exist.
QWidget* CompanySettingsTab::buildProfile() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(20);

  auto* head = new QHBoxLayout;
  head->addWidget(settingsHeader(QStringLiteral("Company Profile"), QString(), &headerLine_, inner), 1);
  badge_ = readOnlyBadge(inner);
  head->addWidget(badge_, 0, Qt::AlignTop);
  column->addLayout(head);

  logoBox_ = new brenk::AppCard(inner);
  logoBox_->setObjectName(QStringLiteral("companyLogoBox"));
  logoBox_->setPadding(QMargins(0, 0, 0, 0));
  // The role is read at the moment of the tap, since it can arrive or change long after this
  // connection is made.
  connect(logoBox_, &brenk::AppCard::tapped, this, [this] {
    if (isOwner()) uploadLogo();
  });
  column->addWidget(logoBox_, 0, Qt::AlignLeft);

  for (const QString& key : kCompanyFormKeys) {
    auto* block = new QWidget(inner);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(6);
    blockColumn->addWidget(fieldCaption(QString::fromLatin1(companyFieldLabels(key).profile), false, block));
    // The description needs a multi-line editor, so it is kept in its own member and not in
    // lines_. Code that walks lines_ has to handle it separately, as rebuild(), fillFromRecord()
    // and formValues() do.
    if (key == QLatin1String("description")) {
      description_ = new QPlainTextEdit(block);
      description_->setObjectName(QStringLiteral("companyField_description"));
      description_->setPlaceholderText(QStringLiteral("Describe your company and what services you provide..."));
      // Room for four text lines plus 20 pixels: with a line spacing of 16 the editor is 84 pixels
      // high.
      description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 + 20);
      blockColumn->addWidget(description_);
    } else {
      auto* line = new QLineEdit(block);
      line->setObjectName(QStringLiteral("companyField_") + key);
      lines_.insert(key, line);
      blockColumn->addWidget(line);
    }
    blocks_.insert(key, block);
  }
  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(16);
  grid_->setVerticalSpacing(16);
  column->addLayout(grid_);
  column->addWidget(blocks_.value("address"));
  column->addWidget(blocks_.value("description"));

  buttons_ = new QWidget(inner);
  buttonRow_ = new QBoxLayout(QBoxLayout::LeftToRight, buttons_);
  buttonRow_->setContentsMargins(0, 8, 0, 0);
  buttonRow_->setSpacing(12);
  auto* save = pageButton(QStringLiteral("Save Changes"), "filled", 0xE161);
  save->setObjectName(QStringLiteral("companySave"));
  connect(save, &QPushButton::clicked, this, &CompanySettingsTab::saveChanges);
  auto* remove = pageButton(QStringLiteral("Delete Company"), "outlined", PageGlyph::deleteIcon);
  remove->setObjectName(QStringLiteral("companyDelete"));
  // One arg() call replaces both %1 markers, so text and border get the same error colour.
  remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(scheme.error.name()));
  connect(remove, &QPushButton::clicked, this, &CompanySettingsTab::deleteCompany);
  buttonRow_->addWidget(save);
  buttonRow_->addWidget(remove);
  buttonRow_->addStretch(1);
  column->addWidget(buttons_);
  column->addStretch(1);

  // A first choice from the width known during construction; resizeEvent() corrects it once the
  // real size arrives. If a company is already loaded, arrangeFields() also draws its logo here,
  // and the rebuild() at the end of the constructor then finds the same key and leaves it alone.
  narrow_ = isMobileWidth(window() ? window()->width() : 1280);
  arrangeFields();
  return new ContentCard(inner, QMargins(24, 24, 24, 24));
}

// Lays out the six short fields for the current narrow_ value and adjusts the button row and logo
// box to match. removeWidget() takes a block out of the grid without deleting it, and does nothing
// on the first call, when the grid is still empty.
void CompanySettingsTab::arrangeFields() {
  for (const char* key : {"name", "legalName", "industry", "companySize", "website", "telephone"}) {
    grid_->removeWidget(blocks_.value(key));
  }
  if (narrow_) {
    int row = 0;
    for (const char* key : {"name", "legalName", "industry", "companySize", "website", "telephone"}) {
      grid_->addWidget(blocks_.value(key), row++, 0);
    }
    // Takes back the stretch that the wide layout gave the second column; otherwise that column,
    // now empty, would still claim a share of the width.
    grid_->setColumnStretch(1, 0);
  } else {
    // The arrays are read in pairs: row 0 holds name and legalName, row 1 industry and
    // companySize, row 2 website and telephone. Read row by row, this is the same order as in the
    // narrow layout.
    const char* left[] = {"name", "industry", "website"};
    const char* right[] = {"legalName", "companySize", "telephone"};
    for (int row = 0; row < 3; ++row) {
      grid_->addWidget(blocks_.value(left[row]), row, 0);
      grid_->addWidget(blocks_.value(right[row]), row, 1);
    }
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
  }
  if (buttonRow_) {
    buttonRow_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  }
  if (logoBox_) {
    logoBox_->setFixedSize(narrow_ ? 80 : 120, narrow_ ? 80 : 120);
    // Without this reset refreshLogo() would see an unchanged key and return, and the size hint
    // would stay in the 80 pixel box or be missing from the 120 pixel one.
    logoShown_ = false;  // the box's texts follow the layout
    const auto company = container_.read(companyProvider);
    if (company.valueOrNull() && *company.valueOrNull()) refreshLogo(**company.valueOrNull());
  }
}

// The window's width decides, not the tab's own, and the fields move only when the answer changes.
// narrow_ is stored before arrangeFields() runs, so a further resize caused by the new arrangement
// finds nothing left to do.
void CompanySettingsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = isMobileWidth(window() ? window()->width() : width());
  if (narrow != narrow_) {
    narrow_ = narrow;
    arrangeFields();
  }
}

// The order of the tests matters: loading comes before error, and both come before the check for a
// missing company. The early returns leave the editors as they are, so text typed before a reload
// is still there when the profile page returns. The profile is filled before it is made current.
void CompanySettingsTab::rebuild() {
  const auto company = container_.read(companyProvider);
  if (company.isLoading()) {
    pages_->setCurrentWidget(loadingPage_);
    return;
  }
  if (company.hasError()) {
    if (errorText_) errorText_->setText(brenk::errorText(company.error()));
    pages_->setCurrentWidget(errorPage_);
    return;
  }
  const auto* value = company.valueOrNull();
  if (!value || !*value) {
    pages_->setCurrentWidget(createPage_);
    return;
  }
  const bool owner = isOwner();
  headerLine_->setText(owner ? QStringLiteral("Update your company information and details.")
                             : QStringLiteral("View company information. Only owners can edit."));
  badge_->setVisible(!owner);
  buttons_->setVisible(owner);
  logoBox_->setInteractive(owner);
  for (auto* line : lines_) setFieldEditable(line, owner);
  setFieldEditable(description_, owner);
  fillFromRecord(**value);
  refreshLogo(**value);
  pages_->setCurrentWidget(profilePage_);
}

// Copies the record into the editors when its updatedAt differs from the one last filled in. A
// role change that brings the same time leaves typed text alone, while a record with a new time
// overwrites it. filled_ is needed because a first record without a time would equal the initial
// empty filledUpdatedAt_ and never be shown.
void CompanySettingsTab::fillFromRecord(const brenk::User& company) {
  const std::optional<QString> updated =
      company.updatedAt ? std::optional<QString>(company.updatedAt->toIso8601()) : std::nullopt;
  // Edits in progress survive every rebuild that brings the same record.
  if (filled_ && updated == filledUpdatedAt_) return;
  for (auto it = lines_.begin(); it != lines_.end(); ++it) it.value()->setText(companyRecordValue(company, it.key()));
  description_->setPlainText(companyRecordValue(company, QStringLiteral("description")));
  filled_ = true;
  filledUpdatedAt_ = updated;
}

// Redraws the box only for a new avatar key. No avatar gives an empty key, which is also the
// initial logoKey_, so logoShown_ tells "drawn without a logo" from "not drawn yet".
void CompanySettingsTab::refreshLogo(const brenk::User& company) {
  const QString key = company.avatar ? company.avatar->key : QString();
  if (logoShown_ && key == logoKey_) return;
  logoShown_ = true;
  logoKey_ = key;
  QLayout* layout = logoBox_->contentLayout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // takeAt() hands over the layout item but not its widget, so each needs its own removal.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const auto& scheme = brenk::currentTheme().colorScheme;
  const bool narrow = narrow_;
  // Captures copies instead of references or the tab, because the image options keep this function
  // as their error view and it can be called after refreshLogo() has returned.
  auto uploadPrompt = [narrow, scheme]() -> QWidget* {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setAlignment(Qt::AlignCenter);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    auto* icon = pageIcon(0xE2C6, scheme.onSurfaceVariant, 24, box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = pageText(QStringLiteral("Upload Logo"), 12, 600, scheme.onSurfaceVariant, box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (!narrow) {
      auto* hint = pageText(QStringLiteral("Recommended: 170x160px. Max 2MB."), 9, 400, scheme.onSurfaceVariant, box);
      hint->setAlignment(Qt::AlignCenter);
      hint->setWordWrap(true);
      column->addWidget(hint);
    }
    return box;
  };
  if (company.avatar && !key.isEmpty()) {
    CachedS3ImageOptions options;
    options.image = *company.avatar;
    options.fit = ImageFit::cover;
    options.cornerRadius = 12;
    options.placeholder = [] { return pageSpinner(nullptr, 20); };
    options.errorView = uploadPrompt;
    auto* image = new CachedS3ImageWidget(std::move(options));
    image->setObjectName(QStringLiteral("company_logo_") + key);
    layout->addWidget(image);
  } else {
    layout->addWidget(uploadPrompt());
  }
}

QMap<QString, QString> CompanySettingsTab::formValues() const {
  QMap<QString, QString> values;
  for (auto it = lines_.begin(); it != lines_.end(); ++it) values.insert(it.key(), it.value()->text().trimmed());
  values.insert(QStringLiteral("description"), description_->toPlainText().trimmed());
  return values;
}

// A name of blanks only is trimmed to nothing, so it stops here with a toast and no request is
// made.
void CompanySettingsTab::saveChanges() {
  const CompanyDetails details = companyDetailsFromForm(formValues());
  if (!details.name) {
    showErrorToast(this, QStringLiteral("Company name is required"));
    return;
  }
  brenk::spawn(runSave(details));
}

// Takes the details by value, so they live in the coroutine and not in the caller's stack. The
// shared pointer likewise keeps the record alive during the wait, even if the holder moves on to
// another one. An exception is stored and reported after the check that the tab still exists.
QCoro::Task<> CompanySettingsTab::runSave(CompanyDetails details) {
  QPointer<CompanySettingsTab> self(this);
  brenk::ProviderContainer* holders = &container_;
  const auto current = holders->read(companyProvider);
  if (!current.valueOrNull() || !*current.valueOrNull()) co_return;
  const std::shared_ptr<brenk::User> company = *current.valueOrNull();
  std::exception_ptr failure;
  try {
    auto saving = holders->notifier(companyProvider).updateCompany(company, details);
    (void)co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Error saving changes: ") + brenk::errorText(failure));
  } else {
    showSuccessToast(self, QStringLiteral("Company information updated successfully!"));
  }
}

void CompanySettingsTab::deleteCompany() { brenk::spawn(runDelete()); }

// The tab can disappear while the question is open or while the request runs, so it is checked
// after each wait. The container is reached through a local pointer and must outlive the
// coroutine.
QCoro::Task<> CompanySettingsTab::runDelete() {
  QPointer<CompanySettingsTab> self(this);
  brenk::ProviderContainer* holders = &container_;
  QCoro::Task<bool> asking = DialogUtils::confirm(
      this, QStringLiteral("Delete Company"),
      QStringLiteral("Are you sure you want to delete this company profile? This action cannot be undone."),
      QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!yes || !self) co_return;
  std::exception_ptr failure;
  try {
    auto deleting = holders->notifier(companyProvider).deleteCompany();
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  // The role on a company that is gone is gone too.
  if (!failure) holders->invalidate(companyRoleProvider);
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Error deleting company: ") + brenk::errorText(failure));
  } else {
    showSuccessToast(self, QStringLiteral("Company deleted successfully"));
  }
}

void CompanySettingsTab::uploadLogo() { brenk::spawn(runUpload()); }

// A picker that fails, returns no value or returns an empty list ends the upload without a
// message. The company is read after the picker closes, so the upload uses the record as it is
// then, and only the first picked file is sent.
QCoro::Task<> CompanySettingsTab::runUpload() {
  QPointer<CompanySettingsTab> self(this);
  brenk::ProviderContainer* holders = &container_;
  std::optional<QList<brenk::PickedFile>> picked;
  try {
    auto picking = brenk::FilePickerLock::pickFiles(brenk::FileTypeFilter::image, std::nullopt, false, true);
    picked = co_await std::move(picking);
  } catch (...) {
    // The lock has logged the picker's failure; nothing was chosen.
  }
  if (!self || !picked || picked->isEmpty()) co_return;
  const auto current = holders->read(companyProvider);
  if (!current.valueOrNull() || !*current.valueOrNull()) co_return;
  const std::shared_ptr<brenk::User> company = *current.valueOrNull();
  showInfoToast(self, QStringLiteral("Uploading logo..."));
  std::exception_ptr failure;
  std::shared_ptr<brenk::User> updated;
  try {
    auto uploading = holders->notifier(companyProvider).uploadCompanyLogo(company, picked->front());
    updated = co_await std::move(uploading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Error uploading logo: ") + brenk::errorText(failure));
    co_return;
  }
  // Marks the uploaded record as the one the form already shows. A later rebuild with that record
  // then returns early in fillFromRecord() and keeps text that has not been saved.
  if (updated && updated->updatedAt) self->filledUpdatedAt_ = updated->updatedAt->toIso8601();
  showSuccessToast(self, QStringLiteral("Logo uploaded successfully!"));
}

// The dialog belongs to the window and its Create handler does not use the tab, so a creation in
// progress does not depend on the tab. open() returns at once, and the dialog deletes itself when
// closed.
void CompanySettingsTab::openCreateDialog() {
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("createCompanyDialog"));
  dialog->setWindowTitle(QStringLiteral("Create Company Profile"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  dialog->setMinimumWidth(440);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  column->addWidget(pageText(QStringLiteral("Create Company Profile"), 18, 700, QColor(), dialog));
  QMap<QString, QWidget*> fields;
  for (const QString& key : kCompanyFormKeys) {
    column->addWidget(fieldCaption(QString::fromLatin1(companyFieldLabels(key).dialog), false, dialog));
    QWidget* field;
    if (key == QLatin1String("description")) {
      auto* text = new QPlainTextEdit(dialog);
      text->setFixedHeight(text->fontMetrics().lineSpacing() * 3 + 20);
      field = text;
    } else {
      field = new QLineEdit(dialog);
    }
    field->setObjectName(QStringLiteral("createCompany_") + key);
    fields.insert(key, field);
    column->addWidget(field);
  }
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text");
  auto* create = pageButton(QStringLiteral("Create"), "filled");
  create->setObjectName(QStringLiteral("createCompanyConfirm"));
  row->addWidget(cancel);
  row->addWidget(create);
  column->addLayout(row);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

  brenk::ProviderContainer* holders = &container_;
  QPointer<QDialog> guard(dialog);
  // With the dialog as context the handler is disconnected when the dialog dies, so the plain
  // field pointers are valid whenever it runs.
  connect(create, &QPushButton::clicked, dialog, [guard, holders, fields] {
    QMap<QString, QString> values;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (auto* line = qobject_cast<QLineEdit*>(it.value())) values.insert(it.key(), line->text());
      if (auto* text = qobject_cast<QPlainTextEdit*>(it.value())) values.insert(it.key(), text->toPlainText());
    }
    const CompanyDetails details = companyDetailsFromForm(values);
    if (!details.name) {
      showErrorToast(guard, QStringLiteral("Company name is required"));
      return;
    }
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine. Captures would live in the run object, which is gone once the click handler
    // returns, while the coroutine may still be waiting.
    auto run = [](QPointer<QDialog> guard, brenk::ProviderContainer* holders, CompanyDetails details) -> QCoro::Task<> {
      CompanyDetails rest = details;
      // The name travels as its own argument, so it is removed from the remaining details.
      // Dereferencing it in the call below relies on the check made before run was started.
      rest.name.reset();
      std::exception_ptr failure;
      try {
        auto creating = holders->notifier(companyProvider).createCompany(*details.name, rest);
        (void)co_await std::move(creating);
      } catch (...) {
        failure = std::current_exception();
      }
      // The creator is the new company's owner at once.
      if (!failure) holders->invalidate(companyRoleProvider);
      if (!guard) co_return;
      if (failure) {
        showErrorToast(guard, QStringLiteral("Error creating company: ") + brenk::errorText(failure));
        co_return;
      }
      // The parent is fetched before accept(), which closes the dialog and so leads to its
      // deletion; the success toast needs a widget that stays. After a failure the dialog remains
      // open with its entries.
      QWidget* context = guard->parentWidget();
      guard->accept();
      showSuccessToast(context, QStringLiteral("Company profile created successfully"));
    };
    brenk::spawn(run(guard, holders, details));
  });
  dialog->open();
}

}  // namespace kestrova
