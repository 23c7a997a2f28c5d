#include "vorta/screens/settings/tabs/user_settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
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
#include "vorta/services/company_api.h"
#include "vorta/services/user_role_api.h"
#include "vorta/widgets/shell_parts.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

namespace {

using brenk::Role;
using brenk::theme::withAlpha;

struct RoleRow {
  Role role;
  const char* description;
};

constexpr RoleRow kAvailableRoles[] = {
    {Role::owner, "Full ownership and control (cannot be assigned)"},
    {Role::admin, "Full access to all features and settings"},
    {Role::user, "Can view and create reports and assessments"},
    {Role::manager, "Can manage projects, assessments, and reports"},
    {Role::editor, "Can edit and modify content and data"},
    {Role::viewer, "Read-only access to data"},
    {Role::guest, "Limited access to specific resources"},
};

QString roleText(const brenk::UserRole& member) { return brenk::toWire(member.role.value_or(Role::user)); }

bool modifiable(const brenk::UserRole& member) { return member.role != Role::owner; }

QString nameOf(const brenk::UserRole& member) {
  return member.user ? member.user->name().value_or(QString()) : QString();
}

// A cell that toggles the selection when clicked.
class ClickCell : public QWidget {
 public:
  ClickCell(std::function<void()> onClick, QWidget* parent) : QWidget(parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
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

// The requests of the tab, as coroutines whose arguments live in their frames.
QCoro::Task<> sendRoleUpdate(brenk::ProviderContainer* holders, QString roleId, Role role) {
  std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
  const UserRoleApi api(http);
  QCoro::Task<> request = api.updateRole(roleId, role);
  co_await std::move(request);
}

QCoro::Task<> sendRemoval(brenk::ProviderContainer* holders, QString roleId) {
  std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
  const UserRoleApi api(http);
  QCoro::Task<> request = api.remove(roleId);
  co_await std::move(request);
}

// Invites with the role USER, then loads the members again (while the tab lives).
QCoro::Task<> inviteAndReload(QPointer<UserSettings> tab, std::shared_ptr<brenk::User> company,
                              std::shared_ptr<brenk::User> invitee) {
  QCoro::Task<> sending = company->addUser(invitee);
  co_await std::move(sending);
  if (!tab) co_return;
  QCoro::Task<> reload = tab->loadEntityUsers();
  co_await std::move(reload);
}

void snackBar(QWidget* host, const QString& text) {
  if (!host) return;
  const auto& cs = brenk::themeFor(host).colorScheme;
  if (SnackBarHost* bars = SnackBarHost::of(host)) bars->show(text, cs.inverseSurface.isValid() ? cs.inverseSurface : cs.onSurface);
}

}  // namespace

UserSettings::UserSettings(brenk::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("vorta_user_settings"));
  const auto& cs = brenk::themeFor(this).colorScheme;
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
  auto* searchLayout = new QBoxLayout(QBoxLayout::LeftToRight, searchRow_);
  searchLayout->setContentsMargins(0, 0, 0, 0);
  searchLayout->setSpacing(12);
  auto* search = new QLineEdit(searchRow_);
  search->setObjectName(QStringLiteral("users_search"));
  search->setPlaceholderText(QStringLiteral("Search users..."));
  search->addAction(brenk::iconFontIcon(settings_glyphs::search, cs.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 10px 12px; }")
                            .arg(brenk::cssColor(cs.outlineVariant)));
  connect(search, &QLineEdit::textChanged, this, &UserSettings::setSearchText);
  searchLayout->addWidget(search, 1);
  addButton_ = new QPushButton(QStringLiteral("Add User"), searchRow_);
  addButton_->setObjectName(QStringLiteral("add_user_button"));
  addButton_->setIcon(brenk::iconFontIcon(settings_glyphs::add, cs.onPrimary, 18));
  brenk::setButtonKind(addButton_, brenk::ButtonKind::filled);
  connect(addButton_, &QPushButton::clicked, this, &UserSettings::showAddUserDialog);
  searchLayout->addWidget(addButton_);
  column->addWidget(searchRow_);
  membersColumn_ = new QVBoxLayout;
  column->addLayout(membersColumn_);
  page_->addWidget(new ContentCard(inner, QMargins(), content));
  page_->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScroll(content, this));
  onWindowResize(this, [this] {
    if (narrow_ == isMobile(this)) return;
    narrow_ = isMobile(this);
    rebuild();
  });
  brenk::spawn(loadEntityUsers());
}

