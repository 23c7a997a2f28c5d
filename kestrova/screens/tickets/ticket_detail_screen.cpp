/*
 * Shows one ticket, looked up by id in the list that ticketProvider holds, alone or beside a pane
 * with the ticket list when the window is wide enough. Changes of the provider or the theme, and
 * crossing the width limit while the ticket is shown, lead to rebuild(), which picks a page of the
 * stack: spinner, error, not found or content. showContent() creates the ticket's body once and
 * afterwards hands it newer records and moves it between the two layouts, so the widget and its
 * state survive. The body must leave the split view before dropSplit() deletes that view.
 */
#include "kestrova/screens/tickets/ticket_detail_screen.h"

#include "brenk_common/widgets/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/decoration_painter.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/tickets/pull_to_refresh.h"
#include "kestrova/screens/tickets/ticket_detail_body.h"
#include "kestrova/screens/tickets/ticket_grouped_list.h"
#include "kestrova/services/providers/ticket_providers.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/widgets/layouts/resizable_divider_handle.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr int kTicketBarHeight = 64;
constexpr char16_t kTicketHelpGlyph = 0xE8FD;  // help_outline
const QString kTicketListRoute = QStringLiteral("/tickets");

// The page's bar over the active appearance gradient: "Back" and the title "Ticket".
class TicketDetailAppBar : public QWidget {
 public:
  TicketDetailAppBar(brenk::ProviderContainer& container, std::function<void()> back) : container_(container) {
    setObjectName(QStringLiteral("ticketDetailAppBar"));
    setFixedHeight(kTicketBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);
    back_ = pageIconButton(PageGlyph::arrowBack, QStringLiteral("Back"), onPrimary(), 20, this);
    back_->setObjectName(QStringLiteral("ticketDetailBack"));
    connect(back_, &QToolButton::clicked, this, [back = std::move(back)] { back(); });
    row->addWidget(back_);
    // The invalid colour is only a placeholder; applyColours() sets the real one below.
    title_ = pageText(QStringLiteral("Ticket"), 20, 600, QColor(), this);
    title_->setObjectName(QStringLiteral("ticketDetailTitle"));
    row->addWidget(title_, 1);
    applyColours();
    // The callback only asks for a repaint, since paintEvent() reads the preferences afresh.
    preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { update(); });
    connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { applyColours(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto state = container_.read(uIPreferencesControllerProvider);
    // Until preferences are available, default ones supply the gradient.
    const AppUIPreferences prefs = state.valueOrNull() ? *state.valueOrNull() : AppUIPreferences();
    QPainter painter(this);
    painter.fillRect(rect(), brenk::toQGradient(prefs.getActiveGradient(), rect()));
  }

 private:
  static QColor onPrimary() { return brenk::currentTheme().colorScheme.onPrimary; }
  // Needs back_ and title_ to exist, so the constructor calls it after creating both. The title's
  // transparent background lets the gradient show through.
  void applyColours() {
    back_->setIcon(brenk::iconFontIcon(PageGlyph::arrowBack, onPrimary(), 20));
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, onPrimary());
    title_->setPalette(palette);
    title_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(onPrimary().name(QColor::HexArgb)));
    update();
  }

  brenk::ProviderContainer& container_;
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  brenk::ProviderSubscription preferences_;
};

// The list beside the ticket: the surface colour with a line at its right edge.
class TicketListPane : public QWidget {
 public:
  TicketListPane() {
    setObjectName(QStringLiteral("ticketListPane"));
    auto* column = new QVBoxLayout(this);
    // The 1 px margin on the right keeps the children off the line painted there: in a pane 300 px
    // wide it is the column at x = 299.
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& scheme = brenk::currentTheme().colorScheme;
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surface);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), scheme.outlineVariant);
  }
};

QWidget* ticketStatePage(QWidget* content) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(content);
  return page;
}

}  // namespace

// Sets the limits of both panes, but leaves listWidth_ unapplied until resizeEvent() knows a real
// width. Collapsing is off, so the list cannot be dragged shut, and the stretch factors give extra
// width to the detail pane.
TicketSplitView::TicketSplitView(QWidget* list, QWidget* detail, int listWidth, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), listWidth_(listWidth) {
  setObjectName(QStringLiteral("ticketSplitView"));
  setChildrenCollapsible(false);
  setHandleWidth(kHandle);
  list->setMinimumWidth(kListMinimum);
  list->setMaximumWidth(kListMaximum);
  detail->setMinimumWidth(kDetailMinimum);
  addWidget(list);
  addWidget(detail);
  setStretchFactor(0, 0);
  setStretchFactor(1, 1);
}

