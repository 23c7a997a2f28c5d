/*
 * Shows an assessment's files as tiles beside its summary, or an upload page while there are no
 * files. setContent() stores the new state, runs the rebuild steps and ends in applyLayout(),
 * which chooses the page of `stack_`: the empty state, a splitter for wide tabs, or one scrolling
 * column for narrow ones. The file area and the summary pane exist once and are moved between the
 * last two. Buttons look up their callback in `actions_` when clicked, so the empty state and the
 * upload strip are made anew only when the set of given callbacks changes, whereas the tiles are
 * made anew with each update.
 */
#include "kestrova/screens/assessments/tender/widgets/overview_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/popup_placement.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/files/widgets/file_icon_badge.h"
#include "kestrova/widgets/markdown_text_view.h"

namespace kestrova {

namespace {

// Compared with the tab's own width, not the window's: 768 already gives the split, 767 the single
// column.
constexpr int kOverviewDesktopWidth = 768;
constexpr int kOverviewTileWidth = 180;
// The two flex values are parts of their sum, so 4 and 6 give the files 40 percent and the summary
// 60.
constexpr int kOverviewFileFlex = 4;
constexpr int kOverviewSummaryFlex = 6;
constexpr double kOverviewFileMinimum = 0.2;
constexpr double kOverviewSummaryMinimum = 0.25;
constexpr char16_t kOverviewSummaryGlyph = 0xE873;
constexpr char16_t kOverviewUploadGlyph = 0xE2C6;   // upload
constexpr char16_t kOverviewRefreshGlyph = 0xE5D5;  // refresh

// A missing status reads the same as `notStarted`. Each value without a case of its own, including
// one added later, reads "Processing".
QString overviewStatusText(std::optional<brenk::ProcessingStatus> status) {
  if (!status) return QObject::tr("Not started");
  switch (*status) {
    case brenk::ProcessingStatus::succeeded: return QObject::tr("Ready");
    case brenk::ProcessingStatus::errored: return QObject::tr("Failed");
    case brenk::ProcessingStatus::notStarted: return QObject::tr("Not started");
    case brenk::ProcessingStatus::preprocessed: return QObject::tr("Preprocessed");
    default: return QObject::tr("Processing");
  }
}

QLabel* overviewHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

QFrame* overviewDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  return line;
}

}  // namespace

TenderFileTile::TenderFileTile(std::shared_ptr<brenk::AssessmentFile> file, const OverviewTabActions& actions,
                               QWidget* parent)
    : QFrame(parent), file_(std::move(file)), actions_(actions) {
  setObjectName(QStringLiteral("tenderFileTile"));
  // The height follows from the width at a ratio of 0.85: 180 / 0.85 is 211.76, cut to 211 pixels.
  setFixedSize(kOverviewTileWidth, int(kOverviewTileWidth / 0.85));
  setCursor(Qt::PointingHandCursor);
  const auto& scheme = brenk::currentTheme().colorScheme;
  // The id selector limits background and border to the tile itself. A rule for QFrame would also
  // reach the labels inside, since QLabel is a QFrame.
  setStyleSheet(QStringLiteral("#tenderFileTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                    .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
  // `file_` is read without a test, so a tile must not be made for a null pointer.
  const QString name = file_->name.value_or(tr("Untitled"));
  // Takes what follows the last dot: "plan.final.pdf" gives "pdf". A name without a dot comes back
  // whole, so "README" is looked up as "README".
  const auto type = FileTypeUtils::fromExtension(name.section(QLatin1Char('.'), -1));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  auto* top = new QHBoxLayout;
  top->addStretch();
  auto* menu = new QToolButton(this);
  menu->setAutoRaise(true);
  menu->setToolTip(tr("File actions"));
  menu->setIcon(brenk::iconFontIcon(brenk::IconGlyph::moreVert, scheme.onSurfaceVariant, 18));
  top->addWidget(menu);
  column->addLayout(top);
  column->addStretch();
  column->addWidget(new FileIconBadge(fileTypeIconGlyph(type), fileTypeColor(type), 56, this), 0, Qt::AlignHCenter);
  column->addStretch();
  auto* title = new QLabel(name, this);
  title->setWordWrap(true);
  title->setAlignment(Qt::AlignHCenter);
  if (file_->description) setToolTip(*file_->description);
  column->addWidget(title);
  // The status is read once, here; a changed status reaches the screen because rebuildFiles()
  // makes new tiles.
  auto* status = new QLabel(statusText(), this);
  status->setObjectName(QStringLiteral("tileStatus"));
  status->setAlignment(Qt::AlignHCenter);
  const QColor statusColor =
      file_->status == brenk::ProcessingStatus::errored ? scheme.error : scheme.onSurfaceVariant;
  status->setStyleSheet(QStringLiteral("color: %1;").arg(statusColor.name()));
  column->addWidget(status);
  // The entries are gathered at each click. Closing the menu without a choice gives a null action,
  // and nothing runs.
  connect(menu, &QToolButton::clicked, this, [this, menu] {
    QMenu popup(this);
    for (const QString& entry : menuEntries()) popup.addAction(entry);
    if (QAction* chosen = popup.exec(brenk::popupPositionFor(menu, popup.sizeHint()))) choose(chosen->text());
  });
}

QString TenderFileTile::statusText() const { return overviewStatusText(file_->status); }

// An entry appears only if its callback is given, so the menu offers nothing that would have no
// effect.
QStringList TenderFileTile::menuEntries() const {
  QStringList entries;
  if (actions_.onRetryIndex) entries << tr("Reindex");
  if (actions_.onDownloadFile) entries << tr("Download");
  if (actions_.onDeleteFile) entries << tr("Delete");
  return entries;
}

// The choice is recognised by its translated text, so the strings here and in menuEntries() have
// to be changed together. An unknown text does nothing.
void TenderFileTile::choose(const QString& entry) {
  if (entry == tr("Reindex") && actions_.onRetryIndex) actions_.onRetryIndex(file_);
  else if (entry == tr("Download") && actions_.onDownloadFile) actions_.onDownloadFile(file_);
  else if (entry == tr("Delete") && actions_.onDeleteFile) actions_.onDeleteFile(file_);
}

// Opens on release and only inside the tile, so dragging off it before letting go cancels the
// click. The menu button takes its own mouse events, so using it does not open the file. The
// callback comes last because it may lead to this tile being replaced.
void TenderFileTile::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.onOpenFile) {
    actions_.onOpenFile(file_);
  }
}

