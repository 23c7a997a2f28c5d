/*
 * Draws a project's members with a search field and, for a selected member, a card of role
 * checkboxes, and sends additions, role changes and removals through the team API. Changes of
 * search text, selection, width class or project go into a field first, then rebuild() recreates
 * the cards from project_, selected_, search_ and wide_. Edits run as coroutines: after a success
 * the shared records are changed locally, the tab is rebuilt and a project refresh starts. The
 * search field is the one widget in the cards that survives a rebuild, so it has to leave the old
 * card before that card is deleted.
 */
#include "vorta/screens/project/tabs/team_tab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/project_providers.h"
#include "vorta/screens/project/tabs/add_team_user_dialog.h"
#include "vorta/screens/settings/settings_parts.h"
#include "vorta/services/project_team_api.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::Role;

namespace teamrules {

QString roleDescription(Role role) {
  switch (role) {
    case Role::owner: return QStringLiteral("Full ownership of the project");
    case Role::admin: return QStringLiteral("Full access to all features");
    case Role::manager: return QStringLiteral("Can manage project and reports");
    case Role::editor: return QStringLiteral("Can edit and modify content");
    case Role::user: return QStringLiteral("Standard access");
    case Role::viewer: return QStringLiteral("Read-only access");
    case Role::guest: return QStringLiteral("Limited access");
  }
  // A value that matches no case gets an empty description.
  return {};
}

// The order of this list is the order of the checkboxes in roleManagement().
QList<Role> roleRows() { return {Role::owner, Role::admin, Role::manager, Role::editor, Role::user, Role::viewer, Role::guest}; }

// The first entry whose user id matches the signed-in user decides, and later duplicates are not
// looked at. With nobody signed in, or a user who is not in the list, the answer is no.
bool canManageUsers(const QList<std::shared_ptr<brenk::UserRole>>& members, const std::shared_ptr<brenk::User>& signedIn) {
  if (!signedIn) return false;
  for (const auto& member : members) {
    if (!member || !member->user || member->user->id != signedIn->id) continue;
    // The role is optional: an entry without one equals none of the three and so gives no right to
    // manage, even though its pill reads "USER".
    return member->role == Role::owner || member->role == Role::admin || member->role == Role::manager;
  }
  return false;
}

bool isCurrentUser(const brenk::UserRole& member, const std::shared_ptr<brenk::User>& signedIn) {
  return signedIn && member.user && member.user->id == signedIn->id;
}

// All four conditions must hold. When an admin selects an editor, the other rows can be ticked but
// the owner row stays disabled; when the selected member is the owner or the admin's own entry,
// the whole set is disabled. A member without a role counts as not being the owner, so a role can
// be given to them.
bool roleRowEnabled(Role row, const brenk::UserRole& selected, bool canManage, bool selectedIsSelf) {
  return canManage && !selectedIsSelf && selected.role != Role::owner && row != Role::owner;
}

// Keeps the order of the input and matches the text anywhere in the name or the email, without
// regard to case: "AN" finds "Jane". Spaces in the search count, as the text is not trimmed.
QList<std::shared_ptr<brenk::UserRole>> filterMembers(const QList<std::shared_ptr<brenk::UserRole>>& members,
                                                     const QString& search) {
  const QString query = search.toLower();
  QList<std::shared_ptr<brenk::UserRole>> out;
  for (const auto& member : members) {
    // Entries without a user are dropped even when the search is empty. table() and memberCard()
    // rely on this, because they read member->user without a check of their own.
    if (!member || !member->user) continue;
    if (!query.isEmpty()) {
      const QString name = member->user->name().value_or(QString()).toLower();
      const QString email = member->user->email.value_or(QString()).toLower();
      if (!name.contains(query) && !email.contains(query)) continue;
    }
    out.append(member);
  }
  return out;
}

}  // namespace teamrules

