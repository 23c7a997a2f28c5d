/*
 * Shows the members of a team as a searchable table, or as cards in a narrow window, and lets a
 * manager add and remove them or change their role. users_, selected_, canManage_, loading_ and
 * narrow_ hold the state; when one changes, the header, the list or the role card that shows it is
 * rebuilt from scratch. The requests come in as operations: the panel awaits one, then reloads or
 * redraws, and reports by toast. The panel may be destroyed during a wait, so its coroutines test
 * a QPointer to it before touching its members again.
 */
#include "kestrova/screens/assessments/team/user_role_team_panel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/team/add_assessment_user_dialog.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

using team::UserRolePtr;

namespace {

constexpr char16_t kPeopleGlyphTeamPanel = 0xE7FB;

// A table row: a press on its cells toggles the selection.
class TeamTableRow : public QFrame {
 public:
  TeamTableRow(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // Acts on release, so a press that is dragged off the row before letting go does nothing. The
  // tap comes last because toggling the selection rebuilds the list this row belongs to.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// Falls back when the record, its user or the name is missing; a name that is present but empty is
// returned as it is.
QString nameOrTeamPanel(const UserRolePtr& role, const QString& fallback) {
  return (role && role->user ? role->user->name() : std::nullopt).value_or(fallback);
}

QString emailOrTeamPanel(const UserRolePtr& role, const QString& fallback) {
  return (role && role->user ? role->user->email : std::nullopt).value_or(fallback);
}

// Compares ids because a reload may bring new objects for the same records. A null equals nothing,
// not even another null, so with no selection no row is marked.
bool sameRoleTeamPanel(const UserRolePtr& a, const UserRolePtr& b) { return a && b && a->id == b->id; }

}  // namespace

UserRoleTeamPanel::UserRoleTeamPanel(brenk::ProviderContainer& container, UserRoleTeamTexts texts, bool canManage,
                                     UserRoleTeamOperations operations, QWidget* parent)
    : QWidget(parent),
      container_(container),
      texts_(std::move(texts)),
      canManage_(canManage),
      operations_(std::move(operations)),
      roles_(team::teamPanelRoles()) {
  setObjectName(QStringLiteral("userRoleTeamPanel"));
  narrow_ = narrowNow();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(24);

  auto* members = new QWidget;
  auto* membersColumn = new QVBoxLayout(members);
  membersColumn->setContentsMargins(0, 0, 0, 0);
  membersColumn->setSpacing(24);
  // The host keeps its place in the column for good, while rebuildHeader swaps the body inside it;
  // listHost_ and roleHost_ work the same way.
  headerHost_ = new QWidget(members);
  new QVBoxLayout(headerHost_);
  headerHost_->layout()->setContentsMargins(0, 0, 0, 0);
  membersColumn->addWidget(headerHost_);

  searchRow_ = new QBoxLayout(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  searchRow_->setSpacing(narrow_ ? 12 : 16);
  search_ = new QLineEdit(members);
  search_->setObjectName(QStringLiteral("teamSearchField"));
  search_->setPlaceholderText(QStringLiteral("Search users..."));
  search_->setClearButtonEnabled(true);
  search_->addAction(brenk::iconFontIcon(PageGlyph::search, brenk::currentTheme().colorScheme.onSurfaceVariant, 18),
                     QLineEdit::LeadingPosition);
  search_->setMinimumHeight(40);
  // Only the list is rebuilt while typing, so the field, which lies outside listHost_, keeps its
  // focus and text. The selection stays too, even when its row is filtered out.
  connect(search_, &QLineEdit::textChanged, this, [this] { rebuildList(); });
  add_ = pageButton(texts_.addButtonLabel, "filled", PageGlyph::add, members);
  add_->setObjectName(QStringLiteral("teamAddButton"));
  add_->setMinimumHeight(40);
  connect(add_, &QPushButton::clicked, this, [this] { showAddUserDialog(); });
  searchRow_->addWidget(search_, 1);
  searchRow_->addWidget(add_);
  membersColumn->addLayout(searchRow_);

  listHost_ = new QWidget(members);
  new QVBoxLayout(listHost_);
  listHost_->layout()->setContentsMargins(0, 0, 0, 0);
  membersColumn->addWidget(listHost_);
  const int inset = narrow_ ? 12 : 24;
  column->addWidget(new ContentCard(members, QMargins(inset, inset, inset, inset),
                                    narrow_ ? std::optional<QMargins>(QMargins()) : std::nullopt, this));

  roleHost_ = new QWidget;
  new QVBoxLayout(roleHost_);
  roleHost_->layout()->setContentsMargins(0, 0, 0, 0);
  roleCard_ = new ContentCard(roleHost_, QMargins(inset, inset, inset, inset),
                              narrow_ ? std::optional<QMargins>(QMargins()) : std::nullopt, this);
  roleCard_->setObjectName(QStringLiteral("teamRoleCard"));
  column->addWidget(roleCard_);
  column->addStretch(1);

  // The members must be loaded, and add_, search_ and the hosts must exist, before the rebuilds
  // that use them. With nothing selected yet, the role card hides itself.
  if (operations_.loadUsers) users_ = operations_.loadUsers();
  rebuildHeader();
  rebuildList();
  rebuildRoleCard();
}

// Replaces the initial entries from team::teamPanelRoles(); only the role card shows them, so only
// it is redrawn.
void UserRoleTeamPanel::setRoleDescriptions(QList<team::RoleEntry> roles) {
  roles_ = std::move(roles);
  rebuildRoleCard();
}

void UserRoleTeamPanel::setAddDialogOpener(AddUserDialogOpener opener) { opener_ = std::move(opener); }

// All three parts depend on this right: the subtitle and chip in the header, the remove menus in
// the list and the check boxes in the role card.
void UserRoleTeamPanel::setCanManage(bool canManage) {
  if (canManage == canManage_) return;
  canManage_ = canManage;
  rebuildHeader();
  rebuildList();
  rebuildRoleCard();
}

void UserRoleTeamPanel::setLoading(bool loading) {
  if (loading == loading_) return;
  loading_ = loading;
  rebuildList();
}

void UserRoleTeamPanel::reload() {
  users_ = operations_.loadUsers ? operations_.loadUsers() : QList<UserRolePtr>();
  // The selection follows its record by id into the new list.
  if (selected_) {
    UserRolePtr kept;
    for (const UserRolePtr& r : users_) {
      if (sameRoleTeamPanel(r, selected_)) kept = r;
    }
    // A selected record that is not in the new list stays selected with its old data; removeUser
    // therefore has to clear the selection before it reloads.
    if (kept) selected_ = kept;
  }
  rebuildList();
  rebuildRoleCard();
}

bool UserRoleTeamPanel::narrowNow() const {
  // Not laid out in a window yet: wide until a resize says otherwise.
  const int width = window()->width();
  return width > 0 && isMobileWidth(width);
}

bool UserRoleTeamPanel::isOwn(const UserRolePtr& role) const {
  return role && team::isOwnRole(*role, team::signedInUserId(container_));
}

void UserRoleTeamPanel::rebuildHeader() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*headerHost_, headerBody_, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* title = pageText(texts_.title, 22, QFont::Bold);
  title->setObjectName(QStringLiteral("teamTitle"));
  texts->addWidget(title);
  auto* subtitle = pageText(canManage_ ? texts_.manageSubtitle : texts_.readOnlySubtitle, 14, QFont::Normal,
                            faded(cs.onSurface, 0.7));
  subtitle->setObjectName(QStringLiteral("teamSubtitle"));
  subtitle->setWordWrap(true);
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  if (!canManage_) row->addWidget(teamChip(QStringLiteral("Read Only"), cs.onSurfaceVariant, PageGlyph::visibility,
                                           QStringLiteral("teamReadOnlyChip")),
                                  0, Qt::AlignTop);
  column->addLayout(row);
  // The Add button sits outside the header body and is not recreated with it, so its state has to
  // be set separately.
  add_->setEnabled(canManage_);
}

// The states are tried in this order: the spinner while loading_, the message when nothing passes
// the filter, else the members. setLoading(false) therefore brings the list back from users_
// without a new load.
void UserRoleTeamPanel::rebuildList() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*listHost_, listBody_, 0);
  if (loading_) {
    auto* spinner = pageSpinner(nullptr, 32);
    spinner->setObjectName(QStringLiteral("teamLoading"));
    spinner->setContentsMargins(32, 32, 32, 32);
    spinner->setMinimumHeight(96);
    column->addWidget(spinner);
    return;
  }
  const QList<UserRolePtr> shown = team::filterUserRoles(users_, search_->text());
  if (shown.isEmpty()) {
    auto* empty = pageMessage(kPeopleGlyphTeamPanel, cs.onSurfaceVariant, shownEmptyText());
    empty->setObjectName(QStringLiteral("teamEmpty"));
    column->addWidget(empty);
    return;
  }
  column->addWidget(narrow_ ? buildCards(shown) : buildTable(shown));
}

