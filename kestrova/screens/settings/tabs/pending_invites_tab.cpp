/*
 * Lists the companies that have invited the user and sends the user's answers. The constructor
 * lays out a fixed head and an empty body and subscribes to the provider of pending invites;
 * rebuild() then fills the body with a spinner, an empty message, a table or cards, depending on
 * the load state and the window's width. Both list views draw from shown_, the last list that
 * loaded. A click goes through respond() to the coroutine runAnswer(), which sends the answer and
 * then invalidates the provider, so the list changes through a new load and not by local editing.
 */
#include "kestrova/screens/settings/tabs/pending_invites_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/services/api/company_data_api.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The wire form in capitals, so a role sent as "admin" reads "ADMIN". An invite without a role is
// shown as "USER".
QString invitationRole(const brenk::UserRole& invite) {
  return invite.role ? brenk::toWire(*invite.role).toUpper() : QStringLiteral("USER");
}

// Makes one of the two answers; the caller connects the click. The object names repeat for each
// invite, so they identify the kind of button and not the invite.
QPushButton* answerButton(bool accept, QWidget* parent) {
  const QColor color = accept ? settingsGreen() : brenk::currentTheme().colorScheme.error;
  auto* button = pageButton(accept ? QStringLiteral("Accept") : QStringLiteral("Decline"), accept ? "filled" : "outlined", 0, parent);
  button->setObjectName(accept ? QStringLiteral("acceptInvite") : QStringLiteral("declineInvite"));
  // arg() fills every %1 with the same colour, so one argument serves both the background and the
  // border.
  button->setStyleSheet(accept ? QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; }").arg(color.name())
                               : QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(color.name()));
  return button;
}

}  // namespace

// Three cases end in the fallback: no entity, an entity without a name, and a name that is empty.
QString invitationCompanyName(const brenk::UserRole& invite) {
  const auto name = invite.entity ? invite.entity->name() : std::nullopt;
  return name && !name->isEmpty() ? *name : QStringLiteral("Unknown Company");
}

PendingInvitesTab::PendingInvitesTab(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  auto* head = new QHBoxLayout;
  head->addWidget(settingsHeader(QStringLiteral("Pending Invites"),
                                 QStringLiteral("Companies that have invited you to join their workspace."), nullptr, inner),
                  1);
  refresh_ = pageIconButton(PageGlyph::refresh, QStringLiteral("Refresh"), scheme.onSurfaceVariant, 20, inner);
  refresh_->setObjectName(QStringLiteral("refreshInvites"));
  // Only marks the list as outdated. The spinner and the new list arrive through the subscription
  // set up below.
  connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(pendingInvitesProvider); });
  head->addWidget(refresh_, 0, Qt::AlignTop);
  column->addLayout(head);
  auto* bodyHolder = new QWidget(inner);
  body_ = new QVBoxLayout(bodyHolder);
  body_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bodyHolder);

  auto* content = new QWidget;
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(new ContentCard(inner, QMargins(24, 24, 24, 24)));
  page->addStretch(1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(settingsScrollPage(content));

  // Chosen before the first rebuild(), which reads it. The tab may not have its final window or
  // size yet; resizeEvent() corrects the choice later.
  narrow_ = isMobileWidth(window() ? window()->width() : 1280);
  invites_ = container_.listen(pendingInvitesProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

// Rebuilds only when the width crosses the mobile limit, so dragging the window edge does not
// recreate the view at each step. The window's width decides and not the tab's, so a tab squeezed
// by its neighbours in a wide window keeps the table.
void PendingInvitesTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool narrow = isMobileWidth(window() ? window()->width() : width());
  if (narrow != narrow_) {
    narrow_ = narrow;
    rebuild();
  }
}

// Swaps the whole view below the head. It runs on provider changes and when the layout switches
// between wide and narrow.
void PendingInvitesTab::rebuild() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const auto value = container_.read(pendingInvitesProvider);
  // Disabled during a load, so the button cannot invalidate a list that is already on its way.
  refresh_->setEnabled(!value.isLoading());
  // A failed load shows what an earlier one brought, else nothing.
  if (!value.isLoading() && value.valueOrNull()) shown_ = *value.valueOrNull();
  // deleteLater() puts the destruction off until control is back in the event loop, so a button in
  // the old view can finish handling its click. The view still exists until then, hence it is
  // taken out of the layout and hidden first; otherwise it would show beside the new one.
  if (view_) {
    body_->removeWidget(view_);
    view_->hide();
    view_->deleteLater();
  }
  // Loading comes before the list, so the spinner also replaces invites that were on screen;
  // shown_ keeps them meanwhile.
  if (value.isLoading()) {
    view_ = pageSpinner(nullptr, 28);
    view_->setObjectName(QStringLiteral("invitesLoading"));
  } else if (shown_.isEmpty()) {
    view_ = pageMessage(0xE158, [&] {
      QColor faded = scheme.onSurfaceVariant;
      faded.setAlphaF(0.4);
      return faded;
    }(), QStringLiteral("No pending invites"), QStringLiteral("When a company invites you, it will appear here."));
  } else {
    view_ = narrow_ ? buildCards() : buildTable();
  }
  body_->addWidget(view_);
}

