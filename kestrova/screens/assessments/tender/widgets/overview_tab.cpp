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

#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/screens/files/widgets/file_icon_badge.h"
#include "kestrova/widgets/markdown_text_view.h"

namespace kestrova {

namespace {

constexpr int kOverviewDesktopWidth = 768;
constexpr int kOverviewTileWidth = 180;
constexpr char16_t kOverviewSummaryGlyph = 0xE873;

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
  setFixedSize(kOverviewTileWidth, int(kOverviewTileWidth / 0.85));
  setCursor(Qt::PointingHandCursor);
  const auto& scheme = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#tenderFileTile { background: %1; border: 1px solid %2; border-radius: 12px; }")
                    .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
  const QString name = file_->name.value_or(tr("Untitled"));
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
  auto* status = new QLabel(statusText(), this);
  status->setObjectName(QStringLiteral("tileStatus"));
  status->setAlignment(Qt::AlignHCenter);
  const QColor statusColor =
      file_->status == brenk::ProcessingStatus::errored ? scheme.error : scheme.onSurfaceVariant;
  status->setStyleSheet(QStringLiteral("color: %1;").arg(statusColor.name()));
  column->addWidget(status);
  connect(menu, &QToolButton::clicked, this, [this, menu] {
    QMenu popup(this);
    for (const QString& entry : menuEntries()) popup.addAction(entry);
    if (QAction* chosen = popup.exec(menu->mapToGlobal(QPoint(0, menu->height())))) choose(chosen->text());
  });
}

QString TenderFileTile::statusText() const { return overviewStatusText(file_->status); }

QStringList TenderFileTile::menuEntries() const {
  QStringList entries;
  if (actions_.onRetryIndex) entries << tr("Reindex");
  if (actions_.onDownloadFile) entries << tr("Download");
  if (actions_.onDeleteFile) entries << tr("Delete");
  return entries;
}

void TenderFileTile::choose(const QString& entry) {
  if (entry == tr("Reindex") && actions_.onRetryIndex) actions_.onRetryIndex(file_);
  else if (entry == tr("Download") && actions_.onDownloadFile) actions_.onDownloadFile(file_);
  else if (entry == tr("Delete") && actions_.onDeleteFile) actions_.onDeleteFile(file_);
}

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

  // The empty state.
  empty_ = new QWidget(stack_);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->addStretch();
  auto* emptyTitle = overviewHeading(tr("No files uploaded yet"), empty_);
  QFont big = emptyTitle->font();
  if (big.pointSizeF() > 0) big.setPointSizeF(big.pointSizeF() * 1.4);
  else big.setPixelSize(int(big.pixelSize() * 1.4));
  emptyTitle->setFont(big);
  emptyTitle->setAlignment(Qt::AlignHCenter);
  emptyColumn->addWidget(emptyTitle);
  auto* emptyText = new QLabel(tr("Upload your tender documents, images, or audio files to begin analysis"), empty_);
  emptyText->setAlignment(Qt::AlignHCenter);
  emptyText->setWordWrap(true);
  emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  emptyColumn->addWidget(emptyText);
  emptyButtons_ = new QVBoxLayout;
  emptyButtons_->setAlignment(Qt::AlignHCenter);
  emptyColumn->addLayout(emptyButtons_);
  auto* limit = new QLabel(tr("Max file size: 50MB • Multiple files allowed"), empty_);
  limit->setAlignment(Qt::AlignHCenter);
  limit->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  emptyColumn->addWidget(limit);
  emptyColumn->addStretch();
  stack_->addWidget(empty_);

  // The file pane.
  filePane_ = new QWidget;
  filePane_->setObjectName(QStringLiteral("overviewFilePane"));
  filePane_->setAttribute(Qt::WA_StyledBackground);
  filePane_->setStyleSheet(
      QStringLiteral("#overviewFilePane { background: %1; }").arg(scheme.surfaceContainerLowest.name()));
  auto* fileColumn = new QVBoxLayout(filePane_);
  fileColumn->setContentsMargins(0, 0, 0, 0);
  fileColumn->setSpacing(0);
  auto* fileHeader = new QHBoxLayout;
  fileHeader->setContentsMargins(16, 12, 16, 12);
  auto* folder = new QLabel(filePane_);
  folder->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::folder, scheme.primary, 20).pixmap(20, 20));
  fileHeader->addWidget(folder);
  fileCount_ = overviewHeading(QString(), filePane_);
  fileHeader->addWidget(fileCount_, 1);
  uploadMore_ = new QPushButton(tr("Upload More Files"), filePane_);
  uploadMore_->setFlat(true);
  fileHeader->addWidget(uploadMore_);
  fileColumn->addLayout(fileHeader);
  fileColumn->addWidget(overviewDivider(filePane_));
  appendRow_ = new QWidget(filePane_);
  auto* appendLayout = new QHBoxLayout(appendRow_);
  appendLayout->setContentsMargins(12, 4, 12, 4);
  fromFiles_ = new QPushButton(tr("From Files"), appendRow_);
  fromRecords_ = new QPushButton(tr("From Records"), appendRow_);
  for (QPushButton* button : {fromFiles_, fromRecords_}) {
    button->setFlat(true);
    appendLayout->addWidget(button);
  }
  appendLayout->addStretch();
  fileColumn->addWidget(appendRow_);
  auto* gridScroll = new QScrollArea(filePane_);
  gridScroll->setWidgetResizable(true);
  gridScroll->setFrameShape(QFrame::NoFrame);
  grid_ = new QWidget;
  grid_->setLayout(new brenk::FlowLayout(12, 12));
  grid_->layout()->setContentsMargins(16, 16, 16, 16);
  gridScroll->setWidget(grid_);
  fileColumn->addWidget(gridScroll, 1);

  // The summary pane.
  summaryPane_ = new QWidget;
  auto* summaryColumn = new QVBoxLayout(summaryPane_);
  summaryColumn->setContentsMargins(16, 12, 16, 16);
  auto* summaryHeader = new QHBoxLayout;
  auto* summaryIcon = new QLabel(summaryPane_);
  summaryIcon->setPixmap(brenk::iconFontIcon(kOverviewSummaryGlyph, scheme.primary, 20).pixmap(20, 20));
  summaryHeader->addWidget(summaryIcon);
  summaryHeader->addWidget(overviewHeading(tr("Summary"), summaryPane_), 1);
  regenerate_ = new QPushButton(tr("Regenerate"), summaryPane_);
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
  summaryCard_->addWidget(makePanel(tr("Generating summary..."), tr("This may take a moment")));
  summaryText_ = new MarkdownTextView(QString(), summaryCard_);
  summaryText_->setTextInteractionFlags(Qt::TextBrowserInteraction);
  summaryCard_->addWidget(summaryText_);
  summaryCard_->addWidget(makePanel(tr("No summary available yet"), tr("Upload and index files to generate a summary")));
  summaryColumn->addWidget(summaryCard_);
  summaryColumn->addStretch();

  splitter_ = new QSplitter(Qt::Horizontal, stack_);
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
  splitter_->addWidget(filePane_);
  splitter_->addWidget(summaryPane_);
  splitter_->setStretchFactor(0, 4);
  splitter_->setStretchFactor(1, 6);
  splitter_->setSizes({400, 600});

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
  applyLayout();
}