// Filters anew instead of relying on the list that was built, and returns an empty string when
// there are matches. With no members at all, typing "ann" gives the search message and clearing
// the field gives texts_.emptyText.
QString UserRoleTeamPanel::shownEmptyText() const {
  if (!team::filterUserRoles(users_, search_->text()).isEmpty()) return QString();
  return search_->text().isEmpty() ? texts_.emptyText : QStringLiteral("No users match your search");
}

QWidget* UserRoleTeamPanel::buildTable(const QList<UserRolePtr>& shown) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  auto* table = new QFrame;
  table->setObjectName(QStringLiteral("teamTable"));
  table->setStyleSheet(QStringLiteral("#teamTable { border: 1px solid %1; border-radius: 8px; background: %2; }")
                           .arg(cssColor(theme.dividerColor), cssColor(cs.surfaceContainerLowest)));
  auto* column = new QVBoxLayout(table);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  // Used for the header and for each row, so that the columns line up. Name and email share the
  // remaining width 2 to 3: 500 px become 200 and 300. The fixed 80 px overrides the 16 px of the
  // spacer that removeMenu returns for members who can't be removed.
  const auto addCells = [](QHBoxLayout* row, QWidget* name, QWidget* email, QWidget* role, QWidget* menu) {
    row->addWidget(name, 2);
    row->addWidget(email, 3);
    role->setMinimumWidth(96);
    row->addWidget(role, 0);
    menu->setFixedWidth(80);
    row->addWidget(menu, 0);
  };
  auto* header = new QFrame(table);
  header->setObjectName(QStringLiteral("teamTableHeader"));
  header->setStyleSheet(QStringLiteral("#teamTableHeader { background: %1; border-top-left-radius: 8px; "
                                       "border-top-right-radius: 8px; }")
                            .arg(cssColor(cs.surface)));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 12, 12, 12);
  addCells(headerRow, pageText(QStringLiteral("Name"), 14, QFont::DemiBold), pageText(QStringLiteral("Email"), 14, QFont::DemiBold),
           pageText(QStringLiteral("Role"), 14, QFont::DemiBold), new QWidget);
  column->addWidget(header);
  QPointer<UserRoleTeamPanel> self(this);
  for (const UserRolePtr& role : shown) {
    column->addWidget(pageDivider(Qt::Horizontal, table));
    auto* row = new TeamTableRow([self, role] { if (self) self->toggleSelection(role); }, table);
    row->setObjectName(QStringLiteral("teamTableRow"));
    if (sameRoleTeamPanel(role, selected_)) {
      row->setStyleSheet(QStringLiteral("#teamTableRow { background: %1; }").arg(cssColor(faded(cs.primary, 0.1))));
    }
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(12, 10, 12, 10);
    auto* nameCell = new QWidget;
    auto* nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    auto* name = pageText(nameOrTeamPanel(role, QStringLiteral("Unknown")), 14, QFont::Medium);
    name->setObjectName(QStringLiteral("teamMemberName"));
    name->setMinimumWidth(40);
    nameRow->addWidget(name);
    if (isOwn(role)) nameRow->addWidget(teamChip(QStringLiteral("You"), cs.onSecondaryContainer, 0, QStringLiteral("teamYouChip")));
    nameRow->addStretch(1);
    auto* email = pageText(emailOrTeamPanel(role, QStringLiteral("Unknown")), 14);
    // Ignored makes the layout disregard the text's length, so a long address can't widen the
    // table.
    email->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addCells(cells, nameCell, email, pageText(team::roleTitle(role->role), 14), removeMenu(role, row));
    column->addWidget(row);
  }
  return table;
}

