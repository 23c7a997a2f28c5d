#include "kestrova/screens/assessments/tender/widgets/file_list_panel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/file_delete_confirmation.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

namespace {

constexpr char16_t kFileListTextGlyph = 0xE873;     // description
constexpr char16_t kFileListArchiveGlyph = 0xE1A1;  // inventory (a box)
constexpr char16_t kFileListGenericGlyph = 0xE24D;  // insert drive file
constexpr char16_t kFileListSheetGlyph = 0xE265;    // table chart
constexpr char16_t kFileListImageGlyph = 0xE3F4;    // image
constexpr char16_t kFileListDownloadGlyph = 0xE2C4;
constexpr char16_t kFileListAlertGlyph = 0xE001;    // error outline
constexpr int kFileListButton = 28;
constexpr int kFileListRowHeight = 44;
constexpr int kFileListRowHeightWithStatus = 56;

QString fileListShownName(const brenk::AssessmentFile& file) {
  return file.name && !file.name->isEmpty() ? *file.name : QStringLiteral("Unnamed file");
}

}  // namespace

std::optional<FileStatusLine> fileListStatusLine(const std::optional<brenk::ProcessingStatus>& status) {
  using brenk::ProcessingStatus;
  if (!status || *status == ProcessingStatus::succeeded) return std::nullopt;
  switch (*status) {
    case ProcessingStatus::queued:
    case ProcessingStatus::inPreProcessing:
    case ProcessingStatus::inProgress:
      return FileStatusLine{FileStatusLine::Kind::progress, QStringLiteral("Processing")};
    case ProcessingStatus::indexing:
      return FileStatusLine{FileStatusLine::Kind::progress, QStringLiteral("Indexing")};
    case ProcessingStatus::summarizing:
      return FileStatusLine{FileStatusLine::Kind::progress, QStringLiteral("Summarizing")};
    case ProcessingStatus::errored:
      return FileStatusLine{FileStatusLine::Kind::error, QStringLiteral("Error")};
    default:
      return FileStatusLine{FileStatusLine::Kind::none, QString()};
  }
}

char16_t fileListIconGlyph(const std::optional<QString>& name) {
  const QString text = name.value_or(QString());
  const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot >= 0 ? text.mid(dot + 1).toLower() : QString();
  if (extension == QLatin1String("pdf")) return kFileListTextGlyph;
  static const QStringList archives{"zip", "7z", "tar", "gz", "tgz", "rar"};
  if (archives.contains(extension)) return kFileListArchiveGlyph;
  if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx")) return kFileListSheetGlyph;
  if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png")) {
    return kFileListImageGlyph;
  }
  return kFileListGenericGlyph;
}

// ---------------------------------------------------------------------------------------------
// Model

void FileListModel::setFiles(QList<brenk::AssessmentFile> files, std::optional<QString> selectedId) {
  beginResetModel();
  files_ = std::move(files);
  selectedId_ = std::move(selectedId);
  endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(files_.size()); }

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const brenk::AssessmentFile& file = files_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return fileListShownName(file);
    case Qt::ToolTipRole:
      return fileListShownName(file);
    case SelectedRole:
      return selectedId_ && *selectedId_ == file.id;
    case FileRole:
      return index.row();
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------
// Rows

