/*
 * Loads the people attached to a property and shows them as cards with controls for changing a
 * role or removing a person. Each load, change or removal is a coroutine that can outlive the tab,
 * so it checks a QPointer after waiting before it touches members. loading_, error_ and members_
 * are the state, and rebuild() turns them into one body. A successful change or removal runs
 * loadPropertyUsers() again, so the cards come from the server's list and are not edited in place.
 */
#include "kestrova/screens/properties/property_contacts_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

using team::UserRolePtr;

namespace {

constexpr char16_t kPhoneGlyphContacts = 0xE0CD;
constexpr char16_t kEmailGlyphContacts = 0xE0BE;
constexpr char16_t kContactsGlyphContacts = 0xE7EF;
constexpr char16_t kPersonAddGlyphContacts = 0xE7FE;

// The colour of a role label, from the semantic set; labels outside the table take on-surface-variant.
QColor roleColorContacts(const QString& label) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::AppSemanticColors colors = brenk::semanticColors(theme);
  const QString group = team::contactRoleGroup(label);
  if (group == QLatin1String("authority")) return colors.success;
  if (group == QLatin1String("standard")) return colors.info;
  if (group == QLatin1String("limited")) return colors.warning;
  return theme.colorScheme.onSurfaceVariant;
}

QHBoxLayout* iconLineContacts(char16_t glyph, const QString& text) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* line = new QHBoxLayout;
  line->setSpacing(6);
  line->addWidget(pageIcon(glyph, cs.primary, 14));
  auto* label = pageText(text, 13, QFont::Normal, faded(cs.onSurface, 0.8));
  // With its width hint ignored, a long address cannot widen the card; the label takes the space
  // that is left.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(label, 1);
  return line;
}

}  // namespace

// Only the body below the heading is replaced later; the heading and the add button are built once
// here. The load is started last, when bodyHost_ exists for its first rebuild().
ContactsTab::ContactsTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                         std::function<void()> onAddContact, std::function<void(Refresh)> onRegisterRefresh,
                         QWidget* parent)
    : QWidget(parent), container_(container), property_(std::move(property)), onAddContact_(std::move(onAddContact)) {
  setObjectName(QStringLiteral("propertyContactsTab"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(pageText(QStringLiteral("Property Contacts"), 22, QFont::Bold));
  column->addSpacing(8);
  column->addWidget(pageText(QStringLiteral("People associated with this property."), 14, QFont::Normal,
                             faded(cs.onSurface, 0.6)));
  column->addSpacing(24);
  bodyHost_ = new QWidget(this);
  new QVBoxLayout(bodyHost_);
  bodyHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bodyHost_);
  auto* add = pageButton(QStringLiteral("Add Contact"), "", kPersonAddGlyphContacts, this);
  add->setObjectName(QStringLiteral("addContactButton"));
  add->setMinimumHeight(40);
  connect(add, &QPushButton::clicked, this, [this] {
    if (onAddContact_) onAddContact_();
  });
  column->addWidget(add, 0, Qt::AlignHCenter);
  column->addStretch(1);
  QPointer<ContactsTab> self(this);
  // Hands the owner a function that reloads this tab. The owner may keep it longer than the tab,
  // hence the QPointer.
  if (onRegisterRefresh) {
    onRegisterRefresh([self]() -> QCoro::Task<> {
      // The caller expects a task in either case, so a tab that is gone answers with one that
      // finishes at once. The outer lambda is not itself a coroutine, so its capture need not
      // outlive the call.
      if (!self) return []() -> QCoro::Task<> { co_return; }();
      return self->loadPropertyUsers();
    });
  }
  rebuild();
  brenk::spawn(loadPropertyUsers());
}

// Shows the spinner, fetches the roles and then shows either the list or the error. Exceptions are
// turned into text here, so callers can await it without a try block of their own.
QCoro::Task<> ContactsTab::loadPropertyUsers() {
  QPointer<ContactsTab> self(this);
  loading_ = true;
  error_.reset();
  // Runs before the first wait, so the spinner or a cleared error appears at once, even where
  // cards were showing.
  rebuild();
  brenk::ProviderContainer* container = &container_;
  // Copied because it is needed after the first wait, when the tab and its members may no longer
  // exist.
  const QString id = property_->id;
  QList<UserRolePtr> loaded;
  QString failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    const PropertiesApi api(http);
    QCoro::Task<QList<UserRolePtr>> listing = api.listUserRoles(id);
    loaded = co_await std::move(listing);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  // The tab may have closed during either wait; the result is then dropped.
  if (!self) co_return;
  if (failure.isEmpty()) {
    members_ = loaded;
    // The property record is shared, so others holding the same pointer see the new roles as well.
    // A failed load leaves both lists as they were.
    property_->userRoles = loaded;
  } else {
    error_ = failure;
  }
  // Cleared after success and failure alike, and before rebuild(), which would otherwise show the
  // spinner again.
  loading_ = false;
  rebuild();
}

// The checks go in order of precedence: loading, then error, then no contacts, then cards. After a
// failed reload the old members_ are still there, yet the error panel is what shows.
void ContactsTab::rebuild() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& cs = theme.colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*bodyHost_, body_, 16);
  if (loading_) {
    auto* spinner = pageSpinner(nullptr, 32);
    spinner->setMinimumHeight(96);
    column->addWidget(spinner);
    column->addSpacing(8);
    return;
  }
  if (error_) {
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("contactsErrorPanel"));
    panel->setStyleSheet(QStringLiteral("#contactsErrorPanel { background: %1; border-radius: 8px; }")
                             .arg(cssColor(cs.errorContainer.isValid() ? cs.errorContainer : cs.error)));
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->setSpacing(8);
    inner->addWidget(pageIcon(PageGlyph::error, cs.onErrorContainer, 28), 0, Qt::AlignHCenter);
    auto* title = pageText(QStringLiteral("Error loading contacts"), 16, QFont::DemiBold, cs.onErrorContainer);
    title->setObjectName(QStringLiteral("contactsMessage"));
    inner->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = pageText(*error_, 13, QFont::Normal, cs.onErrorContainer);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    inner->addWidget(text);
    auto* retry = pageButton(QStringLiteral("Retry"), "text");
    retry->setObjectName(QStringLiteral("contactsRetry"));
    QPointer<ContactsTab> self(this);
    connect(retry, &QPushButton::clicked, this, [self] {
      if (self) brenk::spawn(self->loadPropertyUsers());
    });
    inner->addWidget(retry, 0, Qt::AlignHCenter);
    column->addWidget(panel);
    column->addSpacing(8);
    return;
  }
  // A list that was never loaded and one that came back empty get the same card.
  if (!members_ || members_->isEmpty()) {
    auto* card = new brenk::AppCard;
    card->setObjectName(QStringLiteral("noContactsCard"));
    card->setPadding(QMargins(24, 24, 24, 24));
    card->contentLayout()->setSpacing(8);
    card->contentLayout()->addWidget(pageIcon(kContactsGlyphContacts, cs.onSurfaceVariant, 48), 0, Qt::AlignHCenter);
    auto* title = pageText(QStringLiteral("No contacts added yet"), 16, QFont::DemiBold);
    title->setObjectName(QStringLiteral("contactsMessage"));
    card->contentLayout()->addWidget(title, 0, Qt::AlignHCenter);
    auto* line = pageText(QStringLiteral("Add contacts to manage this property collaboratively."), 14, QFont::Normal,
                          faded(cs.onSurface, 0.7));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    card->contentLayout()->addWidget(line);
    column->addWidget(card);
    column->addSpacing(8);
    return;
  }
  // Read once for the whole list and compared with each member to find the user's own card.
  const std::optional<QString> me = team::signedInUserId(container_);
  for (const UserRolePtr& member : *members_) {
    // A role without a user has no name or contact details to show, and contactCard() dereferences
    // the user, so such entries are skipped.
    if (!member || !member->user) continue;
    column->addWidget(contactCard(member, team::isOwnRole(*member, me)));
  }
  column->addSpacing(8);
}

