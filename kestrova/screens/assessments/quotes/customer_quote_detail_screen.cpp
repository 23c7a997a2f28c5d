/*
 * Shows one customer quote of an assessment as a scrolling column of cards and runs the actions
 * its status allows. The constructor subscribes to the quote's provider; each value goes to
 * present(), which picks the content, error or loading page, and rebuildContent() makes the cards
 * anew from the quote, busy_ and linkedProject_. Buttons spawn coroutines that call the quote
 * services and report by toast, and setBusy() brackets the service call by rebuilding the cards.
 * An accepted quote also gets its linked project loaded, separately from the quote itself.
 * Coroutines that use the screen after a wait hold a QPointer to it and test it first, since the
 * screen may be destroyed meanwhile.
 */
#include "kestrova/screens/assessments/quotes/customer_quote_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/screens/assessments/quotes/quote_view_parts.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/services/providers/customer_quote_providers.h"
#include "kestrova/services/quotes/quote_pricing.h"
#include "kestrova/services/utils/clipboard.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/customer_quote_presentation.h"
#include "kestrova/widgets/shared/quote_dialog_base.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

const brenk::ColorScheme& customerScheme() { return brenk::currentTheme().colorScheme; }

// Guards the dereferences of optional text below: true means the value is set and has at least one
// character. Text made of spaces alone still counts.
bool customerText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// A card tinted with a colour of the theme.
QuoteDecoratedBox* customerTintedCard(QColor brenk::ColorScheme::*color, const QString& name) {
  // The colour is passed as a pointer to member and looked up in the theme given to the callback,
  // so the tint isn't tied to the colour value at the time of this call.
  auto* card = quoteTintedCard([color](const brenk::ThemeData& theme) { return theme.colorScheme.*color; });
  card->setObjectName(name);
  return card;
}

// The title row at the top of a card: the glyph and the bold text in `color`, then room for
// what the card puts at the right.
struct CustomerCardTitle {
  // Ends in a stretch, so a widget added later lands at the right edge, as the scope card's total
  // does.
  QHBoxLayout* row;
  // Returned so that the caller can name or recolour the text without touching the icon.
  QLabel* label;
};

// Appends the row to the card's content layout at once, so call it before adding what belongs
// below the title.
CustomerCardTitle addCustomerCardTitle(QuoteDecoratedBox* card, char16_t glyph, const QString& text,
                                       const QColor& color) {
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  row->addWidget(pageIcon(glyph, color, 18, card));
  auto* label = pageText(text, 14, 700, color, card);
  row->addWidget(label);
  row->addStretch(1);
  card->contentLayout()->addLayout(row);
  return {row, label};
}

// The thin line below a card's title row.
void addCustomerCardDivider(QuoteDecoratedBox* card) {
  auto* divider = new QFrame(card);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(customerScheme().outlineVariant.name()));
  card->contentLayout()->addWidget(divider);
}

// A small muted icon and text of the header's meta row.
QWidget* metaChip(char16_t glyph, const QString& text, const QString& name, QWidget* parent) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* chip = new QWidget(parent);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(pageIcon(glyph, cs.onSurfaceVariant, 14, chip));
  auto* label = pageText(text, 12, 400, cs.onSurfaceVariant, chip);
  label->setObjectName(name);
  row->addWidget(label);
  return chip;
}

// Appends the tree depth first, each parent ahead of its children: A with children B and C, C with
// child D, then E gives A, B, C, D, E. It adds to `out` without clearing it.
void flattenCustomerScope(const QList<std::shared_ptr<brenk::LineItem>>& items,
                          QList<std::shared_ptr<brenk::LineItem>>& out) {
  for (const auto& item : items) {
    // A null entry is dropped here, before its children would be read through it.
    if (!item) continue;
    out << item;
    flattenCustomerScope(item->childLineItems, out);
  }
}

}  // namespace

