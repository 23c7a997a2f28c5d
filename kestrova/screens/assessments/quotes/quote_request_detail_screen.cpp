/*
 * Shows one quote request as a scrolling page: header, shared files, scope and contractors, the
 * last either as cards or side by side. Each state of the request provider goes to present(),
 * which keeps it in value_ and chooses between content, error and loading. New data rebuilds the
 * page through rebuildContent(), while view changes and apply progress redo just the contractor
 * part through rebuildContractors(). Buttons and menu actions start coroutines that ask through
 * the prompts and call the quote operations. As the screen can be destroyed while one waits,
 * members are touched afterwards only behind a QPointer check.
 */
#include "kestrova/screens/assessments/quotes/quote_request_detail_screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/hierarchical_line_items_list.h"
#include "kestrova/screens/assessments/quotes/contractor_card.h"
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"
#include "kestrova/screens/assessments/quotes/quote_view_parts.h"
#include "kestrova/screens/files/file_viewer_item.h"
#include "kestrova/services/providers/quote_request_providers.h"
#include "kestrova/services/quotes/quote_pricing.h"
#include "kestrova/services/utils/clipboard.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/quote_attachment_picker_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr int kQuoteComparisonHeight = 600;
constexpr int kContractorGap = 12;

const brenk::ColorScheme& requestScheme() { return brenk::currentTheme().colorScheme; }

bool presentText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QLabel* cardHeading(const QString& text, QWidget* parent) {
  auto* label = pageText(text, 14, 700, requestScheme().onSurface, parent);
  label->setObjectName(QStringLiteral("cardHeading"));
  return label;
}