OverviewTab::OverviewTab(QWidget* parent) : QWidget(parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  outer->addWidget(stack_);

  // The empty state, made for the callbacks given.
  emptyHolder_ = new QWidget(stack_);
  auto* emptyLayout = new QVBoxLayout(emptyHolder_);
  emptyLayout->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(emptyHolder_);

  // The file pane.
  filePane_ = new QWidget;
  filePane_->setObjectName(QStringLiteral("overviewFilePane"));
  // Lets a plain QWidget paint the background that its style sheet gives it.
  filePane_->setAttribute(Qt::WA_StyledBackground);
  filePane_->setStyleSheet(
      QStringLiteral("#overviewFilePane { background: %1; }").arg(scheme.surfaceContainerLowest.name()));
  fileColumn_ = new QVBoxLayout(filePane_);
  fileColumn_->setContentsMargins(0, 0, 0, 0);
  fileColumn_->setSpacing(0);
  auto* fileHeader = new QHBoxLayout;
  fileHeader->setContentsMargins(16, 12, 16, 12);
  auto* folder = new QLabel(filePane_);
  folder->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::folder, scheme.primary, 20).pixmap(20, 20));
  fileHeader->addWidget(folder);
  fileCount_ = overviewHeading(QString(), filePane_);
  fileHeader->addWidget(fileCount_, 1);
  uploadMore_ = new QPushButton(brenk::iconFontIcon(kOverviewUploadGlyph, scheme.primary, 18), tr("Upload More Files"),
                                filePane_);
  uploadMore_->setFlat(true);
  fileHeader->addWidget(uploadMore_);
  addFiles_ = new QToolButton(filePane_);
  addFiles_->setAutoRaise(true);
  addFiles_->setToolTip(tr("Add files"));
  addFiles_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::add, scheme.primary, 20));
  // The menu opens on the press itself, so the button needs no click handler.
  addFiles_->setPopupMode(QToolButton::InstantPopup);
  // The button owns this menu for its whole life; rebuildAddFilesMenu() only refills it.
  addFiles_->setMenu(new QMenu(addFiles_));
  fileHeader->addWidget(addFiles_);
  fileColumn_->addLayout(fileHeader);
  fileColumn_->addWidget(overviewDivider(filePane_));
  // A layout of its own holds the strip's place in the column, so rebuildStrip() can replace the
  // strip without looking up a position.
  stripSlot_ = new QVBoxLayout;
  stripSlot_->setContentsMargins(12, 8, 12, 8);
  fileColumn_->addLayout(stripSlot_);
  stripDivider_ = overviewDivider(filePane_);
  fileColumn_->addWidget(stripDivider_);
  appendRow_ = new QWidget(filePane_);
  auto* appendLayout = new QHBoxLayout(appendRow_);
  appendLayout->setContentsMargins(12, 4, 12, 4);
  fromFiles_ = new QPushButton(brenk::iconFontIcon(brenk::IconGlyph::folder, scheme.primary, 16), tr("From Files"),
                               appendRow_);
  fromRecords_ = new QPushButton(brenk::iconFontIcon(brenk::IconGlyph::mic, scheme.primary, 16), tr("From Records"),
                                 appendRow_);
  for (QPushButton* button : {fromFiles_, fromRecords_}) {
    button->setFlat(true);
    appendLayout->addWidget(button);
  }
  appendLayout->addStretch();
  fileColumn_->addWidget(appendRow_);
  appendDivider_ = overviewDivider(filePane_);
  fileColumn_->addWidget(appendDivider_);
  gridScroll_ = new QScrollArea(filePane_);
  // The grid takes on the width of the viewport, so its tiles wrap to fit and it scrolls
  // vertically.
  gridScroll_->setWidgetResizable(true);
  gridScroll_->setFrameShape(QFrame::NoFrame);
  grid_ = new QWidget;
  grid_->setLayout(new brenk::FlowLayout(12, 12));
  grid_->layout()->setContentsMargins(16, 16, 16, 16);
  gridScroll_->setWidget(grid_);
  fileColumn_->addWidget(gridScroll_, 1);
  // The area becomes the parent of the whole file pane, so a drop counts anywhere on it, the
  // header included.
  fileArea_ = new FileDropArea(filePane_);

  // The summary pane.
  summaryPane_ = new QWidget;
  auto* summaryColumn = new QVBoxLayout(summaryPane_);
  summaryColumn->setContentsMargins(16, 12, 16, 16);
  auto* summaryHeader = new QHBoxLayout;
  auto* summaryIcon = new QLabel(summaryPane_);
  summaryIcon->setPixmap(brenk::iconFontIcon(kOverviewSummaryGlyph, scheme.primary, 20).pixmap(20, 20));
  summaryHeader->addWidget(summaryIcon);
  summaryHeader->addWidget(overviewHeading(tr("Summary"), summaryPane_), 1);
  regenerate_ = new QPushButton(brenk::iconFontIcon(kOverviewRefreshGlyph, scheme.primary, 18), tr("Regenerate"),
                                summaryPane_);
  regenerate_->setFlat(true);
  summaryHeader->addWidget(regenerate_);
  summaryColumn->addLayout(summaryHeader);
  summaryCard_ = new QStackedWidget(summaryPane_);
  auto makePanel = [this, &scheme](const QString& title, const QString& hint) {
    auto* panel = new QFrame(summaryCard_);
    panel->setObjectName(QStringLiteral("overviewSummaryPanel"));
    panel->setStyleSheet(QStringLiteral("#overviewSummaryPanel { background: %1; border-radius: 12px; }")
                             .arg(scheme.surfaceContainerHigh.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 32, 24, 32);
    auto* label = overviewHeading(title, panel);
    label->setAlignment(Qt::AlignHCenter);
    auto* small = new QLabel(hint, panel);
    small->setAlignment(Qt::AlignHCenter);
    small->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
    column->addWidget(label);
    column->addWidget(small);
    return panel;
  };
  // The pages are numbered by the order in which they are added: 0 generating, 1 the summary text,
  // 2 none yet. rebuildSummary() selects them by these numbers, so the order must stay.
  summaryCard_->addWidget(makePanel(tr("Generating summary..."), tr("This may take a moment")));
  summaryText_ = new MarkdownTextView(QString(), summaryCard_);
  summaryText_->setTextInteractionFlags(Qt::TextBrowserInteraction);
  summaryCard_->addWidget(summaryText_);
  summaryCard_->addWidget(makePanel(tr("No summary available yet"), tr("Upload and index files to generate a summary")));
  summaryColumn->addWidget(summaryCard_);
  summaryColumn->addStretch();

  // The split belongs to the tab: made once at 40/60, it keeps a moved divider across updates.
  splitter_ = new QSplitter(Qt::Horizontal, stack_);
  // Without this a pane could be dragged shut past its minimum width.
  splitter_->setChildrenCollapsible(false);
  stack_->addWidget(splitter_);
  mobileScroll_ = new QScrollArea(stack_);
  mobileScroll_->setWidgetResizable(true);
  mobileScroll_->setFrameShape(QFrame::NoFrame);
  auto* mobileBody = new QWidget;
  mobileColumn_ = new QVBoxLayout(mobileBody);
  mobileColumn_->setContentsMargins(0, 0, 0, 0);
  mobileScroll_->setWidget(mobileBody);
  stack_->addWidget(mobileScroll_);
  // The panes begin in the splitter. applyLayout() tells from the file area's parent which layout
  // is in place, so this is the state it starts from.
  splitter_->addWidget(fileArea_);
  splitter_->addWidget(summaryPane_);
  splitter_->setStretchFactor(0, kOverviewFileFlex);
  splitter_->setStretchFactor(1, kOverviewSummaryFlex);
  // The tab has no final width yet, so 400 and 600 serve only as a proportion; applyLayout() sets
  // the real sizes.
  splitter_->setSizes({kOverviewFileFlex * 100, kOverviewSummaryFlex * 100});
  fileShare_ = double(kOverviewFileFlex) / (kOverviewFileFlex + kOverviewSummaryFlex);
  // Qt sends this signal when the divider is dragged, not for setSizes(), so `fileShare_` records
  // the user's choice: 300 and 700 pixels give 0.3. The test for a positive sum avoids a division
  // by zero while the panes have no width.
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() == 2 && sizes[0] + sizes[1] > 0) fileShare_ = double(sizes[0]) / (sizes[0] + sizes[1]);
  });

  // This and the following connections are made once and look into `actions_` at the click, so
  // setContent() can replace the callbacks without connecting again.
  connect(uploadMore_, &QPushButton::clicked, this, [this] {
    if (actions_.onUploadFiles) actions_.onUploadFiles();
  });
  connect(fromFiles_, &QPushButton::clicked, this, [this] {
    if (actions_.onAppendFromFiles) actions_.onAppendFromFiles();
  });
  connect(fromRecords_, &QPushButton::clicked, this, [this] {
    if (actions_.onAppendFromRecords) actions_.onAppendFromRecords();
  });
  connect(regenerate_, &QPushButton::clicked, this, [this] {
    if (actions_.onRegenerateSummary) actions_.onRegenerateSummary();
  });
  // No callbacks or files are set yet, so the tab starts with a plain upload page even before the
  // first setContent().
  rebuildEmptyState();
  applyLayout();
}