// Builds the app bar and the pages before it subscribes, because the callback's present() uses
// both.
CustomerQuoteDetailScreen::CustomerQuoteDetailScreen(brenk::ProviderContainer& container, Inputs inputs,
                                                     QuoteScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), inputs_(std::move(inputs)), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("customerQuoteDetailScreen"));
  const QuoteScreenFrame frame = addQuoteScreenFrame(this, QStringLiteral("Refresh"), navigation_);
  appBar_ = frame.appBar;
  connect(appBar_, &QuoteAppBar::refreshPressed, this, &CustomerQuoteDetailScreen::refresh);
  pages_ = new QuoteScreenPages(QStringLiteral("customerQuoteScroll"), this);
  frame.column->addWidget(pages_, 1);

  // Gives present() and quote() a defined state until the provider delivers a value.
  value_ = brenk::AsyncValue<brenk::CustomerQuote>::loading();
  hold_ = container_.listen(
      customerQuoteDetailProvider(CustomerQuoteKey{inputs_.assessmentId, inputs_.customerQuoteId}), this,
      [this](const brenk::AsyncValue<brenk::CustomerQuote>& value) {
        // Comes before the project check, so that maybeLoadLinkedProject() tests the status of the
        // value that has just arrived.
        present(value);
        // A quote that is (or becomes) accepted gets its project loaded once.
        if (linkedProject_.loading) maybeLoadLinkedProject();
      },
      true);
}

CustomerQuoteDetailScreen::~CustomerQuoteDetailScreen() = default;

// Starts the project load after the first show. Hiding and showing the screen again does nothing
// more, as firstShown_ stays set.
void CustomerQuoteDetailScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (firstShown_) return;
  firstShown_ = true;
  QPointer<CustomerQuoteDetailScreen> self(this);
  // A zero timer puts the load off until control is back in the event loop, after this show event
  // has been handled.
  QTimer::singleShot(0, this, [self] {
    if (self) self->maybeLoadLinkedProject();
  });
}

// Called both from the subscription and after the first show, in either order. It does nothing
// until there is a quote and its status is accepted, so a quote that is sent now and accepted
// after a refresh starts its load then.
void CustomerQuoteDetailScreen::maybeLoadLinkedProject() {
  const brenk::CustomerQuote* shown = quote();
  if (projectLoadStarted_ || !shown || shown->status != brenk::CustomerQuoteStatus::accepted) return;
  // Set before the coroutine is spawned, so that the second trigger finds it set and doesn't start
  // a second load.
  projectLoadStarted_ = true;
  brenk::spawn(loadLinkedProject());
}

// Ends in one of three states that buildLinkedProjectCard() tells apart: a project, no project, or
// a failure. Each leaves the loading flag false, which also stops the subscription callback from
// asking again.
QCoro::Task<> CustomerQuoteDetailScreen::loadLinkedProject() {
  QPointer<CustomerQuoteDetailScreen> self(this);
  try {
    std::optional<brenk::LinkedProjectSummary> project = co_await fetchLinkedProject(container_, inputs_.assessmentId);
    // The screen can be gone once the wait ends, and every member access below needs it alive.
    if (!self) co_return;
    // An empty result is a success: the card then offers to create a project instead of showing
    // the failure text.
    linkedProject_ = {false, false, std::move(project)};
  } catch (...) {
    // The text is taken inside the handler, where std::current_exception() still refers to the
    // caught error.
    const QString text = brenk::errorText(std::current_exception());
    if (!self) co_return;
    linkedProject_ = {false, true, std::nullopt};
    brenk::logWarning(QStringLiteral("fetchLinkedProject error: ") + text);
  }
  rebuildContent();
}