QLabel* mutedNote(const QString& text, const QString& name, QWidget* parent) {
  auto* label = pageText(text, 13, 400, requestScheme().onSurfaceVariant, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

// Every item of the trees, parents before their children (the line-item list takes the flat
// list and finds the children itself).
void flattenScope(const QList<std::shared_ptr<brenk::LineItem>>& items, QList<std::shared_ptr<brenk::LineItem>>& out) {
  for (const auto& item : items) {
    // A null entry is dropped. Otherwise the item goes out before its subtree, so A with child B,
    // B with child C, followed by D comes out as A, B, C, D.
    if (!item) continue;
    out << item;
    flattenScope(item->childLineItems, out);
  }
}

// Looking at the top level is enough, since any deeper nesting means that some top-level item
// already has children.
bool scopeNests(const QList<std::shared_ptr<brenk::LineItem>>& items) {
  for (const auto& item : items) {
    if (item && !item->childLineItems.isEmpty()) return true;
  }
  return false;
}

}  // namespace

QuoteRequestDetailScreen::QuoteRequestDetailScreen(brenk::ProviderContainer& container, Inputs inputs,
                                                   QuoteScreenNavigation navigation, QWidget* parent)
    : QWidget(parent), container_(container), inputs_(std::move(inputs)), navigation_(std::move(navigation)) {
  setObjectName(QStringLiteral("quoteRequestDetailScreen"));
  pickAttachments = [this](QWidget* context, QString assessmentId, QStringList files, QStringList images) {
    return QuoteAttachmentPickerDialog::show(context, container_, std::move(assessmentId), std::move(files),
                                             std::move(images));
  };
  const QuoteScreenFrame frame = addQuoteScreenFrame(this, QStringLiteral("Refresh prices"), navigation_);
  appBar_ = frame.appBar;
  auto* add = quoteButton(QStringLiteral("Add contractor"), QuoteGlyph::add, QStringLiteral("filled"), appBar_);
  add->setObjectName(QStringLiteral("addContractor"));
  connect(add, &QPushButton::clicked, this, [this] { brenk::spawn(handleAddContractor()); });
  addContractor_ = add;
  appBar_->actions()->addWidget(add);
  actions_ = new QToolButton(appBar_);
  actions_->setObjectName(QStringLiteral("quoteRequestActions"));
  actions_->setText(QStringLiteral("Actions"));
  actions_->setPopupMode(QToolButton::InstantPopup);
  actions_->setMenu(new QMenu(actions_));
  appBar_->actions()->addWidget(actions_);
  connect(appBar_, &QuoteAppBar::refreshPressed, this, &QuoteRequestDetailScreen::refreshPrices);

  pages_ = new QuoteScreenPages(QStringLiteral("quoteRequestScroll"), this);
  frame.column->addWidget(pages_, 1);

  // present() compares each new state with value_ and updates the bar, the menu and the pages, so
  // all of them are in place before listening starts.
  value_ = brenk::AsyncValue<brenk::QuoteRequest>::loading();
  hold_ = container_.listen(
      quoteRequestDetailProvider(inputs_.quoteRequestId), this,
      [this](const brenk::AsyncValue<brenk::QuoteRequest>& value) { present(value); }, true);
}

QuoteRequestDetailScreen::~QuoteRequestDetailScreen() = default;

QuoteComparisonView* QuoteRequestDetailScreen::comparisonView() const { return comparison_; }

void QuoteRequestDetailScreen::present(const brenk::AsyncValue<brenk::QuoteRequest>& value) {
  // Must be computed before value_ is overwritten, as it needs the earlier state. A reload that
  // goes from data to loading to new data rebuilds just once: while loading, with a value already
  // held and no error, all three tests are false; the new data then makes the first one true.
  const bool dataChanged = !value.isLoading() || !value_.hasValue() || value.hasError();
  value_ = value;
  // Points into value_, so it is valid only until the next state is stored. An error hides the
  // request even if the state still carries an older value.
  const brenk::QuoteRequest* request = value_.hasError() ? nullptr : value_.valueOrNull();
  // The summary's title wins whenever a summary was passed in, even after loading; the loaded
  // title comes next, and the fixed text serves until there is either.
  appBar_->setTitle(inputs_.summary ? inputs_.summary->title
                    : value_.valueOrNull() ? value_.valueOrNull()->title
                                           : QStringLiteral("Quote Request"));
  appBar_->setLoading(value_.isLoading());
  addContractor_->setVisible(request != nullptr);
  actions_->setVisible(request != nullptr);
  if (request && menuStatus_ != request->status) {
    // Made again only when the status changes: a reload while the menu runs an action must not
    // delete that action. The actions start on the next turn, after the menu has closed.
    menuStatus_ = request->status;
    QMenu* menu = actions_->menu();
    menu->clear();
    if (request->status == brenk::QuoteRequestStatus::open) {
      menu->addAction(QStringLiteral("Close"), this, [this] {
            QTimer::singleShot(0, this, [this] { brenk::spawn(handleCloseQuoteRequest()); });
          })->setObjectName(QStringLiteral("closeAction"));
    }
    QAction* remove = menu->addAction(brenk::iconFontIcon(QuoteGlyph::bin, requestScheme().error, 18),
                                      QStringLiteral("Delete"), this, [this] {
                                        QTimer::singleShot(0, this, [this] { brenk::spawn(handleDeleteQuoteRequest()); });
                                      });
    remove->setObjectName(QStringLiteral("deleteAction"));
  }
  if (request) {
    if (dataChanged || !content_) rebuildContent();
    pages_->showContent();
    return;
  }
  // An error that is being retried falls through to the loading page, so the error page and its
  // retry action appear only once the attempt has ended.
  if (value_.hasError() && !value_.isLoading()) {
    pages_->showError(QStringLiteral("Failed to load quote request"), value_.errorText(), [this] { invalidateRequest(); });
    return;
  }
  pages_->showLoading();
}

// Serves both the refresh button and the retry on the error page. It returns nothing; the new
// states come back through the listener set up in the constructor.
void QuoteRequestDetailScreen::invalidateRequest() { container_.invalidate(quoteRequestDetailProvider(inputs_.quoteRequestId)); }

void QuoteRequestDetailScreen::refreshPrices() {
  invalidateRequest();
  showInfoToast(this, QStringLiteral("Refreshing contractor prices…"));
}

void QuoteRequestDetailScreen::rebuildContent() {
  const brenk::QuoteRequest& request = *value_.valueOrNull();
  // The comparison keeps its own state across rebuilds: take it out before the old page goes.
  if (comparison_) comparison_->setParent(nullptr);
  // Read before the old page is replaced, and handed to replaceContent() below, so that a rebuild
  // does not throw the reader back to the top.
  const int scrolled = pages_->scrollPosition();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("quoteRequestContent"));
  contentColumn_ = new QVBoxLayout(content);
  contentColumn_->setContentsMargins(16, 12, 16, 24);
  contentColumn_->setSpacing(12);
  contentColumn_->addWidget(buildHeaderCard(request));
  contentColumn_->addWidget(buildAttachmentsCard(request));
  contentColumn_->addWidget(buildScopeCard(request));
  // These two pointed into the old page. Set to null, they make rebuildContractors() append new
  // widgets instead of trying to replace ones from the old layout. content_ must be set before
  // that call, which returns at once without it, and the stretch is added last so that the
  // contractors stay above it.
  contractorsHeading_ = nullptr;
  contractorsSection_ = nullptr;
  content_ = content;
  rebuildContractors();
  contentColumn_->addStretch(1);
  pages_->replaceContent(content, scrolled);
}