namespace {

// A row or card that toggles the selection when clicked.
class TeamSelectable : public QWidget {
 public:
  TeamSelectable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass paints the background and border of its style sheet when this
    // attribute is set; the selection highlight depends on it.
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The tap leads to rebuild(), which discards this very widget while the handler is still
    // running. That works because rebuild() uses deleteLater() and not delete.
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

QLabel* teamText(const QString& text, int pixels, QFont::Weight weight, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Names and emails come from user data; plain text keeps a name such as "<b>Al</b>" from being
  // read as markup and shows it letter for letter.
  label->setTextFormat(Qt::PlainText);
  label->setFont(taskFont(parent, pixels, weight));
  // An invalid colour, as in QColor(), means no style sheet, so the label keeps the text colour it
  // inherits. HexArgb keeps the alpha part, which name() alone would drop.
  if (color.isValid()) label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
  return label;
}

QString roleWordOf(const brenk::UserRole& member) {
  // A member without a role is shown as "USER", although no checkbox is ticked for them in the
  // role card.
  return member.role ? brenk::toWire(*member.role) : QStringLiteral("USER");
}

QWidget* rolePill(const brenk::UserRole& member, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  QLabel* pill = teamText(roleWordOf(member), 11, QFont::DemiBold, QColor(), parent);
  pill->setObjectName(QStringLiteral("team_role_pill"));
  // This replaces any sheet set by teamText(), so the text colour has to be repeated here together
  // with the background.
  pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 11px; padding: 4px 10px; }")
                          .arg(scheme.primary.name(), withAlpha255(scheme.primary, 26).name(QColor::HexArgb)));
  // The fixed policy keeps the layout from stretching the pill's background beyond its text and
  // padding.
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

QWidget* youPill(QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  QLabel* pill = teamText(QStringLiteral("You"), 10, QFont::DemiBold, scheme.onSecondaryContainer, parent);
  pill->setObjectName(QStringLiteral("team_you_pill"));
  pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 6px; margin-left: 4px; }")
                          .arg(scheme.onSecondaryContainer.name(), scheme.secondaryContainer.name()));
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

// The bordered card of the tab.
QWidget* teamCard(QWidget* parent, const QString& name, int inset, const QColor& border, const QColor& fill) {
  auto* card = new QWidget(parent);
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  // The "#name" selector limits the border and background to the card itself; a bare rule would
  // also reach the labels and fields inside it. The name passed in must therefore work as a style
  // sheet id.
  card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                          .arg(name, fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
  // membersCard() and roleManagement() cast card->layout() to QVBoxLayout without a check, so this
  // layout type must not change on its own.
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(12);
  return card;
}

// The strings are taken by value so that the coroutine holds its own copies while it is suspended;
// references to the caller's strings could dangle by then. `holders` is a plain pointer, so the
// container has to outlive the wait for the client.
QCoro::Task<brenk::UserRole> sendTeamAdd(brenk::ProviderContainer* holders, QString projectId, QString userId, Role role) {
  std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
  const ProjectTeamApi api(http);
  // `api` and the task are both locals of the coroutine, so they stay alive until the awaited
  // request has ended.
  QCoro::Task<brenk::UserRole> request = api.add(projectId, userId, role);
  co_return co_await std::move(request);
}

// Works like sendTeamAdd() but yields no value. `roleId` is the id of the membership entry, not of
// the user: updateUserRole() passes member->id.
QCoro::Task<> sendTeamRoleUpdate(brenk::ProviderContainer* holders, QString projectId, QString roleId, Role role) {
  std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
  const ProjectTeamApi api(http);
  QCoro::Task<> request = api.updateRole(projectId, roleId, role);
  co_await std::move(request);
}

// Takes the membership entry's id too, as sendTeamRoleUpdate() does. A failure at either await
// leaves as an exception and ends up in the error callback of removeUser().
QCoro::Task<> sendTeamRemoval(brenk::ProviderContainer* holders, QString projectId, QString roleId) {
  std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
  const ProjectTeamApi api(http);
  QCoro::Task<> request = api.remove(projectId, roleId);
  co_await std::move(request);
}

}  // namespace

