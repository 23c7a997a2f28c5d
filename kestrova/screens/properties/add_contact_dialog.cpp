/*
 * Shows a modal dialog that attaches a person to a property, either by creating a user from typed
 * details or by picking a member of the company. Both modes share the role box and the submit
 * button, and createMode_ decides which form is visible and which input counts. The member area is
 * rebuilt from the current state when the company, the loading flag, the members or the selection
 * change. loading_ is shared by the member load and the submit, so either one disables the button
 * and blocks a second submit. The coroutines hold a QPointer to the dialog and test it after
 * waiting, because the dialog may be gone by then.
 */
#include "kestrova/screens/properties/add_contact_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/services/api/company_data_api.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

using team::UserRolePtr;

namespace {

// Private-use code points: they give a picture only in the icon font that iconFontIcon() draws
// with.
constexpr char16_t kEmailGlyphContact = 0xE0BE;
constexpr char16_t kPhoneGlyphContact = 0xE0CD;

// The label is shown as placeholder text, so it disappears once something is typed. The object
// name lets the field be looked up from outside, and the parent owns it.
QLineEdit* outlinedFieldContact(const QString& label, char16_t glyph, Qt::InputMethodHints hints, const QString& name,
                         QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setPlaceholderText(label);
  field->setInputMethodHints(hints);
  field->addAction(brenk::iconFontIcon(glyph, brenk::currentTheme().colorScheme.onSurfaceVariant, 18),
                   QLineEdit::LeadingPosition);
  field->setMinimumHeight(40);
  return field;
}

// One member of the company list; a press picks it unless it is disabled.
class MemberRowContact : public QFrame {
 public:
  MemberRowContact(std::function<void()> onPick, QWidget* parent) : QFrame(parent), onPick_(std::move(onPick)) {}

 protected:
  // The pick happens on release of the left button, not on press. Calling onPick_ comes last
  // because it leads to selectMember(), which rebuilds the area this row sits in.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (isEnabled() && event->button() == Qt::LeftButton && onPick_) onPick_();
  }

 private:
  std::function<void()> onPick_;
};

}  // namespace