QWidget* UserRoleTeamPanel::buildCards(const QList<UserRolePtr>& shown) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QPointer<UserRoleTeamPanel> self(this);
  for (const UserRolePtr& role : shown) {
    auto* card = new brenk::AppCard(box);
    card->setObjectName(QStringLiteral("teamMemberCard"));
    card->setPadding(QMargins(8, 6, 8, 6));
    card->setInteractive(true);
    card->setSelected(sameRoleTeamPanel(role, selected_));
    card->setElevated(!sameRoleTeamPanel(role, selected_));
    connect(card, &brenk::AppCard::tapped, this, [self, role] { if (self) self->toggleSelection(role); });
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(teamAvatar(team::avatarLetter(role->user->name()), 48, false));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* name = pageText(nameOrTeamPanel(role, QStringLiteral("Unknown")), 16, QFont::DemiBold);
    name->setObjectName(QStringLiteral("teamMemberName"));
    nameRow->addWidget(name);
    if (isOwn(role)) nameRow->addWidget(teamChip(QStringLiteral("You"), cs.onSecondaryContainer, 0, QStringLiteral("teamYouChip")));
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    auto* email = pageText(emailOrTeamPanel(role, QStringLiteral("Unknown")), 13, QFont::Normal, faded(cs.onSurface, 0.7));
    email->setWordWrap(true);
    texts->addWidget(email);
    top->addLayout(texts, 1);
    card->contentLayout()->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 12, 0, 0);
    bottom->addWidget(teamChip(team::roleTitle(role->role), cs.primary, 0, QStringLiteral("teamRoleChip")));
    bottom->addStretch(1);
    bottom->addWidget(removeMenu(role, card));
    card->contentLayout()->addLayout(bottom);
    column->addWidget(card);
  }
  return box;
}

