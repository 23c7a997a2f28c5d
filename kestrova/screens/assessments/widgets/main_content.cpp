/*
 * Shows the selected photo with its damage tags and the line items that belong to it, and reports
 * what the user does through the callbacks in its inputs. setInputs stores the inputs and runs the
 * refresh functions, while data changes go through scheduleRefresh, which gathers them into one
 * rebuild on the next turn of the event loop. The title, tags, list and total bar are replaced by
 * new widgets; the viewer is kept and given new inputs. Box mode is the pane's own state, which
 * the host can end through the operation that registerExitBoxMode hands over.
 */
#include "kestrova/screens/assessments/widgets/main_content.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/models/main_content_line_items.h"
#include "kestrova/screens/assessments/widgets/damage_tags.h"
#include "kestrova/screens/assessments/widgets/enlarged_main_content_dialog.h"
#include "kestrova/screens/assessments/widgets/image_viewer.h"
#include "kestrova/screens/assessments/workspace_neighbours.h"
#include "kestrova/services/line_items/line_item_tree.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/line_items_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/layouts/chat_icon_clearance.h"

namespace kestrova {

namespace {

constexpr int kContentBottomMargin = 16;

constexpr char16_t kMainContentMaximizeGlyph = 0xE5D0;  // fullscreen
constexpr char16_t kMainContentScopeGlyph = 0xE241;     // bulleted list
constexpr char16_t kMainContentAddGlyph = 0xE145;       // add

// Gives null while there is no session value, and also when the session holds an error, even if a
// value is still there. The tax rate and name are then left unset.
std::shared_ptr<brenk::User> mainContentUser(brenk::ProviderContainer& container) {
  const auto session = container.read(brenk::authControllerProvider);
  return session.hasValue() && !session.hasError() ? session.value() : nullptr;
}

// Empties a slot without destroying its widgets on the spot: a click in one of them can make the
// host send new inputs, and its handler would still be running. Hiding takes the old widget off
// the screen until the event loop deletes it. The layout item belongs to the caller after takeAt,
// and deleting it does not delete the widget.
void clearMainContentSlot(QVBoxLayout* slot) {
  while (QLayoutItem* item = slot->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace

// Builds the fixed frame with empty slots for the title, tags and line items, which the refresh
// functions fill later.
MainContent::MainContent(brenk::ProviderContainer& container, QWidget* parent)
    : MainContentView(parent), container_(container) {
  setObjectName(QStringLiteral("mainContent"));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, scheme.surfaceContainerLowest);
  setPalette(palette);

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  header_ = new QFrame(this);
  header_->setObjectName(QStringLiteral("mainContentHeader"));
  // The selector by object name keeps the border on the header itself; a bare rule would also
  // reach the widgets inside it.
  header_->setStyleSheet(QStringLiteral("#mainContentHeader { border-bottom: 1px solid %1; }").arg(scheme.outlineVariant.name()));
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(16, 8, 8, 8);
  headerRow->setSpacing(4);
  headerTitleSlot_ = new QVBoxLayout;
  headerTitleSlot_->setContentsMargins(0, 0, 0, 0);
  headerRow->addLayout(headerTitleSlot_, 1);
  boxToggle_ = new QToolButton(header_);
  boxToggle_->setObjectName(QStringLiteral("boxModeToggle"));
  boxToggle_->setCursor(Qt::PointingHandCursor);
  connect(boxToggle_, &QToolButton::clicked, this, [this] { setBoxMode(!boxMode_); });
  headerRow->addWidget(boxToggle_);
  maximize_ = new QToolButton(header_);
  maximize_->setObjectName(QStringLiteral("maximizeButton"));
  maximize_->setToolTip(QStringLiteral("Maximize"));
  maximize_->setAutoRaise(true);
  maximize_->setCursor(Qt::PointingHandCursor);
  maximize_->setIconSize(QSize(22, 22));
  maximize_->setIcon(brenk::iconFontIcon(kMainContentMaximizeGlyph, scheme.onSurfaceVariant, 22));
  connect(maximize_, &QToolButton::clicked, this, &MainContent::showEnlargedDialog);
  headerRow->addWidget(maximize_);
  styleBoxModeToggle(boxToggle_, false, false);
  column_->addWidget(header_);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("mainContentScroll"));
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("mainContentBody"));
  content->setAutoFillBackground(true);
  content->setPalette(palette);
  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(0, 0, 0, kContentBottomMargin);
  body->setSpacing(0);
  viewer_ = new ImageViewer(content);
  // The viewer places its children by hand and so offers the layout no size of its own; without a
  // fixed height it could be squeezed to nothing.
  viewer_->setFixedHeight(kImageAreaHeight);
  body->addWidget(viewer_);
  tagsSlot_ = new QVBoxLayout;
  tagsSlot_->setContentsMargins(16, 8, 16, 0);
  body->addLayout(tagsSlot_);