// The members are stored first because each rebuild step reads them. applyLayout() comes last,
// since it decides what is visible from the new files and callbacks and moves the finished panes.
void OverviewTab::setContent(QList<std::shared_ptr<brenk::AssessmentFile>> files, std::optional<QString> summary,
                             bool isRegeneratingSummary, OverviewTabActions actions) {
  files_ = std::move(files);
  summary_ = std::move(summary);
  regenerating_ = isRegeneratingSummary;
  actions_ = std::move(actions);
  rebuildEmptyState();
  rebuildStrip();
  rebuildFiles();
  rebuildAddFilesMenu();
  rebuildSummary();
  applyLayout();
}

bool OverviewTab::showsEmptyState() const { return stack_->currentWidget() == emptyHolder_; }

// Reads the grid's layout, from which replaced tiles are taken at once, so tiles still waiting for
// deletion are not returned.
QList<TenderFileTile*> OverviewTab::tiles() const {
  QList<TenderFileTile*> out;
  for (int i = 0; i < grid_->layout()->count(); ++i) {
    if (auto* tile = qobject_cast<TenderFileTile*>(grid_->layout()->itemAt(i)->widget())) out << tile;
  }
  return out;
}

namespace {

// Which of the callbacks are given, as a short key.
QString overviewCallbackKey(std::initializer_list<bool> given) {
  // One digit for each flag in the caller's order: the first and third given out of four make
  // "1010".
  QString key;
  for (bool present : given) key += present ? QLatin1Char('1') : QLatin1Char('0');
  return key;
}

// A view that may be the one whose event led here goes on the next turn.
void overviewRetire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->deleteLater();
}

}  // namespace