// Redoes the contractor heading and section in place and leaves the other cards alone. The
// comparison view is detached first so that it does not die with its old section;
// buildContractorsSection() takes it in again when side by side is shown.
void QuoteRequestDetailScreen::rebuildContractors() {
  if (!content_ || !value_.valueOrNull()) return;
  const brenk::QuoteRequest& request = *value_.valueOrNull();
  if (comparison_) comparison_->setParent(nullptr);
  QWidget* heading = buildContractorsHeading(request);
  QWidget* section = buildContractorsSection(request);
  if (contractorsHeading_) {
    contentColumn_->replaceWidget(contractorsHeading_, heading);
    contentColumn_->replaceWidget(contractorsSection_, section);
    for (QWidget* gone : {contractorsHeading_, contractorsSection_}) {
      // Off the page at once (a control inside may still be delivering the press that led here).
      gone->hide();
      gone->setParent(nullptr);
      gone->deleteLater();
    }
  } else {
    contentColumn_->addWidget(heading);
    contentColumn_->addWidget(section);
  }
  contractorsHeading_ = heading;
  contractorsSection_ = section;
  // Still having no parent means that no new section took the comparison view in, for example
  // after switching to the cards, so nothing else would delete it.
  if (comparison_ && !comparison_->parent()) comparison_->deleteLater();
}

QWidget* QuoteRequestDetailScreen::buildHeaderCard(const brenk::QuoteRequest& request) {
  const brenk::ColorScheme& cs = requestScheme();
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("quoteRequestHeader"));
  auto* titleRow = new QHBoxLayout();
  auto* title = new QuoteElidedLabel(request.title, 16, 700, cs.onSurface, card);
  title->setObjectName(QStringLiteral("headerTitle"));
  titleRow->addWidget(title, 1);
  const bool open = request.status == brenk::QuoteRequestStatus::open;
  auto* pill = open ? quotePill(QStringLiteral("OPEN"), cs.primary, 1.0, card) : quotePill(QStringLiteral("CLOSED"), cs.onSurfaceVariant, 1.0, card);
  pill->setObjectName(QStringLiteral("requestStatus"));
  pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 8px; "
                                     "font-size: 11px; font-weight: 700; }")
                          .arg(open ? cs.primary.name() : cs.onSurfaceVariant.name(),
                               open ? cs.primaryContainer.name() : cs.surfaceContainerHighest.name()));
  titleRow->addWidget(pill);
  card->contentLayout()->addLayout(titleRow);
  // Counts the top-level items only: two items with three children each give 2 here, while the
  // scope list further down receives all 8 through flattenScope().
  auto* meta = pageText(QStringLiteral("Created %1 · %2")
                            .arg(quotes::formatQuoteDate(request.createdAt),
                                 quotes::lineItemCountText(request.lineItems.size())),
                        12, 400, cs.onSurfaceVariant, card);
  meta->setObjectName(QStringLiteral("headerMeta"));
  card->contentLayout()->addWidget(meta);
  if (presentText(request.notes)) {
    auto* notes = pageText(*request.notes, 13, 400, cs.onSurface, card);
    notes->setObjectName(QStringLiteral("headerNotes"));
    notes->setWordWrap(true);
    card->contentLayout()->addWidget(notes);
  }
  return card;
}

