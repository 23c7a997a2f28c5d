/*
 * Shows one of four views, chosen from the company provider's state: loading, an error with a
 * retry button, the invitation to create a company, or the profile form. A change of company, role
 * or width class replaces the whole view, so values_ carries the typed texts from the old widgets
 * to the new ones. Saving, deleting and creating hand the work to the provider's notifier and
 * report the outcome in a toast; the view follows through the provider subscription. The table
 * kFields supplies the keys and their order to the profile, the create dialog and the key list.
 */
#include "vorta/screens/settings/tabs/company_settings.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/providers/company_providers.h"
#include "vorta/screens/settings/settings_glyphs.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

namespace {

using brenk::theme::withAlpha;

struct FieldSpec {
  const char* key;
  const char* profileLabel;
  // The star marks the one entry that the create dialog refuses to leave out.
  const char* dialogLabel;
};

// The order here is the order of the create dialog and of fieldKeys(). A new key also needs a
// branch in recordText, a line in fieldsFrom and a place in the grid of buildCompanyProfile, since
// those name the keys themselves.
constexpr FieldSpec kFields[] = {
    {"name", "Company Name", "Company Name *"},   {"legalName", "Legal Name", "Legal Name"},
    {"industry", "Industry", "Industry"},         {"companySize", "Company Size", "Company Size"},
    {"website", "Website", "Website"},            {"telephone", "Phone Number", "Phone Number"},
    {"address", "Address", "Address"},            {"description", "Company Description", "Description"},
};

// Reads one field of the record by its key. An absent value and an unknown key both come out as an
// empty string, so the form can't tell them apart.
QString recordText(const brenk::User& company, const QString& key) {
  std::optional<QString> value;
  if (key == QLatin1String("name")) value = company.name();
  else if (key == QLatin1String("legalName")) value = company.legalName;
  else if (key == QLatin1String("industry")) value = company.industry;
  else if (key == QLatin1String("companySize")) value = company.companySize;
  else if (key == QLatin1String("website")) value = company.website;
  else if (key == QLatin1String("telephone")) value = company.telephone;
  else if (key == QLatin1String("address")) value = company.address;
  else if (key == QLatin1String("description")) value = company.description;
  return value.value_or(QString());
}


// Collects the optional fields through a reader, so that the profile (text()) and the create
// dialog (its own widgets) share one mapping. The name is left out because both callers check it
// first and pass it separately.
CompanyFields fieldsFrom(const std::function<QString(const QString&)>& textOf) {
  CompanyFields fields;
  fields.legalName = givenText(textOf(QStringLiteral("legalName")));
  fields.industry = givenText(textOf(QStringLiteral("industry")));
  fields.companySize = givenText(textOf(QStringLiteral("companySize")));
  fields.website = givenText(textOf(QStringLiteral("website")));
  fields.telephone = givenText(textOf(QStringLiteral("telephone")));
  fields.address = givenText(textOf(QStringLiteral("address")));
  fields.description = givenText(textOf(QStringLiteral("description")));
  return fields;
}

// Builds the sheet for one widget class, given as `type`. A read-only field gets the container
// fill, or the plain surface if the scheme has none, and keeps the same border when focused, so it
// doesn't look editable. An editable one has a half-transparent border that turns to the primary
// colour on focus.
QString companyFieldStyle(const QWidget* context, bool readOnly, const char* type) {
  const auto& cs = brenk::themeFor(context).colorScheme;
  const QColor fill = readOnly ? (cs.surfaceContainerHighest.isValid() ? cs.surfaceContainerHighest : cs.surface) : cs.surface;
  const QColor divider = cs.outlineVariant;
  return QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: 8px; padding: 8px 10px; color: %4; } "
                        "%1:focus { border: 1px solid %5; }")
      .arg(QString::fromLatin1(type), brenk::cssColor(fill),
           brenk::cssColor(readOnly ? divider : withAlpha(divider, 0.5)), brenk::cssColor(cs.onSurface),
           brenk::cssColor(readOnly ? divider : cs.primary));
}

}  // namespace