std::shared_ptr<brenk::User> UserSettings::company() const {
  const auto state = container_.read(companyProvider);
  return state.valueOrNull() ? *state.valueOrNull() : nullptr;
}

bool UserSettings::canManageUsers() const {
  const std::shared_ptr<brenk::User> me = container_.notifier(brenk::authControllerProvider).currentUser();
  if (!me || !company()) return false;
  for (const auto& member : members_) {
    if (member->user && member->user->id == me->id) return member->role == Role::owner || member->role == Role::admin;
  }
  return false;
}

bool UserSettings::isSelf(const brenk::UserRole& member) const {
  const std::shared_ptr<brenk::User> me = container_.notifier(brenk::authControllerProvider).currentUser();
  return me && member.user && member.user->id == me->id;
}

QList<std::shared_ptr<brenk::UserRole>> UserSettings::filteredUsers() const {
  const QString needle = search_.toLower();
  QList<std::shared_ptr<brenk::UserRole>> out;
  for (const auto& member : members_) {
    if (!member->user) continue;
    const QString name = member->user->name().value_or(QString()).toLower();
    const QString email = member->user->email.value_or(QString()).toLower();
    if (name.contains(needle) || email.contains(needle)) out << member;
  }
  return out;
}

void UserSettings::setSearchText(const QString& text) {
  search_ = text;
  rebuild();
}

void UserSettings::toggleSelection(const std::shared_ptr<brenk::UserRole>& member) {
  selected_ = selected_ && member && selected_->id == member->id ? nullptr : member;
  rebuild();
}