QWidget* QuoteRequestDetailScreen::buildAttachmentsCard(const brenk::QuoteRequest& request) {
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("sharedFilesCard"));
  // Files and photos share one count, so 2 files and 3 photos give "Shared files · 5". At zero a
  // note takes the place of the chips, but the "Manage" button is already in the card by then and
  // stays available.
  const qsizetype count = request.files.size() + request.images.size();
  auto* headerRow = new QHBoxLayout();
  auto* heading = cardHeading(QStringLiteral("Shared files · %1").arg(count), card);
  heading->setObjectName(QStringLiteral("sharedFilesHeading"));
  headerRow->addWidget(heading, 1);
  auto* manage = quoteButton(QStringLiteral("Manage"), QuoteGlyph::attach, QStringLiteral("text"), card);
  manage->setObjectName(QStringLiteral("manageAttachments"));
  connect(manage, &QPushButton::clicked, this, [this] { brenk::spawn(handleManageAttachments()); });
  headerRow->addWidget(manage);
  card->contentLayout()->addLayout(headerRow);
  if (count == 0) {
    card->contentLayout()->addWidget(
        mutedNote(QStringLiteral("No files are shared with contractors yet."), QStringLiteral("noSharedFiles"), card));
    return card;
  }
  QWidget* chips = quoteSharedFileChips(
      request.images, request.files, [this](const FileViewerItem& item) { navigation_.openFilePreview(item); }, card);
  card->contentLayout()->addWidget(chips);
  return card;
}

QWidget* QuoteRequestDetailScreen::buildScopeCard(const brenk::QuoteRequest& request) {
  auto* card = quoteCard();
  card->setObjectName(QStringLiteral("scopeCard"));
  auto* heading = cardHeading(QStringLiteral("Scope · ") + quotes::lineItemCountText(request.lineItems.size()), card);
  heading->setObjectName(QStringLiteral("scopeHeading"));
  card->contentLayout()->addWidget(heading);
  if (request.lineItems.isEmpty()) {
    card->contentLayout()->addWidget(
        mutedNote(QStringLiteral("No line items in this quote request."), QStringLiteral("noScopeItems"), card));
    return card;
  }
  lineitems::HierarchicalLineItemsListOptions options;
  options.embedded = true;
  options.readOnly = true;
  options.showTotals = false;
  options.showWarningFilter = false;
  options.offerReviewMode = false;
  // The level controls, and with them the control bar, have a use only where an item has children;
  // a flat scope shows neither.
  options.showLevelControls = scopeNests(request.lineItems);
  options.showControls = options.showLevelControls;
  auto* list = new lineitems::HierarchicalLineItemsList(container_, options, card);
  list->setObjectName(QStringLiteral("scopeList"));
  QList<std::shared_ptr<brenk::LineItem>> all;
  flattenScope(request.lineItems, all);
  list->setItems(all);
  card->contentLayout()->addWidget(list);
  return card;
}