// Built from kFields on the first call and kept for the life of the program, so the returned
// reference stays valid.
const QStringList& CompanySettings::fieldKeys() {
  static const QStringList keys = [] {
    QStringList out;
    for (const FieldSpec& entry : kFields) out << QString::fromLatin1(entry.key);
    return out;
  }();
  return keys;
}

CompanySettings::CompanySettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("vorta_company_settings"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Both subscriptions rebuild the whole view: the company decides which view shows, and the role
  // decides whether the profile can be edited. column_ has to exist by then, as rebuild() puts the
  // new body into it.
  companyWatch_ = container_.listen(companyProvider, this, [this](const auto&) { rebuild(); });
  roleWatch_ = container_.listen(companyRoleProvider, this, [this](const auto&) { rebuild(); });
  // The profile view sets wide_ itself, but the first view may be another one, so the resize check
  // below needs a starting value.
  wide_ = !isMobile(this);
  rebuild();
  onWindowResize(this, [this] {
    // The two flags have opposite senses, so equality means that the width class has changed:
    // wide_ true with isMobile true is a wide layout in a window that is now narrow. Resizing
    // within the same class leaves the form alone.
    if (wide_ == isMobile(this)) placeFields();
  });
}

// Answers false while the role is loading, after an error and when there is no role, so the form
// stays read-only until ownership is known. The role subscription then rebuilds it with the
// buttons.
bool CompanySettings::isOwner() const {
  const auto role = container_.read(companyRoleProvider);
  if (role.isLoading() || role.hasError() || !role.valueOrNull() || !*role.valueOrNull()) return false;
  const std::shared_ptr<brenk::UserRole>& held = *role.valueOrNull();
  return held->role == brenk::Role::owner;
}

// Gives null for "description" even while the profile shows, because that field is a
// QPlainTextEdit and is kept in description_.
QLineEdit* CompanySettings::field(const QString& key) const { return fields_.value(key, nullptr); }

// The widget on show wins, as it holds the latest typing; values_ answers when no profile is
// built. rebuild() relies on this to save the texts, and saveCompanyChanges to read them.
QString CompanySettings::text(const QString& key) const {
  if (key == QLatin1String("description")) return description_ ? description_->toPlainText() : values_.value(key);
  if (QLineEdit* edit = fields_.value(key, nullptr)) return edit->text();
  return values_.value(key);
}

