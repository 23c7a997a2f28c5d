/*
 * Shows a company's members in a searchable, selectable list and lets permitted users change
 * roles, remove members or add people through a dialog. Data and actions live in one
 * CompanyMembersState: its changed signal drives rebuild, which recreates the list and the role
 * card, while its succeeded and failed signals become toasts. Presses, search text and role ticks
 * go to that state instead of editing the list directly. The dialog uses the same state to look up
 * and invite a user. Coroutines hold guarded pointers, since the tab or dialog can disappear while
 * they wait.
 */
#include "kestrova/screens/settings/tabs/user_settings_tab.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Falls back to a fixed word in three cases: no user attached, a user without a name, and an empty
// name. The email helper below treats its value the same way.
QString memberName(const brenk::UserRole& member) {
  const auto name = member.user ? member.user->name() : std::nullopt;
  return name && !name->isEmpty() ? *name : QStringLiteral("Unknown");
}

QString memberEmail(const brenk::UserRole& member) {
  return member.user && member.user->email && !member.user->email->isEmpty() ? *member.user->email
                                                                             : QStringLiteral("Unknown");
}

// A member without a role is displayed as a guest. This affects the text only; the role card
// compares the real value and leaves its boxes unticked for such a member.
QString roleWordOf(const brenk::UserRole& member) {
  return brenk::toWire(member.role.value_or(brenk::Role::guest)).toUpper();
}

// A pill of text tinted by its colour.
QLabel* memberPill(const QString& text, const QColor& color, QWidget* parent) {
  auto* pill = new QLabel(text, parent);
  // Plain text keeps a value containing markup characters from being rendered as rich text.
  pill->setTextFormat(Qt::PlainText);
  QColor fill = color;
  fill.setAlphaF(0.14);
  // The fill is written with its alpha channel, because the default colour name drops alpha and
  // would give a solid background in the text's own colour.
  pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 8px; "
                                     "font-size: 11px; font-weight: 600; }")
                          .arg(color.name(), fill.name(QColor::HexArgb)));
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

// The colour is chosen from the displayed text, not from the status value, so rewording
// memberStatusText means changing these comparisons too. A text other than the two named here gets
// the muted colour.
QLabel* statusBadge(const brenk::UserRole& member, QWidget* parent) {
  const QString text = memberStatusText(member.status);
  const QColor color = text == QLatin1String("Active")    ? settingsGreen()
                       : text == QLatin1String("Pending") ? settingsAmber()
                                                          : brenk::currentTheme().colorScheme.onSurfaceVariant;
  auto* badge = memberPill(text, color, parent);
  badge->setObjectName(QStringLiteral("memberStatus"));
  return badge;
}

// A row or card that reports a press on itself.
class MemberRowFrame : public QFrame {
 public:
  // A plain callback stands in for a signal, so the class needs no meta-object. Left empty, as in
  // the menu column, the frame passes the release on to the base class.
  std::function<void()> onPressed;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release, and only with the left button and the pointer still inside, so dragging off
    // the row cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPressed) {
      // The callback can lead to a rebuild that discards this very frame, so nothing touches the
      // object afterwards. It stays alive until then because rebuild deletes with deleteLater.
      onPressed();
      return;
    }
    QFrame::mouseReleaseEvent(event);
  }
};

}  // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid. Later calls cost nothing more.
const QList<brenk::MemberRoleInfo>& availableMemberRoles() {
  static const QList<brenk::MemberRoleInfo> roles = brenk::memberRoles(QStringLiteral("properties"));
  return roles;
}