QWidget* QuoteRequestDetailScreen::buildContractorsHeading(const brenk::QuoteRequest& request) {
  auto* heading = new QWidget;
  heading->setObjectName(QStringLiteral("contractorsHeading"));
  auto* row = new QHBoxLayout(heading);
  row->setContentsMargins(4, 8, 0, 0);
  row->addWidget(pageText(QStringLiteral("Contractors"), 16, 700, requestScheme().onSurface, heading), 1);
  if (!request.contractorQuotes.isEmpty()) {
    auto* segments = new brenk::SegmentedButton({QStringLiteral("By contractor"), QStringLiteral("Side-by-side")}, heading);
    segments->setObjectName(QStringLiteral("contractorViewSwitch"));
    // Set before the signal is connected below, so that restoring the current view does not run
    // setContractorView().
    segments->setCurrentIndex(contractorView_ == ContractorView::sideBySide ? 1 : 0);
    const QList<QPushButton*> buttons = segments->findChildren<QPushButton*>();
    bool anySubmission = false;
    for (const auto& quote : request.contractorQuotes) anySubmission = anySubmission || (quote && quotes::hasSubmission(*quote));
    // The buttons are indexed only when exactly two are found, so a change inside SegmentedButton
    // cannot lead to an index out of range. Side by side needs at least one submission; disabling
    // its segment does not change contractorView_ itself.
    if (buttons.size() == 2) {
      buttons[0]->setObjectName(QStringLiteral("byContractorSegment"));
      buttons[1]->setObjectName(QStringLiteral("sideBySideSegment"));
      buttons[1]->setEnabled(anySubmission);
    }
    connect(segments, &brenk::SegmentedButton::currentIndexChanged, this, [this](int index) {
      setContractorView(index == 1 ? ContractorView::sideBySide : ContractorView::byContractor);
    });
    row->addWidget(segments);
  }
  return heading;
}

void QuoteRequestDetailScreen::setContractorView(ContractorView view) {
  // Stops a repeated signal from rebuilding for nothing. A real change also replaces the heading,
  // and with it the very switch that sent the signal, which is why rebuildContractors() deletes
  // old widgets later rather than at once.
  if (contractorView_ == view) return;
  contractorView_ = view;
  rebuildContractors();
}

// The cases are tried in order: a note when nobody is invited, whichever view is chosen; for side
// by side a note if there is no assessment, otherwise the comparison; and the cards in the
// remaining case. The result has no parent yet and gets one when the caller puts it into the page
// layout.
QWidget* QuoteRequestDetailScreen::buildContractorsSection(const brenk::QuoteRequest& request) {
  const auto mutedCard = [](const QString& text, const QString& name) {
    auto* card = quoteCard();
    card->setObjectName(name);
    auto* label = pageText(text, 13, 400, requestScheme().onSurfaceVariant, card);
    label->setAlignment(Qt::AlignCenter);
    card->contentLayout()->setContentsMargins(16, 24, 16, 24);
    card->contentLayout()->addWidget(label);
    return card;
  };
  if (request.contractorQuotes.isEmpty()) {
    return mutedCard(QStringLiteral("No contractors invited yet."), QStringLiteral("noContractors"));
  }
  if (contractorView_ == ContractorView::sideBySide) {
    if (!inputs_.assessment) return mutedCard(QStringLiteral("Assessment data not loaded."), QStringLiteral("noAssessment"));
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("comparisonBox"));
    // The page around the box scrolls, and the comparison scrolls its own rows, so the box has a
    // fixed height instead of growing with the number of scope items.
    box->setFixedHeight(kQuoteComparisonHeight);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    if (!comparison_) {
      // Made when there is none, then carried from one section to the next. It receives a copy of
      // the prompts at this point, so replacing the screen's prompts later does not reach it.
      comparison_ = new QuoteComparisonView(container_, request, *inputs_.assessment, box);
      comparison_->prompts = prompts;
    } else {
      comparison_->setParent(box);
      if (&comparison_->request() != &request) comparison_->setRequest(request);
    }
    column->addWidget(comparison_);
    // Qt hides a widget whose parent changes, so a comparison view that was moved over would stay
    // invisible without this.
    comparison_->show();
    return box;
  }
  auto* cards = new QWidget;
  cards->setObjectName(QStringLiteral("contractorCards"));
  auto* flow = new brenk::FlowLayout(kContractorGap, kContractorGap, cards);
  flow->setTopAligned(true);
  for (const auto& quote : request.contractorQuotes) {
    if (!quote) continue;
    // The callbacks keep the id rather than the quote: a reload can replace the quote objects, so
    // handlers that need one look up the current one through contractor() and do nothing if it is
    // gone.
    const QString id = quote->id;
    ContractorCardActions actions;
    actions.onToggleSubmission = [this, id] { toggleSubmission(id); };
    actions.onCopyLink = [this, id] { brenk::spawn(copyContractorLink(id)); };
    actions.onResendInvite = [this, id] { brenk::spawn(handleResendInvite(id)); };
    actions.onSendEmail = [this, id] { brenk::spawn(handleSendEmail(id)); };
    actions.onApply = [this, id] { brenk::spawn(confirmApplyContractor(id)); };
    actions.onRemove = [this, id] { brenk::spawn(handleRemoveContractor(id)); };
    // The set stores the collapsed ids, so a contractor not seen before starts expanded. Each card
    // gets the id being applied, if any, and not only the card it concerns.
    flow->addWidget(new ContractorCard(request, quote, !collapsedContractorIds_.contains(id), applyingContractorQuoteId_,
                                       std::move(actions), cards));
  }
  return cards;
}

