/*
 * Builds the claims list for one page of events: a table with a header when wide, a column of
 * cards when narrow, and page controls below in both. The constructor does the building from
 * page_, and a page that is loading keeps its rows in view under a translucent layer. The widgets
 * fetch nothing themselves: clicks go out through the callbacks in ClaimsListActions, and an unset
 * callback makes the click do nothing. Pages are counted from 0 inside and shown from 1.
 */
#include "kestrova/screens/claims/paginated_claims_list.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/claims/claim_view_rules.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

const brenk::ColorScheme& listScheme() { return brenk::currentTheme().colorScheme; }

// A translucent surface layer with a spinner over the list while another page loads.
class LoadingLayer : public QWidget {
 public:
  explicit LoadingLayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("claimsLoadingLayer"));
    // Lets the widget paint the background given in its style sheet. At 0.7 opacity the rows below
    // show through; being on top, the layer also receives the clicks that would otherwise reach
    // them.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#claimsLoadingLayer { background: %1; }")
                      .arg(cssColor(faded(listScheme().surface, 0.7))));
    auto* column = new QVBoxLayout(this);
    column->addWidget(pageSpinner(this));
  }
};

QScrollArea* listScroller(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget, which turns the fill on. setWidget also makes content a child of the
  // scroll area, which is why buildTable and buildCards can create it with no parent.
  content->setAutoFillBackground(false);
  return scroll;
}

// An icon, a caption and the value on one line.
QWidget* labelledValue(char16_t glyph, const QString& caption, const QString& value, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(pageIcon(glyph, listScheme().onSurfaceVariant, 16, box));
  row->addWidget(pageText(caption + QStringLiteral(":"), 12, 400, listScheme().onSurfaceVariant, box));
  auto* text = pageText(value, 13, 500, listScheme().onSurface, box);
  text->setObjectName(QStringLiteral("claimValue"));
  text->setMinimumWidth(0);
  // Ignored and a minimum of 0 let the value shrink below the width of its text, so two of these
  // fit side by side on a card. A value that is too long is cut off while the caption keeps its
  // width.
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(text, 1);
  return box;
}

}  // namespace

PaginatedClaimsList::PaginatedClaimsList(PaginatedEventsResult page, bool narrow, ClaimsListActions actions,
                                         QWidget* parent)
    : brenk::AppCard(parent), page_(std::move(page)), narrow_(narrow), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("paginatedClaimsList"));
  // The card has no padding, so the dividers run from edge to edge; the header, the list and the
  // controls set their own margins.
  setPadding(QMargins(0, 0, 0, 0));
  QVBoxLayout* column = contentLayout();
  column->setSpacing(0);
  if (!narrow_) {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(pageText(QStringLiteral("Claims"), 18, 700, listScheme().onSurface, header));
    titles->addWidget(pageText(QStringLiteral("View and manage all your claims in one place."), 13, 400,
                               listScheme().onSurfaceVariant, header));
    row->addLayout(titles, 1);
    auto* refresh = pageIconButton(PageGlyph::refresh, QStringLiteral("Refresh"), listScheme().onSurfaceVariant, 22, header);
    refresh->setObjectName(QStringLiteral("claimsRefresh"));
    connect(refresh, &QToolButton::clicked, this, [this] {
      if (actions_.refresh) actions_.refresh();
    });
    row->addWidget(refresh);
    column->addWidget(header);
    column->addWidget(pageDivider(Qt::Horizontal, this));
  }
  auto* body = new QWidget(this);
  auto* stack = new QStackedLayout(body);
  // StackAll shows the list and the loading layer together; the default mode would hide the list
  // while the layer is current.
  stack->setStackingMode(QStackedLayout::StackAll);
  QWidget* list = narrow_ ? buildCards(body) : buildTable(body);
  stack->addWidget(list);
  if (page_.isLoading) {
    auto* layer = new LoadingLayer(body);
    stack->addWidget(layer);
    // The current widget is raised to the top. Without this the list, added first, would remain
    // current and lie above the layer.
    stack->setCurrentWidget(layer);
  }
  column->addWidget(body, 1);
  column->addWidget(pageDivider(Qt::Horizontal, this));
  column->addWidget(buildPageControls(this));
}

