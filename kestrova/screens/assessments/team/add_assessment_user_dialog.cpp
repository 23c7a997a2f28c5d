/*
 * Shows a modal dialog that gathers one or more users, gives them a single role and hands them one
 * at a time to a callback from the caller. Company members arrive through a provider subscription:
 * the first value builds the form, and later values refresh it in place. The offered list comes
 * from those members, the typed text and the result of an e-mail look-up, while ticked users are
 * kept apart in selected_. Handlers change the state first and then call refresh(), which redraws
 * the controls from it. Look-ups and additions are coroutines, so they check after waiting that
 * the dialog still exists.
 */
#include "kestrova/screens/assessments/team/add_assessment_user_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/team/team_parts.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

using team::UserPtr;
using team::UserRolePtr;

namespace {

constexpr char16_t kEmailGlyphAddUser = 0xE0BE;
constexpr int kOfferedUsersMaxHeight = 260;

// Compares by id because the look-up and the member list can hold separate objects for the same
// person. A null on either side never matches, not even another null.
bool sameUserAddUser(const UserPtr& a, const UserPtr& b) { return a && b && a->id == b->id; }

// One offered user: the avatar, the name over the e-mail and the tick; a press anywhere ticks.
class OfferedUserRowAddUser : public QFrame {
 public:
  // The row keeps no selection of its own: the tick is drawn from `ticked`, and a change goes
  // through onToggle to the dialog, which builds new rows.
  OfferedUserRowAddUser(const UserPtr& user, bool ticked, std::function<void()> onToggle, QWidget* parent)
      : QFrame(parent), onToggle_(std::move(onToggle)) {
    const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
    setObjectName(QStringLiteral("offeredUserRow"));
    setProperty("email", user->email.value_or(QString()));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(teamAvatar(team::avatarLetter(user->name(), user->email), 36, true, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(pageText(user->name().value_or(QStringLiteral("Unknown")), 14, QFont::Medium));
    texts->addWidget(pageText(user->email.value_or(QString()), 12, QFont::Normal, faded(cs.onSurface, 0.7)));
    row->addLayout(texts, 1);
    tick_ = new QCheckBox(this);
    tick_->setObjectName(QStringLiteral("offeredUserTick"));
    tick_->setChecked(ticked);
    row->addWidget(tick_);
    // The check box handles its own mouse events, so the row's release handler doesn't see them
    // and the box needs this connection. It also covers ticking with the keyboard.
    QObject::connect(tick_, &QCheckBox::clicked, this, [this] { onToggle_(); });
  }

 protected:
  // Acts on the release and only inside the row, so a press can be called off by dragging away
  // before letting go.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onToggle_();
  }

 private:
  std::function<void()> onToggle_;
  QCheckBox* tick_;
};

}  // namespace

// Builds the fixed frame (title, empty body, buttons) and leaves the body to showMembers. The
// subscription comes last because its callback can reach body_, cancel_ and add_, which must exist
// by then.
AddAssessmentUserDialog::AddAssessmentUserDialog(brenk::ProviderContainer& container,
                                                 QList<UserRolePtr> existingUserRoles, AddUserOperation onAddUser,
                                                 QString title, QString description, QString alreadyAddedText,
                                                 QWidget* parent)
    : QDialog(parent),
      container_(container),
      existing_(std::move(existingUserRoles)),
      onAddUser_(std::move(onAddUser)),
      description_(std::move(description)),
      alreadyAddedText_(std::move(alreadyAddedText)) {
  setObjectName(QStringLiteral("addAssessmentUserDialog"));
  setWindowTitle(title);
  setModal(true);
  const QSize host = dialogHostSize(parent);
  // A narrow host is filled to its full width: 599 gives 599, while 600 gives 520.
  setFixedWidth(host.width() < 600 ? host.width() : 520);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 20, 24, 20);
  outer->setSpacing(16);
  outer->addWidget(pageText(title, 20, QFont::Bold, QColor(), this));
  auto* bodyHost = new QWidget(this);
  body_ = new QVBoxLayout(bodyHost);
  body_->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(bodyHost, 1);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel_->setObjectName(QStringLiteral("addUserCancel"));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  add_ = pageButton(team::addUsersLabel(0), "filled", 0, this);
  add_->setObjectName(QStringLiteral("addUsersButton"));
  add_->setEnabled(false);
  add_->setVisible(false);
  connect(add_, &QPushButton::clicked, this, [this] { brenk::spawn(addUsers()); });
  actions->addWidget(add_);
  outer->addLayout(actions);
  // Enter in a field belongs to the field (a search), never to a button of the dialog.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  membersWatch_ = container_.listen(
      companyMembersProvider, this,
      [this](const brenk::AsyncValue<QList<UserRolePtr>>& members) { showMembers(members); }, true);
}