void CompanySettings::rebuild() {
  // What is typed stays across the rebuild.
  for (const QString& key : fieldKeys()) values_[key] = text(key);
  // The old body goes out of the layout and out of sight now but is destroyed later, from the
  // event loop. A rebuild may be set off by a signal of one of its own children, and deleting the
  // sender during its signal would crash.
  if (body_) {
    column_->removeWidget(body_);
    body_->hide();
    body_->deleteLater();
    body_ = nullptr;
  }
  // These point into the body that is about to go. Cleared here, after the texts were saved above,
  // they make the accessors return null in the views that have no form.
  fields_.clear();
  cells_.clear();
  description_ = nullptr;
  save_ = nullptr;
  delete_ = nullptr;
  const auto& cs = brenk::themeFor(this).colorScheme;
  const auto company = container_.read(companyProvider);
  // Loading is tested first, then failure, then absence, so a missing company counts as "none yet"
  // only once the load has finished without an error.
  if (company.isLoading()) {
    body_ = new QWidget(this);
    auto* centre = new QVBoxLayout(body_);
    auto* ring = new brenk::ProgressRing(32, 3, cs.primary, body_);
    ring->setObjectName(QStringLiteral("company_loading"));
    centre->addWidget(ring, 0, Qt::AlignCenter);
  } else if (company.hasError()) {
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("company_error"));
    auto* centre = new QVBoxLayout(body_);
    centre->addStretch(1);
    auto* icon = new QLabel(body_);
    icon->setPixmap(brenk::iconFontIcon(settings_glyphs::error, cs.error, 48).pixmap(48, 48));
    centre->addWidget(icon, 0, Qt::AlignHCenter);
    centre->addWidget(settingsText(QStringLiteral("Error loading company data"), 16, QFont::DemiBold, cs.onSurface, body_), 0,
                      Qt::AlignHCenter);
    auto* detail = settingsText(company.errorText(), 13, QFont::Normal, cs.onSurfaceVariant, body_);
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignCenter);
    centre->addWidget(detail);
    auto* retry = new QPushButton(QStringLiteral("Retry"), body_);
    retry->setObjectName(QStringLiteral("company_retry"));
    // Only asks for a refresh; the subscription on the provider replaces this view when its state
    // changes.
    connect(retry, &QPushButton::clicked, this,
            [this] { brenk::spawn(container_.notifier(companyProvider).refresh()); });
    centre->addWidget(retry, 0, Qt::AlignHCenter);
    centre->addStretch(1);
  } else if (!company.valueOrNull() || !*company.valueOrNull()) {
    // The load succeeded but holds no company, which is a normal state and not an error.
    body_ = buildCreateCompany();
  } else {
    const std::shared_ptr<brenk::User> record = *company.valueOrNull();
    // Has to come before the build, because buildCompanyProfile fills its widgets from values_.
    initializeControllers(*record);
    body_ = buildCompanyProfile(record);
  }
  column_->addWidget(body_);
  body_->show();
}

// Copies the record into values_ on the first fill and whenever its updatedAt differs from the
// stamp of the last fill. For example, a rebuild for a new role brings the same stamp and returns
// early, so unsaved typing stays; a record with another stamp overwrites every field, typed or
// not.
void CompanySettings::initializeControllers(const brenk::User& company) {
  const std::optional<QString> stamp =
      company.updatedAt ? std::optional<QString>(company.updatedAt->toIso8601()) : std::nullopt;
  if (filled_ && stamp == filledAt_) return;
  for (const QString& key : fieldKeys()) values_[key] = recordText(company, key);
  filled_ = true;
  filledAt_ = stamp;
}

// Builds the view for a user without a company. Its button opens the create dialog, which has
// fields of its own and leaves values_ untouched.
QWidget* CompanySettings::buildCreateCompany() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* inner = new QWidget;
  inner->setObjectName(QStringLiteral("company_create_view"));
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(32, 40, 32, 40);
  column->setSpacing(12);
  auto* icon = new QLabel(inner);
  icon->setPixmap(brenk::iconFontIcon(settings_glyphs::business, cs.primary, 56).pixmap(56, 56));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  column->addWidget(settingsText(QStringLiteral("No Company Profile"), 20, QFont::Bold, cs.onSurface, inner), 0,
                    Qt::AlignHCenter);
  auto* line = settingsText(
      QStringLiteral("Create a company profile to manage your business information, branding, and team settings."), 14,
      QFont::Normal, cs.onSurfaceVariant, inner);
  line->setWordWrap(true);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  auto* create = new QPushButton(QStringLiteral("Create Company Profile"), inner);
  create->setObjectName(QStringLiteral("create_company_button"));
  create->setIcon(brenk::iconFontIcon(settings_glyphs::add, cs.onPrimary, 18));
  brenk::setButtonKind(create, brenk::ButtonKind::filled);
  connect(create, &QPushButton::clicked, this, &CompanySettings::showCreateCompanyDialog);
  column->addSpacing(8);
  column->addWidget(create, 0, Qt::AlignHCenter);
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(16, 0, 16, 16);
  pageColumn->addWidget(new ContentCard(inner, QMargins(), page));
  // Takes up the spare height, so the card keeps to the top of the page.
  pageColumn->addStretch(1);
  return settingsScroll(page, this);
}