QWidget* PaginatedClaimsList::buildTable(QWidget* parent) {
  auto* content = new QWidget;
  auto* grid = new QGridLayout(content);
  grid->setContentsMargins(20, 8, 20, 8);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(0);
  // The columns share 3 + 2 + 2 + 2 + 2 = 11 parts: of 1100 free pixels the address gets 300 and
  // the others 200 each, unless a cell needs more.
  const int stretches[] = {3, 2, 2, 2, 2};
  const char* const headings[] = {"Property Address", "Claim Number", "Date of Claim", "Status", "Actions"};
  for (int c = 0; c < 5; ++c) {
    grid->setColumnStretch(c, stretches[c]);
    auto* heading = pageText(QLatin1String(headings[c]), 13, 700, listScheme().onSurface, content);
    heading->setContentsMargins(0, 10, 0, 10);
    // A heading breaks between its words before it widens its column past the window.
    heading->setWordWrap(true);
    grid->addWidget(heading, 0, c);
  }
  // Row 0 holds the headings. A claim then takes two rows, a divider and its cells: rows 1 and 2
  // for the first claim, 3 and 4 for the second. The row++ below steps from divider to cells, and
  // the ++row at the end steps to the next divider.
  int row = 1;
  for (const auto& event : page_.events) {
    auto* line = pageDivider(Qt::Horizontal, content);
    grid->addWidget(line, row++, 0, 1, 5);
    auto* address = new QWidget(content);
    auto* addressColumn = new QVBoxLayout(address);
    addressColumn->setContentsMargins(0, 10, 0, 10);
    addressColumn->setSpacing(2);
    auto* addressText = pageText(claims::displayAddress(*event), 14, 500, listScheme().onSurface, address);
    addressText->setWordWrap(true);
    addressColumn->addWidget(addressText);
    if (event->name && !event->name->isEmpty()) {
      auto* name = pageText(*event->name, 12, 400, listScheme().onSurfaceVariant, address);
      name->setWordWrap(true);
      addressColumn->addWidget(name);
    }
    grid->addWidget(address, row, 0);
    // A claim without a number shows its id, which is longer than the column on a narrow window.
    auto* number = pageElidedText(claims::displayClaimNumber(*event), 13, 400, listScheme().onSurface, content);
    number->setObjectName(QStringLiteral("claimNumber"));
    grid->addWidget(number, row, 1);
    grid->addWidget(pageText(claims::displayDate(*event), 13, 400, listScheme().onSurface, content), row, 2);
    auto* status = pageText(claims::displayStatus(*event), 12, 600, listScheme().onSurfaceVariant, content);
    status->setObjectName(QStringLiteral("claimStatus"));
    grid->addWidget(status, row, 3);
    auto* actionsBox = new QWidget(content);
    auto* actionsRow = new QHBoxLayout(actionsBox);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(4);
    auto* create = pageButton(QStringLiteral("Create Assessment"), "filled", PageGlyph::add, actionsBox);
    create->setObjectName(QStringLiteral("claimCreateAssessment"));
    QFont small = create->font();
    small.setPixelSize(12);
    create->setFont(small);
    // event is captured by value, so the handler has its own shared pointer and does not depend on
    // the loop's reference. With this as the receiver, the connection ends when the list is
    // destroyed.
    connect(create, &QPushButton::clicked, this, [this, event] {
      if (actions_.createAssessment) actions_.createAssessment(event);
    });
    actionsRow->addWidget(create);
    auto* view = pageIconButton(PageGlyph::visibility, QStringLiteral("View details"), listScheme().primary, 20, actionsBox);
    view->setObjectName(QStringLiteral("claimViewDetails"));
    connect(view, &QToolButton::clicked, this, [this, event] {
      if (actions_.openEvent) actions_.openEvent(event);
    });
    actionsRow->addWidget(view);
    actionsRow->addStretch(1);
    grid->addWidget(actionsBox, row, 4);
    ++row;
  }
  // row is now one past the last claim: 5 after two claims, 1 for an empty page. This empty row
  // takes the spare height, so a short page stays packed at the top.
  grid->setRowStretch(row, 1);
  return listScroller(content, parent);
}

