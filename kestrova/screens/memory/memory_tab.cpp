/*
 * Lists the memories of one scope, filters them by a search text and lets the user add, edit and
 * delete them. activeScope_ picks the provider entry that watchScope() listens to; rebuildTopBar()
 * and rebuildBody() make their widgets anew from the current role, scope and query_ instead of
 * patching the old ones. Editing and deleting are coroutines that wait for a dialog and then call
 * the provider functions. They do not touch the cards, so a changed list comes in through the
 * listener. The tab may be destroyed during a wait, which is why they test a QPointer afterwards.
 */
#include "kestrova/screens/memory/memory_tab.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/memory/memory_card.h"
#include "kestrova/screens/memory/memory_edit_screen.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/page_snack_bar.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

namespace {

constexpr char16_t kMemoryLockGlyph = 0xE897;
constexpr char16_t kMemoryEmptyGlyph = 0xE8B8;

QString memoryScopeTitle(MemoryScope scope) {
  switch (scope) {
    case MemoryScope::assessment:
      return QStringLiteral("Assessment Memory");
    case MemoryScope::company:
      return QStringLiteral("Company Memory");
    case MemoryScope::user:
      break;
  }
  return QStringLiteral("My Memory");
}

// Callers cast the block's layout() back to QVBoxLayout without a check, so the layout type here
// must not change alone.
QWidget* memoryCentredBlock(QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(16, 32, 16, 32);
  column->setSpacing(8);
  column->setAlignment(Qt::AlignHCenter);
  return block;
}

}  // namespace

MemoryTab::MemoryTab(brenk::ProviderContainer& container, MemoryTabInputs inputs, QWidget* parent)
    : QWidget(parent),
      container_(container),
      inputs_(std::move(inputs)),
      activeScope_(inputs_.scope),
      debounce_(Debouncer::Options{std::chrono::milliseconds(300)}) {
  setObjectName(QStringLiteral("memoryTab"));
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* beta = new QWidget(this);
  beta->setObjectName(QStringLiteral("memoryBetaBanner"));
  beta->setAttribute(Qt::WA_StyledBackground);
  beta->setStyleSheet(QStringLiteral("#memoryBetaBanner { background: %1; border-radius: 10px; }")
                          .arg(brenk::cssColor(brenk::theme::withAlpha(cs.primary, 0.08))));
  auto* betaRow = new QHBoxLayout(beta);
  betaRow->setContentsMargins(12, 10, 12, 10);
  betaRow->setSpacing(10);
  auto* badge = pageText(QStringLiteral("BETA"), 10, 700, cs.onPrimary, beta);
  badge->setStyleSheet(badge->styleSheet() + QStringLiteral(" QLabel { background: %1; border-radius: 4px; padding: 2px 6px; }")
                                                 .arg(brenk::cssColor(cs.primary)));
  betaRow->addWidget(badge, 0, Qt::AlignTop);
  auto* betaText = pageText(
      QStringLiteral("Memories are in Beta. Wisp will learn and remember via specific self-learning functions from "
                     "assessment, user, and company and share these learnings across \u2014 behaviour and schema may "
                     "change. You can see here what Wisp has remembered. You can add or alter its memory."),
      12, 400, cs.onSurfaceVariant, beta);
  betaText->setWordWrap(true);
  betaRow->addWidget(betaText, 1);
  column->addWidget(beta);

  topBar_ = new QWidget(this);
  // rebuildTopBar() casts this layout to QHBoxLayout unchecked, so the two have to agree.
  new QHBoxLayout(topBar_);
  topBar_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(topBar_);

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("memorySearch"));
  search_->setPlaceholderText(QStringLiteral("Search memories\u2026"));
  brenk::setThemedGlyph(search_->addAction(QIcon(), QLineEdit::LeadingPosition), search_, PageGlyph::search,
                        &brenk::ColorScheme::onSurfaceVariant, 18);
  auto* clear = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
  brenk::setThemedGlyph(clear, search_, PageGlyph::close, &brenk::ColorScheme::onSurfaceVariant, 16);
  clear->setObjectName(QStringLiteral("memorySearchClear"));
  clear->setToolTip(QStringLiteral("Clear"));
  clear->setVisible(false);
  connect(clear, &QAction::triggered, this, [this, clear] {
    // A search still waiting would rebuild the body a second time after the clear. Blocking the
    // signals keeps clear() from scheduling a new one, so there is one rebuild, right away.
    debounce_.cancel();
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    query_.clear();
    clear->setVisible(false);
    rebuildBody();
  });
  // The text is read when the 300 ms wait ends, not at the key press. Typing "Roof " sets query_
  // to "roof", the trimmed lower-case form filterMemories() expects; spaces alone leave it empty
  // and the clear button hidden.
  connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString&) {
    debounce_.schedule([this, clear] {
      query_ = search_->text().trimmed().toLower();
      clear->setVisible(!query_.isEmpty());
      rebuildBody();
    });
  });
  column->addWidget(search_);
  column->addWidget(pageDivider(Qt::Horizontal, this));

  bodyHolder_ = new QVBoxLayout;
  bodyHolder_->setContentsMargins(0, 0, 0, 0);
  // An embedded body takes just the height it needs; otherwise it gets the tab's spare height.
  column->addLayout(bodyHolder_, inputs_.embedded ? 0 : 1);

  // The role decides on the scope toggle, the add button and the cards' delete buttons, so both
  // parts are rebuilt when it changes. The listener is set up after the widgets because its
  // callback uses topBar_ and bodyHolder_.
  role_ = container_.listen(companyRoleProvider, this, [this](const auto&) {
    rebuildTopBar();
    rebuildBody();
  });
  // Also gives the bar and the body their first content.
  watchScope();
}