// Returns a spacer, not null, when team::canRemove refuses, so callers can add the result to a
// layout unchecked. removeMenuCount looks for the button's object name and so skips the spacers.
QWidget* UserRoleTeamPanel::removeMenu(const UserRolePtr& role, QWidget* parent) {
  if (!team::canRemove(canManage_, isOwn(role), *role)) {
    auto* space = new QWidget(parent);
    space->setFixedWidth(16);
    return space;
  }
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* button = pageIconButton(PageGlyph::moreVert, QStringLiteral("Actions"), cs.onSurfaceVariant, 18, parent);
  button->setObjectName(QStringLiteral("teamRemoveMenu"));
  button->setPopupMode(QToolButton::InstantPopup);
  // setMenu does not take ownership; the button is the menu's parent so that the menu is deleted
  // along with it.
  auto* menu = new QMenu(button);
  QAction* remove = menu->addAction(brenk::iconFontIcon(PageGlyph::deleteIcon, cs.error, 18), QStringLiteral("Remove user"));
  menu->setStyleSheet(QStringLiteral("QMenu::item { color: %1; }").arg(cssColor(cs.error)));
  QPointer<UserRoleTeamPanel> self(this);
  // A slot can't await, so the task goes to spawn. The record is captured by value, since the menu
  // and its row may be gone before the removal ends.
  connect(remove, &QAction::triggered, this, [self, role] {
    if (self) brenk::spawn(self->removeUser(role));
  });
  button->setMenu(menu);
  return button;
}

// A second tap on the selected member clears the selection. The argument refers to the copy held
// by the tapped row's handler, so it must be stored in selected_ before the rebuild and not read
// afterwards.
void UserRoleTeamPanel::toggleSelection(const UserRolePtr& role) {
  selected_ = sameRoleTeamPanel(role, selected_) ? nullptr : role;
  rebuildList();
  rebuildRoleCard();
}

