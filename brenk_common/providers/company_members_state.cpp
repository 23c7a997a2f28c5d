/*
 * Holds a company's member list with the rules for managing it, and sends the requests that change
 * it. Loading replaces the list with the service's rows; the search result, the rights and the
 * role texts are then worked out on demand from that list and the signed-in user. A role change
 * patches the held row, while a removal or an invitation loads the list again. The member
 * coroutines test a QPointer after waiting, because the object may be destroyed while a request
 * runs. Outcomes leave as signals or, for lookup and invitation, as return values.
 */
#include "brenk_common/providers/company_members_state.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/services/company_members_api.h"
#include "brenk_common/utils/spawn_for.h"

namespace brenk {

namespace {

// The role change as a coroutine whose arguments live in its frame.
QCoro::Task<> sendMemberRole(ProviderContainer* holders, QString roleId, Role role) {
  // The shared client stays in this frame until the request has ended.
  std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
  const CompanyMembersApi api(http);
  QCoro::Task<> request = api.updateRole(roleId, role);
  co_await std::move(request);
}

// Users are matched by id, not by pointer, and a row without a user matches nobody.
bool holdsUser(const UserRole& member, const User& user) { return member.user && member.user->id == user.id; }

}  // namespace

// Only the MANAGER text varies: "projects" gives "Can manage projects, assessments, and reports".
QList<MemberRoleInfo> memberRoles(const QString& managerScope) {
  return {
      {Role::owner, QStringLiteral("OWNER"), QStringLiteral("Full ownership and control (cannot be assigned)")},
      {Role::admin, QStringLiteral("ADMIN"), QStringLiteral("Full access to all features and settings")},
      {Role::user, QStringLiteral("USER"), QStringLiteral("Can view and create reports and assessments")},
      {Role::manager, QStringLiteral("MANAGER"),
       QStringLiteral("Can manage %1, assessments, and reports").arg(managerScope)},
      {Role::editor, QStringLiteral("EDITOR"), QStringLiteral("Can edit and modify content and data")},
      {Role::viewer, QStringLiteral("VIEWER"), QStringLiteral("Read-only access to data")},
      {Role::guest, QStringLiteral("GUEST"), QStringLiteral("Limited access to specific resources")},
  };
}

QString memberStatusText(const std::optional<UserRoleStatus>& status) {
  // An empty optional equals neither value, so a missing status falls through to "Active".
  if (status == UserRoleStatus::pending) return QStringLiteral("Pending");
  if (status == UserRoleStatus::declined) return QStringLiteral("Declined");
  return QStringLiteral("Active");
}

// The container is kept by reference and must outlive this object.
CompanyMembersState::CompanyMembersState(ProviderContainer& container, CompanyReader company, QObject* parent)
    : QObject(parent), container_(container), company_(std::move(company)) {}

std::shared_ptr<User> CompanyMembersState::company() const { return company_ ? company_() : nullptr; }

// Null when the auth controller holds no value, so callers test the result first.
std::shared_ptr<User> CompanyMembersState::signedInUser() const {
  const auto value = container_.read(authControllerProvider);
  return value.valueOrNull() ? *value.valueOrNull() : nullptr;
}

QList<std::shared_ptr<UserRole>> CompanyMembersState::filtered() const {
  // The text is not trimmed, so spaces count. An empty search is contained in every string and
  // keeps all rows that have a user.
  const QString needle = search_.toLower();
  QList<std::shared_ptr<UserRole>> out;
  for (const auto& member : members_) {
    if (!member->user) continue;
    const QString name = member->user->name().value_or(QString()).toLower();
    const QString email = member->user->email.value_or(QString()).toLower();
    if (name.contains(needle) || email.contains(needle)) out << member;
  }
  return out;
}

void CompanyMembersState::setSearchText(const QString& text) {
  search_ = text;
  emit changed();
}

// The right comes from the signed-in user's own row in the loaded list, so it is false until a
// load has brought that row. The first matching row decides.
bool CompanyMembersState::canManage() const {
  const std::shared_ptr<User> me = signedInUser();
  if (!me || !company()) return false;
  for (const auto& member : members_) {
    if (holdsUser(*member, *me)) return member->role == Role::owner || member->role == Role::admin;
  }
  return false;
}

bool CompanyMembersState::isSelf(const UserRole& member) const {
  const std::shared_ptr<User> me = signedInUser();
  return me && holdsUser(member, *me);
}

bool CompanyMembersState::isProtected(const UserRole& member) const {
  return isSelf(member) || member.role == Role::owner;
}

// The selection is kept as an id because a load replaces the row objects. An id that is no longer
// listed gives null here, though it stays stored.
std::shared_ptr<UserRole> CompanyMembersState::selectedMember() const {
  if (!selectedId_) return nullptr;
  for (const auto& member : members_) {
    if (member->id == *selectedId_) return member;
  }
  return nullptr;
}

bool CompanyMembersState::isSelected(const UserRole& member) const { return selectedId_ == member.id; }

void CompanyMembersState::toggleSelection(const QString& roleId) {
  if (selectedId_ == roleId) {
    selectedId_.reset();
  } else {
    selectedId_ = roleId;
  }
  emit changed();
}

void CompanyMembersState::clearSelection() {
  selectedId_.reset();
  emit changed();
}

QString CompanyMembersState::roleLine(const UserRole& member) const {
  const std::optional<QString> name = member.user ? member.user->name() : std::nullopt;
  const QString who = name && !name->isEmpty() ? *name : QStringLiteral("selected user");
  // Tested before the owner case, so an owner looking at their own row reads this line.
  if (isSelf(member)) return QStringLiteral("View your current role. You cannot modify your own role.");
  if (member.role == Role::owner) return QStringLiteral("The owner role cannot be modified.");
  if (canManage()) return QStringLiteral("Configure roles for ") + who + QStringLiteral(".");
  return QStringLiteral("View roles for ") + who + QStringLiteral(". Only owners and admins can change roles.");
}

// OWNER can never be given, not even by an owner. Callers ask this before changeRole, which sends
// the role as given.
bool CompanyMembersState::canGiveRole(const UserRole& member, Role role) const {
  return canManage() && !isProtected(member) && role != Role::owner;
}

QCoro::Task<> CompanyMembersState::load() {
  QPointer<CompanyMembersState> self(this);
  ProviderContainer* holders = &container_;
  loading_ = true;
  emit changed();
  // The error is stored rather than reported in the catch block, so that success and failure both
  // pass the liveness test below before any member is touched.
  std::exception_ptr failure;
  std::optional<QList<UserRole>> loaded;
  if (const std::shared_ptr<User> holder = company()) {
    try {
      std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
      const CompanyMembersApi api(http);
      QCoro::Task<QList<UserRole>> listing = api.list(holder->id);
      loaded = co_await std::move(listing);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // The object may have gone during the waits; from here on its fields and signals are used.
  if (!self) co_return;
  // Empty after a failure or without a company, and the old rows then stay. A successful but empty
  // listing does clear them.
  if (loaded) {
    members_.clear();
    for (auto& member : *loaded) members_ << std::make_shared<UserRole>(std::move(member));
  }
  // Listeners hear of the failure while isLoading is still true; the changed signal that follows
  // shows it ended.
  if (failure) emit failed(QStringLiteral("Error loading users: ") + errorText(failure));
  loading_ = false;
  emit changed();
}

void CompanyMembersState::changeRole(std::shared_ptr<UserRole> member, Role role) {
  spawnFor(
      this, sendMemberRole(&container_, member->id, role),
      [this, member, role] {
        // Written only once the request has succeeded. The row is shared with the list, so the new
        // role shows without a reload.
        member->role = role;
        emit changed();
        emit succeeded(QStringLiteral("User role updated successfully"));
      },
      [this](std::exception_ptr failure) {
        emit failed(QStringLiteral("Error updating role: ") + errorText(failure));
        // The boxes show the role the member still holds.
        emit changed();
      });
}

// The row is taken by value, which keeps it alive while the reload empties the list.
QCoro::Task<> CompanyMembersState::remove(std::shared_ptr<UserRole> member) {
  QPointer<CompanyMembersState> self(this);
  ProviderContainer* holders = &container_;
  if (!company() || !member->user) co_return;
  std::exception_ptr failure;
  try {
    std::shared_ptr<HttpClientWrapper> http = co_await holders->future(httpClientProvider);
    const CompanyMembersApi api(http);
    QCoro::Task<> removing = api.remove(member->id);
    co_await std::move(removing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    emit failed(QStringLiteral("Error removing user: ") + errorText(failure));
    // A failed removal leaves both the list and the selection as they were.
    co_return;
  }
  // load reports its own error through failed and does not throw it, so the removal is still told
  // as succeeded.
  QCoro::Task<> reloading = load();
  co_await std::move(reloading);
  // The reload waited again, so the earlier test no longer holds.
  if (!self) co_return;
  selectedId_.reset();
  emit changed();
  emit succeeded(QStringLiteral("User removed successfully"));
}

QCoro::Task<CompanyMembersState::Lookup> CompanyMembersState::findInvitee(QString email,
                                                                          QPointer<CompanyMembersState> refusing) {
  const QString text = email.trimmed();
  if (text.isEmpty()) co_return Lookup{nullptr, QStringLiteral("Please enter an email address")};
  std::shared_ptr<User> user;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::shared_ptr<User>> finding = User::getByEmail(text);
    user = co_await std::move(finding);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return Lookup{nullptr, QStringLiteral("Error searching user: ") + errorText(failure)};
  if (!user) co_return Lookup{nullptr, QStringLiteral("No user found with this email")};
  // Tested after the search, since the pointer turns null if its object dies meanwhile. The rows
  // compared are those loaded now, not when the search began.
  if (refusing) {
    const std::shared_ptr<User> me = refusing->signedInUser();
    // Starts with the signed-in user, who is thus refused even when the loaded rows lack them.
    bool member = me && me->id == user->id;
    for (const auto& held : refusing->members()) member |= holdsUser(*held, *user);
    if (member) co_return Lookup{nullptr, QStringLiteral("This user already has access to this organisation")};
  }
  co_return Lookup{user, std::nullopt};
}

QCoro::Task<CompanyMembersState::Invitation> CompanyMembersState::invite(std::shared_ptr<User> invitee) {
  QPointer<CompanyMembersState> self(this);
  // This local pointer keeps the company alive while the invitation is sent.
  const std::shared_ptr<User> holder = company();
  if (!holder || !invitee) co_return Invitation{};
  std::exception_ptr failure;
  try {
    QCoro::Task<> inviting = holder->addUser(invitee);
    co_await std::move(inviting);
  } catch (...) {
    failure = std::current_exception();
  }
  // Handled without touching the object, so the caller gets the message even if it has been
  // destroyed.
  if (failure) {
    const QString message = QStringLiteral("Error adding user: ") + errorText(failure);
    logError(message);
    co_return Invitation{false, message};
  }
  if (self) {
    QCoro::Task<> reloading = self->load();
    co_await std::move(reloading);
  }
  // Tells only that the invitation went; a failing reload does not change it.
  co_return Invitation{true, std::nullopt};
}

}  // namespace brenk