QWidget* PaginatedClaimsList::buildCards(QWidget* parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(12);
  for (const auto& event : page_.events) column->addWidget(new ClaimCardMobile(event, actions_, content));
  column->addStretch(1);
  return listScroller(content, parent);
}

// Both branches must leave their buttons in previous_ and next_, because the shared code at the
// end names, enables and connects them through these members.
QWidget* PaginatedClaimsList::buildPageControls(QWidget* parent) {
  const auto& pagination = page_.pagination;
  const int p = pagination.currentPage;
  // Counts the claims present, not a page size, so a short last page gives pageSummary and
  // pageRange its true count.
  const int shown = static_cast<int>(page_.events.size());
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("claimsPageControls"));
  // Page 0 has nothing before it. Both buttons are off during a load, so a second page change
  // cannot be started from here before the first has ended.
  const bool canPrevious = p >= 1 && !page_.isLoading;
  const bool canNext = pagination.hasMore && !page_.isLoading;
  if (!narrow_) {
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 10, 20, 10);
    auto* summary = pageText(claims::pageSummary(p, shown, static_cast<int>(pagination.totalItems)), 13, 400,
                             listScheme().onSurfaceVariant, box);
    summary->setObjectName(QStringLiteral("claimsPageSummary"));
    row->addWidget(summary);
    row->addStretch(1);
    previous_ = pageButton(QStringLiteral("Previous"), "text", 0, box);
    next_ = pageButton(QStringLiteral("Next"), "text", 0, box);
    auto* number = pageText(QStringLiteral("Page %1").arg(p + 1), 13, 500, listScheme().onSurface, box);
    number->setObjectName(QStringLiteral("claimsPageNumber"));
    number->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 6px; padding: 4px 10px;")
                              .arg(cssColor(listScheme().onSurface), cssColor(listScheme().outlineVariant)));
    row->addWidget(previous_);
    row->addWidget(number);
    row->addWidget(next_);
  } else {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    auto* number = pageText(QStringLiteral("Page %1").arg(p + 1), 12, 400, listScheme().onSurfaceVariant, box);
    number->setObjectName(QStringLiteral("claimsPageNumber"));
    column->addWidget(number, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignCenter);
    previous_ = new QPushButton(box);
    next_ = new QPushButton(box);
    for (auto [button, glyph, tip] : {std::tuple{previous_, PageGlyph::chevronLeft, "Previous"},
                                      std::tuple{next_, PageGlyph::chevronRight, "Next"}}) {
      // The wide branch passes this kind to pageButton; these buttons are created directly, so
      // they are given it here.
      button->setProperty("buttonKind", QStringLiteral("text"));
      // The colour is passed as a member of the scheme and not as a value, so it can be looked up
      // in whichever theme is current.
      brenk::setThemedGlyph(button, glyph, &brenk::ColorScheme::primary, 22);
      button->setToolTip(QLatin1String(tip));
      button->setFixedSize(40, 36);
    }
    const claims::PageRange range = claims::pageRange(p, shown);
    row->addWidget(previous_);
    row->addWidget(pageText(QStringLiteral("%1-%2").arg(range.first).arg(range.last), 13, 500, listScheme().onSurface, box));
    row->addWidget(next_);
    column->addLayout(row);
  }
  previous_->setObjectName(QStringLiteral("claimsPrevious"));
  next_->setObjectName(QStringLiteral("claimsNext"));
  previous_->setEnabled(canPrevious);
  next_->setEnabled(canNext);
  connect(previous_, &QPushButton::clicked, this, [this] {
    if (actions_.previousPage) actions_.previousPage();
  });
  connect(next_, &QPushButton::clicked, this, [this] {
    if (actions_.nextPage) actions_.nextPage();
  });
  return box;
}