  auto* section = new QFrame(content);
  section->setObjectName(QStringLiteral("scopeOfWorksCard"));
  section->setStyleSheet(QStringLiteral("#scopeOfWorksCard { background: %1; border-radius: 12px; }")
                             .arg(scheme.surfaceContainerHighest.name()));
  auto* sectionColumn = new QVBoxLayout(section);
  sectionColumn->setContentsMargins(12, 12, 12, 12);
  sectionColumn->setSpacing(8);
  auto* sectionHeader = new QHBoxLayout;
  auto* scopeIcon = new QLabel(section);
  scopeIcon->setPixmap(brenk::iconFontIcon(kMainContentScopeGlyph, scheme.primary, 20).pixmap(20, 20));
  sectionHeader->addWidget(scopeIcon);
  scopeHeader_ = new QLabel(section);
  scopeHeader_->setObjectName(QStringLiteral("scopeOfWorksHeader"));
  scopeHeader_->setFont(theme.textTheme.titleMedium.toFont(scopeHeader_->font()));
  sectionHeader->addWidget(scopeHeader_, 1);
  addLineItem_ = new QPushButton(QStringLiteral("Add"), section);
  addLineItem_->setObjectName(QStringLiteral("addLineItemButton"));
  brenk::setButtonKind(addLineItem_, brenk::ButtonKind::filled);
  addLineItem_->setIcon(brenk::iconFontIcon(kMainContentAddGlyph, scheme.onPrimary, 18));
  connect(addLineItem_, &QPushButton::clicked, this, &MainContent::showAddLineItemDialog);
  sectionHeader->addWidget(addLineItem_);
  sectionColumn->addLayout(sectionHeader);
  lineItemsSlot_ = new QVBoxLayout;
  lineItemsSlot_->setContentsMargins(0, 0, 0, 0);
  sectionColumn->addLayout(lineItemsSlot_);
  auto* sectionMargin = new QVBoxLayout;
  sectionMargin->setContentsMargins(16, 16, 16, 16);
  sectionMargin->addWidget(section);
  body->addLayout(sectionMargin);
  // Takes up the spare height when the content is shorter than the viewport, so the sections stay
  // together at the top.
  body->addStretch(1);
  scroll_->setWidget(content);
  column_->addWidget(scroll_, 1);

  // A new line item version rebuilds the list, whereas the two display switches below only affect
  // the totals and refresh just the bar.
  subscriptions_.push_back(container_.listen(lineItemsVersionProvider, this, [this](int) { scheduleRefresh(); }));
  connect(&ChatIconClearance::instance(), &ChatIconClearance::changed, this, [this] { keepEndClearOfChatIcon(); });
  subscriptions_.push_back(container_.listen(lineItemShowPreMarginCostProvider, this, [this](bool) { refreshStickyBar(); }));
  subscriptions_.push_back(container_.listen(lineItemShowMarkupProvider, this, [this](bool) { refreshStickyBar(); }));
  refreshHeader();
}

// The enlarged dialog has the window as its parent, not this pane, so it would stay open after the
// pane is gone.
MainContent::~MainContent() {
  if (enlarged_) enlarged_->deleteLater();
}

EnlargedMainContentDialog* MainContent::enlargedDialog() const { return enlarged_.data(); }

// inputs_ has to be replaced first, because every step below reads from it. watchLineItems comes
// before refreshLineItems since a new assessment drops the key that would otherwise let the old
// list stay. A hidden pane skips the registration here and makes it up in showEvent.
void MainContent::setInputs(MainContentInputs inputs) {
  inputs_ = std::move(inputs);
  watchLineItems();
  refreshHeader();
  refreshViewer();
  refreshTags();
  refreshLineItems(false);
  if (isVisible()) registerExitBoxMode();
}

void MainContent::watchLineItems() {
  if (inputs_.assessmentId == watchedAssessment_) return;
  watchedAssessment_ = inputs_.assessmentId;
  // The key does not contain the assessment id: two assessments without matching items would
  // compare equal, and the list built for the old id would be kept.
  lineItemsKey_.reset();
  treeHold_ = container_.listen(assessmentLineItemsProvider(watchedAssessment_), this,
                                [this](const brenk::AsyncValue<LineItemsGroupedData>&) { scheduleRefresh(); });
}

// Several changes in one turn lead to one rebuild. The flag is cleared before the refresh runs, so
// a change raised during it queues another. The refresh is forced because the key compares items
// by address and would miss one changed in place.
void MainContent::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshPending_ = false;
    refreshLineItems(true);
  });
}