QLabel* teamAvatar(const std::shared_ptr<brenk::User>& user, int radius, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  QString source;
  // The email is the fallback for a user with no name at all. A name that is present but empty
  // does not reach it, and the avatar then shows "U", as it does for a null user.
  if (user) source = user->name().value_or(user->email.value_or(QString()));
  const QString letter = source.isEmpty() ? QStringLiteral("U") : source.left(1).toUpper();
  auto* avatar = new QLabel(letter, parent);
  avatar->setObjectName(QStringLiteral("team_avatar"));
  avatar->setFixedSize(radius * 2, radius * 2);
  avatar->setAlignment(Qt::AlignCenter);
  QFont font = taskFont(parent, radius * 0.9, QFont::DemiBold);
  avatar->setFont(font);
  // The first arg() call fills %1 and %2, the second puts the number into %3. A radius of half the
  // side makes a circle: 14 gives a 28 by 28 square with its corners rounded by 14.
  avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                            .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name())
                            .arg(radius));
  return avatar;
}

TeamTab::TeamTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Assessment> project, QWidget* parent)
    : QWidget(parent), container_(container), project_(std::move(project)) {
  setObjectName(QStringLiteral("team_tab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("team_scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  // Made without a parent because setWidget() hands it to the scroll area, which then owns it. Its
  // layout is set before that call.
  content_ = new QWidget;
  content_->setAutoFillBackground(false);
  column_ = new QVBoxLayout(content_);
  scroll->setWidget(content_);
  outer->addWidget(scroll);
  // Created once and moved into each new members card by membersCard(), so the typed text and the
  // connection below last through rebuilds.
  searchField_ = new QLineEdit(this);
  searchField_->setObjectName(QStringLiteral("team_search_field"));
  searchField_->setPlaceholderText(QStringLiteral("Search users..."));
  searchField_->addAction(brenk::iconFontIcon(projectglyphs::search, brenk::themeFor(this).colorScheme.onSurfaceVariant, 16),
                          QLineEdit::LeadingPosition);
  searchField_->setMinimumHeight(36);
  connect(searchField_, &QLineEdit::textChanged, this, &TeamTab::setSearch);
  // Before the tab is laid out this is merely the widget's initial width. resizeEvent() corrects
  // wide_ and rebuilds if the real width falls on the other side of the limit.
  wide_ = width() >= kWideWidth;
  // Has to come last, since it uses column_, searchField_ and wide_.
  rebuild();
}

// Reads the session at the moment of the call and gives null when it holds no value. The
// permission checks treat null as a user without rights.
std::shared_ptr<brenk::User> TeamTab::signedIn() const {
  const auto session = container_.read(brenk::authControllerProvider);
  const std::shared_ptr<brenk::User>* user = session.valueOrNull();
  return user ? *user : nullptr;
}

bool TeamTab::canManage() const { return teamrules::canManageUsers(project_->userRoles, signedIn()); }

void TeamTab::setProject(std::shared_ptr<brenk::Assessment> project) {
  // A null project is ignored and the old one stays, because the other methods read project_
  // without checking it.
  if (!project) return;
  project_ = std::move(project);
  rebuild();
}

// Serves both as the slot of the field's textChanged and as a setter for other callers, keeping
// the field and search_ equal.
void TeamTab::setSearch(const QString& text) {
  // setText() emits textChanged at once, which enters this method again. With "ann" passed from
  // code, the inner call stores "ann" and rebuilds, and the outer one then finds search_ equal and
  // returns, so the cards are built once. The comparison stops the recursion.
  if (searchField_->text() != text) searchField_->setText(text);
  if (search_ == text) return;
  search_ = text;
  rebuild();
}

void TeamTab::toggleSelection(const std::shared_ptr<brenk::UserRole>& member) {
  // The conditions before the question mark form one test: the same id clears the selection, while
  // another member replaces it. A null `member` also clears it. Ids are compared, not pointers, so
  // a new record of the same member still counts as the same.
  selected_ = selected_ && member && selected_->id == member->id ? nullptr : member;
  rebuild();
}

void TeamTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wide = event->size().width() >= kWideWidth;
  // Only crossing kWideWidth changes the layout. Without this test each step of dragging the
  // window edge would recreate all the cards.
  if (wide == wide_) return;
  wide_ = wide;
  rebuild();
}

// Throws away the cards and makes new ones from the current fields, so a caller must update
// project_, selected_, search_ or wide_ first. It may be called from a signal of a widget it
// discards, such as a role checkbox.
void TeamTab::rebuild() {
  // Must be read before the field is moved: reparenting and hiding take the focus away, and a user
  // who is typing would lose the cursor after each letter.
  const bool hadFocus = searchField_->hasFocus();
  // The field is a child of the old members card and would be deleted with it, leaving
  // searchField_ dangling. Moving it to the tab has to come before the loop.
  searchField_->setParent(this);
  searchField_->hide();
  while (QLayoutItem* item = column_->takeAt(0)) {
    // deleteLater() lets a click handler of the old widget finish first. The stretch at the end
    // has no widget, hence the test.
    if (item->widget()) item->widget()->deleteLater();
    // takeAt() gives up ownership of the layout item, so it is freed here, apart from its widget.
    delete item;
  }
  const int inset = wide_ ? 24 : 12;
  column_->setContentsMargins(inset, inset, inset, inset);
  column_->setSpacing(inset);
  column_->addWidget(membersCard(content_));
  // This test is what allows roleManagement() to dereference selected_.
  if (selected_) column_->addWidget(roleManagement(content_));
  column_->addStretch(1);
  if (hadFocus) searchField_->setFocus();
}

// Builds the heading, the search and add controls and the member list. The wide form puts the
// controls in one row above a table; the narrow form stacks them above one card per member.
QWidget* TeamTab::membersCard(QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const int inset = wide_ ? 24 : 12;
  const bool manage = canManage();
  QWidget* card = teamCard(parent, QStringLiteral("team_members_card"), inset, withAlpha255(scheme.outline, 60), scheme.surface);
  auto* column = static_cast<QVBoxLayout*>(card->layout());
  auto* heading = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(teamText(QStringLiteral("Team Members"), 18, QFont::DemiBold, QColor(), card));
  QLabel* subtitle = teamText(manage ? QStringLiteral("Manage users and their access levels for this project.")
                                     : QStringLiteral("View team members. Only owners, admins, and managers can manage users."),
                              13, QFont::Normal, scheme.onSurfaceVariant, card);
  subtitle->setObjectName(QStringLiteral("team_subtitle"));
  subtitle->setWordWrap(true);
  titles->addWidget(subtitle);
  heading->addLayout(titles, 1);
  if (!manage) {
    auto* pill = new QWidget(card);
    pill->setObjectName(QStringLiteral("team_read_only"));
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setStyleSheet(QStringLiteral("#team_read_only { background: %1; border-radius: 12px; }").arg(scheme.surfaceContainerHighest.name()));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(4);
    row->addWidget(taskGlyphLabel(projectglyphs::visibility, scheme.onSurfaceVariant, 14, pill));
    row->addWidget(teamText(QStringLiteral("Read only"), 12, QFont::Medium, scheme.onSurfaceVariant, pill));
    heading->addWidget(pill, 0, Qt::AlignTop);
  }
  column->addLayout(heading);

  auto* add = new QPushButton(brenk::iconFontIcon(projectglyphs::personAdd, scheme.onPrimary, 18), QStringLiteral("Add User"), card);
  add->setObjectName(QStringLiteral("team_add_user_btn"));
  add->setProperty("buttonKind", QStringLiteral("filled"));
  // The disabled button is the visible half of the rule; showAddUserDialog() asks canManage()
  // again, as rights may have changed since this card was built.
  add->setEnabled(manage);
  add->setMinimumHeight(36);
  connect(add, &QPushButton::clicked, this, &TeamTab::showAddUserDialog);
  searchField_->setParent(card);
  // setParent() hides a widget, and rebuild() hid the field as well, so it has to be shown again
  // explicitly.
  searchField_->show();
  if (wide_) {
    auto* row = new QHBoxLayout;
    row->addWidget(searchField_, 1);
    row->addWidget(add);
    column->addLayout(row);
  } else {
    column->addWidget(searchField_);
    column->addWidget(add);
  }

  const auto members = teamrules::filterMembers(project_->userRoles, search_);
  // The filter can leave nothing for two reasons, and the text below tells them apart by search_:
  // with no search the project has no listable members, otherwise none matched.
  if (members.isEmpty()) {
    auto* empty = new QWidget(card);
    empty->setObjectName(QStringLiteral("team_empty"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->addWidget(taskGlyphLabel(projectglyphs::people, withAlpha255(scheme.onSurface, 100), 40, empty), 0, Qt::AlignHCenter);
    QLabel* text = teamText(search_.isEmpty() ? QStringLiteral("No team members yet") : QStringLiteral("No users match your search"),
                            14, QFont::Normal, scheme.onSurfaceVariant, empty);
    text->setObjectName(QStringLiteral("team_empty_text"));
    text->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(text);
    column->addWidget(empty);
  } else if (wide_) {
    column->addWidget(table(members, card));
  } else {
    for (const auto& member : members) column->addWidget(memberCard(member, card));
  }
  return card;
}

// Offers removal when the signed-in user may manage, the entry is not their own and it is not the
// owner's. Otherwise an empty widget of the same 32 by 32 size takes its place, so rows with and
// without a button keep the same layout.
QWidget* TeamTab::removeButton(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent) {
  const bool shown = canManage() && !teamrules::isCurrentUser(*member, signedIn()) && member->role != Role::owner;
  if (!shown) {
    auto* space = new QWidget(parent);
    space->setFixedSize(32, 32);
    return space;
  }
  QToolButton* button = taskIconButton(projectglyphs::moreHoriz, brenk::themeFor(parent).colorScheme.onSurfaceVariant, 18,
                                       QStringLiteral("Remove"), QStringLiteral("team_remove_") + member->id, parent);
  button->setFixedSize(32, 32);
  // The lambda holds its own shared pointer, so the record outlives a change of the project's
  // list.
  connect(button, &QToolButton::clicked, this, [this, member] { removeUser(member); });
  return button;
}

// `members` must come from filterMembers(), since each entry and its user are dereferenced here.
QWidget* TeamTab::table(const QList<std::shared_ptr<brenk::UserRole>>& members, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("team_table"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#team_table { border: 1px solid %1; border-radius: 8px; }")
                         .arg(withAlpha255(scheme.outlineVariant, 200).name(QColor::HexArgb)));
  auto* rows = new QVBoxLayout(box);
  // One pixel on each side keeps the rows from painting over the table's border.
  rows->setContentsMargins(1, 1, 1, 1);
  rows->setSpacing(0);
  // The header and the rows share this helper so that their columns line up. Name, email and role
  // split the free width 20:25:12, so 570 pixels become 200, 250 and 120; the action column takes
  // a fixed 56 on top.
  auto addCells = [](QHBoxLayout* row, QWidget* name, QWidget* email, QWidget* role, QWidget* action) {
    row->addWidget(name, 20);
    row->addWidget(email, 25);
    row->addWidget(role, 12);
    action->setFixedWidth(56);
    row->addWidget(action);
  };
  auto line = [&] {
    auto* divider = new QWidget(box);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(withAlpha255(scheme.outlineVariant, 160).name(QColor::HexArgb)));
    rows->addWidget(divider);
  };
  auto* header = new QWidget(box);
  header->setObjectName(QStringLiteral("team_table_header"));
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(QStringLiteral("#team_table_header { background: %1; border-top-left-radius: 8px; border-top-right-radius: 8px; }")
                            .arg(scheme.surfaceContainerLow.name()));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 8, 0, 8);
  // The empty fourth widget holds the place of the action column; without it the header's columns
  // would be wider than those of the rows.
  addCells(headerRow, teamText(QStringLiteral("Name"), 12, QFont::DemiBold, scheme.onSurfaceVariant, header),
           teamText(QStringLiteral("Email"), 12, QFont::DemiBold, scheme.onSurfaceVariant, header),
           teamText(QStringLiteral("Role"), 12, QFont::DemiBold, scheme.onSurfaceVariant, header), new QWidget(header));
  rows->addWidget(header);
  const auto me = signedIn();
  for (const auto& member : members) {
    // A divider goes before each member, which puts one under the header and none below the last
    // row.
    line();
    auto* row = new TeamSelectable([this, member] { toggleSelection(member); }, box);
    // The name must be set before the style sheet below, which uses objectName() as its selector.
    row->setObjectName(QStringLiteral("team_row_") + member->id);
    const bool selected = selected_ && selected_->id == member->id;
    row->setProperty("selectedRow", selected);
    if (selected) {
      row->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(row->objectName(), withAlpha255(scheme.primary, 25).name(QColor::HexArgb)));
    }
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(12, 6, 0, 6);
    auto* nameCell = new QWidget(row);
    auto* nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    nameRow->addWidget(teamAvatar(member->user, 14, nameCell));
    QLabel* name = teamText(member->user->name().value_or(QStringLiteral("Unknown")), 13, QFont::Medium, QColor(), nameCell);
    name->setObjectName(QStringLiteral("team_member_name"));
    nameRow->addWidget(name);
    if (teamrules::isCurrentUser(*member, me)) nameRow->addWidget(youPill(nameCell));
    nameRow->addStretch(1);
    QLabel* email = teamText(member->user->email.value_or(QStringLiteral("\u2014")), 13, QFont::Normal, QColor(), row);
    email->setObjectName(QStringLiteral("team_member_email"));
    // With the Ignored policy a long address does not set a minimum width, so it is cut off in its
    // column and does not push the others out of line.
    email->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* roleCell = new QWidget(row);
    auto* roleRow = new QHBoxLayout(roleCell);
    roleRow->setContentsMargins(0, 0, 0, 0);
    roleRow->addWidget(rolePill(*member, roleCell));
    roleRow->addStretch(1);
    auto* actionCell = new QWidget(row);
    auto* actionRow = new QHBoxLayout(actionCell);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->addWidget(removeButton(member, actionCell), 0, Qt::AlignCenter);
    addCells(cells, nameCell, email, roleCell, actionCell);
    rows->addWidget(row);
  }
  return box;
}