void OverviewTab::setContent(QList<std::shared_ptr<brenk::AssessmentFile>> files, std::optional<QString> summary,
                             bool isRegeneratingSummary, OverviewTabActions actions) {
  files_ = std::move(files);
  summary_ = std::move(summary);
  regenerating_ = isRegeneratingSummary;
  actions_ = std::move(actions);
  // The empty state's buttons follow the callbacks given.
  while (QLayoutItem* item = emptyButtons_->takeAt(0)) {
    if (QWidget* button = item->widget()) {
      button->hide();
      button->deleteLater();
    }
    delete item;
  }
  auto addEmptyButton = [this](const QString& text, std::function<void()> action) {
    if (!action) return;
    auto* button = new QPushButton(text, empty_);
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    emptyButtons_->addWidget(button);
  };
  addEmptyButton(tr("Upload Files"), actions_.onUploadFiles);
  addEmptyButton(tr("Add from Files"), actions_.onAppendFromFiles);
  addEmptyButton(tr("Add from Records"), actions_.onAppendFromRecords);
  rebuildFiles();
  rebuildSummary();
  applyLayout();
}

bool OverviewTab::showsEmptyState() const { return stack_->currentWidget() == empty_; }

QList<TenderFileTile*> OverviewTab::tiles() const { return grid_->findChildren<TenderFileTile*>(); }

void OverviewTab::rebuildFiles() {
  fileCount_->setText(tr("Files (%1)").arg(files_.size()));
  // A tile may be the one whose tap changed the state: old tiles go on the next turn.
  while (QLayoutItem* item = grid_->layout()->takeAt(0)) {
    if (QWidget* tile = item->widget()) {
      tile->hide();
      tile->setParent(nullptr);
      tile->deleteLater();
    }
    delete item;
  }
  for (const auto& file : files_) grid_->layout()->addWidget(new TenderFileTile(file, actions_, grid_));
  fromFiles_->setVisible(bool(actions_.onAppendFromFiles));
  fromRecords_->setVisible(bool(actions_.onAppendFromRecords));
  appendRow_->setVisible(actions_.onAppendFromFiles || actions_.onAppendFromRecords);
  uploadMore_->setVisible(bool(actions_.onUploadFiles));
}

void OverviewTab::rebuildSummary() {
  regenerate_->setVisible(actions_.onRegenerateSummary && !regenerating_);
  if (regenerating_) {
    summaryCase_ = QStringLiteral("regenerating");
    summaryCard_->setCurrentIndex(0);
  } else if (summary_ && !summary_->trimmed().isEmpty()) {
    summaryCase_ = QStringLiteral("summary");
    summaryText_->setMarkdownText(*summary_);
    summaryCard_->setCurrentIndex(1);
  } else {
    summaryCase_ = QStringLiteral("none");
    summaryCard_->setCurrentIndex(2);
  }
}

void OverviewTab::applyLayout() {
  desktop_ = width() >= kOverviewDesktopWidth;
  if (files_.isEmpty()) {
    stack_->setCurrentWidget(empty_);
    return;
  }
  if (desktop_) {
    if (filePane_->parent() != splitter_) {
      splitter_->insertWidget(0, filePane_);
      splitter_->insertWidget(1, summaryPane_);
    }
    stack_->setCurrentWidget(splitter_);
  } else {
    if (filePane_->parentWidget() != mobileColumn_->parentWidget()) {
      mobileColumn_->addWidget(filePane_);
      mobileColumn_->addWidget(summaryPane_);
    }
    stack_->setCurrentWidget(mobileScroll_);
  }
}

void OverviewTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

}  // namespace kestrova
