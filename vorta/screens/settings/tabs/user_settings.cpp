/*
 * Lists the company's members as a table or, in a narrow window, as cards, and lets a permitted
 * user change a member's role, remove a member or add one by email. CompanyMembersState holds the
 * members, the search text and the selection; the list and role card are thrown away and built
 * anew by rebuild() when the state signals a change or the window crosses the mobile limit. A
 * click thus goes from a cell to the state and comes back as fresh widgets. The frame must be
 * complete before load() starts, since rebuild() relies on it. The add dialog keeps its own search
 * result and passes it to the state's invite().
 */
#include "vorta/screens/settings/tabs/user_settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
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

using brenk::Role;
using brenk::theme::withAlpha;

// The roles of the role management; a MANAGER manages projects.
const QList<brenk::MemberRoleInfo>& availableRoles() {
  // Built on the first call and kept for the rest of the program, so references to its rows stay
  // valid.
  static const QList<brenk::MemberRoleInfo> roles = brenk::memberRoles(QStringLiteral("projects"));
  return roles;
}

// A member without a role reads as Role::user here. This affects the text alone: buildRoleCard()
// compares the stored role itself, so such a member has no box ticked.
QString roleText(const brenk::UserRole& member) { return brenk::toWire(member.role.value_or(Role::user)); }

// A missing user and a missing name both give an empty string. Callers pick their own fallback:
// "Unknown" on a card, "this user" in the removal question, "U" in the avatar.
QString nameOf(const brenk::UserRole& member) {
  return member.user ? member.user->name().value_or(QString()) : QString();
}

// A cell that toggles the selection when clicked.
class ClickCell : public QWidget {
 public:
  ClickCell(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // the selection tint and the borders would be missing.
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that took the press even when the pointer has left it.
    // The rectangle test therefore lets the user cancel a click by dragging out of the cell before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

QWidget* statusBadge(QWidget* parent) {
  const QColor success = brenk::semanticColors(brenk::themeFor(parent)).all().at(3);
  auto* badge = settingsText(QStringLiteral("Active"), 12, QFont::Medium, success, parent);
  badge->setObjectName(QStringLiteral("member_status"));
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 4px 8px; }")
                           .arg(brenk::cssColor(success), brenk::cssColor(withAlpha(success, 0.1))));
  // The fixed policy keeps the rounded background close to the text instead of letting the layout
  // stretch it.
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

QWidget* roleBadge(const brenk::UserRole& member, QWidget* parent) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  auto* badge = settingsText(roleText(member), 11, QFont::DemiBold, cs.primary, parent);
  badge->setObjectName(QStringLiteral("member_role_badge"));
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 16px; padding: 6px 10px; }")
                           .arg(brenk::cssColor(cs.primary), brenk::cssColor(withAlpha(cs.primary, 0.1))));
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return badge;
}

// Shows the first character in upper case, or "U" for empty text. The radius is half the size but
// at most 24: size 40 gives 20 and size 48 gives 24, both full circles, while size 60 would give
// 24 and so a rounded square.
QLabel* avatarOf(const QString& text, int size, QWidget* parent) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  auto* avatar = new QLabel(text.isEmpty() ? QStringLiteral("U") : text.left(1).toUpper(), parent);
  avatar->setFixedSize(size, size);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; font-weight: 600; }")
                            .arg(brenk::cssColor(cs.primaryContainer), brenk::cssColor(cs.onPrimaryContainer))
                            .arg(size / 2 > 24 ? 24 : size / 2));
  return avatar;
}

// A null host is accepted because the caller may hold a window pointer that was cleared while an
// invitation was running. If no SnackBarHost is found for the widget, the text is dropped.
void snackBar(QWidget* host, const QString& text) {
  if (!host) return;
  const auto& cs = brenk::themeFor(host).colorScheme;
  if (SnackBarHost* bars = SnackBarHost::of(host)) bars->show(text, cs.inverseSurface.isValid() ? cs.inverseSurface : cs.onSurface);
}

}  // namespace