UserSettingsTab::UserSettingsTab(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      state_(new brenk::CompanyMembersState(
          container,
          [&container]() -> std::shared_ptr<brenk::User> {
            // Reads the company each time the state asks, so a changed company is picked up
            // without recreating the tab. While there is no value the result is null. The
            // container is captured by reference and has to outlive the state.
            const auto value = container.read(companyProvider);
            return value.valueOrNull() ? *value.valueOrNull() : nullptr;
          },
          this)) {
  // Connected before the load at the end of the constructor, so that no change or message from it
  // is missed.
  connect(state_, &brenk::CompanyMembersState::changed, this, &UserSettingsTab::rebuild);
  connect(state_, &brenk::CompanyMembersState::succeeded, this, [this](const QString& text) { showInfoToast(this, text); });
  connect(state_, &brenk::CompanyMembersState::failed, this, [this](const QString& text) { showErrorToast(this, text); });
  auto* content = new QWidget;
  page_ = new QVBoxLayout(content);
  page_->setContentsMargins(0, 0, 0, 0);
  page_->setSpacing(16);

  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* head = new QHBoxLayout;
  head->addWidget(settingsHeader(QStringLiteral("User Management"), QString(), &headerLine_, inner), 1);
  badge_ = readOnlyBadge(inner);
  head->addWidget(badge_, 0, Qt::AlignTop);
  column->addLayout(head);

  auto* tools = new QWidget(inner);
  auto* toolRow = new QBoxLayout(QBoxLayout::LeftToRight, tools);
  toolRow->setContentsMargins(0, 0, 0, 0);
  toolRow->setSpacing(12);
  searchField_ = new QLineEdit(tools);
  searchField_->setObjectName(QStringLiteral("memberSearch"));
  searchField_->setPlaceholderText(QStringLiteral("Search users..."));
  brenk::setThemedGlyph(searchField_->addAction(QIcon(), QLineEdit::LeadingPosition), searchField_, 0xE8B6,
                        &brenk::ColorScheme::onSurfaceVariant, 18);
  connect(searchField_, &QLineEdit::textChanged, this, &UserSettingsTab::setSearchText);
  toolRow->addWidget(searchField_, 1);
  addButton_ = pageButton(QStringLiteral("Add User"), "filled", PageGlyph::add, tools);
  addButton_->setObjectName(QStringLiteral("addUserButton"));
  connect(addButton_, &QPushButton::clicked, this, [this] { openAddUserDialog(); });
  toolRow->addWidget(addButton_);
  column->addWidget(tools);
  tools->setProperty("toolRow", true);

  auto* listHolder = new QWidget(inner);
  listColumn_ = new QVBoxLayout(listHolder);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(listHolder);
  page_->addWidget(new ContentCard(inner, QMargins(24, 24, 24, 24)));
  page_->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScrollPage(content));

  // The width mode has to be known before the first rebuild, which picks table or cards by it.
  // Rebuild also needs the header line, badge, button and list column, so it comes after all of
  // them are built. Loading starts last.
  narrow_ = isMobileWidth(window() ? window()->width() : 1280);
  rebuild();
  brenk::spawn(state_->load());
}

void UserSettingsTab::toggleSelection(const QString& roleId) { state_->toggleSelection(roleId); }

// Serves both typing and calls from code, keeping field and state equal. Given "ann" from code,
// setText emits textChanged, which enters this method again; there the field already matches, so
// just the state is set. The two comparisons end the cycle and spare a needless state update.
void UserSettingsTab::setSearchText(const QString& text) {
  if (searchField_->text() != text) searchField_->setText(text);
  if (state_->searchText() != text) state_->setSearchText(text);
}

// Finds a box by the word stored on it. Returns null when the word is unknown or when no member is
// selected, since rebuild then leaves the list empty.
QCheckBox* UserSettingsTab::roleBox(const QString& word) const {
  for (auto* box : roleBoxes_) {
    if (box->property("roleWord").toString() == word) return box;
  }
  return nullptr;
}

void UserSettingsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measures the whole window rather than the tab, so a side panel does not affect the choice.
  // Rebuilding just when the mode flips keeps an ordinary resize from recreating every row at each
  // step.
  const bool narrow = isMobileWidth(window() ? window()->width() : width());
  if (narrow != narrow_) {
    narrow_ = narrow;
    rebuild();
  }
}

// Brings the whole tab in line with the state. Header, badge and button are updated in place,
// while the list and the role card are thrown away and built again. Anything kept only in those
// widgets is lost, so lasting data such as the selection belongs in the state.
void UserSettingsTab::rebuild() {
  const bool manage = canManageUsers();
  headerLine_->setText(manage ? QStringLiteral("Manage user accounts, permissions, and access levels.")
                              : QStringLiteral("View user accounts. Only owners and admins can manage users."));
  badge_->setVisible(!manage);
  addButton_->setEnabled(manage);
  // The search field and the button share this layout. Turning its direction stacks them on narrow
  // windows without recreating the field, so typed text and focus survive.
  if (auto* row = qobject_cast<QBoxLayout*>(addButton_->parentWidget()->layout())) {
    row->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  }

  // The old list is taken out and hidden at once but deleted later, because this call may come
  // from a press on one of its own rows; deleting it directly would destroy a widget still
  // handling its event.
  if (listView_) {
    listColumn_->removeWidget(listView_);
    listView_->hide();
    listView_->deleteLater();
  }
  const bool loading = state_->isLoading();
  // Loading takes precedence over the width mode. Otherwise narrow windows get cards and wide ones
  // the table.
  listView_ = loading ? pageSpinner(nullptr, 28) : narrow_ ? buildCards() : buildTable();
  listView_->setObjectName(loading ? QStringLiteral("membersLoading") : QStringLiteral("membersList"));
  listColumn_->addWidget(listView_);

  if (roleCard_) {
    page_->removeWidget(roleCard_);
    roleCard_->hide();
    roleCard_->deleteLater();
    roleCard_ = nullptr;
  }
  // These pointers belong to the card just discarded and would dangle after its deletion, so they
  // go before buildRoleCard fills the list again.
  roleBoxes_.clear();
  if (const auto member = selectedMember()) {
    roleCard_ = buildRoleCard(member);
    // Index 1 places the card between the member list at 0 and the trailing stretch, which keeps
    // both at the top.
    page_->insertWidget(1, roleCard_);
  }
}