// Chooses the page in order of preference: content whenever quote() has something to show, then
// the error, then loading. An error that arrives while a quote can be shown therefore doesn't
// replace the cards with the error page.
void CustomerQuoteDetailScreen::present(const brenk::AsyncValue<brenk::CustomerQuote>& value) {
  value_ = value;
  const brenk::CustomerQuote* shown = quote();
  // The summary handed in by the opener wins, then the loaded quote's title, then the fixed text.
  // With a summary the title stays the same before and after loading.
  appBar_->setTitle(inputs_.summary ? inputs_.summary->title
                    : value_.valueOrNull() ? value_.valueOrNull()->title
                                           : QStringLiteral("Customer Quote"));
  appBar_->setLoading(value_.isLoading());
  if (shown) {
    // During a reload the existing cards are kept, so they aren't rebuilt for a value that is
    // still on its way. The first time there are none, and they are built even while loading.
    if (!value_.isLoading() || !content_) rebuildContent();
    pages_->showContent();
    return;
  }
  // A value can carry an error and be loading at once, as during a retry; that case falls through
  // to the loading page.
  if (value_.hasError() && !value_.isLoading()) {
    pages_->showError(QStringLiteral("Failed to load customer quote"), value_.errorText(), [this] {
      // Retrying invalidates the same key the constructor listens to, so the new result comes back
      // through present().
      container_.invalidate(customerQuoteDetailProvider(CustomerQuoteKey{inputs_.assessmentId, inputs_.customerQuoteId}));
    });
    return;
  }
  pages_->showLoading();
}

// Doesn't wait for the new value: the toast appears right away, and the result arrives through the
// subscription. The key has to equal the one the constructor listens to.
void CustomerQuoteDetailScreen::refresh() {
  container_.invalidate(customerQuoteDetailProvider(CustomerQuoteKey{inputs_.assessmentId, inputs_.customerQuoteId}));
  showInfoToast(this, QStringLiteral("Refreshing…"));
}

// Buttons take their enabled state and spinner from busy_ when they are built, so changing the
// flag needs a rebuild to be seen. After a wait, callers must check that the screen still exists
// before calling this.
void CustomerQuoteDetailScreen::setBusy(bool busy) {
  busy_ = busy;
  rebuildContent();
}

// Replaces the whole column instead of updating widgets in place, so anything the cards show must
// come from the quote or a member. Pointers to the old cards' widgets mustn't be kept across a
// call.
void CustomerQuoteDetailScreen::rebuildContent() {
  const brenk::CustomerQuote* shown = quote();
  // Without a quote nothing is touched, which lets setBusy() and the project load call this at any
  // time.
  if (!shown) return;
  const brenk::CustomerQuote& quote = *shown;
  // Read before the old content is replaced, then handed to replaceContent() along with the new
  // column.
  const int scrolled = pages_->scrollPosition();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("customerQuoteContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 24);
  column->setSpacing(12);
  column->addWidget(buildHeaderCard(quote));
  using Status = brenk::CustomerQuoteStatus;
  // The status decides the cards between the header and the files. A sent quote with a link gets
  // the link and actions cards, an accepted one the project and actions cards, and a declined one
  // with an empty reason just the actions card. Any other status goes straight from header to
  // files.
  if (quote.status == Status::sent && customerText(quote.link)) column->addWidget(buildShareLinkCard(quote));
  if (quote.status == Status::declined && customerText(quote.declineReason)) {
    column->addWidget(buildDeclineReasonCard(quote));
  }
  if (quote.status == Status::accepted) column->addWidget(buildLinkedProjectCard());
  if (quote.status == Status::sent || quote.status == Status::accepted || quote.status == Status::declined) {
    column->addWidget(buildActionsCard(quote));
  }
  column->addWidget(buildAttachmentsCard(quote));
  column->addWidget(buildScopeCard(quote));
  column->addStretch(1);
  // present() tests this to know whether cards have been built yet.
  content_ = content;
  pages_->replaceContent(content, scrolled);
}

QWidget* CustomerQuoteDetailScreen::buildHeaderCard(const brenk::CustomerQuote& quote) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("customerQuoteHeader"));
  auto* titleRow = new QHBoxLayout();
  auto* title = new QuoteElidedLabel(quote.title, 17, 700, cs.onSurface, card);
  title->setObjectName(QStringLiteral("headerTitle"));
  titleRow->addWidget(title, 1);
  QWidget* pill = new CustomerQuoteStatusPill(quote.status, card);
  pill->setObjectName(QStringLiteral("customerQuoteStatus"));
  titleRow->addWidget(pill);
  card->contentLayout()->addLayout(titleRow);

  auto* customerRow = new QHBoxLayout();
  customerRow->setSpacing(6);
  customerRow->addWidget(pageIcon(QuoteGlyph::person, cs.onSurfaceVariant, 14, card));
  auto* customer = pageText(quote.customerName, 12, 600, cs.onSurfaceVariant, card);
  customer->setObjectName(QStringLiteral("customerName"));
  customerRow->addWidget(customer);
  // The separator dot belongs to the email text, so a missing or empty address leaves no stray dot
  // behind the name.
  if (customerText(quote.customerEmail)) {
    auto* email = pageText(QStringLiteral("· ") + *quote.customerEmail, 12, 400, cs.onSurfaceVariant, card);
    email->setObjectName(QStringLiteral("customerEmail"));
    customerRow->addWidget(email);
  }
  customerRow->addStretch(1);
  card->contentLayout()->addLayout(customerRow);

  auto* meta = new QWidget(card);
  meta->setObjectName(QStringLiteral("customerQuoteMeta"));
  auto* flow = new brenk::FlowLayout(14, 6, meta);
  flow->addWidget(metaChip(QuoteGlyph::calendar, QStringLiteral("Created ") + quotes::formatQuoteDate(quote.createdAt),
                           QStringLiteral("metaCreated"), meta));
  flow->addWidget(metaChip(QuoteGlyph::history, QStringLiteral("Rev %1").arg(quote.revision), QStringLiteral("metaRevision"), meta));
  // Tests whether an amount is set, not its size: a total of 0 still gets its chip. The sent and
  // responded dates below work the same way, so the row grows as the quote moves on.
  if (quote.totalAmount) {
    flow->addWidget(metaChip(QuoteGlyph::money, customerQuoteAmountText(*quote.totalAmount, quote.currency),
                             QStringLiteral("metaTotal"), meta));
  }
  if (quote.sentAt) {
    flow->addWidget(metaChip(QuoteGlyph::send, QStringLiteral("Sent ") + quotes::formatQuoteDate(*quote.sentAt),
                             QStringLiteral("metaSent"), meta));
  }
  if (quote.respondedAt) {
    flow->addWidget(metaChip(QuoteGlyph::check, QStringLiteral("Responded ") + quotes::formatQuoteDate(*quote.respondedAt),
                             QStringLiteral("metaResponded"), meta));
  }
  card->contentLayout()->addWidget(meta);
  if (customerText(quote.notes)) {
    auto* notes = pageText(*quote.notes, 13, 400, cs.onSurface, card);
    notes->setObjectName(QStringLiteral("headerNotes"));
    notes->setWordWrap(true);
    card->contentLayout()->addWidget(notes);
  }
  return card;
}