void UserRoleTeamPanel::rebuildRoleCard() {
  QVBoxLayout* column = brenk::replaceBody(*roleHost_, roleBody_, 0);
  // The label belonged to the body just replaced; clearing the pointer keeps roleExplanation()
  // from reading it when nothing is selected.
  explanation_ = nullptr;
  roleCard_->setVisible(selected_ != nullptr);
  if (!selected_) return;
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const bool own = isOwn(selected_);
  column->addWidget(pageText(QStringLiteral("Role Management"), 22, QFont::Bold));
  column->addSpacing(4);
  explanation_ = pageText(team::roleExplanation(*selected_, own, canManage_, texts_.fallbackUserName), 14,
                          QFont::Normal, faded(cs.onSurface, 0.7));
  explanation_->setObjectName(QStringLiteral("teamRoleExplanation"));
  explanation_->setWordWrap(true);
  column->addWidget(explanation_);
  column->addSpacing(24);
  column->addWidget(pageText(QStringLiteral("Available Roles"), 16, QFont::DemiBold));
  column->addSpacing(16);
  QPointer<UserRoleTeamPanel> self(this);
  // The click handlers below act on the member the card was built for, even if selected_ changes
  // in the meantime.
  const UserRolePtr selected = selected_;
  for (const team::RoleEntry& entry : roles_) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    auto* tick = new QCheckBox(row);
    tick->setObjectName(QStringLiteral("teamRoleRow"));
    tick->setProperty("role", brenk::toWire(entry.role));
    tick->setChecked(selected->role.value_or(brenk::Role::user) == entry.role);
    const bool changeable = team::canChangeRole(canManage_, own, *selected, entry.role);
    tick->setEnabled(changeable);
    line->addWidget(tick, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = pageText(team::roleTitle(entry.role), 14, QFont::DemiBold);
    title->setEnabled(changeable);
    texts->addWidget(title);
    auto* description = pageText(entry.description, 13, QFont::Normal, faded(cs.onSurface, changeable ? 0.7 : 0.45));
    texts->addWidget(description);
    line->addLayout(texts, 1);
    const brenk::Role wanted = entry.role;
    // setChecked does not emit clicked, so building the card starts no request. The boxes act as a
    // single choice, but nothing unticks the old one directly: after ticking another, both stay
    // ticked until the card is redrawn, which updateUserRole does when the request ends.
    connect(tick, &QCheckBox::clicked, this, [self, selected, wanted](bool checked) {
      if (!self) return;
      if (checked && selected->role != wanted) {
        brenk::spawn(self->updateUserRole(selected, wanted));
      } else {
        self->rebuildRoleCard();  // unticking changes nothing
      }
    });
    column->addWidget(row);
  }
}

QString UserRoleTeamPanel::roleExplanation() const { return explanation_ ? explanation_->text() : QString(); }

QList<QCheckBox*> UserRoleTeamPanel::roleRows() const {
  return roleBody_ && selected_ ? roleBody_->findChildren<QCheckBox*>(QStringLiteral("teamRoleRow")) : QList<QCheckBox*>();
}

int UserRoleTeamPanel::removeMenuCount() const {
  return listBody_ ? int(listBody_->findChildren<QToolButton*>(QStringLiteral("teamRemoveMenu")).size()) : 0;
}

bool UserRoleTeamPanel::showsReadOnlyChip() const {
  return headerBody_ && headerBody_->findChild<QWidget*>(QStringLiteral("teamReadOnlyChip"));
}

// Reads the names from the labels of the current list, which both layouts give the same object
// name, so the result follows the search filter and is empty while the spinner shows.
QStringList UserRoleTeamPanel::shownNames() const {
  QStringList out;
  if (!listBody_) return out;
  for (QLabel* name : listBody_->findChildren<QLabel*>(QStringLiteral("teamMemberName"))) out << name->text();
  return out;
}