void MainContent::refreshHeader() {
  // The old title is hidden at once, as it lives on until the event loop deletes it and would
  // otherwise show beside the new one.
  if (title_) {
    title_->hide();
    title_->deleteLater();
  }
  title_ = photoViewTitle(inputs_.title, inputs_.isProcessing, header_);
  headerTitleSlot_->addWidget(title_);
}

void MainContent::refreshViewer() {
  const QString shownId = inputs_.selectedImage ? inputs_.selectedImage->id : QString();
  ImageViewerInputs viewer;
  viewer.imageData = inputs_.imageData;
  viewer.onAuthenticityPressed = inputs_.onAuthenticityPressed;
  viewer.image = inputs_.selectedImage;
  // Only the boxes of the shown photo go to the viewer; those of other photos would be laid over
  // the wrong picture.
  for (const DamageItemPtr& item : inputs_.damageItems) {
    if (item && item->assessmentImage && item->assessmentImage->id == shownId) viewer.damageItems << item;
  }
  const DamageItemPtr& selected = inputs_.selectedDamageItem;
  // A selection on another photo is withheld: with photo A shown and an item of photo B selected,
  // the viewer gets A's items and no selection. Without a selection this is true and passes on the
  // null.
  const bool activeHere = !selected || (selected->assessmentImage && selected->assessmentImage->id == shownId);
  viewer.selectedDamageItem = activeHere ? selected : nullptr;
  viewer.onDamageItemChanged = inputs_.onDamageItemChanged;
  // Box mode stays on after a drawn box: the host ends it once the box's damage item exists.
  viewer.onNewDamageBox = inputs_.onNewDamageBox;
  viewer.boxMode = boxMode_;
  viewer_->setInputs(std::move(viewer));
}

void MainContent::refreshTags() {
  clearMainContentSlot(tagsSlot_);
  DamageTagAction edit;
  // Left empty when the host takes no edits, whereas the details and delete actions are always set
  // and look for the host's callback when they run.
  if (inputs_.onDamageTagEdit) edit = [this](const DamageTag& tag) { inputs_.onDamageTagEdit(tag); };
  tags_ = new DamageTags(
      inputs_.damageTags, inputs_.selectedDamageTag, [this](const DamageTag& tag) { handleDamageTagSelection(tag); },
      [this](const DamageTag& tag) {
        if (inputs_.onDamageTagDetails) inputs_.onDamageTagDetails(tag);
      },
      edit,
      [this](const DamageTag& tag) {
        if (inputs_.onDamageTagDelete) inputs_.onDamageTagDelete(tag);
      },
      scroll_->widget());
  tags_->setObjectName(QStringLiteral("mainContentDamageTags"));
  tagsSlot_->addWidget(tags_);
}