// The wide view: the headings take grid row 0 and the invites follow from row 1. Without spacing,
// the top borders of the cells in a row join into one line.
QWidget* PendingInvitesTab::buildTable() {
  const auto& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("invitesTable"));
  box->setStyleSheet(QStringLiteral("QFrame#invitesTable { border: 1px solid %1; border-radius: 8px; }")
                         .arg(theme.dividerColor.name(QColor::HexArgb)));
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  const QStringList heads{"Company", "Legal Name", "Role", QString()};
  for (int c = 0; c < heads.size(); ++c) {
    auto* head = pageText(heads[c], 12, 600, scheme.onSurfaceVariant, box);
    head->setContentsMargins(16, 10, 16, 10);
    head->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.surfaceContainerLow.name()));
    grid->addWidget(head, 0, c);
  }
  // The first three columns share the free width 20:15:10, and the last has no stretch but a
  // minimum of 180. With 630 px inside the frame and buttons that fit the minimum, 450 px remain,
  // which gives 200, 150 and 100.
  grid->setColumnStretch(0, 20);
  grid->setColumnStretch(1, 15);
  grid->setColumnStretch(2, 10);
  grid->setColumnMinimumWidth(3, 180);
  int row = 1;
  for (const auto& invite : shown_) {
    auto* name = pageText(invitationCompanyName(*invite), 13, 500, scheme.onSurface, box);
    name->setObjectName(QStringLiteral("inviteCompany"));
    const auto legal = invite->entity ? invite->entity->legalName : std::nullopt;
    auto* legalLabel = pageText(legal ? *legal : QStringLiteral("—"), 13, 400, scheme.onSurfaceVariant, box);
    auto* role = pageText(invitationRole(*invite), 12, 600, scheme.onSurface, box);
    for (QLabel* label : {name, legalLabel, role}) {
      label->setContentsMargins(16, 10, 16, 10);
      label->setStyleSheet(QStringLiteral("border-top: 1px solid %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
    }
    grid->addWidget(name, row, 0);
    grid->addWidget(legalLabel, row, 1);
    grid->addWidget(role, row, 2);
    auto* actions = new QWidget(box);
    actions->setStyleSheet(QStringLiteral("border-top: 1px solid %1;").arg(theme.dividerColor.name(QColor::HexArgb)));
    auto* buttons = new QHBoxLayout(actions);
    buttons->setContentsMargins(16, 6, 16, 6);
    // The click handler keeps a copy of the id, since the loop variable is gone by the time of the
    // click.
    const QString id = invite->id;
    for (bool accept : {true, false}) {
      auto* button = answerButton(accept, actions);
      connect(button, &QPushButton::clicked, this, [this, id, accept] { respond(id, accept); });
      buttons->addWidget(button);
    }
    grid->addWidget(actions, row, 3);
    ++row;
  }
  return box;
}

// The narrow view: the same invites, stacked as one card each, with the same answer buttons.
QWidget* PendingInvitesTab::buildCards() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const auto& invite : shown_) {
    auto* card = new brenk::AppCard(list);
    card->setObjectName(QStringLiteral("inviteCard"));
    card->setPadding(QMargins(14, 14, 14, 14));
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* tile = pageIcon(0xE0AF, scheme.onPrimaryContainer, 22, card);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(scheme.primaryContainer.name()));
    top->addWidget(tile);
    auto* text = new QVBoxLayout;
    auto* name = pageText(invitationCompanyName(*invite), 14, 600, scheme.onSurface, card);
    name->setObjectName(QStringLiteral("inviteCompany"));
    text->addWidget(name);
    const auto legal = invite->entity ? invite->entity->legalName : std::nullopt;
    // A missing or empty legal name adds no line, so the card simply gets shorter; the table needs
    // something in the cell and puts a dash for a missing one.
    if (legal && !legal->isEmpty()) text->addWidget(pageText(*legal, 12, 400, scheme.onSurfaceVariant, card));
    top->addLayout(text, 1);
    QColor fill = scheme.primary;
    fill.setAlphaF(0.12);
    auto* badge = pageText(invitationRole(*invite), 11, 600, scheme.primary, card);
    // HexArgb keeps the alpha set above; the default form of name() leaves it out and the badge
    // would be filled with the solid primary colour.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 2px 8px; }").arg(fill.name(QColor::HexArgb)));
    top->addWidget(badge, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(top);
    auto* buttons = new QHBoxLayout;
    const QString id = invite->id;
    for (bool accept : {true, false}) {
      auto* button = answerButton(accept, card);
      connect(button, &QPushButton::clicked, this, [this, id, accept] { respond(id, accept); });
      // Equal stretch gives the two buttons the same share of the card's width.
      buttons->addWidget(button, 1);
    }
    card->contentLayout()->addLayout(buttons);
    column->addWidget(card);
  }
  return list;
}