// Builds the form for the present role and width; neither is adjusted afterwards, a change of
// either builds it anew. The texts come from values_, not from the record, so that typing carried
// over from the previous form isn't lost.
QWidget* CompanySettings::buildCompanyProfile(const std::shared_ptr<brenk::User>& company) {
  const auto& cs = brenk::themeFor(this).colorScheme;
  const bool owner = isOwner();
  const bool narrow = isMobile(this);
  // Records which layout is being built, for the resize check in the constructor to compare with.
  wide_ = !narrow;
  auto* inner = new QWidget;
  inner->setObjectName(QStringLiteral("company_profile"));
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(narrow ? 16 : 24, narrow ? 16 : 24, narrow ? 16 : 24, narrow ? 16 : 24);
  column->setSpacing(12);

  auto* head = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  titles->addWidget(settingsText(QStringLiteral("Company Profile"), 18, QFont::Bold, cs.onSurface, inner));
  auto* subtitle = settingsText(owner ? QStringLiteral("Update your company information and details.")
                                      : QStringLiteral("View company information. Only owners can edit."),
                                13, QFont::Normal, cs.onSurfaceVariant, inner);
  subtitle->setObjectName(QStringLiteral("company_subtitle"));
  subtitle->setWordWrap(true);
  titles->addWidget(subtitle);
  head->addLayout(titles, 1);
  if (!owner) head->addWidget(readOnlyBadge(inner), 0, Qt::AlignTop);
  column->addLayout(head);

  for (const FieldSpec& entry : kFields) {
    const QString key = QString::fromLatin1(entry.key);
    // The description needs several lines, so it gets a text area of its own below; fields_ and
    // cells_ have no entry for it.
    if (key == QLatin1String("description")) continue;
    auto* cell = new QWidget(inner);
    auto* cellColumn = new QVBoxLayout(cell);
    cellColumn->setContentsMargins(0, 0, 0, 0);
    cellColumn->setSpacing(6);
    cellColumn->addWidget(fieldLabel(QString::fromLatin1(entry.profileLabel), false, cell));
    auto* edit = new QLineEdit(values_.value(key), cell);
    edit->setObjectName(QStringLiteral("company_") + key);
    edit->setReadOnly(!owner);
    edit->setStyleSheet(companyFieldStyle(this, !owner, "QLineEdit"));
    cellColumn->addWidget(edit);
    fields_.insert(key, edit);
    // The cell, label and field together, is kept by key because its place depends on the width
    // and is settled only after the loop.
    cells_.insert(key, cell);
  }
  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(24);
  grid_->setVerticalSpacing(12);
  // Narrow windows stack the six cells in one column. Wide ones pair them by index: i = 1 puts the
  // industry on the left and the company size on the right of the second row.
  if (narrow) {
    int row = 0;
    for (const char* key : {"name", "legalName", "industry", "companySize", "website", "telephone"}) {
      grid_->addWidget(cells_.value(QString::fromLatin1(key)), row++, 0);
    }
  } else {
    const char* left[] = {"name", "industry", "website"};
    const char* right[] = {"legalName", "companySize", "telephone"};
    for (int i = 0; i < 3; ++i) {
      grid_->addWidget(cells_.value(QString::fromLatin1(left[i])), i, 0, Qt::AlignTop);
      grid_->addWidget(cells_.value(QString::fromLatin1(right[i])), i, 1, Qt::AlignTop);
    }
    // Equal stretch factors share the spare width evenly between the two columns.
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
  }
  column->addLayout(grid_);
  // The address stays outside the grid, so it takes the full width in both layouts.
  column->addWidget(cells_.value(QStringLiteral("address")));

  column->addWidget(settingsText(QStringLiteral("Company Description"), 13, QFont::DemiBold, cs.onSurface, inner));
  description_ = new QPlainTextEdit(values_.value(QStringLiteral("description")), inner);
  description_->setObjectName(QStringLiteral("company_description"));
  description_->setPlaceholderText(QStringLiteral("Describe your company and what services you provide..."));
  description_->setReadOnly(!owner);
  description_->setStyleSheet(companyFieldStyle(this, !owner, "QPlainTextEdit"));
  // Room for four lines plus 24 pixels for padding and frame: a line spacing of 16 gives 88.
  description_->setFixedHeight(QFontMetrics(description_->font()).lineSpacing() * 4 + 24);
  column->addWidget(description_);

  // For anyone but the owner save_ and delete_ stay null, as rebuild() left them, so saveButton()
  // and deleteButton() return null.
  if (owner) {
    save_ = new QPushButton(QStringLiteral("Save Changes"), inner);
    save_->setObjectName(QStringLiteral("company_save"));
    brenk::setButtonKind(save_, brenk::ButtonKind::filled);
    delete_ = new QPushButton(QStringLiteral("Delete Company"), inner);
    delete_->setObjectName(QStringLiteral("company_delete"));
    brenk::setButtonKind(delete_, brenk::ButtonKind::text);
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(brenk::cssColor(cs.error)));
    connect(save_, &QPushButton::clicked, this, &CompanySettings::saveCompanyChanges);
    connect(delete_, &QPushButton::clicked, this, &CompanySettings::deleteCompany);
    column->addSpacing(8);
    if (narrow) {
      column->addWidget(save_);
      column->addWidget(delete_);
    } else {
      auto* row = new QHBoxLayout;
      row->addWidget(save_);
      row->addWidget(delete_);
      row->addStretch(1);
      column->addLayout(row);
    }
  }
  Q_UNUSED(company);
  auto* page = new QWidget;
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(16, 0, 16, 16);
  pageColumn->addWidget(new ContentCard(inner, QMargins(), page));
  pageColumn->addStretch(1);
  return settingsScroll(page, this);
}