// The person's own card has a badge in place of the controls, so users cannot change their own
// role or remove themselves here. The member must have a user.
QWidget* ContactsTab::contactCard(const UserRolePtr& member, bool own) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const brenk::User& user = *member->user;
  const QString name = team::contactName(&user);
  // A missing role is treated as guest for the label, the colour and the selector.
  const brenk::Role role = member->role.value_or(brenk::Role::guest);
  const QString label = team::contactRoleLabel(role);
  const QColor color = roleColorContacts(label);
  auto* card = new brenk::AppCard;
  card->setObjectName(QStringLiteral("contactCard"));
  card->setPadding(QMargins(16, 16, 16, 16));
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addWidget(teamAvatar(team::initials(name), 48, true, card), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* nameLabel = pageText(name, 16, QFont::DemiBold);
  nameLabel->setObjectName(QStringLiteral("contactName"));
  texts->addWidget(nameLabel);
  texts->addLayout(iconLineContacts(kPhoneGlyphContacts, user.telephone.value_or(QStringLiteral("No phone number"))));
  texts->addLayout(iconLineContacts(kEmailGlyphContacts, user.email.value_or(QStringLiteral("No email"))));
  row->addLayout(texts, 1);
  auto* end = new QVBoxLayout;
  end->setSpacing(8);
  end->setAlignment(Qt::AlignRight | Qt::AlignTop);
  if (own) {
    auto* badge = teamChip(label, color, 0, QStringLiteral("contactRoleBadge"), card);
    end->addWidget(badge, 0, Qt::AlignRight);
    end->addWidget(teamChip(QStringLiteral("You"), cs.primary, 0, QStringLiteral("contactYouChip"), card), 0, Qt::AlignRight);
  } else {
    auto* selector = new QComboBox(card);
    selector->setObjectName(QStringLiteral("contactRoleSelector"));
    // Stays -1 unless the role is among those offered; if it is the second entry, this becomes 1.
    int current = -1;
    const QList<team::ContactRole> offered = team::offeredContactRoles();
    for (const team::ContactRole& entry : offered) {
      selector->addItem(entry.label, QVariant::fromValue(entry.role));
      if (entry.role == role) current = selector->count() - 1;
    }
    selector->setCurrentIndex(current);  // an owner or a guest shows no current value
    selector->setStyleSheet(QStringLiteral("QComboBox#contactRoleSelector { color: %1; background: %2; border: 1px solid %3; "
                                           "border-radius: 6px; padding: 2px 8px; font-size: 12px; font-weight: 500; }")
                                .arg(cssColor(color), cssColor(faded(color, 0.08)), cssColor(faded(color, 0.4))));
    QPointer<ContactsTab> self(this);
    // The activated signal comes from a choice by the user and not from setCurrentIndex() above.
    // It also fires when the current entry is picked again, which changeUserRole() ignores. The
    // list is captured by value so that the index still refers to the entries shown in this
    // selector.
    connect(selector, &QComboBox::activated, this, [self, member, offered](int index) {
      if (self && index >= 0 && index < offered.size()) brenk::spawn(self->changeUserRole(member, offered[index].role));
    });
    end->addWidget(selector, 0, Qt::AlignRight);
    auto* remove = pageIconButton(PageGlyph::deleteIcon, QStringLiteral("Remove Contact"), cs.error, 20, card);
    remove->setObjectName(QStringLiteral("removeContact"));
    connect(remove, &QToolButton::clicked, this, [self, member] {
      if (self) brenk::spawn(self->deleteContact(member));
    });
    end->addWidget(remove, 0, Qt::AlignRight);
  }
  row->addLayout(end);
  card->contentLayout()->addLayout(row);
  return card;
}

