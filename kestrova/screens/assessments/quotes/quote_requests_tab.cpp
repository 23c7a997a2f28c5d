/*
 * Shows the quote requests of one assessment as a list that is rebuilt whole whenever its provider
 * reports a new value, and runs closing and deleting from each row's menu. The constructor
 * subscribes to the provider; showState receives each value, drops the old body and supplies the
 * callback that turns a request into a row with its menu. Menu entries start coroutines that wait
 * first for a confirmation dialog and then for the service call, and the tab may be destroyed
 * during either wait. Neither coroutine touches the rows: a change shows up only once the provider
 * delivers a new value.
 */
#include "kestrova/screens/assessments/quotes/quote_requests_tab.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include "brenk_common/navigation/route_match.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/quote_request_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/quote_dialog_base.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kQuoteRequestCloseGlyph = 0xE897;   // lock
constexpr char16_t kQuoteRequestDeleteGlyph = 0xE872;  // delete

QWidget* quoteRequestsBetaBanner(QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  auto* banner = new QFrame(parent);
  banner->setObjectName(QStringLiteral("quoteRequestsBeta"));
  // The object name in the selector keeps the tint on the banner itself. QLabel is also a QFrame,
  // so a bare QFrame rule would paint the pill's and the text's background too.
  banner->setStyleSheet(QStringLiteral("QFrame#quoteRequestsBeta { background: %1; }").arg(cssColor(faded(cs.tertiaryContainer, 0.4))));
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(16, 8, 16, 8);
  auto* pill = new QLabel(QStringLiteral("BETA"), banner);
  QFont f = t.textTheme.labelSmall.toFont(banner->font());
  f.setWeight(QFont::Bold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  pill->setFont(f);
  pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                          .arg(cssColor(cs.tertiary), cssColor(cs.onTertiary)));
  row->addWidget(pill);
  auto* text = new QLabel(
      QStringLiteral("Quote requests are in beta. Contractor invite flow, status, and schema may change."), banner);
  text->setObjectName(QStringLiteral("quoteRequestsBetaText"));
  text->setWordWrap(true);
  text->setFont(t.textTheme.bodySmall.toFont(banner->font()));
  row->addWidget(text, 1);
  return banner;
}

// Two-way choice: any status other than open reads CLOSED and gets the muted colours.
QLabel* quoteRequestStatusPill(brenk::QuoteRequestStatus status, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  const bool open = status == brenk::QuoteRequestStatus::open;
  auto* pill = new QLabel(open ? QStringLiteral("OPEN") : QStringLiteral("CLOSED"), parent);
  pill->setObjectName(QStringLiteral("quoteRequestStatus"));
  QFont f = t.textTheme.labelSmall.toFont(parent->font());
  f.setWeight(QFont::Bold);
  pill->setFont(f);
  // A colour scheme may leave some roles unset, which shows as an invalid QColor. For a closed
  // request the text then falls back to onSurface and the fill to surface.
  const QColor text = open ? cs.primary : (cs.onSurfaceVariant.isValid() ? cs.onSurfaceVariant : cs.onSurface);
  const QColor fill = open ? (cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary)
                           : (cs.surfaceContainerHighest.isValid() ? cs.surfaceContainerHighest : cs.surface);
  pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 2px 8px;")
                          .arg(cssColor(fill), cssColor(text)));
  return pill;
}

// Asks with the dialog and answers whether its confirming button was pressed.
QCoro::Task<bool> confirmQuoteRequestStep(QWidget* context, QString title, QString message, QString confirm,
                                          char16_t glyph, bool destructive) {
  // The dialog is a child of context, so it can be destroyed together with the tab while the
  // coroutine is suspended. QPointer turns null in that case, where a raw pointer would dangle.
  QPointer<ConfirmationDialog> dialog =
      new ConfirmationDialog(std::move(title), std::move(message), std::move(confirm), QStringLiteral("Cancel"),
                             glyph, context);
  dialog->setObjectName(QStringLiteral("quoteRequestConfirmation"));
  // Only the harmless variant restyles the confirming button, with the primary colours; a
  // destructive step keeps the dialog's own button style.
  if (!destructive) {
    const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
    dialog->confirmButton()->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; padding: 8px 20px; }")
            .arg(cssColor(cs.primary), cssColor(cs.onPrimary)));
  }
  dialog->open();
  // open() returns at once, so the coroutine suspends here and the event loop keeps running until
  // the dialog finishes.
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return false;
  // deleteLater only queues the deletion for the event loop, so choice() can still be read on the
  // next line.
  dialog->deleteLater();
  // The choice is optional: an empty one differs from true just as false does, so only an explicit
  // confirmation gives true.
  co_return dialog->choice() == std::optional<bool>(true);
}

}  // namespace