// The scheduled search captures this, so it must not run once the tab is gone.
MemoryTab::~MemoryTab() { debounce_.cancel(); }

// activeScope_ has to change before watchScope() runs, since that takes its key from the scope in
// force. Setting the same scope again returns early and keeps the subscription and the cards.
void MemoryTab::setScope(MemoryScope scope) {
  if (scope == activeScope_) return;
  activeScope_ = scope;
  watchScope();
}

// Assigning memories_ replaces the subscription made for the earlier scope. The bar and the body
// are then rebuilt directly, without counting on the listener to report a value at once.
void MemoryTab::watchScope() {
  memories_ = container_.listen(memoriesProvider(key()), this, [this](const auto&) { rebuildBody(); });
  rebuildTopBar();
  rebuildBody();
}

// Answers false as long as there is no role value, for instance while it loads. Company memories
// therefore start read-only and turn editable when the role listener rebuilds the tab for an owner
// or admin.
bool MemoryTab::isCompanyAdministrator() const {
  const auto role = container_.read(companyRoleProvider);
  const auto* value = role.valueOrNull();
  if (!value || !*value || !(*value)->role) return false;
  return *(*value)->role == brenk::Role::owner || *(*value)->role == brenk::Role::admin;
}

// The role matters in the company scope alone; user and assessment memories can be edited whatever
// it is.
bool MemoryTab::canEdit() const { return activeScope_ != MemoryScope::company || isCompanyAdministrator(); }