// Needs a quote whose link is set, because it is dereferenced unchecked; rebuildContent() tests
// that before calling.
QWidget* CustomerQuoteDetailScreen::buildShareLinkCard(const brenk::CustomerQuote& quote) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = customerTintedCard(&brenk::ColorScheme::primaryContainer, QStringLiteral("customerLinkCard"));
  // The title helper colours icon and text alike, so the text is set to the surface colour
  // afterwards and the icon alone keeps the primary colour.
  addCustomerCardTitle(card, QuoteGlyph::link, QStringLiteral("Customer link"), cs.primary)
      .label->setStyleSheet(QStringLiteral("color: %1;").arg(cs.onSurface.name()));
  auto* link = pageText(*quote.link, 12, 400, cs.onSurfaceVariant, card);
  link->setObjectName(QStringLiteral("customerLink"));
  QFont mono = link->font();
  mono.setFamily(QStringLiteral("monospace"));
  link->setFont(mono);
  link->setWordWrap(true);
  // Lets the user select the link by mouse, apart from the button below.
  link->setTextInteractionFlags(Qt::TextSelectableByMouse);
  card->contentLayout()->addWidget(link);
  auto* copy = quoteButton(QStringLiteral("Copy link"), QuoteGlyph::copy, QStringLiteral("outlined"), card);
  copy->setObjectName(QStringLiteral("copyCustomerLink"));
  connect(copy, &QPushButton::clicked, this, [this] { brenk::spawn(copyLink()); });
  card->contentLayout()->addWidget(copy, 0, Qt::AlignLeft);
  return card;
}