void OverviewTab::rebuildEmptyState() {
  // The key holds which callbacks are given, not what they do. Only that affects the page's
  // buttons, so the page and its scroll position survive an update that merely swaps functions.
  const QString key = overviewCallbackKey({bool(actions_.onUploadFiles), bool(actions_.onFilesDropped),
                                           bool(actions_.onAppendFromFiles), bool(actions_.onAppendFromRecords)});
  // The pointer is tested too, because the first run has no view yet.
  if (emptyState_ && key == emptyStateKey_) return;
  emptyStateKey_ = key;
  overviewRetire(emptyState_);
  // The callbacks reach the tab's current ones, so updates need no new view.
  auto forward = [this](std::function<void()> OverviewTabActions::*member) -> std::function<void()> {
    // An empty function has to stay empty: a wrapper around nothing would count as given, and the
    // page would show a button without an effect.
    if (!(actions_.*member)) return {};
    return [this, member] {
      if (actions_.*member) (actions_.*member)();
    };
  };
  DroppedFilesAction dropped;
  if (actions_.onFilesDropped) {
    // Looks the callback up again at the drop, since `actions_` may have been replaced after the
    // page was built.
    dropped = [this](QStringList paths) {
      if (actions_.onFilesDropped) actions_.onFilesDropped(std::move(paths));
    };
  }
  emptyState_ = new EmptyStateFileUploadWidget(forward(&OverviewTabActions::onUploadFiles), std::move(dropped),
                                               forward(&OverviewTabActions::onAppendFromFiles),
                                               forward(&OverviewTabActions::onAppendFromRecords), emptyHolder_);
  emptyHolder_->layout()->addWidget(emptyState_);
}