// Builds both forms once and lets rebuildMode() show one of them. That call has to come after
// areaHost_, add_ and the two forms exist, since it reaches them through rebuildCompanyArea() and
// refreshButton().
AddContactDialog::AddContactDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                   std::function<void()> onContactAdded, QWidget* parent)
    : QDialog(parent), container_(container), property_(std::move(property)), onContactAdded_(std::move(onContactAdded)) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  setObjectName(QStringLiteral("addContactDialog"));
  setWindowTitle(QStringLiteral("Add Contact to Property"));
  setModal(true);
  const QSize host = dialogHostSize(parent);
  // Leaves 32 pixels of the host free, within 320 to 548: a host 1200 wide gives 548, one 500 wide
  // gives 468, and one 300 wide still gives 320.
  setFixedWidth(std::min(548, std::max(320, host.width() - 32)));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 20);
  outer->setSpacing(16);
  outer->addWidget(pageText(QStringLiteral("Add Contact to Property"), 20, QFont::Bold, QColor(), this));

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* modes = new QHBoxLayout;
  modes->setSpacing(8);
  selectButton_ = pageButton(QStringLiteral("Select Existing User"), "filled", 0, content);
  selectButton_->setObjectName(QStringLiteral("selectModeButton"));
  createButton_ = pageButton(QStringLiteral("Create New User"), "filled", 0, content);
  createButton_->setObjectName(QStringLiteral("createModeButton"));
  for (QPushButton* b : {selectButton_, createButton_}) b->setMinimumHeight(40);
  modes->addWidget(selectButton_, 1);
  modes->addWidget(createButton_, 1);
  connect(selectButton_, &QPushButton::clicked, this, [this] { setCreateMode(false); });
  connect(createButton_, &QPushButton::clicked, this, [this] { setCreateMode(true); });
  column->addLayout(modes);

  createForm_ = new QWidget(content);
  auto* createColumn = new QVBoxLayout(createForm_);
  createColumn->setContentsMargins(0, 0, 0, 0);
  createColumn->setSpacing(12);
  createColumn->addWidget(pageText(QStringLiteral("Create New User"), 16, QFont::DemiBold));
  email_ = outlinedFieldContact(QStringLiteral("Email Address *"), kEmailGlyphContact, Qt::ImhEmailCharactersOnly,
                         QStringLiteral("contactEmail"), createForm_);
  name_ = outlinedFieldContact(QStringLiteral("Full Name *"), PageGlyph::person, Qt::ImhNone, QStringLiteral("contactName"),
                        createForm_);
  phone_ = outlinedFieldContact(QStringLiteral("Phone Number"), kPhoneGlyphContact, Qt::ImhDialableCharactersOnly,
                         QStringLiteral("contactPhone"), createForm_);
  // Typing re-evaluates the submit button at once, because email and name decide whether create
  // mode can submit.
  for (QLineEdit* f : {email_, name_, phone_}) {
    createColumn->addWidget(f);
    connect(f, &QLineEdit::textChanged, this, [this] { refreshButton(); });
  }
  column->addWidget(createForm_);

  selectForm_ = new QWidget(content);
  auto* selectColumn = new QVBoxLayout(selectForm_);
  selectColumn->setContentsMargins(0, 0, 0, 0);
  selectColumn->setSpacing(12);
  selectColumn->addWidget(pageText(QStringLiteral("Select from Company Users"), 16, QFont::DemiBold));
  areaHost_ = new QWidget(selectForm_);
  // The layout installs itself on areaHost_, which then owns it, so no pointer is kept. It stays
  // in place while rebuildCompanyArea() swaps the body inside.
  new QVBoxLayout(areaHost_);
  areaHost_->layout()->setContentsMargins(0, 0, 0, 0);
  selectColumn->addWidget(areaHost_);
  column->addWidget(selectForm_);

  column->addWidget(pageText(QStringLiteral("Role for this Property"), 16, QFont::DemiBold));
  role_ = new QComboBox(content);
  role_->setObjectName(QStringLiteral("contactRole"));
  role_->setMinimumHeight(40);
  // The role travels as the item's data, so addContact() reads it from there and the labels can
  // change freely.
  for (const team::ContactRole& entry : team::offeredContactRoles()) role_->addItem(entry.label, QVariant::fromValue(entry.role));
  role_->setCurrentIndex(0);  // User
  column->addWidget(role_);
  column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  add_ = pageButton(QStringLiteral("Add Contact"), "filled", 0, this);
  add_->setObjectName(QStringLiteral("addContactSubmit"));
  connect(add_, &QPushButton::clicked, this, [this] { brenk::spawn(addContact()); });
  actions->addWidget(add_);
  outer->addLayout(actions);
  // Enter in a field belongs to the field (a search), never to a button of the dialog.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  // The width is already fixed, so this sets just the starting height, within 480 to 720: a host
  // 900 high gives 720, one 700 high gives 620, one 500 high gives 480.
  resize(width(), std::min(720, std::max(480, host.height() - 80)));
  (void)cs;

  // A change of the company redraws the area but does not load members; that is left to
  // loadCompanyUsersIfReady() and the retry button.
  companyWatch_ = container_.listen(companyProvider, this, [this](const auto&) { rebuildCompanyArea(); });
  rebuildMode();
  QPointer<AddContactDialog> self(this);
  // Defers the first load to the event loop, so it starts after the constructor has returned.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadCompanyUsersIfReady();
  });
}

// Switching touches neither the typed fields nor selected_, so going back to a mode finds its
// input as it was left.
void AddContactDialog::setCreateMode(bool create) {
  createMode_ = create;
  rebuildMode();
}

void AddContactDialog::rebuildMode() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  for (QPushButton* b : {selectButton_, createButton_}) {
    // True for the button of the active mode: createButton_ when createMode_ is true (true ==
    // true), selectButton_ when it is false (false == false).
    const bool current = (b == createButton_) == createMode_;
    b->setStyleSheet(current ? QString()
                             : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; }")
                                   .arg(cssColor(cs.surface), cssColor(cs.onSurface), cssColor(cs.outlineVariant)));
  }
  createForm_->setVisible(createMode_);
  selectForm_->setVisible(!createMode_);
  // Also refreshes the submit button, which is needed here because the condition for submitting
  // differs between the modes.
  rebuildCompanyArea();
}