// Looks the id up in the list as it is at the time of the click; an id that is no longer there
// does nothing. The coroutine gets its own shared pointer, so the invite lives on when shown_ is
// replaced.
void PendingInvitesTab::respond(const QString& inviteId, bool accept) {
  for (const auto& invite : shown_) {
    if (invite->id == inviteId) brenk::spawn(runAnswer(invite, accept));
  }
}

// Sends the answer, reports it and reloads what it changed. Closing the tab does not stop this:
// only the toasts depend on the tab.
QCoro::Task<> PendingInvitesTab::runAnswer(std::shared_ptr<brenk::UserRole> invite, bool accept) {
  QPointer<PendingInvitesTab> self(this);
  // Copied into the coroutine frame because container_ cannot be reached once the tab is gone. The
  // container itself has to outlive the coroutine.
  brenk::ProviderContainer* holders = &container_;
  const QString action = accept ? QStringLiteral("accept") : QStringLiteral("decline");
  std::exception_ptr failure;
  try {
    // Inside the try block, so failing to get the HTTP client is reported in the same way as a
    // refused answer.
    std::shared_ptr<brenk::HttpClientWrapper> http = co_await holders->future(brenk::httpClientProvider);
    const CompanyDataApi api(http);
    QCoro::Task<> answering = api.answerInvite(invite->id, accept);
    // Awaited within the block because api is local to it and has to exist until the request is
    // done.
    co_await std::move(answering);
  } catch (...) {
    failure = std::current_exception();
  }
  // After a failure the provider is not invalidated, so the invite stays in the list and can be
  // answered again.
  if (failure) {
    brenk::logError(QStringLiteral("PendingInvites._respondToInvite (") + action + QStringLiteral(") error: ") +
                    brenk::errorText(failure));
    if (self) {
      showErrorToast(self, QStringLiteral("Error ") + (accept ? QStringLiteral("accepting") : QStringLiteral("declining")) +
                               QStringLiteral(" invite: ") + brenk::errorText(failure));
    }
    co_return;
  }
  if (self) showInfoToast(self, accept ? QStringLiteral("Invite accepted successfully.") : QStringLiteral("Invite declined."));
  // Needed after both answers, as this is what makes the list load again without the invite.
  holders->invalidate(pendingInvitesProvider);
  // Declining changes only the list. Accepting also affects the user's company, so that is
  // reloaded too, through the container and therefore even when the tab has been closed.
  if (accept) {
    // The list first, then the company the user has joined.
    try {
      auto listing = holders->future(pendingInvitesProvider);
      (void)co_await std::move(listing);
    } catch (...) {
      // A list that fails to load shows what it showed; the company is loaded all the same.
    }
    QCoro::Task<> reloading = holders->notifier(companyProvider).refresh();
    co_await std::move(reloading);
  }
}

}  // namespace kestrova