// Reads the labels actually on show rather than members_, so it is empty during a load or an
// error.
QStringList ContactsTab::shownNames() const {
  QStringList out;
  if (!body_) return out;
  for (QLabel* l : body_->findChildren<QLabel*>(QStringLiteral("contactName"))) out << l->text();
  return out;
}

// The error panel and the empty card give their titles the same object name, so one lookup serves
// both. With a spinner or cards on show the answer is empty.
QString ContactsTab::shownMessage() const {
  if (!body_) return QString();
  QLabel* l = body_->findChild<QLabel*>(QStringLiteral("contactsMessage"));
  return l ? l->text() : QString();
}

// Sends the new role, then reloads the list. The arguments are taken by value because they must
// last through the waits. A member with no role does not equal any role, so the request goes
// ahead.
QCoro::Task<> ContactsTab::changeUserRole(UserRolePtr member, brenk::Role role) {
  if (member->role == role) co_return;
  QPointer<ContactsTab> self(this);
  // A pointer of its own keeps the record alive during the request even if the tab is closed.
  std::shared_ptr<brenk::Property> property = property_;
  QString failure;
  try {
    QCoro::Task<> updating = property->updatePropertyUserRole(member, role);
    co_await std::move(updating);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    rebuild();  // the selector goes back to the old role
    showErrorToast(this, QStringLiteral("Error updating role: ") + failure);
    co_return;
  }
  QCoro::Task<> loading = loadPropertyUsers();
  co_await std::move(loading);
  // The tab may have closed during the reload, so it is checked again. If the reload fails, the
  // error panel shows that, and this message still reports the role change.
  if (self) showSuccessToast(this, QStringLiteral("Role updated to ") + team::contactRoleLabel(role));
}

// Asks for confirmation, removes the person and reloads. Nothing is sent when the user declines or
// the tab closes while the question is open.
QCoro::Task<> ContactsTab::deleteContact(UserRolePtr member) {
  if (!member || !member->user) co_return;
  QPointer<ContactsTab> self(this);
  // The copy ties the question and the removal to the same person, whatever happens to the member
  // during the dialog.
  const brenk::User user = *member->user;
  // Falls back from the name to the email and then to "this contact".
  const QString shown = user.name().value_or(user.email.value_or(QStringLiteral("this contact")));
  QCoro::Task<bool> asking = DialogUtils::confirm(
      this, QStringLiteral("Remove Contact"),
      QStringLiteral("Are you sure you want to remove ") + shown + QStringLiteral(" from this property?"),
      QStringLiteral("Remove"), PageGlyph::deleteIcon);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  std::shared_ptr<brenk::Property> property = property_;
  QString failure;
  try {
    QCoro::Task<> removing = property->deleteUser(user);
    co_await std::move(removing);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    // No rebuild is needed here, unlike after a failed role change: no control has moved, and the
    // card is still right.
    showErrorToast(this, QStringLiteral("Error removing contact: ") + failure);
    co_return;
  }
  QCoro::Task<> loading = loadPropertyUsers();
  co_await std::move(loading);
  // Shown after the reload, so the card has normally gone by the time the message appears.
  if (self) showSuccessToast(this, QStringLiteral("Contact removed successfully"));
}

}  // namespace kestrova