// Sends the form's present texts to the provider. It does nothing while no company is loaded, and
// stops with a toast when the name has no usable text. The texts stay in the form if the update
// fails, so the user can try again.
void CompanySettings::saveCompanyChanges() {
  const auto state = container_.read(companyProvider);
  if (!state.valueOrNull() || !*state.valueOrNull()) return;
  // A shared pointer of its own keeps the record alive even if the provider's state is replaced.
  const std::shared_ptr<brenk::User> company = *state.valueOrNull();
  const std::optional<QString> name = givenText(text(QStringLiteral("name")));
  if (!name) {
    showErrorToast(this, QStringLiteral("Company name is required"));
    return;
  }
  const CompanyFields fields = fieldsFrom([this](const QString& key) { return text(key); });
  brenk::spawnFor(
      this, container_.notifier(companyProvider).updateCompany(company, name, fields),
      [this](const std::shared_ptr<brenk::User>&) {
        showSuccessToast(this, QStringLiteral("Company information updated successfully!"));
      },
      [this](std::exception_ptr failure) {
        showErrorToast(this, QStringLiteral("Error saving changes: ") + brenk::errorText(failure));
      });
}

void CompanySettings::deleteCompany() {
  // The answer comes later, and this tab may be gone by then. The guarded pointer turns null in
  // that case and the callback returns without touching the provider.
  QPointer<CompanySettings> self = this;
  openConfirmation(this, QStringLiteral("Delete Company"),
                   QStringLiteral("Are you sure you want to delete this company profile? This action cannot be undone."),
                   QStringLiteral("Delete"), [self] {
                     if (!self) return;
                     brenk::spawnFor(
                         self.data(), self->container_.notifier(companyProvider).deleteCompany(),
                         [self] { showSuccessToast(self, QStringLiteral("Company deleted successfully")); },
                         [self](std::exception_ptr failure) {
                           showErrorToast(self, QStringLiteral("Error deleting company: ") + brenk::errorText(failure));
                         });
                   });
}