// As with the link card, the caller must have checked that the reason is set and not empty.
QWidget* CustomerQuoteDetailScreen::buildDeclineReasonCard(const brenk::CustomerQuote& quote) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = customerTintedCard(&brenk::ColorScheme::errorContainer, QStringLiteral("declineReasonCard"));
  addCustomerCardTitle(card, QuoteGlyph::alert, QStringLiteral("Decline reason"), cs.error);
  auto* reason = pageText(*quote.declineReason, 13, 400, cs.onSurface, card);
  reason->setObjectName(QStringLiteral("declineReason"));
  reason->setWordWrap(true);
  card->contentLayout()->addWidget(reason);
  return card;
}

// Takes no quote: everything shown comes from linkedProject_ and busy_. The tests run in the order
// loading, failed, no project, and each returns, so the code after them can rely on a project
// being there.
QWidget* CustomerQuoteDetailScreen::buildLinkedProjectCard() {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = customerTintedCard(&brenk::ColorScheme::tertiaryContainer, QStringLiteral("linkedProjectCard"));
  // Falls back to the secondary colour when the scheme has no valid tertiary one.
  const QColor accent = cs.tertiary.isValid() ? cs.tertiary : cs.secondary;
  addCustomerCardTitle(card, QuoteGlyph::work, QStringLiteral("Linked project"), accent);
  if (linkedProject_.loading) {
    auto* spinner = quoteLoadingView(card);
    spinner->setObjectName(QStringLiteral("linkedProjectLoading"));
    spinner->setFixedHeight(48);
    card->contentLayout()->addWidget(spinner);
    return card;
  }
  if (linkedProject_.failed) {
    auto* failed = pageText(QStringLiteral("Could not load project info."), 13, 400, cs.error, card);
    failed->setObjectName(QStringLiteral("linkedProjectFailed"));
    card->contentLayout()->addWidget(failed);
    return card;
  }
  if (!linkedProject_.project) {
    auto* none = pageText(QStringLiteral("No project linked yet. Create one from this assessment."), 13, 400,
                          cs.onSurfaceVariant, card);
    none->setObjectName(QStringLiteral("noLinkedProject"));
    none->setWordWrap(true);
    card->contentLayout()->addWidget(none);
    // While busy the icon is left out and a spinner takes its place; the resend and modification
    // buttons do the same.
    auto* create = quoteButton(QStringLiteral("Create project"), busy_ ? char16_t(0) : QuoteGlyph::add,
                               QStringLiteral("filled"), card);
    create->setObjectName(QStringLiteral("createProject"));
    create->setEnabled(!busy_);
    if (busy_) addButtonSpinner(create);
    connect(create, &QPushButton::clicked, this, [this] { brenk::spawn(handleCreateProject()); });
    card->contentLayout()->addWidget(create, 0, Qt::AlignLeft);
    return card;
  }
  const brenk::LinkedProjectSummary& project = *linkedProject_.project;
  auto* name = pageText(project.name, 14, 600, cs.onSurface, card);
  name->setObjectName(QStringLiteral("linkedProjectName"));
  card->contentLayout()->addWidget(name);
  if (customerText(project.description)) {
    // Cuts the text at 1040 pixels, two lines of 520, measured in the font of the project name.
    auto* description = pageText(QFontMetrics(name->font()).elidedText(*project.description, Qt::ElideRight, 2 * 520),
                                 12, 400, cs.onSurfaceVariant, card);
    description->setObjectName(QStringLiteral("linkedProjectDescription"));
    description->setWordWrap(true);
    // Caps the label at two lines plus 2 pixels: with a line spacing of 15 the limit is 32. This
    // bounds the height when the card is narrow and the shortened text wraps onto more lines.
    description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
    card->contentLayout()->addWidget(description);
  }
  auto* view = quoteButton(QStringLiteral("View project"), QuoteGlyph::openInNew, QStringLiteral("tonal"), card);
  view->setObjectName(QStringLiteral("viewProject"));
  view->setEnabled(!busy_);
  // Copied for the click handler, because linkedProject_ can be assigned anew while the button
  // exists.
  const QString id = project.id;
  connect(view, &QPushButton::clicked, this, [this, id] { openProject(id); });
  card->contentLayout()->addWidget(view, 0, Qt::AlignLeft);
  return card;
}