UserSettings::UserSettings(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      state_(new brenk::CompanyMembersState(
          container,
          [&container]() -> std::shared_ptr<brenk::User> {
            // The company is read when the state asks for it, not stored at construction, so a
            // later company is picked up. The result is null while the provider has no value. The
            // container is captured by reference and must outlive state_.
            const auto state = container.read(companyProvider);
            return state.valueOrNull() ? *state.valueOrNull() : nullptr;
          },
          this)) {
  // Connected before load() so that none of its signals are missed. Nothing between here and the
  // end of the constructor may make the state emit changed, because rebuild() would meet null
  // widgets.
  connect(state_, &brenk::CompanyMembersState::changed, this, &UserSettings::rebuild);
  connect(state_, &brenk::CompanyMembersState::succeeded, this, [this](const QString& text) { showInfoToast(this, text); });
  connect(state_, &brenk::CompanyMembersState::failed, this, [this](const QString& text) { showErrorToast(this, text); });
  setObjectName(QStringLiteral("vorta_user_settings"));
  const auto& cs = brenk::themeFor(this).colorScheme;
  // Remembers which layout is in use, so the resize handler can tell a real switch from an
  // ordinary resize.
  narrow_ = isMobile(this);
  auto* content = new QWidget;
  page_ = new QVBoxLayout(content);
  page_->setContentsMargins(16, 0, 16, 16);
  page_->setSpacing(16);

  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  auto* head = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->addWidget(settingsText(QStringLiteral("User Management"), 18, QFont::Bold, cs.onSurface, inner));
  subtitle_ = settingsText(QString(), 13, QFont::Normal, cs.onSurfaceVariant, inner);
  subtitle_->setObjectName(QStringLiteral("users_subtitle"));
  subtitle_->setWordWrap(true);
  titles->addWidget(subtitle_);
  head->addLayout(titles, 1);
  badge_ = readOnlyBadge(inner);
  head->addWidget(badge_, 0, Qt::AlignTop);
  column->addLayout(head);

  searchRow_ = new QWidget(inner);
  // A QBoxLayout with a changeable direction, since rebuild() turns this row into a column when
  // the window is narrow.
  auto* searchLayout = new QBoxLayout(QBoxLayout::LeftToRight, searchRow_);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->setSpacing(12);
  auto* search = new QLineEdit(searchRow_);
  search->setObjectName(QStringLiteral("users_search"));
  search->setPlaceholderText(QStringLiteral("Search users..."));
  search->addAction(brenk::iconFontIcon(settings_glyphs::search, cs.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 10px 12px; }")
                            .arg(brenk::cssColor(cs.outlineVariant)));
  // Each edit goes straight to the state. The search field lies outside listView_, so it keeps its
  // focus, cursor and text when the list below is replaced while the user types.
  connect(search, &QLineEdit::textChanged, this, &UserSettings::setSearchText);
  searchLayout->addWidget(search, 1);
  addButton_ = new QPushButton(QStringLiteral("Add User"), searchRow_);
  addButton_->setObjectName(QStringLiteral("add_user_button"));
  addButton_->setIcon(brenk::iconFontIcon(settings_glyphs::add, cs.onPrimary, 18));
  brenk::setButtonKind(addButton_, brenk::ButtonKind::filled);
  connect(addButton_, &QPushButton::clicked, this, &UserSettings::showAddUserDialog);
  searchLayout->addWidget(addButton_);
  column->addWidget(searchRow_);
  // Stays empty until the first rebuild() puts the spinner or the member list into it.
  membersColumn_ = new QVBoxLayout;
  column->addLayout(membersColumn_);
  page_->addWidget(new ContentCard(inner, QMargins(), content));
  // The stretch keeps the cards at the top. It sits at index 1 until a role card is inserted
  // before it.
  page_->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScroll(content, this));
  // Rebuilds only when the window crosses the mobile limit; for other sizes the layouts adapt by
  // themselves.
  onWindowResize(this, [this] {
    if (narrow_ == isMobile(this)) return;
    narrow_ = isMobile(this);
    rebuild();
  });
  // Started last because a rebuild() caused by it needs all the widgets above. It is not awaited:
  // results and failures come back through the signals connected at the top.
  brenk::spawn(state_->load());
}

void UserSettings::setSearchText(const QString& text) { state_->setSearchText(text); }

// The state works with ids, so the member serves here just to supply one. A null member clears the
// selection.
void UserSettings::toggleSelection(const std::shared_ptr<brenk::UserRole>& member) {
  if (member) {
    state_->toggleSelection(member->id);
  } else {
    state_->clearSelection();
  }
}