QToolButton* UserSettingsTab::rowMenu(const std::shared_ptr<brenk::UserRole>& member, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* button = pageIconButton(PageGlyph::moreVert, QStringLiteral("Actions"), scheme.onSurfaceVariant, 20, parent);
  button->setObjectName(QStringLiteral("memberMenu"));
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  QAction* remove = menu->addAction(brenk::iconFontIcon(PageGlyph::deleteIcon, scheme.error, 18), QStringLiteral("Remove user"));
  remove->setObjectName(QStringLiteral("removeUserAction"));
  // The action keeps the id instead of the member, so removeMember looks up the current entry when
  // the menu is used. The menu is a child of the button and goes away with the row.
  const QString id = member->id;
  connect(remove, &QAction::triggered, this, [this, id] { removeMember(id); });
  button->setMenu(menu);
  return button;
}

// Lays out one frame per cell in a grid, with the headings in row 0. Four cells of a member select
// it when pressed; the fifth holds the menu. Selection and permission are read while building, so
// a change to either shows after the next rebuild.
QWidget* UserSettingsTab::buildTable() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const bool manage = canManageUsers();
  auto* table = new QWidget;
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  const QStringList heads{"Name", "Email", "Role", "Status", QString()};
  for (int c = 0; c < heads.size(); ++c) {
    auto* head = pageText(heads[c], 12, 600, scheme.onSurfaceVariant, table);
    head->setContentsMargins(12, 8, 12, 8);
    grid->addWidget(head, 0, c);
  }
  // Spare width is shared 3:4:2:2, so of 1100 pixels the name gets about 300 and the email 400.
  // The menu column has no stretch and takes just what it needs.
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 4);
  grid->setColumnStretch(2, 2);
  grid->setColumnStretch(3, 2);
  int row = 1;
  for (const auto& member : filteredMembers()) {
    const bool selected = state_->isSelected(*member);
    QColor tint = scheme.primary;
    // Zero alpha makes the tint fully transparent, so both cases can use the same style string.
    tint.setAlphaF(selected ? 0.1 : 0);
    // Captures by reference, which works because the helper is used within this pass of the loop.
    // The press callback outlives the pass and therefore takes its own copy of the id.
    auto cell = [&](QWidget* content, int column) {
      auto* frame = new MemberRowFrame;
      frame->setObjectName(column == 0 ? QStringLiteral("memberRow") : QStringLiteral("memberCell"));
      frame->setProperty("memberId", member->id);
      frame->setProperty("selectedRow", selected);
      frame->setCursor(column < 4 ? Qt::PointingHandCursor : Qt::ArrowCursor);
      frame->setStyleSheet(QStringLiteral("QFrame { background: %1; border-top: 1px solid %2; }")
                               .arg(tint.name(QColor::HexArgb), brenk::currentTheme().dividerColor.name(QColor::HexArgb)));
      auto* lay = new QHBoxLayout(frame);
      lay->setContentsMargins(12, 10, 12, 10);
      if (content) {
        content->setStyleSheet(content->styleSheet() + QStringLiteral(" border: none;"));
        lay->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
      }
      lay->addStretch(1);
      if (column < 4) {
        const QString id = member->id;
        frame->onPressed = [this, id] { toggleSelection(id); };
      }
      grid->addWidget(frame, row, column);
    };
    cell(pageText(memberName(*member), 13, 500, scheme.onSurface), 0);
    cell(pageText(memberEmail(*member), 13, 400, scheme.onSurfaceVariant), 1);
    cell(pageText(roleWordOf(*member), 12, 600, scheme.onSurface), 2);
    cell(statusBadge(*member, nullptr), 3);
    // An empty cell is still created when there is no menu, so that the tint and top border run
    // across the full row.
    cell(manage && !state_->isProtected(*member) ? rowMenu(member, nullptr) : nullptr, 4);
    ++row;
  }
  // The counter starts at 1, below the headings, and grows with each member: three members leave
  // it at 4. Still being 1 means the filter let nobody through, and the message spans all five
  // columns.
  if (row == 1) {
    grid->addWidget(pageText(QStringLiteral("No users found"), 13, 400, scheme.onSurfaceVariant, table), 1, 0, 1, 5);
  }
  return table;
}