// QSplitter calls this as widgets are added. The calls made in the constructor body reach this
// override too, because the object is already a TicketSplitView by then.
QSplitterHandle* TicketSplitView::createHandle() { return new ResizableDividerHandle(orientation(), this); }

void TicketSplitView::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  // Places the panes once, at the first usable size; later resizes must not undo a position the
  // user has dragged to.
  if (placed_ || width() <= 0 || count() != 2) return;
  placed_ = true;
  // The wanted width may lie outside the limits of the list pane, so it is clamped before the rest
  // goes to the detail pane.
  const int list = std::clamp(listWidth_, kListMinimum, kListMaximum);
  setSizes({list, std::max(kDetailMinimum, width() - list - kHandle)});
}

TicketDetailScreen::TicketDetailScreen(brenk::ProviderContainer& container, AppRouter& router, QString ticketId,
                                       QWidget* parent)
    : QWidget(parent), container_(container), router_(router), routing_(shellRouting(router)),
      ticketId_(std::move(ticketId)) {
  setObjectName(QStringLiteral("ticketDetailScreen"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<TicketDetailScreen> self(this);
  column->addWidget(new TicketDetailAppBar(container_, [self] {
    if (self) self->goBack();
  }));
  // The fixed pages are created before the subscription and the first rebuild(), which switches
  // between them. The error page is made only when needed.
  pages_ = new QStackedWidget(this);
  column->addWidget(pages_, 1);

  loading_ = pageSpinner();
  pages_->addWidget(loading_);

  auto* notFound = new QWidget;
  auto* notFoundColumn = new QVBoxLayout(notFound);
  notFoundColumn->addStretch(1);
  notFoundColumn->addWidget(pageIcon(kTicketHelpGlyph, brenk::currentTheme().colorScheme.outline, 48), 0, Qt::AlignHCenter);
  notFoundColumn->addWidget(pageText(QStringLiteral("Ticket not found"), 16, 500), 0, Qt::AlignHCenter);
  QPushButton* backToList = pageButton(QStringLiteral("Back to tickets"), "text");
  backToList->setObjectName(QStringLiteral("ticketBackToTickets"));
  connect(backToList, &QPushButton::clicked, this, [this] { routing_.go(kTicketListRoute, {}); });
  notFoundColumn->addWidget(backToList, 0, Qt::AlignHCenter);
  notFoundColumn->addStretch(1);
  notFound_ = notFound;
  notFound_->setObjectName(QStringLiteral("ticketNotFound"));
  pages_->addWidget(notFound_);

  // Stays empty until showContent() puts the body or the split view into its layout.
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("ticketDetailPage"));
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  pages_->addWidget(content_);

  const auto paintBackground = [this] {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, brenk::currentTheme().scaffoldBackground);
    setPalette(palette);
  };
  paintBackground();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this, paintBackground] {
    paintBackground();
    rebuild();
  });
  // The subscription covers later changes; the direct call after it shows the state that exists
  // already.
  tickets_ = container_.listen(ticketProvider, this, [this](const auto&) { rebuild(); });
  rebuild();
}

void TicketDetailScreen::goBack() {
  // The move may replace this very page: it runs on the next turn.
  QPointer<AppRouter> router(&router_);
  // The router is the timer's context, not this screen, so the move still happens if the screen is
  // deleted first and is dropped if the router is gone.
  QTimer::singleShot(0, &router_, [router] {
    if (!router) return;
    // With no earlier page to return to, the ticket list is opened instead.
    if (router->canPop()) {
      router->pop();
    } else {
      router->go(kTicketListRoute);
    }
  });
}

void TicketDetailScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measures the window, not this widget, just as rebuild() does, so both decide alike.
  const bool wide = window()->width() >= kTwoPaneWidth;
  // On the other pages the layout can wait, because the next rebuild() measures the width again.
  if (wide != wide_ && pages_->currentWidget() == content_) rebuild();
}