void MemoryTab::rebuildTopBar() {
  const auto& cs = brenk::currentTheme().colorScheme;
  auto* row = static_cast<QHBoxLayout*>(topBar_->layout());
  // takeAt() hands over the layout item, which has to be deleted here. The widget gets
  // deleteLater() because this can run inside a signal of the scope toggle: its
  // currentIndexChanged calls setScope(), which comes back here while the toggle is still
  // emitting.
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  // Offered to owners and admins, on a tab opened for the user or company scope whose host does
  // not choose the scope. Otherwise a fixed title stands in its place.
  const bool toggle = !inputs_.hostOwnsScope && inputs_.scope != MemoryScope::assessment && isCompanyAdministrator();
  if (toggle) {
    auto* segments = new brenk::SegmentedButton({QStringLiteral("My Memory"), QStringLiteral("Company Memory")}, topBar_);
    segments->setObjectName(QStringLiteral("memoryScopeToggle"));
    // Selected before connecting, so that building the bar does not itself call setScope().
    segments->setCurrentIndex(activeScope_ == MemoryScope::company ? 1 : 0);
    connect(segments, &brenk::SegmentedButton::currentIndexChanged, this,
            [this](int index) { setScope(index == 1 ? MemoryScope::company : MemoryScope::user); });
    row->addWidget(segments);
  } else {
    auto* title = pageText(memoryScopeTitle(activeScope_), 16, 600, cs.onSurface, topBar_);
    title->setObjectName(QStringLiteral("memoryScopeTitle"));
    row->addWidget(title);
  }
  row->addStretch(1);
  if (canEdit()) {
    auto* add = pageButton(QStringLiteral("Add memory"), "filled", PageGlyph::add, topBar_);
    add->setObjectName(QStringLiteral("memoryAdd"));
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    row->addWidget(add);
  } else {
    auto* chip = new QWidget(topBar_);
    chip->setObjectName(QStringLiteral("memoryReadOnlyChip"));
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(QStringLiteral("#memoryReadOnlyChip { background: %1; border-radius: 12px; }")
                            .arg(brenk::cssColor(brenk::theme::withAlpha(cs.onSurface, 0.08))));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 4, 10, 4);
    chipRow->setSpacing(4);
    chipRow->addWidget(pageIcon(kMemoryLockGlyph, cs.onSurfaceVariant, 14, chip));
    chipRow->addWidget(pageText(QStringLiteral("Read only"), 12, 500, cs.onSurfaceVariant, chip));
    row->addWidget(chip);
  }
}

// The pointers hold until the next rebuildBody(), which deletes the cards.
QList<MemoryCard*> MemoryTab::cards() const {
  QList<MemoryCard*> out;
  for (QWidget* w : gridCards_) {
    if (auto* card = qobject_cast<MemoryCard*>(w)) out << card;
  }
  return out;
}