class FileListRowDelegate final : public QStyledItemDelegate {
 public:
  explicit FileListRowDelegate(FileListPanel* panel) : QStyledItemDelegate(panel), panel_(panel) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const auto line = fileListStatusLine(panel_->model_->files().value(index.row()).status);
    return {100, line ? kFileListRowHeightWithStatus : kFileListRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& scheme = brenk::currentTheme().colorScheme;
    const brenk::AssessmentFile& file = panel_->model_->files()[index.row()];
    const bool selected = index.data(FileListModel::SelectedRole).toBool();
    const bool canDelete = bool(panel_->inputs_.onDeleteFile);
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
      QColor fill = scheme.primaryContainer;
      fill.setAlphaF(0.3);
      painter->fillRect(row, fill);
      painter->fillRect(QRect(row.left(), row.top(), 3, row.height()), scheme.primary);
    } else if (option.state & QStyle::State_MouseOver) {
      QColor hover = scheme.onSurface;
      hover.setAlphaF(0.05);
      painter->fillRect(row, hover);
    }
    const auto actions = FileListPanel::rowActions(row, canDelete);
    const int actionsLeft = actions.isEmpty() ? row.right() - 8 : actions.first().second.left() - 4;
    const QColor iconColor = selected ? scheme.primary : scheme.onSurfaceVariant;
    const int centre = row.center().y();
    painter->drawPixmap(row.left() + 12, centre - 8, brenk::iconFontIcon(fileListIconGlyph(file.name), iconColor, 16).pixmap(16, 16));
    const int textLeft = row.left() + 12 + 16 + 10;
    const int textWidth = std::max(0, actionsLeft - textLeft);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    const auto line = fileListStatusLine(file.status);
    const QFontMetrics nameMetrics(nameFont);
    const int nameTop = line ? row.top() + 9 : centre - nameMetrics.height() / 2;
    painter->setFont(nameFont);
    painter->setPen(selected ? scheme.primary : scheme.onSurface);
    painter->drawText(QRect(textLeft, nameTop, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(fileListShownName(file), Qt::ElideRight, textWidth));
    if (line && line->kind != FileStatusLine::Kind::none) {
      QFont small = option.font;
      small.setPixelSize(12);
      const QFontMetrics smallMetrics(small);
      const int top = nameTop + nameMetrics.height() + 3;
      const QColor tone = line->kind == FileStatusLine::Kind::error ? scheme.error : scheme.primary;
      const QRect mark(textLeft, top + (smallMetrics.height() - 12) / 2, 12, 12);
      if (line->kind == FileStatusLine::Kind::progress) {
        painter->setPen(QPen(tone, 2, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        painter->drawArc(QRectF(mark).adjusted(1, 1, -1, -1), -panel_->spinnerPhase() * 16, 270 * 16);
      } else {
        painter->drawPixmap(mark.topLeft(), brenk::iconFontIcon(kFileListAlertGlyph, tone, 12).pixmap(12, 12));
      }
      painter->setFont(small);
      painter->setPen(tone);
      const int left = textLeft + 12 + 6;
      const int width = std::max(0, actionsLeft - left);
      painter->drawText(QRect(left, top, width, smallMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        smallMetrics.elidedText(line->text, Qt::ElideRight, width));
    }
    for (const auto& [action, rect] : actions) {
      QColor tone = scheme.onSurfaceVariant;
      char16_t glyph = kFileListDownloadGlyph;
      if (action == FileListPanel::RowAction::remove) {
        tone = scheme.error;
        tone.setAlphaF(0.7);
        glyph = brenk::IconGlyph::deleteIcon;
      } else if (action == FileListPanel::RowAction::menu) {
        glyph = brenk::IconGlyph::moreVert;
      }
      painter->drawPixmap(rect.center().x() - 9, rect.center().y() - 9, brenk::iconFontIcon(glyph, tone, 18).pixmap(18, 18));
    }
    painter->restore();
  }

  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    return panel_->handlePress(index, mouse->position().toPoint());
  }

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() == QEvent::ToolTip) {
      for (const auto& [action, rect] : FileListPanel::rowActions(option.rect, bool(panel_->inputs_.onDeleteFile))) {
        if (!rect.contains(event->pos())) continue;
        const QString tip = action == FileListPanel::RowAction::download ? QStringLiteral("Download file")
                            : action == FileListPanel::RowAction::remove ? QStringLiteral("Delete file")
                                                                          : QStringLiteral("File actions");
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
      }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }

 private:
  FileListPanel* panel_;
};

// ---------------------------------------------------------------------------------------------
// Panel

FileListPanel::FileListPanel(FileListPanelInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  setObjectName(QStringLiteral("fileListPanel"));
  setAttribute(Qt::WA_StyledBackground);
  const auto& scheme = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("QWidget#fileListPanel { background: %1; }").arg(scheme.surfaceContainerLowest.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* headerRow = new QWidget(this);
  auto* row = new QHBoxLayout(headerRow);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  auto* folder = new QLabel(headerRow);
  folder->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::folder, scheme.onSurfaceVariant, 18).pixmap(18, 18));
  row->addWidget(folder);
  header_ = new QLabel(headerRow);
  header_->setObjectName(QStringLiteral("fileListHeader"));
  header_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont headerFont = header_->font();
  headerFont.setWeight(QFont::DemiBold);
  header_->setFont(headerFont);
  row->addWidget(header_, 1);
  column->addWidget(headerRow);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
  column->addWidget(divider);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  auto* empty = new QWidget(stack_);
  empty->setObjectName(QStringLiteral("fileListEmpty"));
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch();
  auto* emptyIcon = new QLabel(empty);
  QColor faint = scheme.onSurfaceVariant;
  faint.setAlphaF(0.5);
  emptyIcon->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::folder, faint, 40).pixmap(40, 40));
  emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
  auto* emptyText = new QLabel(QStringLiteral("No files uploaded"), empty);
  emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
  emptyColumn->addStretch();
  stack_->addWidget(empty);
  list_ = new QListView(stack_);
  list_->setObjectName(QStringLiteral("fileListRows"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setUniformItemSizes(false);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  model_ = new FileListModel(this);
  list_->setModel(model_);
  list_->setItemDelegate(new FileListRowDelegate(this));
  stack_->addWidget(list_);
  spinner_ = new QTimer(this);
  spinner_->setInterval(60);
  connect(spinner_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 30) % 360;
    list_->viewport()->update();
  });
  refresh();
}