// Finds the quote in the state held now, or gives null without a state or a match. The returned
// shared pointer keeps the quote alive for a handler that waits, even if value_ is replaced
// meanwhile.
std::shared_ptr<brenk::ContractorQuote> QuoteRequestDetailScreen::contractor(const QString& id) const {
  if (!value_.valueOrNull()) return nullptr;
  for (const auto& quote : value_.valueOrNull()->contractorQuotes) {
    if (quote && quote->id == id) return quote;
  }
  return nullptr;
}

// The choice lives in the screen, keyed by id, since the cards themselves are thrown away on each
// rebuild.
void QuoteRequestDetailScreen::toggleSubmission(const QString& contractorQuoteId) {
  if (collapsedContractorIds_.contains(contractorQuoteId)) {
    collapsedContractorIds_.remove(contractorQuoteId);
  } else {
    collapsedContractorIds_.insert(contractorQuoteId);
  }
  rebuildContractors();
}

QCoro::Task<> QuoteRequestDetailScreen::handleAddContractor() {
  QPointer<QuoteRequestDetailScreen> self(this);
  if (!request()) co_return;
  // Copied because request() refers to the held state, which a reload can replace while the dialog
  // is open.
  const QString requestId = request()->id;
  const std::optional<ContractorEntry> entry = co_await prompts.askContractor(this);
  if (!entry || !self) co_return;
  const QString email = entry->email.trimmed();
  try {
    const QString name = entry->name.trimmed();
    // The dialog returns the text as typed, so trimming happens here; an email made only of blanks
    // is passed on as none rather than as an empty address.
    const std::optional<QString> givenEmail = email.isEmpty() ? std::nullopt : std::optional<QString>(email);
    auto adding = addContractorToQuoteRequest(container_, requestId, name, givenEmail);
    const ContractorInvite invite = co_await std::move(adding);
    if (!self) co_return;
    co_await copyToClipboard(invite.link);
    if (!self) co_return;
    showSuccessToast(this, QStringLiteral("Contractor added — link copied to clipboard"));
  } catch (...) {
    if (self) showErrorToast(this, QStringLiteral("Failed to add contractor: ") + brenk::errorText(std::current_exception()));
  }
}

// Opens the share dialog for this contractor; the link itself is requested only when
// createPublicLink is called. Nothing of the screen is used after the wait, so there is no
// QPointer here.
QCoro::Task<> QuoteRequestDetailScreen::copyContractorLink(QString contractorQuoteId) {
  const auto quote = contractor(contractorQuoteId);
  if (!quote) co_return;
  ShareLinkSection link;
  link.canChangeMode = false;
  link.initialMode = ShareLinkMode::publicLink;
  link.publicDescription = QStringLiteral("Anyone with this link can submit a quote");
  link.restrictedDescription = QString();
  // The callback captures the container and the id instead of this, so it does not depend on the
  // screen; the container must outlive the dialog.
  brenk::ProviderContainer* container = &container_;
  link.createPublicLink = [container, contractorQuoteId]() -> QCoro::Task<QString> {
    const ContractorInvite invite = co_await getContractorInviteLink(*container, contractorQuoteId);
    co_return invite.link;
  };
  ShareConfig config;
  config.title = quote->contractorName;
  config.linkSection = std::move(link);
  auto sharing = prompts.share(this, std::move(config));
  co_await std::move(sharing);
}