void MemoryTab::rebuildBody() {
  // Read first: reading may start the holder, whose change rebuilds this body from inside the
  // read; the body below must not be the one such a nested rebuild replaces.
  const auto state = container_.read(memoriesProvider(key()));
  const auto& cs = brenk::currentTheme().colorScheme;
  // Deleting the old body destroys its cards, whose destructors take down an open preview. grid_
  // and gridCards_ then refer to deleted widgets, so both are reset before layoutGrid() or cards()
  // can use them.
  delete body_;
  body_ = new QWidget;
  grid_ = nullptr;
  gridCards_.clear();
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  // The spinner is for a load with nothing to show yet: during a reload that still holds a value,
  // the last branch goes on showing that list. An error with no load running replaces the list
  // even if an earlier value is held.
  if (state.isLoading() && !state.hasValue()) {
    column->addWidget(pageSpinner(body_, 28));
  } else if (state.hasError() && !state.isLoading()) {
    auto* block = memoryCentredBlock(body_);
    auto* blockColumn = static_cast<QVBoxLayout*>(block->layout());
    blockColumn->addWidget(pageIcon(PageGlyph::error, cs.error, 32, block), 0, Qt::AlignHCenter);
    blockColumn->addWidget(pageText(QStringLiteral("Failed to load memories"), 14, 600, cs.onSurface, block), 0, Qt::AlignHCenter);
    auto* text = pageText(brenk::errorText(state.error()), 12, 400, cs.error, block);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    blockColumn->addWidget(text);
    auto* retry = pageButton(QStringLiteral("Retry"), "outlined", PageGlyph::refresh, block);
    retry->setObjectName(QStringLiteral("memoryRetry"));
    // The key is taken at the click, so the retry is for the scope active then.
    connect(retry, &QPushButton::clicked, this, [this] { container_.invalidate(memoriesProvider(key())); });
    blockColumn->addWidget(retry, 0, Qt::AlignHCenter);
    column->addWidget(block);
  } else {
    // A state that gets here without a value counts as an empty list.
    const QList<brenk::Memory> shown = filterMemories(state.valueOrNull() ? *state.valueOrNull() : QList<brenk::Memory>{}, query_);
    if (!shown.isEmpty()) {
      const bool editable = canEdit();
      grid_ = new QWidget(body_);
      grid_->setObjectName(QStringLiteral("memoryGrid"));
      // The cards' width follows the tab's (layoutGrid), so the grid must not hold the tab at the
      // width the cards were given for a wider one.
      grid_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      auto* flow = new brenk::FlowLayout(12, 12, grid_);
      flow->setContentsMargins(16, 16, 16, 16);
      for (const brenk::Memory& memory : shown) {
        QWidget* card = buildCard(memory, editable);
        card->setParent(grid_);
        flow->addWidget(card);
        gridCards_ << card;
      }
      // An embedded grid sits straight in the layout and grows with its cards; otherwise it
      // scrolls in an area of its own.
      if (inputs_.embedded) {
        column->addWidget(grid_);
      } else {
        auto* scroll = new QScrollArea(body_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(grid_);
        column->addWidget(scroll);
      }
      // The new cards have no width yet, and a rebuild alone brings no resizeEvent(), so they are
      // sized here, once gridCards_ is filled.
      layoutGrid();
    } else if (!query_.isEmpty()) {
      // The query appears in the form it was searched, so "Roof " reads "roof".
      auto* block = memoryCentredBlock(body_);
      auto* none = pageText(QStringLiteral("No matches for \"") + query_ + QStringLiteral("\""), 13, 400, cs.onSurfaceVariant, block);
      none->setObjectName(QStringLiteral("memoryNoMatches"));
      block->layout()->addWidget(none);
      column->addWidget(block);
    } else {
      auto* block = memoryCentredBlock(body_);
      auto* blockColumn = static_cast<QVBoxLayout*>(block->layout());
      blockColumn->addWidget(pageIcon(kMemoryEmptyGlyph, brenk::theme::withAlpha(cs.onSurface, 0.4), 36, block), 0, Qt::AlignHCenter);
      blockColumn->addWidget(pageText(QStringLiteral("No memories yet"), 14, 600, cs.onSurface, block), 0, Qt::AlignHCenter);
      auto* line = pageText(QStringLiteral("Add notes, preferences, or context that should\nbe remembered for this scope."), 12,
                            400, cs.onSurfaceVariant, block);
      line->setAlignment(Qt::AlignCenter);
      blockColumn->addWidget(line, 0, Qt::AlignHCenter);
      column->addWidget(block);
    }
  }
  if (!inputs_.embedded) column->addStretch(1);
  bodyHolder_->addWidget(body_);
  // When the tab is already visible, the new body would otherwise appear only on a later turn of
  // the event loop.
  body_->show();
}

// The lambdas hold their own copy of the memory, so they do not depend on the list it came from.
// The card has no parent yet; rebuildBody() puts it into the grid, which then owns it.
QWidget* MemoryTab::buildCard(const brenk::Memory& memory, bool editable) {
  auto* card = new MemoryCard(memory, editable);
  connect(card, &MemoryCard::opened, this, [this, memory] { openEditor(memory); });
  connect(card, &MemoryCard::deleteRequested, this, [this, memory] { confirmDelete(memory); });
  return card;
}

void MemoryTab::layoutGrid() {
  // Only the card width is applied; the flow layout breaks the rows itself. memoryGridShape() must
  // therefore count the same 12 gaps and 16 + 16 margins as the flow in rebuildBody(). At 1100
  // wide that makes three cards of 348, and 3 * 348 + 24 = 1068 is the tab's width less the
  // margins. Cutting off the fraction keeps a row from exceeding that. At 100 wide the computed 68
  // is raised to 120.
  shape_ = memoryGridShape(width());
  for (QWidget* card : gridCards_) card->setFixedWidth(std::max(120, static_cast<int>(shape_.cardWidth)));
}

void MemoryTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutGrid();
}