// Brings the whole tab in line with the state: first the texts and controls that depend on the
// right to manage users, then the list, then the role card. It may run at any time after
// construction and replaces the earlier list and card completely, so no widget inside them should
// be kept across a call.
void UserSettings::rebuild() {
  const bool manage = canManageUsers();
  subtitle_->setText(manage ? QStringLiteral("Manage user accounts, permissions, and access levels.")
                            : QStringLiteral("View user accounts. Only owners and admins can manage users."));
  badge_->setVisible(!manage);
  addButton_->setEnabled(manage);
  static_cast<QBoxLayout*>(searchRow_->layout())->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // This can run from inside a click on a cell of the old list, so the list must not be deleted at
  // once: its handler has not returned yet. It is taken out of the layout and hidden first, so old
  // and new are not shown together until the event loop deletes it. The pointer needs no reset, as
  // both branches below assign a new one.
  if (listView_) {
    membersColumn_->removeWidget(listView_);
    listView_->hide();
    listView_->deleteLater();
  }
  if (state_->isLoading()) {
    listView_ = new QWidget;
    auto* centre = new QVBoxLayout(listView_);
    centre->addWidget(new brenk::ProgressRing(28, 3, brenk::themeFor(this).colorScheme.primary, listView_), 0, Qt::AlignCenter);
    listView_->setObjectName(QStringLiteral("members_loading"));
  } else {
    // Both builders return a widget without a parent; adding it to the column below gives it an
    // owner.
    listView_ = narrow_ ? buildMobileUserCards() : buildUsersTable();
  }
  membersColumn_->addWidget(listView_);
  // The same deferred removal as for the list, needed because a role check box may be the sender.
  // Here the pointer is reset, since a new card follows only if a member is selected.
  if (roleCard_) {
    page_->removeWidget(roleCard_);
    roleCard_->hide();
    roleCard_->deleteLater();
    roleCard_ = nullptr;
  }
  if (const std::shared_ptr<brenk::UserRole> member = selected()) {
    roleCard_ = buildRoleCard(member);
    // Index 1 is just below the user card at 0 and pushes the stretch to 2.
    page_->insertWidget(1, roleCard_);
  }
}

QWidget* UserSettings::memberMenu(const std::shared_ptr<brenk::UserRole>& member, int size, QWidget* parent) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  // Without the right to manage users, or for a member the state protects, a blank 16 px widget
  // takes the button's place. Callers can thus add the result to their layout without a null
  // check. The member itself must not be null.
  if (!canManageUsers() || state_->isProtected(*member)) {
    auto* gap = new QWidget(parent);
    gap->setFixedWidth(16);
    return gap;
  }
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("member_menu"));
  button->setAutoRaise(true);
  button->setToolTip(QStringLiteral("Actions"));
  button->setIcon(brenk::iconFontIcon(settings_glyphs::moreVert, cs.onSurfaceVariant, size));
  button->setPopupMode(QToolButton::InstantPopup);
  // Parented to the button because setMenu() does not take ownership; the menu then goes away with
  // its row.
  auto* menu = new QMenu(button);
  QAction* remove = menu->addAction(QStringLiteral("Remove user"));
  remove->setObjectName(QStringLiteral("remove"));
  remove->setData(QStringLiteral("remove"));
  menu->setStyleSheet(QStringLiteral("QMenu::item { color: %1; min-height: 32px; }").arg(brenk::cssColor(cs.error)));
  // The lambda holds its own shared pointer, so the member stays alive even if the state replaces
  // its list while the menu is open.
  connect(remove, &QAction::triggered, this, [this, member] { removeUser(member); });
  button->setMenu(menu);
  return button;
}