// Takes the line items of the shown photo from the tree, compares what the list would show with
// what it was last built from, and builds a new list only if something differs or `force` is set.
void MainContent::refreshLineItems(bool force) {
  QList<LineItemPtr> shown;
  if (inputs_.selectedImage && !inputs_.assessmentId.isEmpty()) {
    const auto tree = container_.read(assessmentLineItemsProvider(inputs_.assessmentId));
    // While the tree loads for the first time or after a failure nothing is listed.
    if (tree.hasValue() && !tree.hasError()) {
      const lineitems::LineItemTree built = lineitems::LineItemTree::build(tree.value().allItems);
      shown = filterMainContentLineItems(built.roots(), *inputs_.selectedImage, inputs_.images);
    }
  }
  const std::shared_ptr<brenk::User> user = mainContentUser(container_);
  // Items enter the key by address, so a reload that delivers new objects rebuilds the list even
  // when their contents are the same.
  LineItemsKey key;
  for (const LineItemPtr& item : shown) key.items << item.get();
  if (const DamageItemPtr& selected = inputs_.selectedDamageItem) {
    for (const auto& item : selected->lineItems.value_or(QList<std::shared_ptr<brenk::LineItem>>())) {
      if (item) key.highlighted.insert(item->id);
    }
    key.highlightColor = selected->color();
  }
  key.statuses = inputs_.processingStatus.entries();
  key.taxRate = user ? user->taxRate : std::nullopt;
  key.taxName = user ? user->taxName : std::nullopt;
  key.canAddChild = static_cast<bool>(inputs_.onAddChildLineItem);
  // Stored before the early return below, because the total bar is computed from these items
  // whether or not the list is rebuilt.
  shownLineItems_ = shown;
  scopeHeader_->setText(QStringLiteral("Scope of Works (%1)").arg(shown.size()));
  if (!force && lineItemsKey_ == key && lineItems_) {
    refreshStickyBar();
    return;
  }
  lineItemsKey_ = key;

  // Emptying and refilling the slot can change the height of the body and with it the scroll
  // position. The value is put back once the new list is in place, limited to the range the scroll
  // bar has by then.
  const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
  clearMainContentSlot(lineItemsSlot_);
  LineItemListInputs list;
  list.assessmentId = inputs_.assessmentId;
  list.items = shown;
  list.emptyTitle = QStringLiteral("No line items yet");
  list.emptyMessage = QStringLiteral("Use the chat to generate line items");
  list.taxRate = key.taxRate;
  list.taxName = key.taxName;
  list.onItemSelected = [this](LineItemPtr item) { selectLineItemDeferred(std::move(item)); };
  list.onDetails = [this](LineItemPtr item) { selectLineItemDeferred(std::move(item)); };
  list.onDelete = inputs_.onDeleteLineItem;
  list.onEdit = [this](LineItemPtr item) { showEditLineItemDialog(std::move(item)); };
  // Set only when the host can add children. The key records the same condition, so a host that
  // gains or loses this callback gets a new list.
  if (inputs_.onAddChildLineItem) list.onAddChild = [this](LineItemPtr parent) { showAddChildLineItemDialog(std::move(parent)); };
  list.onQuoteRequestCreated = inputs_.onShowQuotes;
  list.onCustomerQuoteSent = inputs_.onShowCustomerQuotes;
  list.onItemsChanged = [this] { lineItemsChangedHere(); };
  list.highlightedIds = key.highlighted;
  // The colour is valid only with a damage item selected; otherwise the list keeps its own
  // default.
  if (key.highlightColor.isValid()) list.highlightColor = key.highlightColor;
  list.processingStatus = inputs_.processingStatus;
  lineItems_ = workspaceNeighbours().lineItemList(container_, std::move(list), scroll_->widget());
  lineItemsSlot_->addWidget(lineItems_);
  scroll_->verticalScrollBar()->setValue(scrolled);
  refreshStickyBar();
}

// Totals appear only in a window that is not mobile and only with items to add up. The mode is
// stored on every call, so that showEvent and resizeEvent can tell when the window crosses the
// limit.
void MainContent::refreshStickyBar() {
  const bool mobile = isMobileWindow();
  stickyMobile_ = mobile;
  std::optional<LineItemTotals> totals;
  if (!mobile && !shownLineItems_.isEmpty()) {
    // The before-margin figure is the shown items' own sum, given only when it is above zero.
    totals = computeLineItemTotals(shownLineItems_, 0, mainContentUser(container_),
                                   container_.read(lineItemShowPreMarginCostProvider),
                                   container_.read(lineItemShowMarkupProvider));
  }
  // Besides equal totals, the bar has to exist exactly when there are totals. With no items and no
  // bar both sides are empty and nothing happens; when the first item arrives the totals differ
  // and a bar is built.
  if (totals == stickyTotals_ && static_cast<bool>(stickyBar_) == totals.has_value()) return;
  stickyTotals_ = totals;
  if (stickyBar_) {
    stickyBar_->hide();
    stickyBar_->deleteLater();
    stickyBar_ = nullptr;
  }
  if (!totals) return;
  stickyBar_ = workspaceNeighbours().lineItemTotalBar(*totals, this);
  stickyBar_->setObjectName(QStringLiteral("stickyLineItemTotals"));
  // Added to the outer column below the scroll area, not to the scrolled body, so the bar stays in
  // view while the list moves.
  column_->addWidget(stickyBar_);
}