QCoro::Task<> UserSettings::loadEntityUsers() {
  QPointer<UserSettings> self(this);
  brenk::ProviderContainer* holders = &container_;
  loading_ = true;
  rebuild();
  std::exception_ptr failure;
  std::optional<QList<brenk::UserRole>> loaded;
  if (const std::shared_ptr<brenk::User> holder = company()) {
    try {
      std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
      const CompanyApi api(http);
      auto listing = api.listMembers(holder->id);
      loaded = co_await std::move(listing);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!self) co_return;
  if (loaded) {
    self->members_.clear();
    for (auto& member : *loaded) self->members_ << std::make_shared<brenk::UserRole>(std::move(member));
  }
  if (failure) showErrorToast(self, QStringLiteral("Error loading users: ") + brenk::errorText(failure));
  self->loading_ = false;
  self->rebuild();
}

void UserSettings::rebuild() {
  const bool manage = canManageUsers();
  subtitle_->setText(manage ? QStringLiteral("Manage user accounts, permissions, and access levels.")
                            : QStringLiteral("View user accounts. Only owners and admins can manage users."));
  badge_->setVisible(!manage);
  addButton_->setEnabled(manage);
  static_cast<QBoxLayout*>(searchRow_->layout())->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  if (listView_) {
    membersColumn_->removeWidget(listView_);
    listView_->hide();
    listView_->deleteLater();
  }
  if (loading_) {
    listView_ = new QWidget;
    auto* centre = new QVBoxLayout(listView_);
    centre->addWidget(new brenk::ProgressRing(28, 3, brenk::themeFor(this).colorScheme.primary, listView_), 0, Qt::AlignCenter);
    listView_->setObjectName(QStringLiteral("members_loading"));
  } else {
    listView_ = narrow_ ? buildMobileUserCards() : buildUsersTable();
  }
  membersColumn_->addWidget(listView_);
  if (roleCard_) {
    page_->removeWidget(roleCard_);
    roleCard_->hide();
    roleCard_->deleteLater();
    roleCard_ = nullptr;
  }
  if (selected_) {
    // The held record, or the reloaded one of the same id.
    for (const auto& member : members_) {
      if (member->id == selected_->id) selected_ = member;
    }
    roleCard_ = buildRoleCard(selected_);
    page_->insertWidget(1, roleCard_);
  }
}

QWidget* UserSettings::memberMenu(const std::shared_ptr<brenk::UserRole>& member, int size, QWidget* parent) {
  const auto& cs = brenk::themeFor(parent).colorScheme;
  if (!canManageUsers() || isSelf(*member) || !modifiable(*member)) {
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
  auto* menu = new QMenu(button);
  QAction* remove = menu->addAction(QStringLiteral("Remove user"));
  remove->setObjectName(QStringLiteral("remove"));
  remove->setData(QStringLiteral("remove"));
  menu->setStyleSheet(QStringLiteral("QMenu::item { color: %1; min-height: 32px; }").arg(brenk::cssColor(cs.error)));
  connect(remove, &QAction::triggered, this, [this, member] { removeUser(member); });
  button->setMenu(menu);
  return button;
}

QWidget* UserSettings::buildUsersTable() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* table = new QWidget;
  table->setObjectName(QStringLiteral("members_table"));
  table->setAttribute(Qt::WA_StyledBackground);
  table->setStyleSheet(QStringLiteral("QWidget#members_table { border: 1px solid %1; border-radius: 8px; }")
                           .arg(brenk::cssColor(cs.outlineVariant)));
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(1, 1, 1, 1);
  grid->setSpacing(0);
  const QStringList headers{QStringLiteral("Name"), QStringLiteral("Email"), QStringLiteral("Role"), QStringLiteral("Status"),
                            QString()};
  for (int c = 0; c < headers.size(); ++c) {
    auto* cell = settingsText(headers[c], 13, QFont::DemiBold, cs.onSurface, table);
    cell->setContentsMargins(12, 12, 12, 12);
    cell->setStyleSheet(cell->styleSheet() + QStringLiteral(" QLabel { background: %1; border-bottom: 1px solid %2; }")
                                                 .arg(brenk::cssColor(cs.surface), brenk::cssColor(cs.outlineVariant)));
    grid->addWidget(cell, 0, c);
    grid->setColumnStretch(c, 1);
  }
  int row = 1;
  for (const auto& member : filteredUsers()) {
    const bool selected = selected_ && selected_->id == member->id;
    const QString background = selected ? brenk::cssColor(withAlpha(cs.primary, 0.1)) : QStringLiteral("transparent");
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
    nameCell->setProperty("memberId", member->id);
    grid->addWidget(nameCell, row, 0);
    grid->addWidget(cellFor(settingsText(member->user->email.value_or(QStringLiteral("Unknown")), 13, QFont::Normal,
                                         cs.onSurfaceVariant, nullptr)),
                    row, 1);
    grid->addWidget(cellFor(settingsText(roleText(*member), 13, QFont::Normal, cs.onSurface, nullptr)), row, 2);
    grid->addWidget(cellFor(statusBadge(nullptr)), row, 3);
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

QWidget* UserSettings::buildMobileUserCards() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("member_cards"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  for (const auto& member : filteredUsers()) {
    const bool selected = selected_ && selected_->id == member->id;
    auto* card = new ClickCell([this, member] { toggleSelection(member); }, list);
    card->setObjectName(QStringLiteral("member_card"));
    card->setProperty("memberId", member->id);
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
    if (isSelf(*member)) {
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

QWidget* UserSettings::buildRoleCard(const std::shared_ptr<brenk::UserRole>& member) {
  const auto& cs = brenk::themeFor(this).colorScheme;
  const bool manage = canManageUsers();
  auto* inner = new QWidget;
  inner->setObjectName(QStringLiteral("role_management"));
  auto* column = new QVBoxLayout(inner);
  const int inset = narrow_ ? 12 : 24;
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(8);
  column->addWidget(settingsText(QStringLiteral("Role Management"), 18, QFont::Bold, cs.onSurface, inner));
  const QString name = nameOf(*member).isEmpty() ? QStringLiteral("selected user") : nameOf(*member);
  QString explanation;
  if (isSelf(*member)) explanation = QStringLiteral("View your current role. You cannot modify your own role.");
  else if (!modifiable(*member)) explanation = QStringLiteral("The owner role cannot be modified.");
  else if (manage) explanation = QStringLiteral("Configure roles for ") + name + QStringLiteral(".");
  else explanation = QStringLiteral("View roles for ") + name + QStringLiteral(". Only owners and admins can change roles.");
  auto* text = settingsText(explanation, 13, QFont::Normal, cs.onSurfaceVariant, inner);
  text->setObjectName(QStringLiteral("role_explanation"));
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(8);
  column->addWidget(settingsText(QStringLiteral("Available Roles"), 14, QFont::DemiBold, cs.onSurface, inner));
  for (const RoleRow& row : kAvailableRoles) {
    auto* line = new QWidget(inner);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* box = new QCheckBox(line);
    box->setObjectName(QStringLiteral("role_") + brenk::toWire(row.role));
    box->setChecked(member->role == row.role);
    const bool enabled = manage && !isSelf(*member) && modifiable(*member) && row.role != Role::owner;
    box->setEnabled(enabled);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(settingsText(brenk::toWire(row.role), 13, QFont::DemiBold, cs.onSurface, line));
    texts->addWidget(settingsText(QString::fromLatin1(row.description), 12, QFont::Normal, cs.onSurfaceVariant, line));
    layout->addLayout(texts, 1);
    const Role role = row.role;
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

void UserSettings::updateUserRole(std::shared_ptr<brenk::UserRole> member, brenk::Role role) {
  brenk::ProviderContainer* holders = &container_;
  brenk::spawnFor(
      this, sendRoleUpdate(holders, member->id, role),
      [this, member, role] {
        member->role = role;
        rebuild();
        showInfoToast(this, QStringLiteral("User role updated successfully"));
      },
      [this](std::exception_ptr failure) {
        showErrorToast(this, QStringLiteral("Error updating role: ") + brenk::errorText(failure));
      });
}

void UserSettings::removeUser(std::shared_ptr<brenk::UserRole> member) {
  const QString name = nameOf(*member);
  QPointer<UserSettings> self(this);
  openConfirmation(this, QStringLiteral("Remove User"),
                   QStringLiteral("Are you sure you want to remove ") + (name.isEmpty() ? QStringLiteral("this user") : name) +
                       QStringLiteral(" from the organization?"),
                   QStringLiteral("Remove"), [self, member] {
                     if (!self || !self->company() || !member->user) return;
                     brenk::ProviderContainer* holders = &self->container_;
                     brenk::spawnFor(
                         self.data(), sendRemoval(holders, member->id),
                         [self] {
                           brenk::spawnFor(
                               self.data(), self->loadEntityUsers(),
                               [self] {
                                 self->selected_ = nullptr;
                                 self->rebuild();
                                 showInfoToast(self, QStringLiteral("User removed successfully"));
                               },
                               [](std::exception_ptr) {});
                         },
                         [self](std::exception_ptr failure) {
                           showErrorToast(self, QStringLiteral("Error removing user: ") + brenk::errorText(failure));
                         });
                   });
}

void UserSettings::showAddUserDialog() {
  const auto& cs = brenk::themeFor(this).colorScheme;
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("add_user_dialog"));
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

  auto foundUser = std::make_shared<std::shared_ptr<brenk::User>>();
  QPointer<QDialog> guard = dialog;
  auto setError = [error](const QString& text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
  };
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
    if (text.isEmpty()) {
      setError(QStringLiteral("Please enter an email address"));
      return;
    }
    searchButton->setEnabled(false);
    setError(QString());
    *foundUser = nullptr;
    showFound();
    brenk::spawnFor(
        guard.data(), brenk::User::getByEmail(text),
        [searchButton, setError, showFound, foundUser](const std::shared_ptr<brenk::User>& user) {
          *foundUser = user;
          searchButton->setEnabled(true);
          if (!user) setError(QStringLiteral("No user found with this email"));
          showFound();
        },
        [searchButton, setError](std::exception_ptr failure) {
          searchButton->setEnabled(true);
          setError(QStringLiteral("Error searching user: ") + brenk::errorText(failure));
        });
  };
  connect(searchButton, &QToolButton::clicked, dialog, searchUser);
  connect(email, &QLineEdit::returnPressed, dialog, searchUser);
  QPointer<UserSettings> self(this);
  connect(add, &QPushButton::clicked, dialog, [self, guard, foundUser] {
    if (!self || !*foundUser) return;
    const std::shared_ptr<brenk::User> company = self->company();
    if (!company) return;
    QPointer<QWidget> host = self->window();
    const std::shared_ptr<brenk::User> invitee = *foundUser;
    brenk::spawnFor(
        guard.data(), inviteAndReload(self, company, invitee),
        [guard, host] {
          guard->accept();
          snackBar(host, QStringLiteral("User added successfully"));
        },
        [host](std::exception_ptr failure) {
          const QString message = QStringLiteral("Error adding user: ") + brenk::errorText(failure);
          brenk::logError(message);
          snackBar(host, message);
        });
  });
  addDialog_ = dialog;
  dialog->open();
}

}  // namespace vorta