// Called for sent, accepted and declined quotes. Sent gives Resend, Send modification and Cancel;
// the other two give just Send modification.
QWidget* CustomerQuoteDetailScreen::buildActionsCard(const brenk::CustomerQuote& quote) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("customerQuoteActions"));
  card->contentLayout()->addWidget(pageText(QStringLiteral("Actions"), 14, 700, cs.onSurface, card));
  auto* buttons = new QWidget(card);
  auto* flow = new brenk::FlowLayout(8, 8, buttons);
  const bool sent = quote.status == brenk::CustomerQuoteStatus::sent;
  if (sent) {
    auto* resend = quoteButton(QStringLiteral("Resend"), busy_ ? char16_t(0) : QuoteGlyph::refresh,
                               QStringLiteral("tonal"), buttons);
    resend->setObjectName(QStringLiteral("resendQuote"));
    if (busy_) addButtonSpinner(resend);
    connect(resend, &QPushButton::clicked, this, [this] { brenk::spawn(handleResend()); });
    flow->addWidget(resend);
  }
  auto* revise = quoteButton(QStringLiteral("Send modification"), busy_ ? char16_t(0) : QuoteGlyph::edit,
                             QStringLiteral("filled"), buttons);
  revise->setObjectName(QStringLiteral("sendModification"));
  if (busy_) addButtonSpinner(revise);
  connect(revise, &QPushButton::clicked, this, [this] { brenk::spawn(handleRevise()); });
  flow->addWidget(revise);
  if (sent) {
    auto* cancel = quoteButton(QStringLiteral("Cancel"), QuoteGlyph::cancel, QStringLiteral("outlined"), buttons, cs.error);
    cancel->setObjectName(QStringLiteral("cancelQuote"));
    connect(cancel, &QPushButton::clicked, this, [this] { brenk::spawn(handleCancel()); });
    flow->addWidget(cancel);
  }
  // One pass sets the state of whichever buttons were added, so a new action placed directly in
  // this row is disabled during a running one too. The search stays with direct children and
  // doesn't descend into the buttons.
  for (QPushButton* button : buttons->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    button->setEnabled(!busy_);
  }
  card->contentLayout()->addWidget(buttons);
  return card;
}

QWidget* CustomerQuoteDetailScreen::buildAttachmentsCard(const brenk::CustomerQuote& quote) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("sharedFilesCard"));
  // Files and images are counted together: 2 files and 3 images give the heading "Shared files ·
  // 5".
  const qsizetype count = quote.files.size() + quote.images.size();
  addCustomerCardTitle(card, QuoteGlyph::attach, QStringLiteral("Shared files · %1").arg(count), cs.onSurface)
      .label->setObjectName(QStringLiteral("sharedFilesHeading"));
  addCustomerCardDivider(card);
  if (count == 0) {
    auto* none = pageText(QStringLiteral("No files shared with the customer."), 13, 400, cs.onSurfaceVariant, card);
    none->setObjectName(QStringLiteral("noSharedFiles"));
    card->contentLayout()->addWidget(none);
    return card;
  }
  QWidget* chips = quoteSharedFileChips(
      quote.images, quote.files, [this](const FileViewerItem& item) { navigation_.openFilePreview(item); }, card);
  card->contentLayout()->addWidget(chips);
  return card;
}