// Whether the screen is read-only is settled here, when it opens, and a role change during the
// wait does not alter it.
void MemoryTab::openEditor(const std::optional<brenk::Memory>& memory) {
  brenk::spawn(runEditor(memory, !canEdit()));
}

// memory is taken by value because the coroutine goes on after openEditor() has returned, when the
// caller's reference may no longer hold.
QCoro::Task<> MemoryTab::runEditor(std::optional<brenk::Memory> memory, bool readOnly) {
  QPointer<MemoryTab> self(this);
  MemoryEditInputs inputs;
  inputs.title = readOnly ? QStringLiteral("View memory") : memory ? QStringLiteral("Edit memory") : QStringLiteral("Add memory");
  inputs.name = memory ? memory->name : QString();
  inputs.content = memory ? memory->content : QString();
  inputs.scope = activeScope_;
  // The scope can be picked for a new memory alone, by an owner or admin and outside an
  // assessment's tab. An existing memory keeps its scope, as MemoryEditResult::scope is not used
  // for updates.
  inputs.scopeChoice = isCompanyAdministrator() && !memory && inputs_.scope != MemoryScope::assessment;
  inputs.readOnly = readOnly;
  auto opening = MemoryEditScreen::open(this, inputs);
  const std::optional<MemoryEditResult> result = co_await std::move(opening);
  // self is tested first, because the members used below exist only as long as the tab does. No
  // result means the screen was closed without saving.
  if (!self || !result) co_return;
  // Keeps the exception past the handler, so it is shown after the second test of self and with
  // the text for an update or a creation.
  std::exception_ptr failure;
  try {
    if (memory) {
      auto updating = updateMemory(container_, memory->uid, inputs_.assessmentId, result->content, result->name, activeScope_);
      co_await std::move(updating);
    } else {
      auto creating = createMemory(container_, result->scope, inputs_.assessmentId, result->content, result->name);
      (void)co_await std::move(creating);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    showFailure(memory ? QStringLiteral("Failed to update memory: ") : QStringLiteral("Failed to create memory: "), failure);
    co_return;
  }
  // A memory made in the other scope: show that scope.
  if (!memory && result->scope != activeScope_) setScope(result->scope);
}

void MemoryTab::confirmDelete(const brenk::Memory& memory) { brenk::spawn(runDelete(memory)); }

// Holds its own copy of the memory too, since the card that asked may be deleted by a rebuild
// while the dialog is open.
QCoro::Task<> MemoryTab::runDelete(brenk::Memory memory) {
  QPointer<MemoryTab> self(this);
  auto asking = DialogUtils::confirm(this, QStringLiteral("Delete memory"),
                                     QStringLiteral("Are you sure you want to delete this memory? This action cannot be undone."),
                                     QStringLiteral("Delete"), PageGlyph::deleteIcon);
  const bool yes = co_await std::move(asking);
  if (!self || !yes) co_return;
  std::exception_ptr failure;
  try {
    auto deleting = deleteMemory(container_, memory.uid, inputs_.assessmentId, activeScope_);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  // A failed deletion leaves the card where it is, because nothing was taken out of the grid
  // beforehand; the error is just reported.
  if (self && failure) showFailure(QStringLiteral("Failed to delete memory: "), failure);
}

// When no snack bar is found for this tab, nothing is shown.
void MemoryTab::showFailure(const QString& prefix, std::exception_ptr error) {
  if (PageSnackBar* bar = PageSnackBar::of(this)) bar->showErrorMessage(prefix + brenk::errorText(error));
}

}  // namespace kestrova