QCoro::Task<> QuoteRequestDetailScreen::handleResendInvite(QString contractorQuoteId) {
  QPointer<QuoteRequestDetailScreen> self(this);
  const auto quote = contractor(contractorQuoteId);
  if (!quote) co_return;
  // Used only in the success message: the address if there is one, otherwise the name. The resend
  // itself goes by the contractor quote id.
  const QString recipient = presentText(quote->contractorEmail) ? *quote->contractorEmail : quote->contractorName;
  try {
    co_await resendContractorInvite(container_, contractorQuoteId);
    if (self) showSuccessToast(this, QStringLiteral("Invite resent to ") + recipient);
  } catch (...) {
    if (self) showErrorToast(this, QStringLiteral("Failed to resend invite: ") + brenk::errorText(std::current_exception()));
  }
}

QCoro::Task<> QuoteRequestDetailScreen::handleSendEmail(QString contractorQuoteId) {
  const auto quote = contractor(contractorQuoteId);
  if (!quote) co_return;
  const QString title = QStringLiteral("Coming soon");
  const QString text = QStringLiteral("Sending custom emails to %1 is coming soon.").arg(quote->contractorName);
  auto telling = prompts.notice(this, title, text);
  co_await std::move(telling);
}

QCoro::Task<> QuoteRequestDetailScreen::handleRemoveContractor(QString contractorQuoteId) {
  QPointer<QuoteRequestDetailScreen> self(this);
  const auto quote = contractor(contractorQuoteId);
  if (!quote || !request()) co_return;
  const QString requestId = request()->id;
  QuoteConfirmation asked{QStringLiteral("Remove contractor?"),
             QStringLiteral("This removes %1 from this quote request and disables their invite link. This cannot be undone.")
                 .arg(quote->contractorName),
             QStringLiteral("Remove"), QStringLiteral("Cancel"), true};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  try {
    co_await removeContractor(container_, inputs_.assessmentId, contractorQuoteId, requestId);
    if (!self) co_return;
    // Drops the id so that the set does not collect contractors that are gone. The rebuild then
    // draws from value_ as it stands, so the card disappears once the held request no longer lists
    // the contractor.
    collapsedContractorIds_.remove(contractorQuoteId);
    rebuildContractors();
    showSuccessToast(this, QStringLiteral("Contractor removed"));
  } catch (...) {
    if (self) showErrorToast(this, QStringLiteral("Failed to remove contractor: ") + brenk::errorText(std::current_exception()));
  }
}