void TicketDetailScreen::rebuild() {
  const auto value = container_.read(ticketProvider);
  // An error counts only once loading has ended, so a retry after a failure shows the spinner.
  if (value.hasError() && !value.isLoading()) {
    // removeWidget() does not delete the page, so the previous error page is disposed of here, and
    // at most one stays in the stack.
    if (failure_) {
      pages_->removeWidget(failure_);
      failure_->deleteLater();
    }
    QLabel* text = pageText(QStringLiteral("Error: ") + value.errorText(), 14, 400,
                            brenk::currentTheme().colorScheme.error);
    text->setObjectName(QStringLiteral("ticketDetailError"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    failure_ = ticketStatePage(text);
    pages_->addWidget(failure_);
    pages_->setCurrentWidget(failure_);
    return;
  }
  const TicketList* tickets = value.valueOrNull();
  // Loading hides the content even if an earlier list is still held. The body is only out of view,
  // not destroyed, and continues when the content page returns.
  if (value.isLoading() || !tickets) {
    pages_->setCurrentWidget(loading_);
    return;
  }
  std::shared_ptr<brenk::LineItem> ticket;
  for (const auto& entry : *tickets) {
    // Null entries are skipped, and the first match wins.
    if (entry && entry->id == ticketId_) {
      ticket = entry;
      break;
    }
  }
  if (!ticket) {
    pages_->setCurrentWidget(notFound_);
    return;
  }
  showContent(ticket, window()->width() >= kTwoPaneWidth);
  pages_->setCurrentWidget(content_);
}

void TicketDetailScreen::showContent(const std::shared_ptr<brenk::LineItem>& ticket, bool wide) {
  // The new body has no parent yet; one of the branches below puts it into a layout, which gives
  // it one.
  if (!body_) {
    body_ = new TicketDetailBody(container_, routing_, ticket);
  } else {
    body_->setTicket(ticket);
  }
  if (wide && !split_) {
    auto* pane = new TicketListPane;
    listPane_ = pane;
    detailPane_ = new QWidget;
    auto* detailColumn = new QVBoxLayout(detailPane_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    // Adding the body to this layout also takes it out of the content layout it may have been in.
    detailColumn->addWidget(body_);
    split_ = new TicketSplitView(listPane_, detailPane_, container_.read(ticketListPaneWidthProvider));
    QPointer<TicketDetailScreen> self(this);
    // setSizes() does not emit splitterMoved, so the first placement is not written back. A
    // dragged width is stored in the provider and used when the split view is next created.
    connect(split_, &QSplitter::splitterMoved, this, [self] {
      if (self && self->split_) self->container_.set(ticketListPaneWidthProvider, self->split_->sizes().value(0));
    });
    content_->layout()->addWidget(split_);
  } else if (!wide && split_) {
    // The body has to move out first: it is a descendant of the split view and would be deleted
    // with it.
    content_->layout()->addWidget(body_);
    dropSplit();
  } else if (!wide && body_->parentWidget() != content_) {
    content_->layout()->addWidget(body_);
  }
  wide_ = wide;
  if (wide_) rebuildList();
}

// Expects split_ to be set. Deletion waits for the event loop, so the view is hidden at once to
// free its room in the layout. The panes are its children, and clearing their pointers lets the
// next wide layout start anew.
void TicketDetailScreen::dropSplit() {
  split_->hide();
  split_->deleteLater();
  split_ = nullptr;
  listPane_ = nullptr;
  listBody_ = nullptr;
  detailPane_ = nullptr;
}

void TicketDetailScreen::rebuildList() {
  const auto value = container_.read(ticketProvider);
  const TicketList* tickets = value.valueOrNull();
  if (!listPane_ || !tickets) return;
  // The offset must be read before replaceBody() below swaps out the old list.
  int scrolled = 0;
  if (auto* old = listBody_ ? listBody_->findChild<TicketGroupedList*>() : nullptr) scrolled = old->verticalScrollBar()->value();
  QVBoxLayout* column = brenk::replaceBody(*listPane_, listBody_, 0);
  QPointer<TicketDetailScreen> self(this);
  auto* list = new TicketGroupedList(
      *tickets, ticketId_,
      [self](const std::shared_ptr<brenk::LineItem>& ticket) {
        // A click on the ticket already shown does nothing; another one is passed along with the
        // route.
        if (self && ticket && ticket->id != self->ticketId_) {
          self->routing_.go(QStringLiteral("/tickets/") + ticket->id, ticket);
        }
      },
      12);
  // A pull only starts the reload; its result comes back through the subscription that calls
  // rebuild().
  new PullToRefresh(list, [self] {
    if (!self) return;
    // A failed reload shows in the page's own state.
    brenk::spawnFor(self.data(), self->container_.notifier(ticketProvider).refresh(), [] {}, [](std::exception_ptr) {});
  });
  column->addWidget(list, 1);
  if (scrolled > 0) {
    QPointer<TicketGroupedList> kept(list);
    // Waits a turn because a scroll bar clamps to its range, and a list not yet laid out may have
    // none: 400 set now could end as 0. If the new list is shorter, its end is shown.
    QTimer::singleShot(0, list, [kept, scrolled] {
      if (kept) kept->verticalScrollBar()->setValue(scrolled);
    });
  }
}

}  // namespace kestrova