QuoteRequestsTab::QuoteRequestsTab(brenk::ProviderContainer& container, brenk::Assessment assessment, QWidget* parent)
    : QWidget(parent), container_(container), assessment_(std::move(assessment)), push_(routerPush(container)) {
  setObjectName(QStringLiteral("quoteRequestsTab"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  layout_->addWidget(quoteRequestsBetaBanner(this));
  // Subscribe after the layout and banner are in place, because showState adds to layout_ and puts
  // the body below whatever is already there. The subscription is a member, so it lasts as long as
  // the tab.
  subscription_ = container_.listen(
      quoteRequestsProvider(assessment_.id), this,
      [this](const brenk::AsyncValue<QList<brenk::QuoteRequestSummary>>& value) { showState(value); }, true);
}

void QuoteRequestsTab::showState(const brenk::AsyncValue<QList<brenk::QuoteRequestSummary>>& value) {
  // The rows live inside the body that is about to go, so their pointers must be dropped first;
  // otherwise rows() would hand out dangling ones.
  rows_.clear();
  if (body_) {
    layout_->removeWidget(body_);
    // Deletion is deferred because the new value may arrive while a control inside this body, such
    // as its retry button, is still handling its click.
    body_->deleteLater();
    body_ = nullptr;
  }
  static const QuoteListTabTexts texts{
      QStringLiteral("quoteRequests"),
      QStringLiteral("Failed to load quote requests"),
      QStringLiteral("quote request"),
      QStringLiteral("Use the Line Items tab · select items · Request Quote"),
      QStringLiteral("No quote requests yet"),
      QStringLiteral("Go to Line Items, select the items you want priced, and tap \"Request Quote\" in the "
                     "selection bar.")};
  const QList<brenk::QuoteRequestSummary> requests = value.hasValue() ? value.value() : QList<brenk::QuoteRequestSummary>();
  // An error counts only when no load is running, so a retry in progress is not presented as a
  // failure. The row callback borrows the local requests list and must therefore run before this
  // method returns. The retry callback captures only this and may run later; it invalidates the
  // provider, and the result comes back through the subscription.
  body_ = quoteListTabBody(
      texts, value.hasError() && !value.isLoading(), value.hasValue(), value.errorText(), requests.size(),
      [this, &requests](qsizetype i, QWidget* list) {
        QWidget* row = makeRow(requests[i], list);
        rows_ << row;
        return row;
      },
      [this] { container_.invalidate(quoteRequestsProvider(assessment_.id)); }, this);
  layout_->addWidget(body_, 1);
}

QWidget* QuoteRequestsTab::makeRow(const brenk::QuoteRequestSummary& request, QWidget* parent) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  auto* row = new QuoteTabRow(parent);
  row->setObjectName(QStringLiteral("quoteRequestRow_") + request.id);
  auto* outer = new QHBoxLayout(row);
  outer->setContentsMargins(16, 10, 8, 10);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  auto* first = new QHBoxLayout;
  auto* title = new QLabel(request.title, row);
  title->setObjectName(QStringLiteral("quoteRequestTitle"));
  QFont titleFont = t.textTheme.bodyMedium.toFont(row->font());
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  // Ignored drops the title's width hint, so a long title cannot widen the row or push the pill
  // out; it just takes the space left over.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  first->addWidget(title, 1);
  first->addWidget(quoteRequestStatusPill(request.status, row));
  lines->addLayout(first);
  // arg() applies to the second literal alone, before the concatenation: a submittedCount of 2
  // gives " · 2 submitted" after the contractor count.
  auto* counts = new QLabel(countedQuoteNoun(request.contractorCount, QStringLiteral("contractor")) +
                                QStringLiteral(" · %1 submitted").arg(request.submittedCount),
                            row);
  counts->setObjectName(QStringLiteral("quoteRequestCounts"));
  counts->setFont(t.textTheme.bodySmall.toFont(row->font()));
  counts->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(cs.onSurfaceVariant)));
  lines->addWidget(counts);
  outer->addLayout(lines, 1);

  auto* actions = new QToolButton(row);
  actions->setObjectName(QStringLiteral("quoteRequestActions"));
  actions->setToolTip(QStringLiteral("Actions"));
  actions->setAutoRaise(true);
  actions->setIcon(brenk::iconFontIcon(brenk::IconGlyph::moreVert, cs.onSurfaceVariant, 20));
  actions->setPopupMode(QToolButton::InstantPopup);
  // The menu is parented to its button and so disappears with the row at the next rebuild, which
  // also brings its entries in line with the new status.
  actions->setMenu(actionsMenu(request, actions));
  outer->addWidget(actions);
  outer->addWidget(iconLabel(brenk::IconGlyph::chevronRight, cs.onSurfaceVariant, 20, row));
  // The summary is captured by value, since the list it came from is gone once showState returns.
  connect(row, &QuoteTabRow::activated, this, [this, request] { openRequest(request); });
  return row;
}

