/*
 * Searches for an account by e-mail and offers it, with a role, for adding to a project. A search
 * runs as a coroutine that writes its outcome into the found user, the error and the searching
 * flag, and refresh() then derives the visible state of the dialog from these. Confirming or
 * cancelling emits finished(); the dialog neither closes itself nor changes the project.
 * showAddTeamUserDialog() hosts it in an overlay and turns that signal into the awaited result.
 */
#include "vorta/screens/project/tabs/add_team_user_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/screens/project/tabs/team_tab.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::Role;

AddTeamUserDialog::AddTeamUserDialog(brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::UserRole>> members,
                                     QWidget* parent)
    : QWidget(parent), container_(container), members_(std::move(members)) {
  setObjectName(QStringLiteral("add_team_user_dialog"));
  // A QWidget subclass does not paint a style sheet background without this attribute. The sheet
  // below selects by object name, so the background and the rounding do not spread to the child
  // widgets.
  setAttribute(Qt::WA_StyledBackground);
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  setStyleSheet(QStringLiteral("#add_team_user_dialog { background: %1; border-radius: 16px; }").arg(scheme.surfaceContainerHigh.name()));
  // 400 for the content plus the left and right margins of 24 set below, 448 in all.
  setFixedWidth(400 + 48);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Add User to Project"), this);
  title->setFont(taskFont(this, 20, QFont::Medium));
  column->addWidget(title);
  column->addSpacing(16);
  auto* intro = new QLabel(QStringLiteral("Search for a user by email address to add them to this project."), this);
  intro->setWordWrap(true);
  column->addWidget(intro);
  column->addSpacing(12);
  auto* row = new QHBoxLayout;
  auto* field = new QVBoxLayout;
  field->setSpacing(2);
  email_ = new QLineEdit(this);
  email_->setObjectName(QStringLiteral("add_user_email_field"));
  email_->setPlaceholderText(QStringLiteral("Email Address"));
  email_->setAccessibleName(QStringLiteral("Email Address"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  email_->setMinimumHeight(36);
  connect(email_, &QLineEdit::returnPressed, this, &AddTeamUserDialog::searchUser);
  field->addWidget(email_);
  errorLabel_ = new QLabel(this);
  errorLabel_->setObjectName(QStringLiteral("add_user_error"));
  errorLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(scheme.error.name()));
  errorLabel_->setWordWrap(true);
  field->addWidget(errorLabel_);
  row->addLayout(field, 1);
  search_ = new QPushButton(brenk::iconFontIcon(projectglyphs::search, scheme.onSurface, 20), QString(), this);
  search_->setObjectName(QStringLiteral("add_user_search"));
  search_->setToolTip(QStringLiteral("Search"));
  search_->setFixedSize(40, 36);
  search_->setProperty("buttonKind", QStringLiteral("text"));
  connect(search_, &QPushButton::clicked, this, &AddTeamUserDialog::searchUser);
  row->addWidget(search_, 0, Qt::AlignTop);
  column->addLayout(row);

  // The found user and the role choice share one parent, so refresh() can show or hide them
  // together.
  offer_ = new QWidget(this);
  offer_->setObjectName(QStringLiteral("add_user_offer"));
  auto* offerColumn = new QVBoxLayout(offer_);
  offerColumn->setContentsMargins(0, 12, 0, 0);
  offerColumn->setSpacing(0);
  auto* box = new QWidget(offer_);
  box->setObjectName(QStringLiteral("add_user_found"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#add_user_found { background: %1; border-radius: 8px; }")
                         .arg(withAlpha255(scheme.primaryContainer, 110).name(QColor::HexArgb)));
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(12, 10, 12, 10);
  foundAvatar_ = new QLabel(box);
  boxRow->addWidget(foundAvatar_);
  auto* who = new QVBoxLayout;
  foundName_ = new QLabel(box);
  foundName_->setObjectName(QStringLiteral("add_user_found_name"));
  foundName_->setFont(taskFont(box, 14, QFont::DemiBold));
  foundEmail_ = new QLabel(box);
  foundEmail_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(scheme.onSurfaceVariant.name()));
  who->addWidget(foundName_);
  who->addWidget(foundEmail_);
  boxRow->addLayout(who, 1);
  boxRow->addWidget(taskGlyphLabel(projectglyphs::checkCircle, scheme.primary, 20, box));
  offerColumn->addWidget(box);
  offerColumn->addSpacing(12);
  offerColumn->addWidget(new QLabel(QStringLiteral("Select Role"), offer_));
  offerColumn->addSpacing(4);
  roles_ = new QComboBox(offer_);
  roles_->setObjectName(QStringLiteral("add_user_role"));
  // Items are added in the order of offeredRoles(), so a box index is also an index into that
  // list. The handler below and setChosenRole() depend on this.
  for (Role role : offeredRoles()) {
    roles_->addItem(brenk::toWire(role) + QStringLiteral(" \u2014 ") + teamrules::roleDescription(role), static_cast<int>(role));
  }
  // Selected before the handler is connected, so setting up the box does not write to role_. The
  // default role, user, is at index 3.
  roles_->setCurrentIndex(static_cast<int>(offeredRoles().indexOf(role_)));
  connect(roles_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // role_ follows the box and is what confirm() sends. The range check covers -1, which Qt
    // reports when nothing is selected.
    if (index >= 0 && index < offeredRoles().size()) role_ = offeredRoles().at(index);
  });
  offerColumn->addWidget(roles_);
  column->addWidget(offer_);
  column->addSpacing(16);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("add_user_cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  // Cancelling is reported as an empty choice, which the opener passes on as no result.
  connect(cancel, &QPushButton::clicked, this, [this] { emit finished(std::nullopt); });
  add_ = new QPushButton(QStringLiteral("Add User"), this);
  add_->setObjectName(QStringLiteral("add_user_confirm"));
  add_->setProperty("buttonKind", QStringLiteral("filled"));
  connect(add_, &QPushButton::clicked, this, &AddTeamUserDialog::confirm);
  actions->addWidget(cancel);
  actions->addWidget(add_);
  column->addLayout(actions);
  // Has to come after the widgets are created, because refresh() touches them. With nothing found
  // and no error yet, it hides the offer, the error line and the add button.
  refresh();
  email_->setFocus();
}

QList<Role> AddTeamUserDialog::offeredRoles() {
  return {Role::admin, Role::manager, Role::editor, Role::user, Role::viewer, Role::guest};
}

// Compares by user id against the members given when the dialog was opened. Entries without a role
// record or without a user are skipped.
bool AddTeamUserDialog::isAlreadyAdded(const brenk::User& user) const {
  for (const auto& member : members_) {
    if (member && member->user && member->user->id == user.id) return true;
  }
  return false;
}

bool AddTeamUserDialog::isOfferable() const { return found_ && !isAlreadyAdded(*found_); }

void AddTeamUserDialog::setChosenRole(Role role) {
  // A role that is not offered gives -1 and leaves the current choice as it was.
  const qsizetype index = offeredRoles().indexOf(role);
  if (index < 0) return;
  role_ = role;
  roles_->setCurrentIndex(static_cast<int>(index));
}

void AddTeamUserDialog::searchUser() {
  // Trimmed first, so a field holding just blanks counts as empty and sends no request.
  const QString email = email_->text().trimmed();
  if (email.isEmpty()) {
    error_ = QStringLiteral("Please enter an email");
    refresh();
    return;
  }
  // The old result and error are cleared before the refresh, so an earlier offer cannot be
  // confirmed while the new search runs.
  searching_ = true;
  error_.reset();
  found_.reset();
  refresh();
  brenk::spawnFor(this, runSearch(email), [] {}, [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

// The address is taken by value: the coroutine goes on after searchUser() has returned, when a
// reference to its local string would dangle.
QCoro::Task<> AddTeamUserDialog::runSearch(QString email) {
  // The dialog can be destroyed while a request is pending, and the pointer then turns null. It is
  // tested before members are touched again; between the two awaits just the local http is used,
  // so one test after the second is enough.
  QPointer<AddTeamUserDialog> self(this);
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container_.future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::User> user = co_await brenk::User::getByEmail(email, http);
    if (!self) co_return;
    if (!user) {
      error_ = QStringLiteral("No user found with this email");
    } else {
      // A user who is already a member is kept as found too. The error explains the case, and
      // isOfferable() keeps the offer hidden.
      found_ = user;
      if (isAlreadyAdded(*user)) error_ = QStringLiteral("This user is already on the project");
    }
  } catch (...) {
    // A failure can also arrive after the dialog is gone, so the same test comes before the error
    // is stored.
    if (!self) co_return;
    error_ = QStringLiteral("Error searching: ") + brenk::errorText(std::current_exception());
  }
  // Success, no match and failure all meet here, so the spinner stops in each case.
  searching_ = false;
  refresh();
}

void AddTeamUserDialog::confirm() {
  // Tested here as well as through the button's visibility, because confirm() is public and can be
  // called directly.
  if (!isOfferable()) return;
  emit finished(std::make_pair(role_, found_));
}

// Rebuilds the visible state from error_, searching_ and found_, so it has to be called after a
// change to one of them. Calling it again without a change does no harm.
void AddTeamUserDialog::refresh() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  errorLabel_->setText(error_.value_or(QString()));
  errorLabel_->setVisible(error_.has_value());
  email_->setStyleSheet(error_ ? QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(scheme.error.name()) : QString());
  search_->setEnabled(!searching_);
  search_->setIcon(searching_ ? QIcon() : brenk::iconFontIcon(projectglyphs::search, scheme.onSurface, 20));
  // The ring is created at the first search as a child of the button, then found again and merely
  // shown or hidden.
  auto* spinner = search_->findChild<brenk::ProgressRing*>();
  if (searching_ && !spinner) {
    spinner = new brenk::ProgressRing(16, 2, scheme.primary, search_);
    // Centres the ring: in the 40 by 36 button a ring of 16 goes to (12, 10).
    spinner->move((search_->width() - 16) / 2, (search_->height() - 16) / 2);
  }
  if (spinner) spinner->setVisible(searching_);
  // True implies that found_ is set, which the block below relies on when it dereferences it.
  const bool offerable = isOfferable();
  offer_->setVisible(offerable);
  add_->setVisible(offerable);
  if (offerable) {
    // The new label serves as a template: its size, text, font and style are copied to the lasting
    // avatar label. Deleting it at once keeps a stray child off the dialog.
    QLabel* avatar = teamAvatar(found_, 18, this);
    foundAvatar_->setFixedSize(avatar->size());
    foundAvatar_->setText(avatar->text());
    foundAvatar_->setFont(avatar->font());
    foundAvatar_->setAlignment(Qt::AlignCenter);
    foundAvatar_->setStyleSheet(avatar->styleSheet());
    delete avatar;
    foundName_->setText(found_->name().value_or(QStringLiteral("Unknown")));
    foundEmail_->setText(found_->email.value_or(QString()));
  }
  // The width is fixed, so this fits the height to the parts now shown.
  adjustSize();
}

QCoro::Task<std::optional<std::pair<Role, std::shared_ptr<brenk::User>>>> showAddTeamUserDialog(
    QWidget* context, brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::UserRole>> members) {
  using Result = std::pair<Role, std::shared_ptr<brenk::User>>;
  // The container is captured by reference and has to outlive the dialog; the members are copied
  // into the builder.
  std::function<QWidget*(QWidget*, brenk::OverlayComplete<Result>)> build =
      [&container, members](QWidget* host, brenk::OverlayComplete<Result> complete) -> QWidget* {
    auto* dialog = new AddTeamUserDialog(container, members, host);
    // With the dialog as context object, the connection ends when the dialog is destroyed.
    QObject::connect(dialog, &AddTeamUserDialog::finished, dialog,
                     [complete](std::optional<Result> choice) { complete(std::move(choice)); });
    return dialog;
  };
  const std::optional<Result> result = co_await brenk::showOverlayDialog<Result>(context, build);
  co_return result;
}

}  // namespace vorta