// Asks first, then runs the operation, and reloads the list only after its success. A failure
// leaves the list and the selection as they are.
QCoro::Task<> UserRoleTeamPanel::removeUser(UserRolePtr role) {
  QPointer<UserRoleTeamPanel> self(this);
  const QString message = team::removeQuestion(texts_.removeDialogMessage, *role);
  QCoro::Task<bool> asking = DialogUtils::confirm(this, texts_.removeDialogTitle, message, QStringLiteral("Remove"),
                                                  PageGlyph::deleteIcon);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  // A coroutine lambda keeps its captures in the function object, not in its frame. The local copy
  // keeps that object alive until the request ends, even if the panel and operations_ are
  // destroyed; updateUserRole and addUser do the same.
  std::function<QCoro::Task<>(UserRolePtr)> remove = operations_.onRemoveUser;
  QString failure;
  // The call itself lies inside the try, so an unset operation, which throws
  // std::bad_function_call, also ends as an error toast.
  try {
    QCoro::Task<> removing = remove(role);
    co_await std::move(removing);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    showErrorToast(this, QStringLiteral("Error removing user: ") + failure);
    co_return;
  }
  // The role card closes after a removal even when another member was selected.
  selected_ = nullptr;
  reload();
  showInfoToast(this, QStringLiteral("User removed successfully"));
}

QCoro::Task<> UserRoleTeamPanel::updateUserRole(UserRolePtr role, brenk::Role newRole) {
  QPointer<UserRoleTeamPanel> self(this);
  std::function<QCoro::Task<>(UserRolePtr, brenk::Role)> update = operations_.onUpdateRole;
  QString failure;
  try {
    QCoro::Task<> updating = update(role, newRole);
    co_await std::move(updating);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  // Written before the check on the panel: others may share the record, and its role has changed
  // whether or not the panel still exists.
  if (failure.isEmpty()) role->role = newRole;
  if (!self) co_return;
  if (!failure.isEmpty()) {
    // Puts the ticks back to the role the record still has.
    rebuildRoleCard();
    showErrorToast(this, QStringLiteral("Error updating role: ") + failure);
    co_return;
  }
  rebuildList();
  rebuildRoleCard();
  showInfoToast(this, QStringLiteral("User role updated successfully"));
}

// Unlike the other two requests, this passes the failure on after showing it, so that whoever
// awaits the addition, such as the add dialog working through several users, can stop. The
// exception is kept as a pointer because its text alone could not be rethrown.
QCoro::Task<> UserRoleTeamPanel::addUser(std::shared_ptr<brenk::User> user, brenk::Role role) {
  QPointer<UserRoleTeamPanel> self(this);
  AddUserOperation add = operations_.onAddUser;
  std::exception_ptr failure;
  try {
    QCoro::Task<> adding = add(user, role);
    co_await std::move(adding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self) showErrorToast(this, QStringLiteral("Error adding user: ") + brenk::errorText(failure));
    std::rethrow_exception(failure);
  }
  if (!self) co_return;
  // The operation has to put the new member into the list that loadUsers returns before it
  // finishes, or this reload would not show them.
  reload();
  showInfoToast(this, QStringLiteral("User added successfully"));
}

void UserRoleTeamPanel::showAddUserDialog() {
  if (!canManage_) return;
  QPointer<UserRoleTeamPanel> self(this);
  // Not a coroutine itself: the check runs at the moment of the call, and the throw comes out of
  // the call rather than the task. It is needed because the dialog's parent is the window, so the
  // dialog can outlive the panel.
  AddUserOperation add = [self](std::shared_ptr<brenk::User> user, brenk::Role role) -> QCoro::Task<> {
    if (!self) throw brenk::StateError(QStringLiteral("The team list was closed"));
    return self->addUser(std::move(user), role);
  };
  if (opener_) {
    opener_(this, users_, std::move(add));
    return;
  }
  auto* dialog = new AddAssessmentUserDialog(container_, users_, std::move(add), texts_.addDialogTitle,
                                             texts_.addDialogDescription, texts_.alreadyAddedText, window());
  // open() returns at once and nothing here keeps the dialog, so it has to delete itself on
  // closing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void UserRoleTeamPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = narrowNow();
  // Only crossing the width limit changes the layout, so ordinary resizing does not rebuild the
  // list. narrow_ must be set before rebuildList, which picks table or cards by it.
  if (narrow == narrow_) return;
  narrow_ = narrow;
  searchRow_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  searchRow_->setSpacing(narrow_ ? 12 : 16);
  rebuildList();
}

}  // namespace kestrova