QWidget* UserSettings::buildUsersTable() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* table = new QWidget;
  table->setObjectName(QStringLiteral("members_table"));
  table->setAttribute(Qt::WA_StyledBackground);
  // The selector names this one object, so the frame is not repeated around the labels and cells
  // inside.
  table->setStyleSheet(QStringLiteral("QWidget#members_table { border: 1px solid %1; border-radius: 8px; }")
                           .arg(brenk::cssColor(cs.outlineVariant)));
  auto* grid = new QGridLayout(table);
  // The 1 px margin leaves the table's own border uncovered. With no spacing, the tinted cells of
  // a selected row join into one band.
  grid->setContentsMargins(1, 1, 1, 1);
  grid->setSpacing(0);
  const QStringList headers{QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Role"), QStringLiteral("Status"),
                            QString()};
  for (int c = 0; c < headers.size(); ++c) {
    auto* cell = settingsText(headers[c], 13, QFont::DemiBold, cs.onSurface, table);
    cell->setContentsMargins(12, 12, 12, 12);
    // setStyleSheet() replaces the whole sheet, so the header style is appended to whatever
    // settingsText() has set.
    cell->setStyleSheet(cell->styleSheet() + QStringLiteral(" QLabel { background: %1; border-bottom: 1px solid %2; }")
                                                 .arg(brenk::cssColor(cs.surface), brenk::cssColor(cs.outlineVariant)));
    grid->addWidget(cell, 0, c);
    grid->setColumnStretch(c, 1);
  }
  // Row 0 holds the headers.
  int row = 1;
  for (const auto& member : filteredUsers()) {
    const bool selected = state_->isSelected(*member);
    const QString background = selected ? brenk::cssColor(withAlpha(cs.primary, 0.1)) : QStringLiteral("transparent");
    // Wraps a child in a clickable cell, which becomes its parent; that is why the labels passed
    // in are made with a null parent. This helper captures by reference because it is used within
    // the iteration alone, whereas the click handler copies the member, as it lives on after the
    // loop.
    auto cellFor = [&](QWidget* child) {
      auto* cell = new ClickCell([this, member] { toggleSelection(member); }, table);
      cell->setObjectName(QStringLiteral("member_cell"));
      cell->setStyleSheet(QStringLiteral("QWidget#member_cell { background: %1; border-bottom: 1px solid %2; }")
                              .arg(background, brenk::cssColor(cs.outlineVariant)));
      auto* layout = new QHBoxLayout(cell);
      layout->setContentsMargins(12, 12, 12, 12);
      child->setParent(cell);
      layout->addWidget(child);
      layout->addStretch(1);
      return cell;
    };
    const QString name = member->user->name().value_or(QString());
    auto* nameCell = cellFor(settingsText(name.isEmpty() ? QStringLiteral("Unknown") : name, 13, QFont::Normal, cs.onSurface, nullptr));
    // The id is set on the first cell only, which is enough to identify the row.
    nameCell->setProperty("memberId", member->id);
    grid->addWidget(nameCell, row, 0);
    grid->addWidget(cellFor(settingsText(member->user->email.value_or(QStringLiteral("Unknown")), 13, QFont::Normal,
                                         cs.onSurfaceVariant, nullptr)),
                    row, 1);
    grid->addWidget(cellFor(settingsText(roleText(*member), 13, QFont::Normal, cs.onSurface, nullptr)), row, 2);
    grid->addWidget(cellFor(statusBadge(nullptr)), row, 3);
    // A plain widget, not a ClickCell, so a click beside the menu button does not change the
    // selection. It repeats the row's background and bottom line to continue the band, and its
    // smaller vertical margin of 4 instead of 12 leaves room for the button.
    auto* actions = new QWidget(table);
    actions->setObjectName(QStringLiteral("member_actions"));
    actions->setAttribute(Qt::WA_StyledBackground);
    actions->setStyleSheet(QStringLiteral("QWidget#member_actions { background: %1; border-bottom: 1px solid %2; }")
                               .arg(background, brenk::cssColor(cs.outlineVariant)));
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(12, 4, 12, 4);
    actionsLayout->addStretch(1);
    actionsLayout->addWidget(memberMenu(member, 16, actions));
    grid->addWidget(actions, row, 4);
    ++row;
  }
  return table;
}