void FileListPanel::setInputs(FileListPanelInputs inputs) {
  inputs_ = std::move(inputs);
  refresh();
}

QString FileListPanel::headerText() const { return header_->text(); }

bool FileListPanel::showsEmptyState() const { return stack_->currentWidget() != list_; }

void FileListPanel::refresh() {
  header_->setText(QStringLiteral("%1 (%2)").arg(inputs_.title).arg(inputs_.files.size()));
  header_->setToolTip(header_->text());
  std::optional<QString> selected;
  if (inputs_.selectedFile) selected = inputs_.selectedFile->id;
  model_->setFiles(inputs_.files, selected);
  stack_->setCurrentIndex(inputs_.files.isEmpty() ? 0 : 1);
  bool processing = false;
  for (const brenk::AssessmentFile& file : inputs_.files) {
    const auto line = fileListStatusLine(file.status);
    processing = processing || (line && line->kind == FileStatusLine::Kind::progress);
  }
  if (processing) spinner_->start();
  else spinner_->stop();
}

QList<std::pair<FileListPanel::RowAction, QRect>> FileListPanel::rowActions(const QRect& rowRect, bool canDelete) {
  QList<std::pair<RowAction, QRect>> actions;
  const int top = rowRect.center().y() - kFileListButton / 2 + 1;
  int right = rowRect.right() - 6;
  auto place = [&](RowAction action) {
    actions.prepend({action, QRect(right - kFileListButton + 1, top, kFileListButton, kFileListButton)});
    right -= kFileListButton + 2;
  };
  if (rowRect.width() >= kWideRowWidth) {
    if (canDelete) place(RowAction::remove);
    place(RowAction::download);
  } else {
    place(RowAction::menu);
  }
  return actions;
}

QStringList FileListPanel::menuValues() const {
  QStringList values{QStringLiteral("download")};
  if (inputs_.onDeleteFile) values << QStringLiteral("delete");
  return values;
}

bool FileListPanel::handlePress(const QModelIndex& index, const QPoint& pos) {
  if (!index.isValid()) return false;
  const QRect rect = list_->visualRect(index);
  for (const auto& [action, area] : rowActions(rect, bool(inputs_.onDeleteFile))) {
    if (!area.contains(pos)) continue;
    if (action == RowAction::menu) openMenu(index.row(), list_->viewport()->mapToGlobal(area.bottomLeft()));
    else trigger(index.row(), action);
    return true;
  }
  if (inputs_.onFileSelected) inputs_.onFileSelected(inputs_.files[index.row()]);
  return true;
}

void FileListPanel::openMenu(int row, const QPoint& globalPos) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("fileActionsMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(QStringLiteral("Download"))->setData(QStringLiteral("download"));
  if (inputs_.onDeleteFile) menu->addAction(QStringLiteral("Delete"))->setData(QStringLiteral("delete"));
  connect(menu, &QMenu::triggered, this, [this, row](QAction* chosen) { trigger(row, RowAction::menu, chosen->data().toString()); });
  menu->popup(globalPos);
}

void FileListPanel::trigger(int row, RowAction action, const QString& menuValue) {
  if (row < 0 || row >= inputs_.files.size()) return;
  const brenk::AssessmentFile file = inputs_.files[row];
  const bool download = action == RowAction::download || (action == RowAction::menu && menuValue == QLatin1String("download"));
  const bool remove = action == RowAction::remove || (action == RowAction::menu && menuValue == QLatin1String("delete"));
  if (download && inputs_.onDownloadFile) inputs_.onDownloadFile(file);
  if (remove && inputs_.onDeleteFile) confirmDelete(file);
}

void FileListPanel::confirmDelete(const brenk::AssessmentFile& file) {
  QPointer<FileListPanel> self(this);
  deleteDialog_ = confirmFileDelete(this, file, QStringLiteral("This action cannot be undone."), false, [self, file] {
    if (self && self->inputs_.onDeleteFile) self->inputs_.onDeleteFile(file);
  });
  connect(deleteDialog_, &QObject::destroyed, this, [this] { deleteDialog_ = nullptr; });
}

}  // namespace kestrova