// Matches by user id against the property's current roles. A missing member or user gives false,
// so callers that need a user must test for one themselves.
bool AddContactDialog::isContact(const UserRolePtr& member) const {
  return member && member->user && team::holdsRole(property_->userRoles, member->user->id);
}

// Spaces alone count as empty, and the phone number is optional. Whether something is loading is
// not part of the answer; callers check loading_ as well.
bool AddContactDialog::canAddContact() const {
  if (createMode_) return !email_->text().trimmed().isEmpty() && !name_->text().trimmed().isEmpty();
  return selected_ != nullptr;
}

void AddContactDialog::refreshButton() {
  add_->setEnabled(canAddContact() && !loading_);
  add_->setText(loading_ ? QStringLiteral("…") : QStringLiteral("Add Contact"));
  add_->setIcon(loading_ ? brenk::iconFontIcon(PageGlyph::hourglass, brenk::currentTheme().colorScheme.onPrimary, 16)
                         : QIcon());
}

// Picks one view in a fixed order: company error, first company load, no company, loading_, member
// list, and last the retry prompt. An error therefore hides members already loaded. The button is
// refreshed before the early returns so that each path leaves it up to date.
void AddContactDialog::rebuildCompanyArea() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*areaHost_, areaBody_, 8);
  refreshButton();
  const brenk::AsyncValue<std::shared_ptr<brenk::User>>& company = container_.read(companyProvider);
  QPointer<AddContactDialog> self(this);
  // Captures by reference, so it must not outlive this call. The object name is what
  // companyAreaText() searches for.
  const auto message = [&](const QString& text, QColor color = QColor()) {
    auto* label = pageText(text, 14, QFont::Normal, color.isValid() ? color : faded(cs.onSurface, 0.7));
    label->setObjectName(QStringLiteral("companyAreaText"));
    label->setWordWrap(true);
    column->addWidget(label);
  };
  if (company.hasError()) {
    message(QStringLiteral("Error loading company: ") + company.errorText(), cs.error);
    auto* retry = pageButton(QStringLiteral("Retry"), "text");
    // Set by hand because the constructor's pass over the buttons ran before this one was created.
    retry->setAutoDefault(false);
    connect(retry, &QPushButton::clicked, this, [self] {
      if (self) brenk::spawn(self->container_.notifier(companyProvider).refresh());
    });
    column->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  // A reload that still has an earlier value skips this spinner and keeps showing the area for
  // that value.
  if (company.isLoading() && !company.hasValue()) {
    column->addWidget(pageSpinner(nullptr, 28));
    message(QStringLiteral("Loading company information..."));
    return;
  }
  if (!company.hasValue() || !company.value()) {
    message(QStringLiteral("No company found. Please ensure you are part of a company."));
    return;
  }
  // Covers the submit as well as the member load: the list gives way to the spinner, so the
  // selection cannot be changed by a click meanwhile.
  if (loading_) {
    column->addWidget(pageSpinner(nullptr, 28));
    return;
  }
  if (!members_.isEmpty()) {
    column->addWidget(buildUserList());
    return;
  }
  message(QStringLiteral("Loading users..."));
  auto* retry = pageButton(QStringLiteral("Retry Loading Users"), "text");
  retry->setObjectName(QStringLiteral("retryLoadingUsers"));
  retry->setAutoDefault(false);
  connect(retry, &QPushButton::clicked, this, [self] {
    if (self) brenk::spawn(self->loadCompanyUsers());
  });
  column->addWidget(retry, 0, Qt::AlignLeft);
}