// The narrow counterpart of buildUsersTable(), with the same filtered members and the same
// selection rule. Here the whole card is one ClickCell, while the menu button inside it handles
// its own clicks.
QWidget* UserSettings::buildMobileUserCards() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("member_cards"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  for (const auto& member : filteredUsers()) {
    const bool selected = state_->isSelected(*member);
    auto* card = new ClickCell([this, member] { toggleSelection(member); }, list);
    card->setObjectName(QStringLiteral("member_card"));
    card->setProperty("memberId", member->id);
    // Selection shows in the border instead of the background: 2 px in the primary colour for a
    // selected card, otherwise 1 px of the outline colour at 0.2 opacity.
    card->setStyleSheet(QStringLiteral("QWidget#member_card { background: %1; border: %2px solid %3; border-radius: 12px; }")
                            .arg(brenk::cssColor(cs.surface))
                            .arg(selected ? 2 : 1)
                            .arg(brenk::cssColor(selected ? cs.primary : withAlpha(cs.outlineVariant, 0.2))));
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(8, 6, 8, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(avatarOf(nameOf(*member), 48, card));
    auto* texts = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    const QString name = nameOf(*member);
    nameRow->addWidget(settingsText(name.isEmpty() ? QStringLiteral("Unknown") : name, 14, QFont::DemiBold, cs.onSurface, card));
    // Marks the viewer's own entry; the table has no such mark.
    if (state_->isSelf(*member)) {
      auto* you = settingsText(QStringLiteral("You"), 11, QFont::DemiBold, cs.onSecondaryContainer, card);
      you->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; padding: 4px 8px; }")
                             .arg(brenk::cssColor(cs.secondaryContainer), brenk::cssColor(cs.onSecondaryContainer)));
      nameRow->addWidget(you);
    }
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    texts->addWidget(settingsText(member->user->email.value_or(QStringLiteral("Unknown")), 12, QFont::Normal,
                                  cs.onSurfaceVariant, card));
    top->addLayout(texts, 1);
    inner->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(roleBadge(*member, card));
    bottom->addWidget(statusBadge(card));
    bottom->addStretch(1);
    bottom->addWidget(memberMenu(member, 20, card));
    inner->addLayout(bottom);
    column->addWidget(card);
  }
  return list;
}

// Builds the card for the selected member, with one check box for each available role. The boxes
// behave like a choice of one: ticking another role requests the change, and the present role
// cannot simply be unticked. The card is returned without a parent and gets one when rebuild()
// inserts it into the page.
QWidget* UserSettings::buildRoleCard(const std::shared_ptr<brenk::UserRole>& member) {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* inner = new QWidget;
  inner->setObjectName(QStringLiteral("role_management"));
  auto* column = new QVBoxLayout(inner);
  const int inset = narrow_ ? 12 : 24;
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(8);
  column->addWidget(settingsText(QStringLiteral("Role Management"), 18, QFont::Bold, cs.onSurface, inner));
  auto* text = settingsText(state_->roleLine(*member), 13, QFont::Normal, cs.onSurfaceVariant, inner);
  text->setObjectName(QStringLiteral("role_explanation"));
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(8);
  column->addWidget(settingsText(QStringLiteral("Available Roles"), 14, QFont::DemiBold, cs.onSurface, inner));
  for (const brenk::MemberRoleInfo& row : availableRoles()) {
    auto* line = new QWidget(inner);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* box = new QCheckBox(line);
    box->setObjectName(QStringLiteral("role_") + row.word);
    // Compares with the stored role, which may be absent; then no box is ticked.
    box->setChecked(member->role == row.role);
    // The state decides for this member and this role together, so some boxes of a card can be
    // enabled while others are not.
    box->setEnabled(state_->canGiveRole(*member, row.role));
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsText(row.word, 13, QFont::DemiBold, cs.onSurface, line));
    texts->addWidget(settingsText(row.description, 12, QFont::Normal, cs.onSurfaceVariant, line));
    layout->addLayout(texts, 1);
    const Role role = row.role;
    // Uses clicked, which setChecked() does not emit, so restoring the tick cannot call this
    // handler again. Example: with role A ticked, a click on A arrives as false and is turned back
    // to true with no request; a click on B arrives as true and calls updateUserRole() with B.
    connect(box, &QCheckBox::clicked, this, [this, member, role, box](bool checked) {
      if (!checked) {
        box->setChecked(true);
        return;
      }
      updateUserRole(member, role);
    });
    column->addWidget(line);
  }
  return new ContentCard(inner, QMargins(), nullptr);
}