// The narrow counterpart of buildTable: same members, same selection and same condition for the
// menu, but one card per member with the details stacked.
QWidget* UserSettingsTab::buildCards() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const bool manage = canManageUsers();
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const auto& member : filteredMembers()) {
    auto* card = new brenk::AppCard(list);
    card->setObjectName(QStringLiteral("memberCard"));
    card->setProperty("memberId", member->id);
    card->setInteractive(true);
    card->setSelected(state_->isSelected(*member));
    card->setPadding(QMargins(12, 12, 12, 12));
    const QString id = member->id;
    connect(card, &brenk::AppCard::tapped, this, [this, id] { toggleSelection(id); });
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Uses the raw name, so a missing one yields "U" and "ann" yields "A".
    const QString name = member->user ? member->user->name().value_or(QString()) : QString();
    auto* avatar = pageText(name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper(), 16, 700, scheme.onPrimaryContainer, card);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(scheme.primaryContainer.name()));
    row->addWidget(avatar, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(pageText(memberName(*member), 14, 600, scheme.onSurface, card));
    if (state_->isSelf(*member)) nameRow->addWidget(memberPill(QStringLiteral("You"), scheme.primary, card));
    nameRow->addStretch(1);
    text->addLayout(nameRow);
    auto* email = pageText(memberEmail(*member), 12, 400, scheme.onSurfaceVariant, card);
    email->setWordWrap(true);
    text->addWidget(email);
    auto* badges = new QHBoxLayout;
    badges->addWidget(memberPill(roleWordOf(*member), scheme.primary, card));
    badges->addWidget(statusBadge(*member, card));
    badges->addStretch(1);
    text->addLayout(badges);
    row->addLayout(text, 1);
    if (manage && !state_->isProtected(*member)) row->addWidget(rowMenu(member, card), 0, Qt::AlignTop);
    card->contentLayout()->addLayout(row);
    column->addWidget(card);
  }
  return list;
}

// Builds one tick box per available role for the selected member and records it in roleBoxes_ for
// roleBox. The state decides which roles may be given; the others stay visible but disabled.
QWidget* UserSettingsTab::buildRoleCard(const std::shared_ptr<brenk::UserRole>& member) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QString line = state_->roleLine(*member);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QLabel* lineLabel = nullptr;
  column->addWidget(settingsHeader(QStringLiteral("Role Management"), line, &lineLabel, inner));
  lineLabel->setObjectName(QStringLiteral("roleManagementLine"));
  column->addWidget(pageText(QStringLiteral("Available Roles"), 14, 600, scheme.onSurface, inner));
  for (const brenk::MemberRoleInfo& info : availableMemberRoles()) {
    auto* box = new QCheckBox(info.word, inner);
    box->setObjectName(QStringLiteral("roleBox"));
    box->setProperty("roleWord", info.word);
    box->setChecked(member->role == info.role);
    box->setEnabled(state_->canGiveRole(*member, info.role));
    const brenk::Role role = info.role;
    // Listens to clicked rather than toggled, because clicked is not emitted by setChecked;
    // restoring the tick below thus does not call the handler again. Capturing the shared pointer
    // keeps the member alive as long as the box.
    connect(box, &QCheckBox::clicked, this, [this, member, role, box](bool checked) {
      // A member always holds exactly one role: unticking the ticked box changes nothing.
      if (!checked) {
        box->setChecked(true);
        return;
      }
      state_->changeRole(member, role);
    });
    column->addWidget(box);
    auto* description = pageText(info.description, 12, 400, scheme.onSurfaceVariant, inner);
    description->setContentsMargins(28, 0, 0, 4);
    column->addWidget(description);
    roleBoxes_ << box;
  }
  auto* card = new ContentCard(inner, QMargins(24, 24, 24, 24));
  card->setObjectName(QStringLiteral("roleManagementCard"));
  return card;
}