// Measures the whole window, not this pane, so a narrow pane in a wide window does not count as
// mobile.
bool MainContent::isMobileWindow() const { return isMobileWidth(window()->width()); }

void MainContent::registerExitBoxMode() {
  if (registered_ || !inputs_.onRegisterExitBoxMode) return;
  // Set before the timer fires, so a setInputs and a showEvent close together register once. The
  // timer lets the present call return first: the host is not called back from within its own
  // setInputs.
  registered_ = true;
  QPointer<MainContent> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->inputs_.onRegisterExitBoxMode) return;
    // The host may keep this operation longer than the pane lives, so it holds a guarded pointer
    // and does nothing once the pane is gone.
    self->inputs_.onRegisterExitBoxMode([self] {
      if (self) self->exitBoxMode();
    });
  });
}

void MainContent::changeEvent(QEvent* event) {
  MainContentView::changeEvent(event);
  // The constructor's own setPalette already sends this event before the buttons exist. Later ones
  // matter because the icons are drawn in a fixed colour and would keep that of the old theme.
  if (event->type() != QEvent::PaletteChange || !maximize_ || !boxToggle_) return;  // not yet built
  maximize_->setIcon(brenk::iconFontIcon(kMainContentMaximizeGlyph, brenk::currentTheme().colorScheme.onSurfaceVariant, 22));
  styleBoxModeToggle(boxToggle_, boxMode_, false);
}

// The viewer takes the mode only as part of its inputs, so they are put together again. An
// unchanged mode returns early, which lets the host call exitBoxMode at any time.
void MainContent::setBoxMode(bool on) {
  if (boxMode_ == on) return;
  boxMode_ = on;
  styleBoxModeToggle(boxToggle_, boxMode_, false);
  refreshViewer();
}

void MainContent::exitBoxMode() { setBoxMode(false); }

