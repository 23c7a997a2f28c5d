/*
 * Looks up one user by e-mail address and hands that user, with a chosen role, to the caller's
 * callback; the dialog itself stores nothing. The constructor builds the parts once, and refresh()
 * then shows or hides them from error_, searching_ and found_. searchUser() sets these three
 * around its waits and calls refresh() before and after, so the view follows the state.
 * showsFoundUser() decides in one place whether a user can be added, for the view as well as for
 * addUser().
 */
#include "kestrova/screens/properties/add_property_user_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {
constexpr char16_t kEmailGlyphPropertyUser = 0xE0BE;
}  // namespace

AddPropertyUserDialog::AddPropertyUserDialog(brenk::ProviderContainer& container, QList<team::UserRolePtr> existingUsers,
                                             UserAdded onUserAdded, QWidget* parent)
    : QDialog(parent), container_(container), existing_(std::move(existingUsers)), onUserAdded_(std::move(onUserAdded)) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  setObjectName(QStringLiteral("addPropertyUserDialog"));
  setWindowTitle(QStringLiteral("Add User to Property"));
  setModal(true);
  const QSize host = dialogHostSize(parent);
  // Fixed at 448 on wide windows. On narrow ones it is the host less 32, but at least 320: a host
  // of 360 gives 328, and one of 340 gives 320.
  setFixedWidth(isMobileWidth(host.width()) ? std::max(320, host.width() - 32) : 448);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(0);
  column->addWidget(pageText(QStringLiteral("Add User to Property"), 20, QFont::Bold, QColor(), this));
  column->addSpacing(16);
  auto* intro = pageText(QStringLiteral("Search for a user by email address to add them to this property."), 14,
                         QFont::Normal, faded(cs.onSurface, 0.7), this);
  intro->setWordWrap(true);
  column->addWidget(intro);
  column->addSpacing(16);
  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(8);
  auto* field = new QVBoxLayout;
  field->setSpacing(4);
  email_ = new QLineEdit(this);
  email_->setObjectName(QStringLiteral("propertyUserEmail"));
  email_->setPlaceholderText(QStringLiteral("Email Address"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  email_->addAction(brenk::iconFontIcon(kEmailGlyphPropertyUser, cs.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  email_->setMinimumHeight(40);
  field->addWidget(email_);
  errorLabel_ = pageText(QString(), 12, QFont::Normal, cs.error, this);
  errorLabel_->setObjectName(QStringLiteral("propertyUserError"));
  errorLabel_->setWordWrap(true);
  errorLabel_->hide();
  field->addWidget(errorLabel_);
  searchRow->addLayout(field, 1);
  search_ = pageIconButton(PageGlyph::search, QStringLiteral("Search"), cs.primary, 22, this);
  search_->setObjectName(QStringLiteral("propertyUserSearch"));
  searchRow->addWidget(search_, 0, Qt::AlignTop);
  column->addLayout(searchRow);
  connect(search_, &QToolButton::clicked, this, [this] { brenk::spawn(searchUser()); });
  connect(email_, &QLineEdit::returnPressed, this, [this] { brenk::spawn(searchUser()); });

  foundHost_ = new QWidget(this);
  // The layout attaches itself to foundHost_, so no pointer is kept; refresh() fills the host
  // later.
  new QVBoxLayout(foundHost_);
  foundHost_->layout()->setContentsMargins(0, 16, 0, 0);
  column->addWidget(foundHost_);
  roleSection_ = new QWidget(this);
  auto* roleColumn = new QVBoxLayout(roleSection_);
  roleColumn->setContentsMargins(0, 16, 0, 0);
  roleColumn->setSpacing(8);
  roleColumn->addWidget(pageText(QStringLiteral("Select Role"), 14, QFont::DemiBold));
  // Made once and afterwards only shown or hidden by refresh(), so a role that was picked is kept
  // when the user searches again.
  roleBox_ = new RoleChoiceBox(team::withoutOwner(team::propertyTeamRoles()), brenk::Role::user, 60, roleSection_);
  roleColumn->addWidget(roleBox_);
  column->addWidget(roleSection_);
  column->addSpacing(20);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  add_ = pageButton(QStringLiteral("Add User"), "filled", 0, this);
  add_->setObjectName(QStringLiteral("propertyUserAdd"));
  connect(add_, &QPushButton::clicked, this, [this] { addUser(); });
  actions->addWidget(add_);
  column->addLayout(actions);
  // Enter in a field belongs to the field (a search), never to a button of the dialog.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  refresh();
}

// False before a search has found someone, and also for a found user who already holds a role in
// existing_. In that second case found_ is set, so testing found_ alone is not enough.
bool AddPropertyUserDialog::showsFoundUser() const { return found_ && !team::holdsRole(existing_, found_->id); }

void AddPropertyUserDialog::refresh() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
  search_->setEnabled(!searching_);
  search_->setIcon(brenk::iconFontIcon(searching_ ? PageGlyph::hourglass : PageGlyph::search, cs.primary, 22));
  const bool show = showsFoundUser();
  // The old body is replaced before the early return, so the panel of an earlier result does not
  // stay behind when there is no user to show.
  QVBoxLayout* column = brenk::replaceBody(*foundHost_, foundBody_, 0);
  foundHost_->setVisible(show);
  roleSection_->setVisible(show);
  add_->setVisible(show);
  if (!show) return;
  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("foundUserPanel"));
  panel->setStyleSheet(QStringLiteral("#foundUserPanel { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(cssColor(faded(cs.primary, 0.06)), cssColor(faded(cs.primary, 0.3))));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  auto* avatar = teamAvatar(team::avatarLetter(found_->name(), found_->email), 40, false, panel);
  row->addWidget(avatar);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Name and e-mail are both optional: a missing name becomes "Unknown", while a missing e-mail
  // simply leaves its line out.
  texts->addWidget(pageText(found_->name().value_or(QStringLiteral("Unknown")), 14, QFont::DemiBold));
  if (found_->email) texts->addWidget(pageText(*found_->email, 12, QFont::Normal, faded(cs.onSurface, 0.7)));
  row->addLayout(texts, 1);
  row->addWidget(pageIcon(PageGlyph::checkCircle, QColor(0xFF10B981), 22, panel));
  column->addWidget(panel);
}

// Runs up to the first wait like a normal call, so the hourglass and the cleared result are on
// show before the request starts. The outcome is one of four: a failure, no user, a user who is
// already on the property, or a user who can be added.
QCoro::Task<> AddPropertyUserDialog::searchUser() {
  QPointer<AddPropertyUserDialog> self(this);
  // Taken before the wait, so typing during the search does not change what is looked up.
  const QString text = email_->text().trimmed();
  if (text.isEmpty()) {
    error_ = QStringLiteral("Please enter an email address");
    refresh();
    co_return;
  }
  searching_ = true;
  error_.clear();
  found_ = nullptr;
  refresh();
  // The container is reached through a local from here on, because this may be gone after a wait.
  brenk::ProviderContainer* container = &container_;
  team::UserPtr user;
  QString failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    QCoro::Task<team::UserPtr> looking = brenk::User::getByEmail(text, http);
    user = co_await std::move(looking);
  } catch (...) {
    // Only the text is kept here; members are not touched until the test of self below has passed.
    // An empty text stands for success.
    failure = brenk::errorText(std::current_exception());
  }
  // The dialog may have been destroyed during the search, and then there is nothing left to
  // update.
  if (!self) co_return;
  searching_ = false;
  if (!failure.isEmpty()) {
    error_ = QStringLiteral("Error searching for user: ") + failure;
  } else if (!user) {
    error_ = QStringLiteral("No user found with this email");
  } else {
    // A user who is already on the property is stored in found_ all the same; showsFoundUser()
    // keeps the panel, the roles and the add button hidden, and the message explains why.
    if (team::holdsRole(existing_, user->id)) error_ = QStringLiteral("This user is already part of the property");
    found_ = user;
  }
  refresh();
}

void AddPropertyUserDialog::addUser() {
  // Repeats the test that refresh() uses for the button, so the callback never gets a null user or
  // one listed in existing_.
  if (!showsFoundUser()) return;
  // The callback runs before accept(), while the dialog is still open, and it may be empty. The
  // role is read at this moment, so the last choice counts.
  if (onUserAdded_) onUserAdded_(found_, roleBox_->role());
  accept();
}

}  // namespace kestrova