// Opens the form for a new company and returns at once; what follows happens in the button
// handlers. A failed creation leaves the dialog open with its entries, a successful one closes it.
void CompanySettings::showCreateCompanyDialog() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("create_company_dialog"));
  // Closing by either button's path destroys the dialog, so the pointers to it are guarded ones
  // and createDialog() goes back to null.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Create Company Profile"));
  dialog->setModal(true);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->addWidget(settingsText(QStringLiteral("Create Company Profile"), 18, QFont::DemiBold, cs.onSurface, dialog));
  auto* form = new QWidget;
  // The dialog opens 560 wide; its side margins of 24 leave 512, so the form fits with 12 to
  // spare.
  form->setFixedWidth(500);
  auto* formColumn = new QVBoxLayout(form);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(10);
  // Maps each key to a function that reads its widget, which hides the difference between line
  // edits and the text area. It is shared because the click handler needs it after this method has
  // returned.
  auto entries = std::make_shared<QMap<QString, std::function<QString()>>>();
  for (const FieldSpec& entry : kFields) {
    const QString key = QString::fromLatin1(entry.key);
    formColumn->addWidget(settingsText(QString::fromLatin1(entry.dialogLabel), 12, QFont::DemiBold, cs.onSurfaceVariant, form));
    if (key == QLatin1String("description")) {
      auto* area = new QPlainTextEdit(form);
      area->setObjectName(QStringLiteral("create_") + key);
      // Three lines plus 20 pixels: a line spacing of 16 gives 68.
      area->setFixedHeight(QFontMetrics(area->font()).lineSpacing() * 3 + 20);
      formColumn->addWidget(area);
      entries->insert(key, [area] { return area->toPlainText(); });
    } else {
      auto* edit = new QLineEdit(form);
      edit->setObjectName(QStringLiteral("create_") + key);
      formColumn->addWidget(edit);
      entries->insert(key, [edit] { return edit->text(); });
    }
  }
  column->addWidget(settingsScroll(form, dialog), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("create_company_cancel"));
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  auto* create = new QPushButton(QStringLiteral("Create"), dialog);
  create->setObjectName(QStringLiteral("create_company_submit"));
  brenk::setButtonKind(create, brenk::ButtonKind::filled);
  buttons->addWidget(cancel);
  buttons->addWidget(create);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QPointer<QDialog> guard = dialog;
  connect(create, &QPushButton::clicked, this, [this, guard, entries] {
    // Must stay ahead of any read: the functions in `entries` hold plain pointers to widgets that
    // the dialog owns.
    if (!guard) return;
    // Calls the looked-up function directly, so the key must be one from kFields; for any other
    // the map returns an empty function, and calling that throws.
    const auto textOf = [entries](const QString& key) { return entries->value(key)(); };
    const std::optional<QString> name = givenText(textOf(QStringLiteral("name")));
    // Returns with the dialog still open, so the other entries are kept while the name is added.
    if (!name) {
      showErrorToast(this, QStringLiteral("Company name is required"));
      return;
    }
    brenk::spawnFor(
        guard.data(), container_.notifier(companyProvider).createCompany(*name, fieldsFrom(textOf)),
        [this, guard](const std::shared_ptr<brenk::User>&) {
          guard->accept();
          showSuccessToast(this, QStringLiteral("Company profile created successfully"));
        },
        [guard](std::exception_ptr failure) {
          showErrorToast(guard, QStringLiteral("Error creating company: ") + brenk::errorText(failure));
        });
  });
  dialog->resize(560, 640);
  createDialog_ = dialog;
  dialog->open();
}

// The cells sit in a grid made for one width class, so crossing the limit builds the form again;
// rebuild() saves the typed texts before it does.
void CompanySettings::placeFields() { rebuild(); }

}  // namespace vorta