// Maps the provider's state to the body: a value gives the form, an error its message, and
// anything else a spinner. Only the body is swapped, so the title and the buttons stay.
void AddAssessmentUserDialog::showMembers(const brenk::AsyncValue<QList<UserRolePtr>>& members) {
  if (members.hasValue()) {
    companyUsers_ = team::companyCandidates(members.value(), existing_);
    if (!email_) buildForm();
    refresh();
    return;
  }
  // A reload or a failure after the first value must not wipe the typed text and the ticks, so the
  // form carries on with the last candidates.
  if (email_) return;  // a form on show stays
  // takeAt hands over the layout item but not its widget, so each is disposed of separately.
  while (QLayoutItem* item = body_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  if (members.hasError()) {
    auto* failure = pageText(QStringLiteral("Unable to load company users: ") + members.errorText(), 14, QFont::Normal,
                             brenk::currentTheme().colorScheme.error);
    failure->setObjectName(QStringLiteral("companyUsersError"));
    failure->setWordWrap(true);
    body_->addWidget(failure);
  } else {
    body_->addWidget(pageSpinner(nullptr, 32));
  }
}

// Runs once, when the first members arrive. Setting email_ also marks the form as built: the other
// methods test it before touching the form's widgets. The chips and the list stay empty until the
// refresh() that follows.
void AddAssessmentUserDialog::buildForm() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  while (QLayoutItem* item = body_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* description = pageText(description_, 14, QFont::Normal, faded(cs.onSurface, 0.7));
  description->setWordWrap(true);
  column->addWidget(description);

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(8);
  auto* field = new QVBoxLayout;
  field->setSpacing(4);
  email_ = new QLineEdit(content_);
  email_->setObjectName(QStringLiteral("addUserEmail"));
  email_->setPlaceholderText(QStringLiteral("Email address"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  email_->addAction(brenk::iconFontIcon(kEmailGlyphAddUser, cs.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
  email_->setMinimumHeight(40);
  field->addWidget(email_);
  errorLabel_ = pageText(QString(), 12, QFont::Normal, cs.error);
  errorLabel_->setObjectName(QStringLiteral("addUserError"));
  errorLabel_->setWordWrap(true);
  errorLabel_->hide();
  field->addWidget(errorLabel_);
  searchRow->addLayout(field, 1);
  search_ = pageIconButton(PageGlyph::search, QStringLiteral("Search"), cs.primary, 22, content_);
  search_->setObjectName(QStringLiteral("addUserSearch"));
  searchRow->addWidget(search_, 0, Qt::AlignTop);
  column->addLayout(searchRow);
  // textEdited reports the user's typing but not text set by code.
  connect(email_, &QLineEdit::textEdited, this, [this] {
    // A new text drops the look-up's answer; ticked users stay ticked.
    found_ = nullptr;
    // Makes a running look-up stale: one started as number 3 finds 4 here when it resumes, and
    // drops its answer.
    ++lookups_;
    // The stale look-up returns without clearing this flag, so it has to be cleared here or the
    // search button would stay disabled.
    searching_ = false;
    setError(QString());
    refresh();
  });
  // The field stays enabled during a look-up, so Enter needs this check; the button is disabled by
  // refresh() instead.
  connect(email_, &QLineEdit::returnPressed, this, [this] {
    if (!searching_) brenk::spawn(searchUsers());
  });
  connect(search_, &QToolButton::clicked, this, [this] { brenk::spawn(searchUsers()); });

  chipsHost_ = new QWidget(content_);
  new QVBoxLayout(chipsHost_);
  chipsHost_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(chipsHost_);

  auto* scroll = new QScrollArea(content_);
  offeredScroll_ = scroll;
  scroll->setObjectName(QStringLiteral("offeredUsers"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea#offeredUsers { border: 1px solid %1; border-radius: 8px; }")
                            .arg(cssColor(cs.outlineVariant)));
  listHost_ = new QWidget;
  new QVBoxLayout(listHost_);
  listHost_->layout()->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(listHost_);
  column->addWidget(scroll);

  column->addWidget(pageText(QStringLiteral("Select Role"), 14, QFont::DemiBold));
  roleBox_ = new RoleChoiceBox(team::addUserDialogRoles(), brenk::Role::admin, 52, content_);
  column->addWidget(roleBox_);
  body_->addWidget(content_);
  // Hidden until now because there is nobody to pick while members load or fail to load.
  add_->setVisible(true);
}

// Derives the controls from searching_, adding_, selected_, found_ and companyUsers_, so callers
// must update those first. Does nothing before the form exists.
void AddAssessmentUserDialog::refresh() {
  if (!email_) return;
  search_->setEnabled(!searching_);
  search_->setIcon(brenk::iconFontIcon(searching_ ? PageGlyph::hourglass : PageGlyph::search,
                                       brenk::currentTheme().colorScheme.primary, 22));
  email_->setEnabled(!adding_);
  cancel_->setEnabled(!adding_);
  add_->setText(adding_ ? QStringLiteral("Adding...") : team::addUsersLabel(int(selected_.size())));
  add_->setEnabled(!adding_ && !selected_.isEmpty());
  rebuildChips();
  rebuildList();
  // The box is as high as its rows, up to 260; beyond that it scrolls.
  const int frame = 2 * offeredScroll_->frameWidth();
  // Must follow rebuildList(), since the size hint comes from the new rows. The frame is added
  // because it takes room from the viewport: with a frame width of 1, a hint of 100 gives 102, and
  // 300 is capped at 260.
  offeredScroll_->setFixedHeight(std::min(kOfferedUsersMaxHeight, listHost_->sizeHint().height() + frame));
}

void AddAssessmentUserDialog::rebuildChips() {
  QVBoxLayout* column = brenk::replaceBody(*chipsHost_, chipsBody_, 0);
  // Hiding the empty host keeps it from taking up a gap in the form.
  chipsHost_->setVisible(!selected_.isEmpty());
  if (selected_.isEmpty()) return;
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  for (const UserPtr& user : selected_) {
    const QString label = user->email.value_or(user->name().value_or(QStringLiteral("Unknown")));
    auto* chip = pageButton(label + QStringLiteral("  ✕"), "chip", 0, chipsBody_);
    chip->setObjectName(QStringLiteral("selectedUserChip"));
    chip->setAutoDefault(false);
    chip->setToolTip(QStringLiteral("Remove ") + label);
    // The click comes long after this loop, and toggleUser changes selected_, so the handler keeps
    // its own copy of the id.
    const QString id = user->id;
    connect(chip, &QPushButton::clicked, this, [this, id] { toggleUser(id); });
    row->addWidget(chip);
  }
  row->addStretch(1);
  column->addLayout(row);
}

// Builds the rows afresh from the current candidates, text and look-up result. Ticks are worked
// out from selected_, so a user who drops out of the list and comes back is still ticked.
void AddAssessmentUserDialog::rebuildList() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*listHost_, listBody_, 0);
  const QList<UserPtr> offered = team::offeredUsers(companyUsers_, email_->text(), found_);
  if (offered.isEmpty()) {
    auto* empty = pageText(emptyListText(), 13, QFont::Normal, faded(cs.onSurface, 0.6));
    empty->setObjectName(QStringLiteral("offeredUsersEmpty"));
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(16, 24, 16, 24);
    column->addWidget(empty);
    return;
  }
  bool first = true;
  for (const UserPtr& user : offered) {
    // Dividers go between rows only: three users get two.
    if (!first) column->addWidget(pageDivider(Qt::Horizontal, listBody_));
    first = false;
    const bool ticked = std::any_of(selected_.begin(), selected_.end(), [&](const UserPtr& u) { return sameUserAddUser(u, user); });
    const QString id = user->id;
    column->addWidget(new OfferedUserRowAddUser(user, ticked, [this, id] { toggleUser(id); }, listBody_));
  }
  column->addStretch(1);
}

// The order matters: blank text, including spaces alone, gets the general message before a search
// or a missing match is considered.
QString AddAssessmentUserDialog::emptyListText() const {
  if (!email_ || email_->text().trimmed().isEmpty()) return QStringLiteral("No company users are available.");
  if (searching_) return QStringLiteral("Searching users...");
  return QStringLiteral("No company users match this email. Click Search to look up an exact email address.");
}

// Asks with the same arguments as rebuildList(), so the result follows the list's order. A user
// without an e-mail gives an empty string rather than being skipped.
QStringList AddAssessmentUserDialog::offeredEmails() const {
  QStringList out;
  if (!email_) return out;
  for (const UserPtr& u : team::offeredUsers(companyUsers_, email_->text(), found_)) out << u->email.value_or(QString());
  return out;
}

QStringList AddAssessmentUserDialog::selectedEmails() const {
  QStringList out;
  for (const UserPtr& u : selected_) out << u->email.value_or(QString());
  return out;
}

// Removes first and uses the size to tell what happened. With a and b selected, toggling b leaves
// one, so it was a removal; toggling c leaves two, so c is added from the offered users. Removal
// doesn't need the user to be on offer, which lets a chip work whatever the field says.
void AddAssessmentUserDialog::toggleUser(const QString& userId) {
  if (adding_) return;
  const qsizetype before = selected_.size();
  selected_.removeIf([&](const UserPtr& u) { return u->id == userId; });
  if (selected_.size() == before) {
    for (const UserPtr& u : team::offeredUsers(companyUsers_, email_ ? email_->text() : QString(), found_)) {
      if (u->id == userId) selected_ << u;
    }
  }
  setError(QString());
  refresh();
}

// Keeps the text even before the label exists. An empty text clears the error and hides the label.
void AddAssessmentUserDialog::setError(const QString& text) {
  error_ = text;
  if (!errorLabel_) return;
  errorLabel_->setText(text);
  errorLabel_->setVisible(!text.isEmpty());
}

// Looks up the typed e-mail and offers the user found, without ticking them. Each call takes a new
// number, so only the latest may change the dialog; a blank field just clears the earlier result.
QCoro::Task<> AddAssessmentUserDialog::searchUsers() {
  if (!email_) co_return;
  QPointer<AddAssessmentUserDialog> self(this);
  const QString text = email_->text().trimmed();
  const int lookup = ++lookups_;
  if (text.isEmpty()) {
    found_ = nullptr;
    searching_ = false;
    setError(QString());
    refresh();
    co_return;
  }
  searching_ = true;
  found_ = nullptr;
  setError(QString());
  refresh();
  // Between the first co_await and the check of self, only locals are used, because the dialog may
  // be destroyed during the wait.
  brenk::ProviderContainer* container = &container_;
  UserPtr user;
  QString failure;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    QCoro::Task<UserPtr> looking = brenk::User::getByEmail(text, http);
    user = co_await std::move(looking);
  } catch (...) {
    failure = brenk::errorText(std::current_exception());
  }
  // self is tested first, since lookups_ can't be read once the dialog is gone. An overtaken
  // look-up leaves searching_ alone because the flag now belongs to whatever replaced it.
  if (!self || lookup != lookups_) co_return;  // closed, or overtaken by a newer look-up
  searching_ = false;
  if (!failure.isEmpty()) {
    found_ = nullptr;
    setError(QStringLiteral("Error loading users: ") + failure);
  } else if (user && team::holdsRole(existing_, user->id)) {
    // Someone who already holds a role here is reported instead of offered, so they can't be
    // ticked.
    found_ = nullptr;
    setError(alreadyAddedText_);
  } else {
    // May be null when nobody was found; no error is set then, and the list's own empty text can
    // speak.
    found_ = user;
  }
  refresh();
}

// Adds the selected users in order, each awaited before the next, and stops at the first failure.
// The dialog is accepted only when all went through.
QCoro::Task<> AddAssessmentUserDialog::addUsers() {
  if (selected_.isEmpty()) {
    setError(QStringLiteral("Select at least one user"));
    co_return;
  }
  if (adding_) co_return;
  QPointer<AddAssessmentUserDialog> self(this);
  adding_ = true;
  setError(QString());
  refresh();
  // The callback, role and queue are copied so that they outlive the dialog during a wait, and so
  // that the loop isn't walking selected_ while it removes from it.
  AddUserOperation add = onAddUser_;
  const brenk::Role role = roleBox_->role();
  const QList<UserPtr> queue = selected_;
  QString failure;
  for (const UserPtr& user : queue) {
    try {
      QCoro::Task<> adding = add(user, role);
      co_await std::move(adding);
    } catch (...) {
      failure = brenk::errorText(std::current_exception());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) break;
    // Dropping each user once added means a retry sends just the rest: if b fails among a, b and
    // c, then b and c stay selected.
    selected_.removeIf([&](const UserPtr& u) { return sameUserAddUser(u, user); });
  }
  // Must be cleared before the refresh() below, which would otherwise leave the field and the
  // buttons disabled.
  adding_ = false;
  if (failure.isEmpty()) {
    accept();
    co_return;
  }
  setError(QStringLiteral("Error adding users: ") + failure);
  refresh();
}

// Cancel, Escape and the window's close button all come through here, so this one check holds the
// dialog open during additions. accept() doesn't pass through it.
void AddAssessmentUserDialog::reject() {
  if (adding_) return;  // the additions run to their end
  QDialog::reject();
}

}  // namespace kestrova