// Opens at most one dialog, and none without a photo. It receives a copy of the inputs as they are
// now; later calls of this pane's setInputs do not pass anything on to it.
void MainContent::showEnlargedDialog() {
  if (enlarged_ || !inputs_.selectedImage) return;
  EnlargedMainContentInputs e;
  e.onDamageTagSelected = inputs_.onDamageTagSelected;
  e.onDamageTagDetails = inputs_.onDamageTagDetails;
  e.onDamageTagEdit = inputs_.onDamageTagEdit;
  e.onDamageTagDelete = inputs_.onDamageTagDelete;
  e.imageData = inputs_.imageData;
  e.onAuthenticityPressed = inputs_.onAuthenticityPressed;
  e.title = inputs_.title;
  e.isProcessing = inputs_.isProcessing;
  e.selectedImage = inputs_.selectedImage;
  e.onDamageItemChanged = inputs_.onDamageItemChanged;
  e.onNewDamageBox = inputs_.onNewDamageBox;
  e.onRegisterExitBoxMode = inputs_.onRegisterExitBoxMode;
  e.onSwitchImage = inputs_.onSwitchImage;
  e.assessmentId = inputs_.assessmentId;
  auto* dialog = new EnlargedMainContentDialog(container_, std::move(e), window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  enlarged_ = dialog;
  // Closed, the view gives the host's exit operation back to this pane.
  connect(dialog, &QDialog::finished, this, [this] {
    registered_ = false;
    registerExitBoxMode();
  });
  dialog->open();
}

// The tag's index points into inputs_.damageItems. If index 2 of three items lies on another
// photo, the host is first asked to switch to that photo and then told of the tag; the switch is
// not awaited. An index out of range, such as 3 here, skips the switch and only reports the tag.
void MainContent::handleDamageTagSelection(const DamageTag& tag) {
  if (tag.index >= 0 && tag.index < inputs_.damageItems.size()) {
    const DamageItemPtr& item = inputs_.damageItems[tag.index];
    const QString shownId = inputs_.selectedImage ? inputs_.selectedImage->id : QString();
    if (item && item->assessmentImage && item->assessmentImage->id != shownId && inputs_.onSwitchImage) {
      if (ImagePtr target = imageOfItem(item)) brenk::spawn(inputs_.onSwitchImage(target));
    }
  }
  if (inputs_.onDamageTagSelected) inputs_.onDamageTagSelected(tag);
}

// Prefers the object from the host's image list over the one the damage item carries, matching
// them by id, and falls back on the latter when the list lacks it.
ImagePtr MainContent::imageOfItem(const DamageItemPtr& item) const {
  if (!item || !item->assessmentImage) return nullptr;
  for (const ImagePtr& image : inputs_.images) {
    if (image && image->id == item->assessmentImage->id) return image;
  }
  return item->assessmentImage;
}

void MainContent::selectLineItemDeferred(LineItemPtr item) {
  // Nothing changes in the frame of the tap; the selection follows in the next one.
  QPointer<MainContent> self(this);
  QTimer::singleShot(0, this, [self, item] {
    // A pane hidden between the tap and this turn drops the selection.
    if (!self || !self->isVisible()) return;
    if (self->inputs_.onLineItemSelected) self->inputs_.onLineItemSelected(item);
    // Checked again because the first callback may have led to the pane being destroyed.
    if (self && self->inputs_.onSelectionTypeChanged) self->inputs_.onSelectionTypeChanged(SelectionType::lineItem);
  });
}

void MainContent::showAddLineItemDialog() {
  QPointer<MainContent> self(this);
  workspaceNeighbours().showAddLineItemDialog(this, container_, inputs_.unitSystem, [self](LineItemPtr item) {
    if (!self || !self->inputs_.onAddLineItem || !item) return;
    brenk::spawn(self->inputs_.onAddLineItem(std::move(item)));
  });
}

void MainContent::showAddChildLineItemDialog(LineItemPtr parent) {
  if (!inputs_.onAddChildLineItem || !parent) return;
  QPointer<MainContent> self(this);
  // Copied now, unlike in showAddLineItemDialog, which reads the callback when the dialog answers.
  // The child is therefore added even if the pane has gone by then; only the refresh afterwards
  // needs the pane.
  auto add = inputs_.onAddChildLineItem;
  workspaceNeighbours().showAddLineItemDialog(this, container_, inputs_.unitSystem, [self, add, parent](LineItemPtr item) {
    if (!item) return;
    // The lambda captures nothing and takes everything as parameters, because a coroutine copies
    // its parameters into its frame. Captures would live in the temporary lambda object, which is
    // gone once the coroutine has suspended.
    brenk::spawn([](QPointer<MainContent> view, decltype(add) addChild, LineItemPtr created,
                    LineItemPtr under) -> QCoro::Task<> {
      co_await addChild(created, under);
      if (view && view->isVisible()) view->refreshLineItems(true);
    }(self, add, std::move(item), parent));
  });
}

void MainContent::showEditLineItemDialog(LineItemPtr item) {
  if (!item) return;
  QPointer<MainContent> self(this);
  // The JSON given to the callback is not read; the list is rebuilt from the provider's data
  // instead.
  workspaceNeighbours().showEditLineItemDialog(this, container_, std::move(item), inputs_.unitSystem,
                                               [self](brenk::Json) {
                                                 if (self) self->lineItemsChangedHere();
                                               });
}

void MainContent::lineItemsChangedHere() {
  notifyLineItemsChangedFromWidget(container_, inputs_.assessmentId);
  // If the notification also reaches the listeners set up above, their requests and this one end
  // in a single rebuild. A hidden pane asks for none here.
  if (isVisible()) scheduleRefresh();
}

void MainContent::showEvent(QShowEvent* event) {
  MainContentView::showEvent(event);
  registerExitBoxMode();
  // The window may have crossed the mobile limit while the pane was hidden.
  if (stickyMobile_ != isMobileWindow()) refreshStickyBar();
  keepEndClearOfChatIcon();
}

void MainContent::resizeEvent(QResizeEvent* event) {
  MainContentView::resizeEvent(event);
  if (stickyMobile_ != isMobileWindow()) refreshStickyBar();
  keepEndClearOfChatIcon();
}

void MainContent::keepEndClearOfChatIcon() {
  QLayout* body = scroll_ && scroll_->widget() ? scroll_->widget()->layout() : nullptr;
  if (!body) return;
  // Adds the room the chat icon needs to the usual margin: 72 px of clearance gives 16 + 72 = 88,
  // none gives 16. The end of the list can then be scrolled clear of the icon.
  const int bottom = kContentBottomMargin + ChatIconClearance::instance().bottomRoomFor(*scroll_);
  if (body->contentsMargins().bottom() != bottom) body->setContentsMargins(0, 0, 0, bottom);
}

}  // namespace kestrova