QCoro::Task<> QuoteRequestDetailScreen::confirmApplyContractor(QString contractorQuoteId) {
  QPointer<QuoteRequestDetailScreen> self(this);
  const auto quote = contractor(contractorQuoteId);
  // While one contractor's prices are being applied from the cards, a second apply is refused
  // here. The side-by-side view runs its own apply flow with its own flag.
  if (!quote || !request() || applyingContractorQuoteId_) co_return;
  const QString requestId = request()->id;
  const QString name = quote->contractorName;
  const quotes::ApplyConfirmation text = quotes::applyConfirmationFor(*request(), *quote);
  // The last two members keep their defaults, so the question has a "Cancel" button and is not
  // shown as destructive.
  QuoteConfirmation asked{text.title, text.text, text.confirmLabel};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  applyingContractorQuoteId_ = contractorQuoteId;
  rebuildContractors();
  // The failure is kept rather than reported inside the catch block, so that success and failure
  // share the same steps: the id is reset first, then the cards are rebuilt without it, then the
  // toast is shown.
  std::exception_ptr failure;
  try {
    co_await applyContractorQuote(container_, inputs_.assessmentId, contractorQuoteId, requestId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  applyingContractorQuoteId_.reset();
  rebuildContractors();
  if (failure) {
    showErrorToast(this, QuoteDialogBase::shownError(failure));
  } else {
    showSuccessToast(this, QStringLiteral("Quote from %1 applied").arg(name));
  }
}

QCoro::Task<> QuoteRequestDetailScreen::handleCloseQuoteRequest() {
  QPointer<QuoteRequestDetailScreen> self(this);
  if (!request()) co_return;
  const QString requestId = request()->id;
  const QString title = request()->title;
  QuoteConfirmation asked{QStringLiteral("Close quote request?"),
             QStringLiteral("Closing \"%1\" stops new submissions but keeps existing quotes visible. You can still apply "
                            "a winning quote.")
                 .arg(title),
             QStringLiteral("Close")};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  try {
    // Only a toast follows here; when the new status arrives through present(), the menu is filled
    // again without the "Close" action.
    co_await closeQuoteRequest(container_, inputs_.assessmentId, requestId);
    if (self) showSuccessToast(this, QStringLiteral("Quote request closed"));
  } catch (...) {
    if (self) {
      showErrorToast(this, QStringLiteral("Failed to close quote request: ") + brenk::errorText(std::current_exception()));
    }
  }
}

QCoro::Task<> QuoteRequestDetailScreen::handleDeleteQuoteRequest() {
  QPointer<QuoteRequestDetailScreen> self(this);
  if (!request()) co_return;
  const QString requestId = request()->id;
  const QString title = request()->title;
  QuoteConfirmation asked{QStringLiteral("Delete quote request?"),
             QStringLiteral("This permanently hides \"%1\" and revokes all contractor invite links. This cannot be undone.")
                 .arg(title),
             QStringLiteral("Delete"), QStringLiteral("Cancel"), true};
  auto asking = prompts.confirm(this, std::move(asked));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return;
  try {
    co_await deleteQuoteRequest(container_, inputs_.assessmentId, requestId);
  } catch (...) {
    if (self) {
      showErrorToast(this, QStringLiteral("Failed to delete quote request: ") + brenk::errorText(std::current_exception()));
    }
    // Leaving here keeps the user on the page after a failed deletion, since the step back to the
    // previous page comes further down.
    co_return;
  }
  if (!self) co_return;
  showSuccessToast(this, QStringLiteral("Quote request deleted"));
  // Both functions may be unset, so each is tested before use; if there is nowhere to go back to,
  // the page stays. This comes last because going back may take the screen away.
  if (navigation_.canGoBack && navigation_.canGoBack() && navigation_.goBack) navigation_.goBack();
}

QCoro::Task<> QuoteRequestDetailScreen::handleManageAttachments() {
  QPointer<QuoteRequestDetailScreen> self(this);
  if (!request()) co_return;
  const QString requestId = request()->id;
  // The shared files and photos first, in the order the request lists them.
  QStringList fileIds;
  QStringList imageIds;
  for (const auto& file : request()->files) {
    if (file) fileIds.append(file->id);
  }
  for (const auto& image : request()->images) {
    if (image) imageIds.append(image->id);
  }
  // Keeps the first occurrence, so a, b, a becomes a, b and the order of the request is preserved.
  fileIds.removeDuplicates();
  imageIds.removeDuplicates();
  auto picking = pickAttachments(this, inputs_.assessmentId, std::move(fileIds), std::move(imageIds));
  const std::optional<QuoteAttachmentSelection> choice = co_await std::move(picking);
  // No value means that the picker was left without a choice, and nothing is changed. Two empty
  // lists do count as a choice and are sent on like any other selection.
  if (!choice || !self) co_return;
  try {
    const QStringList fileList = choice->fileIds;
    const QStringList imageList = choice->imageIds;
    auto updating = updateQuoteRequestAttachments(container_, requestId, fileList, imageList);
    co_await std::move(updating);
    if (self) showSuccessToast(this, QStringLiteral("Shared files updated"));
  } catch (...) {
    if (self) showErrorToast(this, QuoteDialogBase::shownError(std::current_exception()));
  }
}

}  // namespace kestrova