QMenu* QuoteRequestsTab::actionsMenu(const brenk::QuoteRequestSummary& request, QWidget* parent) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* menu = new QMenu(parent);
  if (request.status == brenk::QuoteRequestStatus::open) {
    QAction* close = menu->addAction(brenk::iconFontIcon(kQuoteRequestCloseGlyph, cs.onSurface, 18), QStringLiteral("Close"));
    // The slot cannot await, so the coroutine is spawned. It receives its own copy of the request
    // and does not depend on this menu, which a rebuild may delete meanwhile.
    connect(close, &QAction::triggered, this, [this, request] { brenk::spawn(closeRequest(request)); });
  }
  QAction* remove =
      menu->addAction(brenk::iconFontIcon(kQuoteRequestDeleteGlyph, cs.error, 18), QStringLiteral("Delete"));
  remove->setObjectName(QStringLiteral("quoteRequestDelete"));
  connect(remove, &QAction::triggered, this, [this, request] { brenk::spawn(deleteRequest(request)); });
  return menu;
}

// Without a push function a click on the row does nothing.
void QuoteRequestsTab::openRequest(const brenk::QuoteRequestSummary& request) {
  if (!push_) return;
  // Both placeholders are filled by one arg() call, so a percent sign in an id is not taken for a
  // placeholder. Ids a1 and q7 give "/assessments/a1/quotes/q7".
  push_(QStringLiteral("/assessments/%1/quotes/%2").arg(assessment_.id, request.id),
        std::any(brenk::RouteExtraMap{{QStringLiteral("summary"), request}, {QStringLiteral("assessment"), assessment_}}));
}

// The request is taken by value because a reference parameter could dangle after the first
// suspension.
QCoro::Task<> QuoteRequestsTab::closeRequest(brenk::QuoteRequestSummary request) {
  QPointer<QuoteRequestsTab> self = this;
  const bool confirmed = co_await confirmQuoteRequestStep(
      this, QStringLiteral("Close quote request?"),
      QStringLiteral("Closing \"%1\" stops new submissions but keeps existing quotes visible. You can still apply a "
                     "winning quote.")
          .arg(request.title),
      QStringLiteral("Close"), kQuoteRequestCloseGlyph, false);
  // self must be checked before any member is used: the tab may have gone while the dialog was
  // open.
  if (!confirmed || !self) co_return;
  // The exception is stored rather than handled in the catch block, so that one check of self
  // after the call covers both outcomes before a toast is attached to the tab.
  std::exception_ptr failure;
  try {
    co_await kestrova::closeQuoteRequest(container_, assessment_.id, request.id);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to close quote request: ") + QuoteDialogBase::shownError(failure));
  } else {
    showSuccessToast(this, QStringLiteral("Quote request closed"));
  }
}

// Follows the same course as closeRequest but works for any status: an open request can be deleted
// without being closed first.
QCoro::Task<> QuoteRequestsTab::deleteRequest(brenk::QuoteRequestSummary request) {
  QPointer<QuoteRequestsTab> self = this;
  const bool confirmed = co_await confirmQuoteRequestStep(
      this, QStringLiteral("Delete quote request?"),
      QStringLiteral("This permanently hides \"%1\" and revokes all contractor invite links. This cannot be undone.")
          .arg(request.title),
      QStringLiteral("Delete"), kQuoteRequestDeleteGlyph, true);
  if (!confirmed || !self) co_return;
  std::exception_ptr failure;
  try {
    co_await kestrova::deleteQuoteRequest(container_, assessment_.id, request.id);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the tab went away during the call, neither success nor failure is reported.
  if (!self) co_return;
  if (failure) {
    showErrorToast(this, QStringLiteral("Failed to delete quote request: ") + QuoteDialogBase::shownError(failure));
  } else {
    showSuccessToast(this, QStringLiteral("Quote request deleted"));
  }
}

}  // namespace kestrova