// Shows the scope read-only, with a total in the title row when the quote has one. The heading
// counts top-level items, whereas the list below is given nested ones as well: 2 items, one with 3
// children, read as 2 in the heading and 5 in the list.
QWidget* CustomerQuoteDetailScreen::buildScopeCard(const brenk::CustomerQuote& quote) {
  const brenk::ColorScheme& cs = customerScheme();
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("scopeCard"));
  const CustomerCardTitle title = addCustomerCardTitle(
      card, QuoteGlyph::list, QStringLiteral("Scope · ") + quotes::lineItemCountText(quote.lineItems.size()),
      cs.onSurface);
  title.label->setObjectName(QStringLiteral("scopeHeading"));
  if (quote.totalAmount) {
    auto* total = pageText(QStringLiteral("Total: ") + customerQuoteAmountText(*quote.totalAmount, quote.currency), 14,
                           700, cs.onSurface, card);
    total->setObjectName(QStringLiteral("scopeTotal"));
    title.row->addWidget(total);
  }
  addCustomerCardDivider(card);
  if (quote.lineItems.isEmpty()) {
    auto* none = pageText(QStringLiteral("No line items in this quote."), 13, 400, cs.onSurfaceVariant, card);
    none->setObjectName(QStringLiteral("noScopeItems"));
    card->contentLayout()->addWidget(none);
    return card;
  }
  lineitems::HierarchicalLineItemsListOptions options;
  options.embedded = true;
  options.readOnly = true;
  options.showTotals = true;
  options.showWarningFilter = false;
  options.offerReviewMode = false;
  options.showControls = true;
  bool nests = false;
  // One item with children is enough to turn the level controls on; a flat scope has no levels to
  // fold. Null entries are skipped by the test before the arrow.
  for (const auto& item : quote.lineItems) nests = nests || (item && !item->childLineItems.isEmpty());
  options.showLevelControls = nests;
  options.taxRate = quote.taxRate;
  auto* list = new lineitems::HierarchicalLineItemsList(container_, options, card);
  list->setObjectName(QStringLiteral("scopeList"));
  // The list is handed parents and children in one flat sequence, not just the top-level items.
  QList<std::shared_ptr<brenk::LineItem>> all;
  flattenCustomerScope(quote.lineItems, all);
  list->setItems(all);
  card->contentLayout()->addWidget(list);
  return card;
}

void CustomerQuoteDetailScreen::openProject(const QString& projectId) {
  // The navigation callback may be unset, in which case opening a project does nothing. An id of
  // 42 gives the path /vorta/projects/42.
  if (navigation_.push) navigation_.push(QStringLiteral("/vorta/projects/") + projectId, std::any());
}

// Opens the share dialog on the link the quote already has. Everything needed from the quote is
// copied before the wait, so a refresh during the dialog can't pull it away.
QCoro::Task<> CustomerQuoteDetailScreen::copyLink() {
  const brenk::CustomerQuote* shown = quote();
  if (!shown || !shown->link) co_return;
  const QString link = *shown->link;
  ShareLinkSection section;
  section.canChangeMode = false;
  section.initialMode = ShareLinkMode::publicLink;
  section.publicDescription = QStringLiteral("Anyone with this link can view the quote");
  section.restrictedDescription = QString();
  // Both callbacks hand back the same existing link, so neither showing nor creating a public link
  // here asks a service for a new one.
  section.createPublicLink = [link]() -> QCoro::Task<QString> { co_return QString(link); };
  section.loadInitialLink = [link]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(link); };
  ShareConfig config;
  config.title = shown->title;
  config.linkSection = std::move(section);
  auto sharing = prompts.share(this, std::move(config));
  co_await std::move(sharing);
}