void UserSettingsTab::removeMember(const QString& roleId) {
  for (const auto& member : state_->members()) {
    if (member->id == roleId) brenk::spawn(runRemoval(member));
  }
}

// Asks first and removes after a yes. The member is taken by value, so the coroutine's frame keeps
// it alive even if the list is reloaded while the question is open.
QCoro::Task<> UserSettingsTab::runRemoval(std::shared_ptr<brenk::UserRole> member) {
  QPointer<UserSettingsTab> self(this);
  const auto name = member->user ? member->user->name() : std::nullopt;
  const QString who = name && !name->isEmpty() ? *name : QStringLiteral("this user");
  const QString question = QStringLiteral("Are you sure you want to remove ") + who + QStringLiteral(" from the organization?");
  QCoro::Task<bool> asking = DialogUtils::confirm(this, QStringLiteral("Remove User"), question, QStringLiteral("Remove"),
                                                  PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  // The state is a child of the tab, so a vanished tab also means state_ must not be used.
  if (!yes || !self) co_return;
  QCoro::Task<> removing = state_->remove(member);
  co_await std::move(removing);
}

// Returns null without permission, so callers have to check. The dialog opens without blocking and
// deletes itself on closing, which makes the returned pointer valid only while it is open.
AddUserDialog* UserSettingsTab::openAddUserDialog() {
  if (!canManageUsers()) return nullptr;
  auto* dialog = new AddUserDialog(this, state_, window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

AddUserDialog::AddUserDialog(UserSettingsTab* tab, brenk::CompanyMembersState* members, QWidget* parent)
    : QDialog(parent), tab_(tab), members_(members) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  setObjectName(QStringLiteral("addUserDialog"));
  setWindowTitle(QStringLiteral("Add New User"));
  setModal(true);
  setMinimumWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(12);
  column->addWidget(pageText(QStringLiteral("Add New User"), 18, 700, scheme.onSurface, this));
  auto* intro = pageText(QStringLiteral("Search for a user by email address to add them to your organisation. Users with the "
                                        "same email domain as you will join immediately. Others will receive an invite to accept."),
                         13, 400, scheme.onSurfaceVariant, this);
  intro->setWordWrap(true);
  column->addWidget(intro);
  column->addWidget(fieldCaption(QStringLiteral("Email Address"), false, this));
  auto* row = new QHBoxLayout;
  email_ = new QLineEdit(this);
  email_->setObjectName(QStringLiteral("addUserEmail"));
  connect(email_, &QLineEdit::returnPressed, this, &AddUserDialog::search);
  row->addWidget(email_, 1);
  search_ = pageIconButton(PageGlyph::search, QStringLiteral("Search"), scheme.primary, 22, this);
  search_->setObjectName(QStringLiteral("addUserSearch"));
  connect(search_, &QToolButton::clicked, this, &AddUserDialog::search);
  row->addWidget(search_);
  column->addLayout(row);
  error_ = pageText(QString(), 12, 400, scheme.error, this);
  error_->setObjectName(QStringLiteral("addUserError"));
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  foundPanel_ = new QWidget(this);
  foundPanel_->setObjectName(QStringLiteral("addUserFound"));
  // Constructing the layout with the panel as parent installs it. showFound relies on it being
  // there and being a QHBoxLayout, because it casts to that type.
  new QHBoxLayout(foundPanel_);
  foundPanel_->hide();
  column->addWidget(foundPanel_);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel);
  add_ = pageButton(QStringLiteral("Add User"), "filled", 0, this);
  add_->setObjectName(QStringLiteral("addUserConfirm"));
  add_->hide();
  connect(add_, &QPushButton::clicked, this, &AddUserDialog::addFoundUser);
  actions->addWidget(add_);
  column->addLayout(actions);
}

// Uses isHidden, which reports the label's own flag. isVisible would also be false whenever the
// dialog itself is not on screen, and the error would seem to be gone.
QString AddUserDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void AddUserDialog::setError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
  email_->setProperty("error", error.has_value());
  // Qt does not re-evaluate style rules when a dynamic property changes; the unpolish and polish
  // pair makes rules that depend on "error" take effect.
  email_->style()->unpolish(email_);
  email_->style()->polish(email_);
}