// Returns a widget without a parent; the caller's layout takes it over. Rows refer to members by
// index, so a change of members_ must be followed by a rebuild, as loadCompanyUsers() does.
QWidget* AddContactDialog::buildUserList() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("companyMemberList"));
  scroll->setFixedHeight(200);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea#companyMemberList { border: 1px solid %1; border-radius: 8px; background: %2; }")
                            .arg(cssColor(cs.outlineVariant), cssColor(cs.surfaceContainerLowest)));
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<AddContactDialog> self(this);
  for (int i = 0; i < members_.size(); ++i) {
    const UserRolePtr& member = members_[i];
    auto* row = new MemberRowContact([self, i] { if (self) self->selectMember(i); }, inner);
    row->setObjectName(QStringLiteral("companyMemberRow"));
    row->setMinimumHeight(member && member->user ? 56 : 8);
    column->addWidget(row);
    if (!member || !member->user) continue;  // a membership without a user: an empty row
    const brenk::User& user = *member->user;
    const bool contact = isContact(member);
    // A disabled row receives no mouse input, so people who already hold a role on the property
    // stay visible but cannot be picked.
    row->setEnabled(!contact);
    row->setCursor(contact ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Compares shared pointers, not user ids; selected_ was copied from an entry of members_.
    if (selected_ == member) {
      row->setStyleSheet(QStringLiteral("#companyMemberRow { background: %1; }").arg(cssColor(faded(cs.primary, 0.1))));
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(12);
    // Falls back from name to email to the letter U, so a user with neither still gets an avatar
    // text.
    const QString source = user.name().value_or(user.email.value_or(QStringLiteral("U")));
    QString letters = team::initials(source, Qt::KeepEmptyParts).toUpper();
    auto* avatar = teamAvatar(letters, 36, true, row);
    avatar->setProperty("initials", letters);
    line->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(pageText(user.name().value_or(QStringLiteral("Unknown")), 14, QFont::Medium));
    texts->addWidget(pageText(user.email.value_or(QStringLiteral("No email")), 12, QFont::Normal, faded(cs.onSurface, 0.7)));
    line->addLayout(texts, 1);
    if (contact) line->addWidget(teamChip(QStringLiteral("Already Contact"), cs.onSurfaceVariant, 0, QStringLiteral("alreadyContactChip"), row));
  }
  column->addStretch(1);
  scroll->setWidget(inner);
  return scroll;
}

// Reads the initials back from the built avatars, not from members_, so the result is empty while
// the area shows a message or a spinner.
QStringList AddContactDialog::shownInitials() const {
  QStringList out;
  if (!areaBody_) return out;
  for (QLabel* avatar : areaBody_->findChildren<QLabel*>(QStringLiteral("teamAvatar"))) out << avatar->property("initials").toString();
  return out;
}

// Gives one entry per row in the built list. With an existing contact and one other member, the
// entries are false for the contact and true for the other.
QList<bool> AddContactDialog::pickableRows() const {
  QList<bool> out;
  if (!areaBody_) return out;
  for (QFrame* row : areaBody_->findChildren<QFrame*>(QStringLiteral("companyMemberRow"))) out << row->isEnabled();
  return out;
}

// Empty when the area shows the member list or just the submit or load spinner, as those contain
// no such label.
QString AddContactDialog::companyAreaText() const {
  if (!areaBody_) return QString();
  QLabel* label = areaBody_->findChild<QLabel*>(QStringLiteral("companyAreaText"));
  return label ? label->text() : QString();
}

// An index outside the list yields a null member and is ignored, as are rows without a user and
// existing contacts. The rebuild then draws the highlight and enables the button.
void AddContactDialog::selectMember(int index) {
  const UserRolePtr member = members_.value(index);
  if (!member || !member->user || isContact(member)) return;
  selected_ = member;
  rebuildCompanyArea();
}

void AddContactDialog::loadCompanyUsersIfReady() {
  if (autoLoadDone_) return;
  autoLoadDone_ = true;  // one automatic load per opening; "Retry Loading Users" for more
  QPointer<AddContactDialog> self(this);
  // The pointer is passed as a parameter, not captured: parameters are copied into the coroutine's
  // frame, while captures would die with the temporary lambda at the first suspension.
  brenk::spawn([](QPointer<AddContactDialog> self) -> QCoro::Task<> {
    if (!self) co_return;
    const auto hasCompany = [&self] {
      const auto state = self->container_.read(companyProvider);
      return state.valueOrNull() && *state.valueOrNull();
    };
    if (!hasCompany()) {
      QCoro::Task<> refreshing = self->container_.notifier(companyProvider).refresh();
      co_await std::move(refreshing);
      // self is tested first because hasCompany() dereferences it.
      if (!self || !hasCompany()) co_return;
    }
    QCoro::Task<> loading = self->loadCompanyUsers();
    co_await std::move(loading);
  }(self));
}

// Without a company this just refreshes the provider and ends. Otherwise it fetches the members
// into a local list and replaces members_ on success, so a failed load keeps the earlier list.
QCoro::Task<> AddContactDialog::loadCompanyUsers() {
  QPointer<AddContactDialog> self(this);
  brenk::ProviderContainer* container = &container_;
  const auto companyState = container->read(companyProvider);
  const auto* company = companyState.valueOrNull();
  if (!company || !*company) {
    QCoro::Task<> refreshing = container->notifier(companyProvider).refresh();
    co_await std::move(refreshing);
    co_return;
  }
  const QString companyId = (*company)->id;
  loading_ = true;
  rebuildCompanyArea();
  QList<UserRolePtr> loaded;
  QString failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const CompanyDataApi api(http);
    QCoro::Task<QList<brenk::UserRole>> listing = api.listCompanyMembers(companyId);
    QList<brenk::UserRole> members = co_await std::move(listing);
    // Moved into shared pointers so that the list and selected_ can refer to the same object.
    for (brenk::UserRole& role : members) loaded << std::make_shared<brenk::UserRole>(std::move(role));
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  // Members must not be touched between the first wait and this test.
  if (!self) co_return;
  if (failure.isEmpty()) {
    members_ = loaded;
  } else {
    showErrorToast(this, QStringLiteral("Error loading users: ") + failure);
  }
  // Must be cleared before the rebuild, which would otherwise draw the spinner again.
  loading_ = false;
  rebuildCompanyArea();
}

// Submits in the current mode. The guard repeats the button's condition, and the inputs are copied
// before the first wait, so later edits or the end of the dialog do not affect the request.
QCoro::Task<> AddContactDialog::addContact() {
  if (!canAddContact() || loading_) co_return;
  QPointer<AddContactDialog> self(this);
  loading_ = true;
  rebuildCompanyArea();
  brenk::ProviderContainer* container = &container_;
  // Shares ownership, so the property outlives the dialog while the request is running.
  std::shared_ptr<brenk::Property> property = property_;
  const bool create = createMode_;
  const brenk::Role role = role_->currentData().value<brenk::Role>();
  const QString email = email_->text().trimmed();
  const QString name = name_->text().trimmed();
  const QString phone = phone_->text().trimmed();
  const UserRolePtr member = selected_;
  QString failure;
  try {
    if (create) {
      QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
      std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
      const PropertiesApi api(http);
      QCoro::Task<> creating = api.createContact(property->id, email, name, phone, role);
      co_await std::move(creating);
    } else {
      // member and its user are set here: canAddContact() requires a selection in this mode, and
      // selectMember() stores none without a user.
      const brenk::User user = *member->user;
      QCoro::Task<> adding = property->addUser(user, role);
      co_await std::move(adding);
    }
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!self) co_return;
  loading_ = false;
  if (!failure.isEmpty()) {
    // Brings back the list and the button with the input unchanged, so the user can try again.
    rebuildCompanyArea();
    showErrorToast(this, QStringLiteral("Error adding contact: ") + failure);
    co_return;
  }
  // Copied, along with the toast's host, before accept() closes the dialog. The callback runs
  // after closing and before the toast, and may be empty.
  std::function<void()> added = onContactAdded_;
  QWidget* toastHost = parentWidget();
  accept();
  if (added) added();
  showSuccessToast(toastHost ? toastHost : this, QStringLiteral("Contact added successfully!"));
}

}  // namespace kestrova