void OverviewTab::rebuildStrip() {
  // The file area takes drops while there is a drop callback; the strip then takes none of its own.
  if (actions_.onFilesDropped) {
    fileArea_->setDropHandler([this](QStringList paths) {
      if (actions_.onFilesDropped) actions_.onFilesDropped(std::move(paths));
    });
  } else {
    fileArea_->setDropHandler({});
  }
  const QString key = overviewCallbackKey({bool(actions_.onUploadFiles), bool(actions_.onFilesDropped)});
  if (key == stripKey_) return;
  stripKey_ = key;
  overviewRetire(strip_);
  // The old strip is waiting for deletion, and without an upload callback no new one takes its
  // place, so the pointer must not keep its address.
  strip_ = nullptr;
  if (actions_.onUploadFiles) {
    // Left empty on purpose: the strip takes drops only when the tab has no drop callback, and
    // FileUploadZone then answers a drop by opening the upload action.
    DroppedFilesAction dropped;
    strip_ = new FileUploadZone(
        [this] {
          if (actions_.onUploadFiles) actions_.onUploadFiles();
        },
        std::move(dropped), !actions_.onFilesDropped, filePane_);
    stripSlot_->addWidget(strip_);
  }
}

void OverviewTab::rebuildFiles() {
  fileCount_->setText(tr("Files (%1)").arg(files_.size()));
  // A tile may be the one whose tap changed the state: old tiles go on the next turn.
  while (QLayoutItem* item = grid_->layout()->takeAt(0)) {
    overviewRetire(item->widget());
    // takeAt() hands the layout item over to the caller, so it is deleted here; the tile is a
    // separate object with its own, later deletion.
    delete item;
  }
  // Tiles are added in the order of `files_`, which is also the order that tiles() returns.
  for (const auto& file : files_) {
    auto* tile = new TenderFileTile(file, actions_, grid_);
    grid_->layout()->addWidget(tile);
    // Shown now, not on a later turn, so the grid is whole in the frame of this update.
    tile->show();
  }
}

void OverviewTab::rebuildAddFilesMenu() {
  QMenu* menu = addFiles_->menu();
  // Removes the old entries together with their connections, so repeated updates do not pile up
  // duplicates.
  menu->clear();
  auto add = [menu](const QString& text, const QString& value, std::function<void()> action) {
    QAction* item = menu->addAction(text);
    // A key beside the text that stays the same in every language.
    item->setData(value);
    QObject::connect(item, &QAction::triggered, menu, [action] { action(); });
  };
  // This entry needs no condition, because applyLayout() shows the button only when there is an
  // upload callback and at least one append callback.
  add(tr("Upload Files"), QStringLiteral("upload"), [this] {
    if (actions_.onUploadFiles) actions_.onUploadFiles();
  });
  if (actions_.onAppendFromFiles) {
    add(tr("Add from Files"), QStringLiteral("files"), [this] {
      if (actions_.onAppendFromFiles) actions_.onAppendFromFiles();
    });
  }
  if (actions_.onAppendFromRecords) {
    add(tr("Add from Records"), QStringLiteral("records"), [this] {
      if (actions_.onAppendFromRecords) actions_.onAppendFromRecords();
    });
  }
}