// Asks first, then goes busy, resends, and finally offers the new link on the clipboard. The busy
// check at the top keeps it from starting during another action.
QCoro::Task<> CustomerQuoteDetailScreen::handleResend() {
  QPointer<CustomerQuoteDetailScreen> self(this);
  const brenk::CustomerQuote* shown = quote();
  if (!shown || busy_) co_return;
  // The email address if there is one, otherwise the customer's name. It is copied here because
  // the success toast uses it long after `shown` may have been replaced.
  const QString recipient = customerText(shown->customerEmail) ? *shown->customerEmail : shown->customerName;
  QuoteConfirmation asked{QStringLiteral("Resend quote to customer?"),
             QStringLiteral("This will rotate the share link and re-email \"%1\" with a fresh link.").arg(recipient),
             QStringLiteral("Resend")};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  // Declining leaves the screen as it was, as busy_ isn't set until the user has agreed.
  if (!confirmed || !self) co_return;
  setBusy(true);
  QString link;
  try {
    link = co_await resendCustomerQuote(container_, inputs_.assessmentId, inputs_.customerQuoteId);
  } catch (...) {
    // The handler must test the screen as well: a failed call has waited just as long as a
    // successful one.
    if (!self) co_return;
    setBusy(false);
    showErrorToast(this, QuoteDialogBase::shownError(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  setBusy(false);
  showSuccessToast(this, QStringLiteral("Quote re-sent to ") + recipient);
  // The resend has succeeded even when no link came back, so its toast is already shown and just
  // the clipboard step is skipped.
  if (link.isEmpty()) co_return;
  co_await copyToClipboard(link);
  if (self) showInfoToast(this, QStringLiteral("New link copied to clipboard"));
}

QCoro::Task<> CustomerQuoteDetailScreen::handleRevise() {
  QPointer<CustomerQuoteDetailScreen> self(this);
  if (!quote() || busy_) co_return;
  QuoteConfirmation asked{QStringLiteral("Send modification?"),
             QStringLiteral("A new revision will be created from the current quote scope and sent to the customer. The "
                            "current quote will be marked SUPERSEDED."),
             QStringLiteral("Send modification")};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  setBusy(true);
  QString link;
  try {
    // The order is fixed: sending takes the id that revising returns. If either call throws, the
    // same handler clears the busy state and shows the error.
    const QString revision = co_await reviseCustomerQuote(container_, inputs_.assessmentId, inputs_.customerQuoteId);
    link = co_await sendCustomerQuote(container_, inputs_.assessmentId, revision);
  } catch (...) {
    if (!self) co_return;
    setBusy(false);
    showErrorToast(this, QuoteDialogBase::shownError(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  setBusy(false);
  showSuccessToast(this, QStringLiteral("Modification sent to customer"));
  if (!link.isEmpty()) {
    co_await copyToClipboard(link);
    // Returns instead of merely guarding the toast, because the invalidation after this block also
    // reads members of the screen.
    if (!self) co_return;
    showInfoToast(this, QStringLiteral("New link copied to clipboard"));
  }
  // Reached with or without a link, so the assessment's list of quotes is invalidated after each
  // modification sent while the screen lives.
  container_.invalidate(customerQuotesProvider(inputs_.assessmentId));
}

QCoro::Task<> CustomerQuoteDetailScreen::handleCancel() {
  QPointer<CustomerQuoteDetailScreen> self(this);
  // The title goes into the question before the first wait, and `shown` isn't used after it.
  const brenk::CustomerQuote* shown = quote();
  if (!shown || busy_) co_return;
  QuoteConfirmation asked{QStringLiteral("Cancel quote?"),
             QStringLiteral("Cancelling \"%1\" disables the customer link and moves the quote to CANCELLED. This cannot "
                            "be undone.")
                 .arg(shown->title),
             QStringLiteral("Cancel Quote"), QStringLiteral("Keep"), true};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  setBusy(true);
  try {
    co_await cancelCustomerQuote(container_, inputs_.assessmentId, inputs_.customerQuoteId);
  } catch (...) {
    if (!self) co_return;
    setBusy(false);
    showErrorToast(this, QuoteDialogBase::shownError(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  setBusy(false);
  showSuccessToast(this, QStringLiteral("Quote cancelled"));
}

// Runs without a confirmation and needs just the assessment's id, not the quote. Setting busy
// first disables the create button until the call ends.
QCoro::Task<> CustomerQuoteDetailScreen::handleCreateProject() {
  QPointer<CustomerQuoteDetailScreen> self(this);
  if (busy_) co_return;
  setBusy(true);
  std::optional<brenk::LinkedProjectSummary> created;
  try {
    created = co_await createProjectFromAssessment(container_, inputs_.assessmentId);
  } catch (...) {
    if (!self) co_return;
    setBusy(false);
    showErrorToast(this, QuoteDialogBase::shownError(std::current_exception()));
    co_return;
  }
  if (!self) co_return;
  // The flag is cleared directly rather than through setBusy(), so that one rebuild shows both the
  // end of the action and the new project.
  busy_ = false;
  // Copied rather than moved, since the name and id of `created` are still read below.
  linkedProject_ = {false, false, created};
  rebuildContent();
  showSuccessToast(this, QStringLiteral("Project created: ") + created->name);
  openProject(created->id);
}

}  // namespace kestrova