// Asks first and removes only after confirmation. The member is held by a shared pointer until the
// question is answered, and the tab by a QPointer: if the tab has gone by then, nothing is
// removed.
void UserSettings::removeUser(std::shared_ptr<brenk::UserRole> member) {
  const QString name = nameOf(*member);
  QPointer<UserSettings> self(this);
  openConfirmation(this, QStringLiteral("Remove User"),
                   QStringLiteral("Are you sure you want to remove ") + (name.isEmpty() ? QStringLiteral("this user") : name) +
                       QStringLiteral(" from the organization?"),
                   QStringLiteral("Remove"), [self, member] {
                     if (self) brenk::spawn(self->state_->remove(member));
                   });
}

// Runs in two steps: look up a user by email, then invite the one found. The result row and the
// Add button stay hidden until a lookup has produced a user. The lambdas near the end share that
// user and the dialog's widgets, and they run after this method has returned.
void UserSettings::showAddUserDialog() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  // Its parent is the window and not this tab, so the dialog can outlive the tab. The Add handler
  // therefore checks that the tab still exists.
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("add_user_dialog"));
  // The dialog deletes itself on closing, so later code has to reach it through a guarded pointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Add New User"));
  dialog->setModal(true);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  column->addWidget(settingsText(QStringLiteral("Add New User"), 18, QFont::DemiBold, cs.onSurface, dialog));
  auto* intro = settingsText(QStringLiteral("Search for a user by email address to add them to your organization."), 13,
                             QFont::Normal, cs.onSurfaceVariant, dialog);
  intro->setWordWrap(true);
  // Wrapped text has no natural width of its own; the fixed 400 px gives the dialog a steady
  // minimum.
  intro->setFixedWidth(400);
  column->addWidget(intro);
  auto* row = new QHBoxLayout;
  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->addWidget(settingsText(QStringLiteral("Email Address"), 12, QFont::DemiBold, cs.onSurfaceVariant, dialog));
  auto* email = new QLineEdit(dialog);
  email->setObjectName(QStringLiteral("add_user_email"));
  fieldColumn->addWidget(email);
  auto* error = settingsText(QString(), 12, QFont::Normal, cs.error, dialog);
  error->setObjectName(QStringLiteral("add_user_error"));
  error->hide();
  fieldColumn->addWidget(error);
  row->addLayout(fieldColumn, 1);
  auto* searchButton = new QToolButton(dialog);
  searchButton->setObjectName(QStringLiteral("add_user_search"));
  searchButton->setToolTip(QStringLiteral("Search"));
  searchButton->setIcon(brenk::iconFontIcon(settings_glyphs::search, cs.primary, 22));
  row->addWidget(searchButton, 0, Qt::AlignTop);
  column->addLayout(row);
  auto* found = new QWidget(dialog);
  found->setObjectName(QStringLiteral("add_user_found"));
  found->setAttribute(Qt::WA_StyledBackground);
  found->setStyleSheet(QStringLiteral("QWidget#add_user_found { background: %1; border-radius: 8px; }")
                           .arg(brenk::cssColor(withAlpha(cs.primaryContainer, 0.5))));
  auto* foundRow = new QHBoxLayout(found);
  // Made with empty text, so it starts as "U". showFound() later changes the letter and leaves the
  // style alone.
  auto* foundAvatar = avatarOf(QString(), 40, found);
  foundRow->addWidget(foundAvatar);
  auto* foundTexts = new QVBoxLayout;
  auto* foundName = settingsText(QString(), 14, QFont::DemiBold, cs.onSurface, found);
  foundName->setObjectName(QStringLiteral("add_user_found_name"));
  auto* foundEmail = settingsText(QString(), 12, QFont::Normal, withAlpha(cs.onSurface, 0.7), found);
  foundTexts->addWidget(foundName);
  foundTexts->addWidget(foundEmail);
  foundRow->addLayout(foundTexts, 1);
  auto* foundCheck = new QLabel(found);
  foundCheck->setPixmap(brenk::iconFontIcon(settings_glyphs::checkCircle, cs.primary, 22).pixmap(22, 22));
  foundRow->addWidget(foundCheck);
  found->hide();
  column->addWidget(found);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName(QStringLiteral("add_user_cancel"));
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  auto* add = new QPushButton(QStringLiteral("Add User"), dialog);
  add->setObjectName(QStringLiteral("add_user_submit"));
  brenk::setButtonKind(add, brenk::ButtonKind::filled);
  add->hide();
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

  // The outer pointer is one box shared by the lambdas; the inner one is the user found, or null.
  // A plain local would be gone by the time the lambdas run, and a copy in each would not see the
  // others' changes.
  auto foundUser = std::make_shared<std::shared_ptr<brenk::User>>();
  QPointer<QDialog> guard = dialog;
  // Empty text hides the line, so clearing and showing an error go through the same helper.
  auto setError = [error](const QString& text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
  };
  // Draws whatever *foundUser holds and must be called after each change to it. The Add button
  // follows the result row, so it is offered only with a user at hand. The avatar letter comes
  // from the name, then the email, then "U": an empty name with an email starting with k gives
  // "K", while the name line reads "Unknown".
  auto showFound = [found, foundAvatar, foundName, foundEmail, add, foundUser] {
    const std::shared_ptr<brenk::User>& user = *foundUser;
    found->setVisible(bool(user));
    add->setVisible(bool(user));
    if (!user) return;
    const QString name = user->name().value_or(QString());
    const QString initialFrom = name.isEmpty() ? user->email.value_or(QString()) : name;
    foundAvatar->setText(initialFrom.isEmpty() ? QStringLiteral("U") : initialFrom.left(1).toUpper());
    foundName->setText(name.isEmpty() ? QStringLiteral("Unknown") : name);
    foundEmail->setText(user->email.value_or(QString()));
  };
  auto searchUser = [guard, email, searchButton, setError, showFound, foundUser] {
    const QString text = email->text().trimmed();
    // A field with nothing but spaces is empty after trimming and ends here without a lookup.
    if (text.isEmpty()) {
      setError(QStringLiteral("Please enter an email address"));
      return;
    }
    // Both callbacks below have to enable the button again; a path that left this out would block
    // the button until the dialog is reopened.
    searchButton->setEnabled(false);
    setError(QString());
    *foundUser = nullptr;
    // With the box just cleared, this hides the earlier user and the Add button while the new
    // lookup runs.
    showFound();
    // The module's dialog does not compare the user found with the members.
    brenk::spawnFor(
        guard.data(), brenk::CompanyMembersState::findInvitee(text, nullptr),
        [searchButton, setError, showFound, foundUser](const brenk::CompanyMembersState::Lookup& lookup) {
          *foundUser = lookup.user;
          searchButton->setEnabled(true);
          // The error and the user are handled separately: the message is shown if there is one,
          // and showFound() hides the row if no user came back.
          if (lookup.error) setError(*lookup.error);
          showFound();
        },
        [searchButton](std::exception_ptr failure) {
          searchButton->setEnabled(true);
          // Thrown again so that the failure is not swallowed here; this callback exists just to
          // restore the button first.
          std::rethrow_exception(failure);
        });
  };
  connect(searchButton, &QToolButton::clicked, dialog, searchUser);
  // Return in the email field starts the same search as the button.
  connect(email, &QLineEdit::returnPressed, dialog, searchUser);
  QPointer<UserSettings> self(this);
  connect(add, &QPushButton::clicked, dialog, [self, guard, foundUser] {
    // The tab may have closed under the open dialog, and without it there is no state to invite
    // through.
    if (!self || !*foundUser) return;
    // The window is taken now because the message must appear there after the dialog has closed.
    // It is guarded, as it may itself be gone when the invitation ends.
    QPointer<QWidget> host = self->window();
    brenk::spawnFor(
        guard.data(), self->state_->invite(*foundUser),
        [guard, host](const brenk::CompanyMembersState::Invitation& outcome) {
          // There are three outcomes. A failure shows its message and leaves the dialog open for
          // another try, a sent invitation closes the dialog and reports success, and with neither
          // the dialog stays as it is without a message.
          if (outcome.failure) {
            snackBar(host, *outcome.failure);
          } else if (outcome.sent) {
            guard->accept();
            snackBar(host, QStringLiteral("User added successfully"));
          }
        },
        [](std::exception_ptr failure) { std::rethrow_exception(failure); });
  });
  addDialog_ = dialog;
  // open() returns at once, unlike exec(), so the steps above run later from signals. This is why
  // the lambdas capture by value and not by reference to locals.
  dialog->open();
}

}  // namespace vorta