ClaimCardMobile::ClaimCardMobile(std::shared_ptr<brenk::Event> event, ClaimsListActions actions, QWidget* parent)
    : brenk::AppCard(parent) {
  setObjectName(QStringLiteral("claimCardMobile"));
  setInteractive(true);
  // The card's handlers hold copies of actions and event. References to the constructor's
  // parameters would dangle once it returns, and the copied pointer keeps the claim alive for
  // later clicks.
  connect(this, &brenk::AppCard::tapped, this, [actions, event] {
    if (actions.openEvent) actions.openEvent(event);
  });
  QVBoxLayout* column = contentLayout();
  column->setSpacing(10);
  auto* top = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* address = pageText(claims::displayAddress(*event), 15, 600, listScheme().onSurface, this);
  address->setWordWrap(true);
  // Leaves room for two lines and 2 pixels more: a line spacing of 20 caps the height at 42.
  // Further lines are cut off, so a long address cannot stretch the card.
  address->setMaximumHeight(address->fontMetrics().lineSpacing() * 2 + 2);
  titles->addWidget(address);
  if (event->name && !event->name->isEmpty()) {
    auto* name = pageText(*event->name, 13, 400, listScheme().onSurfaceVariant, this);
    name->setWordWrap(true);
    // The same cap, worked out from the name's own font: a line spacing of 17 gives 36.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    titles->addWidget(name);
  }
  top->addLayout(titles, 1);
  auto* more = pageIconButton(PageGlyph::moreVert, QStringLiteral("Claim actions"), listScheme().onSurfaceVariant, 20, this);
  more->setObjectName(QStringLiteral("claimCardMenu"));
  // The menu opens on the press, as the button has no click action of its own.
  more->setPopupMode(QToolButton::InstantPopup);
  // setMenu does not take ownership, so the menu gets the button as its parent and is deleted with
  // it.
  auto* menu = new QMenu(more);
  menu->addAction(QStringLiteral("Create Assessment"), this, [actions, event] {
    if (actions.createAssessment) actions.createAssessment(event);
  });
  menu->addAction(QStringLiteral("View Details"), this, [actions, event] {
    if (actions.openEvent) actions.openEvent(event);
  });
  more->setMenu(menu);
  top->addWidget(more, 0, Qt::AlignTop);
  column->addLayout(top);
  column->addWidget(pageDivider(Qt::Horizontal, this));
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  // Equal stretches give the number and the date the same share of the line, and their values
  // ignore the text width, so a long number does not squeeze the date.
  pair->addWidget(labelledValue(PageGlyph::tag, QStringLiteral("Claim Number"), claims::displayClaimNumber(*event), this), 1);
  pair->addWidget(labelledValue(PageGlyph::calendar, QStringLiteral("Date"), claims::displayDate(*event), this), 1);
  column->addLayout(pair);
  column->addWidget(labelledValue(PageGlyph::info, QStringLiteral("Status"), claims::displayStatus(*event), this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* create = pageButton(QStringLiteral("Create Assessment"), "filled", 0, this);
  create->setObjectName(QStringLiteral("claimCreateAssessment"));
  // Leads to the same callback as the menu entry of that name, so a change to one belongs in the
  // other too.
  connect(create, &QPushButton::clicked, this, [actions, event] {
    if (actions.createAssessment) actions.createAssessment(event);
  });
  auto* view = pageButton(QStringLiteral("View Details"), "outlined", 0, this);
  view->setObjectName(QStringLiteral("claimViewDetails"));
  connect(view, &QPushButton::clicked, this, [actions, event] {
    if (actions.openEvent) actions.openEvent(event);
  });
  buttons->addWidget(create);
  buttons->addWidget(view);
  column->addLayout(buttons);
}

}  // namespace kestrova