// The narrow counterpart of a table row, with the same tap, name, pills and remove button. A
// missing email leaves the line blank here, where the table shows a dash.
QWidget* TeamTab::memberCard(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const bool selected = selected_ && selected_->id == member->id;
  auto* card = new TeamSelectable([this, member] { toggleSelection(member); }, parent);
  card->setObjectName(QStringLiteral("team_card_") + member->id);
  card->setProperty("selectedRow", selected);
  card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 12px; margin-bottom: 8px; }")
                          .arg(card->objectName(),
                               selected ? withAlpha255(scheme.primary, 25).name(QColor::HexArgb) : scheme.surface.name(),
                               selected ? QStringLiteral("2") : QStringLiteral("1"),
                               selected ? scheme.primary.name() : withAlpha255(scheme.outline, 80).name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(card);
  // The bottom inset is 20 and not 12 because the sheet's margin-bottom takes 8 pixels inside the
  // widget's own rectangle; 12 remain between the content and the border.
  row->setContentsMargins(12, 12, 12, 20);
  row->setSpacing(12);
  row->addWidget(teamAvatar(member->user, 20, card), 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->setSpacing(4);
  auto* nameRow = new QHBoxLayout;
  QLabel* name = teamText(member->user->name().value_or(QStringLiteral("Unknown")), 14, QFont::DemiBold, QColor(), card);
  name->setObjectName(QStringLiteral("team_member_name"));
  nameRow->addWidget(name);
  if (teamrules::isCurrentUser(*member, signedIn())) nameRow->addWidget(youPill(card));
  nameRow->addStretch(1);
  text->addLayout(nameRow);
  QLabel* email = teamText(member->user->email.value_or(QString()), 12, QFont::Normal, scheme.onSurfaceVariant, card);
  email->setObjectName(QStringLiteral("team_member_email"));
  text->addWidget(email);
  auto* pillRow = new QHBoxLayout;
  pillRow->addWidget(rolePill(*member, card));
  pillRow->addStretch(1);
  text->addLayout(pillRow);
  row->addLayout(text, 1);
  row->addWidget(removeButton(member, card), 0, Qt::AlignTop);
  return card;
}

// Needs selected_ to be set. The checkboxes act as a single choice: the one equal to the member's
// role is ticked, and a click sends a change or is undone by a rebuild.
QWidget* TeamTab::roleManagement(QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  const int inset = wide_ ? 24 : 12;
  QWidget* card = teamCard(parent, QStringLiteral("team_role_card"), inset, withAlpha255(scheme.outline, 60), scheme.surface);
  auto* column = static_cast<QVBoxLayout*>(card->layout());
  column->setSpacing(6);
  column->addWidget(teamText(QStringLiteral("Role Management"), 18, QFont::DemiBold, QColor(), card));
  // A copy of the pointer, so that the click handlers below keep this member even if the selection
  // changes later.
  const std::shared_ptr<brenk::UserRole> member = selected_;
  const bool self = teamrules::isCurrentUser(*member, signedIn());
  const bool manage = canManage();
  const bool modifiable = member->role != Role::owner;
  const QString name = member->user ? member->user->name().value_or(QStringLiteral("selected user")) : QStringLiteral("selected user");
  QString explanation;
  // The order of the cases matters: an owner looking at their own entry gets the text about their
  // own role, not the one about the owner role.
  if (self) {
    explanation = QStringLiteral("View your current role. You cannot modify your own role.");
  } else if (modifiable && manage) {
    explanation = QStringLiteral("Configure role for ") + name + QStringLiteral(".");
  } else if (modifiable) {
    explanation = QStringLiteral("View role for ") + name + QStringLiteral(". Only owners, admins, and managers can change roles.");
  } else {
    explanation = QStringLiteral("The owner role cannot be modified.");
  }
  QLabel* text = teamText(explanation, 13, QFont::Normal, scheme.onSurfaceVariant, card);
  text->setObjectName(QStringLiteral("team_role_explanation"));
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(8);
  column->addWidget(teamText(QStringLiteral("Available Roles"), 14, QFont::DemiBold, QColor(), card));
  for (Role row : teamrules::roleRows()) {
    auto* line = new QWidget(card);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 2, 0, 2);
    auto* box = new QCheckBox(line);
    box->setObjectName(QStringLiteral("team_role_") + brenk::toWire(row));
    box->setChecked(member->role == row);
    box->setEnabled(teamrules::roleRowEnabled(row, *member, manage, self));
    lineRow->addWidget(box, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(teamText(brenk::toWire(row), 13, QFont::DemiBold, box->isEnabled() ? QColor() : withAlpha255(scheme.onSurface, 110), line));
    words->addWidget(teamText(teamrules::roleDescription(row), 12, QFont::Normal, scheme.onSurfaceVariant, line));
    lineRow->addLayout(words, 1);
    // clicked comes from the user's action and not from setChecked(), so filling in the boxes
    // above sends nothing. `row` is captured by value, as the loop variable is gone by the time of
    // the click.
    connect(box, &QCheckBox::clicked, this, [this, member, row](bool checked) {
      if (checked) {
        updateUserRole(member, row);
      } else {
        // Unticking the current role would leave the member with none. Nothing is sent; the
        // rebuild draws the tick again from the unchanged record.
        rebuild();
      }
    });
    column->addWidget(line);
  }
  return card;
}

// Writes each message to the notification log before showing it, with the severity matching the
// kind of message shown.
void TeamTab::showSnack(const QString& text, bool isError) {
  brenk::UserNotificationLogger::log(text, isError ? brenk::UserNotificationSeverity::error : brenk::UserNotificationSeverity::info,
                                     QStringLiteral("vorta.teamTab.snackbar"));
  if (isError) {
    showTaskError(this, text);
  } else {
    showTaskMessage(this, text);
  }
}

// Started without waiting for it. Callers change the local records and rebuild first, so the tab
// shows the edit before the refresh ends.
void TeamTab::refreshProject() { brenk::spawn(container_.notifier(projectProvider).refresh()); }

void TeamTab::updateUserRole(std::shared_ptr<brenk::UserRole> member, Role role) {
  brenk::spawnFor(
      this, sendTeamRoleUpdate(&container_, project_->id, member->id, role),
      [this, member, role] {
        // The record changes only after the request has succeeded. It is shared with the lists
        // that hold the same pointer, so the rebuild shows the new role in the pill and the
        // checkboxes.
        member->role = role;
        rebuild();
        refreshProject();
        showSnack(QStringLiteral("User role updated"));
      },
      [this](std::exception_ptr failure) {
        // The clicked box is already ticked on screen while the record still has the old role, so
        // a rebuild is needed to bring the old tick back.
        rebuild();
        showSnack(QStringLiteral("Error updating role: ") + brenk::errorText(failure), true);
      });
}

void TeamTab::showAddUserDialog() {
  if (!canManage()) return;
  // The success callback is empty because runAdd() reports the outcome of its request itself. This
  // error handler takes what escapes from the dialog step.
  brenk::spawnFor(this, runAdd(), [] {}, [](std::exception_ptr failure) { brenk::reportEscapedException(failure); });
}

QCoro::Task<> TeamTab::runAdd() {
  // The tab may be deleted while the dialog is open. After the await, `self` has to be tested
  // before any member is used.
  QPointer<TeamTab> self(this);
  // Holds on to the project the dialog was opened for. setProject() may swap project_ in the
  // meantime, and the request and the local append must still go to the same project.
  std::shared_ptr<brenk::Assessment> project = project_;
  const auto choice = co_await showAddTeamUserDialog(this, container_, project->userRoles);
  // No choice means there is nothing to add, and the method ends without a message.
  if (!self || !choice) co_return;
  const Role role = choice->first;
  const std::shared_ptr<brenk::User> user = choice->second;
  brenk::spawnFor(
      this, sendTeamAdd(&container_, project->id, user->id, role),
      [this, project](brenk::UserRole added) {
        // The entry returned by the request is stored, not one made up here, because later role
        // changes and removals need its id.
        project->userRoles.append(std::make_shared<brenk::UserRole>(added));
        rebuild();
        refreshProject();
        showSnack(QStringLiteral("User added"));
      },
      [this](std::exception_ptr failure) { showSnack(QStringLiteral("Error adding user: ") + brenk::errorText(failure), true); });
}

// Asks first; the request starts in the callback of the confirmation.
void TeamTab::removeUser(std::shared_ptr<brenk::UserRole> member) {
  const QString name = member->user ? member->user->name().value_or(QStringLiteral("this user")) : QStringLiteral("this user");
  QPointer<TeamTab> self(this);
  openConfirmation(this, QStringLiteral("Remove User"), QStringLiteral("Remove ") + name + QStringLiteral(" from this project?"),
                   QStringLiteral("Remove"), [self, member] {
                     // The answer may come after the tab is gone, so this is tested before the
                     // project is read. The project is the one on show at the time of the answer.
                     if (!self) return;
                     std::shared_ptr<brenk::Assessment> project = self->project_;
                     brenk::spawnFor(
                         self.data(), sendTeamRemoval(&self->container_, project->id, member->id),
                         [self, project, member] {
                           // Matching by id also finds the entry when the list has been filled
                           // with new records since the dialog opened. Null entries are left in
                           // the list.
                           project->userRoles.removeIf([&](const auto& entry) { return entry && entry->id == member->id; });
                           // Must come before rebuild(), which would otherwise draw the role card
                           // for a member who has just been removed.
                           if (self->selected_ && self->selected_->id == member->id) self->selected_ = nullptr;
                           self->rebuild();
                           self->refreshProject();
                           self->showSnack(QStringLiteral("User removed"));
                         },
                         [self](std::exception_ptr failure) {
                           self->showSnack(QStringLiteral("Error removing user: ") + brenk::errorText(failure), true);
                         });
                   });
}

}  // namespace vorta