void OverviewTab::rebuildSummary() {
  // The button is hidden while a summary is being made, so a second run cannot be started from
  // here.
  regenerate_->setVisible(actions_.onRegenerateSummary && !regenerating_);
  if (regenerating_) {
    summaryCase_ = QStringLiteral("regenerating");
    // Regenerating comes before an existing summary, so the old text is not shown as if it were
    // current.
    summaryCard_->setCurrentIndex(0);
  } else if (summary_ && !summary_->trimmed().isEmpty()) {
    summaryCase_ = QStringLiteral("summary");
    // The test above trims, so a text of spaces and line breaks counts as no summary; what is
    // shown is the text as it came.
    summaryText_->setMarkdownText(*summary_);
    summaryCard_->setCurrentIndex(1);
  } else {
    summaryCase_ = QStringLiteral("none");
    summaryCard_->setCurrentIndex(2);
  }
}

// Runs after each content change and each resize, so it has to be cheap when nothing changes: the
// panes are moved only when the current parent does not fit the wanted layout.
void OverviewTab::applyLayout() {
  desktop_ = width() >= kOverviewDesktopWidth;
  const bool upload = bool(actions_.onUploadFiles);
  const bool append = actions_.onAppendFromFiles || actions_.onAppendFromRecords;
  // The desktop pane has the append row; the narrow header has the menu or the upload button.
  fromFiles_->setVisible(bool(actions_.onAppendFromFiles));
  fromRecords_->setVisible(bool(actions_.onAppendFromRecords));
  appendRow_->setVisible(desktop_ && append);
  appendDivider_->setVisible(desktop_ && append);
  stripDivider_->setVisible(desktop_ && upload);
  // The menu and the plain button exclude each other: with an append callback besides the upload
  // one there is a choice to offer, without it a single button does.
  addFiles_->setVisible(!desktop_ && upload && append);
  uploadMore_->setVisible(!desktop_ && upload && !append);
  // Without files neither layout is visible, so the panes stay where they are; the first call with
  // files puts them in place.
  if (files_.isEmpty()) {
    stack_->setCurrentWidget(emptyHolder_);
    return;
  }
  if (desktop_) {
    // Coming from the narrow column, the grid goes back into its scroll area before the panes
    // return to the splitter.
    if (fileArea_->parent() != splitter_) {
      gridScroll_->setWidget(grid_);
      gridScroll_->show();
      // The fixed positions keep the files on the left and the summary on the right, which the
      // stretch factors and `fileShare_` rely on.
      splitter_->insertWidget(0, fileArea_);
      splitter_->insertWidget(1, summaryPane_);
      // The sizes from before the move no longer apply, so the block below sets them again from
      // the remembered share.
      splitSized_ = false;
    }
    stack_->setCurrentWidget(splitter_);
    // The split takes its share once it has a width: at first and after the narrow layout.
    if (!splitSized_ && width() > 0) {
      splitSized_ = true;
      // At a width of 1000 and a share of 0.4 this gives 400 and 600. The second size is the
      // remainder, so rounding loses no pixel.
      const int files = qRound(width() * fileShare_);
      splitter_->setSizes({files, width() - files});
    }
  } else {
    if (fileArea_->parent() == splitter_) {
      // In the one scrolling column the grid takes its full height.
      gridScroll_->takeWidget();
      // The emptied scroll area stays in the column, hidden and without taking room, and marks the
      // grid's place for the next line.
      gridScroll_->hide();
      fileColumn_->insertWidget(fileColumn_->indexOf(gridScroll_), grid_);
      // Taking a widget out of its parent hides it, so the grid has to be shown again.
      grid_->show();
      mobileColumn_->addWidget(fileArea_);
      mobileColumn_->addWidget(summaryPane_);
    }
    stack_->setCurrentWidget(mobileScroll_);
  }
  // Runs for both layouts, because the narrow one has to clear the minimums that the split has
  // set.
  applySplitMinimums();
}

void OverviewTab::applySplitMinimums() {
  // The panes' minimums are shares of the split's width.
  const int total = desktop_ ? width() : 0;
  // At a width of 1000 the files keep at least 200 pixels and the summary 250. In the narrow
  // layout the total is 0, which lifts both limits so that the column can shrink freely.
  fileArea_->setMinimumWidth(int(total * kOverviewFileMinimum));
  summaryPane_->setMinimumWidth(int(total * kOverviewSummaryMinimum));
}

// width() already has the new value here, so crossing the threshold switches the layout during the
// resize itself.
void OverviewTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

}  // namespace kestrova