// Makes the panel and the add button match found_. Old contents are cleared first, so a new result
// does not line up beside the previous one. With no user, both are hidden and the panel stays
// empty.
void AddUserDialog::showFound() {
  QLayout* layout = foundPanel_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Taking an item out of a layout leaves its widget alive under the panel, so widget and item
    // are released separately. A stretch item has no widget.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  add_->setVisible(found_ != nullptr);
  foundPanel_->setVisible(found_ != nullptr);
  if (!found_) return;
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QString name = found_->name().value_or(QString());
  const QString email = found_->email.value_or(QString());
  // Name first, then email, then a fixed letter: with no name and the email "bo@…" the avatar
  // shows "B".
  const QString initial = !name.isEmpty() ? name.left(1).toUpper() : !email.isEmpty() ? email.left(1).toUpper() : QStringLiteral("U");
  auto* avatar = pageText(initial, 15, 700, scheme.onPrimaryContainer, foundPanel_);
  avatar->setAlignment(Qt::AlignCenter);
  avatar->setFixedSize(36, 36);
  avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 18px; }").arg(scheme.primaryContainer.name()));
  layout->addWidget(avatar);
  auto* text = new QWidget(foundPanel_);
  auto* column = new QVBoxLayout(text);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* nameLabel = pageText(name.isEmpty() ? QStringLiteral("Unknown") : name, 14, 600, scheme.onSurface, text);
  nameLabel->setObjectName(QStringLiteral("addUserFoundName"));
  column->addWidget(nameLabel);
  column->addWidget(pageText(email, 12, 400, scheme.onSurfaceVariant, text));
  layout->addWidget(text);
  static_cast<QHBoxLayout*>(layout)->addStretch(1);
  layout->addWidget(pageIcon(PageGlyph::checkCircle, settingsGreen(), 22, foundPanel_));
}

void AddUserDialog::search() {
  const QString email = email_->text().trimmed();
  if (email.isEmpty()) {
    setError(QStringLiteral("Please enter an email address"));
    return;
  }
  brenk::spawn(runSearch(email));
}

// Takes the address by value, because the coroutine outlives the caller's local string. The
// earlier error and result are cleared before the lookup, so the add button cannot offer a user
// from the previous search while this one runs.
QCoro::Task<> AddUserDialog::runSearch(QString email) {
  QPointer<AddUserDialog> self(this);
  searching_ = true;
  search_->setEnabled(false);
  setError(std::nullopt);
  found_.reset();
  showFound();
  QCoro::Task<brenk::CompanyMembersState::Lookup> finding = brenk::CompanyMembersState::findInvitee(email, members_);
  const brenk::CompanyMembersState::Lookup lookup = co_await std::move(finding);
  // The dialog may be closed during the lookup, and its members may be touched again only after
  // this check.
  if (!self) co_return;
  searching_ = false;
  search_->setEnabled(true);
  // On an error found_ stays empty from the reset above, so the panel and the add button remain
  // hidden.
  if (lookup.error) {
    setError(*lookup.error);
    co_return;
  }
  found_ = lookup.user;
  showFound();
}

void AddUserDialog::addFoundUser() {
  if (!found_) return;
  brenk::spawn(runAdd(found_));
}

// Sends the invitation and closes the dialog once it is sent. The user is held by value and so
// survives a new search that resets found_.
QCoro::Task<> AddUserDialog::runAdd(std::shared_ptr<brenk::User> user) {
  QPointer<AddUserDialog> self(this);
  // Copied into the coroutine's frame before the wait, because the failure path can run after the
  // dialog, and with it tab_, is gone.
  QPointer<UserSettingsTab> tab = tab_;
  if (!members_) co_return;
  QCoro::Task<brenk::CompanyMembersState::Invitation> inviting = members_->invite(user);
  const brenk::CompanyMembersState::Invitation outcome = co_await std::move(inviting);
  if (outcome.failure) {
    // Failures are reported on the tab, so they appear even if the dialog was closed meanwhile. A
    // dialog that is still open stays so, with the found user in place.
    if (tab) showErrorToast(tab, *outcome.failure);
    co_return;
  }
  if (!outcome.sent || !self) co_return;
  // Chosen before accept, since the dialog is set to delete itself on closing. The toast needs a
  // widget that outlasts it: the tab, or else the dialog's parent.
  QWidget* context = tab ? static_cast<QWidget*>(tab) : parentWidget();
  self->accept();
  showInfoToast(context, QStringLiteral("User added successfully"));
}

}  // namespace kestrova
