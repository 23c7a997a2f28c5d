/*
 * Lets a user pick files in two steps inside one dialog: a list of folders, then the files of the
 * folder that was opened, both read from the provider container. The optional current folder
 * decides which step is on screen, and showFolders or showFiles turns the provider's state into
 * one page of the stacked body. Row clicks enter through openFolder and toggleKey, which change
 * the shared state first and then refresh header and rows from it. Pressing Select stores the
 * choice before accepting, and the static show coroutine waits for the dialog to finish and hands
 * that choice to its caller.
 */
#include "kestrova/screens/assessments/tender/widgets/file_picker_dialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_models.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "brenk_common/widgets/viewer_states.h"
#include "kestrova/screens/files/widgets/file_icon_badge.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

// Shared by folder and file rows. Painting trims 2 px at top and bottom, so 56 px remain, about 10
// px above and below the 36 px badge.
constexpr int kFilePickerRowHeight = 60;
constexpr int kFilePickerBadge = 36;
// Drawn above the text when an opened folder holds no files; file rows take their glyph from the
// file's type instead.
constexpr char16_t kFilePickerFileGlyph = 0xE24D;

QFrame* filePickerDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(brenk::currentTheme().colorScheme.outlineVariant)));
  return line;
}

// Paints the folder and file rows: badge, one or two lines of text, and a chevron (folders) or
// a tick (files).
class FilePickerRowDelegate final : public QStyledItemDelegate {
 public:
  // The flag picks the whole row layout: true draws a tick, a type badge and the selected look,
  // false a folder badge and a chevron.
  FilePickerRowDelegate(bool files, QObject* parent) : QStyledItemDelegate(parent), files_(files) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), kFilePickerRowHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Read on each paint, so a theme change shows with the next repaint without rebuilding the
    // delegate.
    const brenk::ThemeData& theme = brenk::currentTheme();
    const auto& scheme = theme.colorScheme;
    // The view shares its painter between rows, so pen, brush, font and antialiasing must be put
    // back by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(8, 2, -8, -2);
    // Folders are opened rather than chosen, so the selected role is not asked for them. A
    // selected file keeps its tint under the mouse, as hover is tested second.
    const bool selected = files_ && index.data(kFilePickerSelectedRole).toBool();
    if (selected) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(faded(scheme.primaryContainer, 0.2));
      painter->drawRoundedRect(row, 8, 8);
    } else if (option.state & QStyle::State_MouseOver) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(faded(scheme.onSurface, 0.05));
      painter->drawRoundedRect(row, 8, 8);
    }
    // For a 500 px wide item starting at 0, the inset row spans 8 to 491. In a file row the tick
    // starts at 16, the badge at 46 and the text at 94, with its limit at 483; in a folder row the
    // badge starts at 16 and the text at 64, with its limit at 455.
    int x = row.left() + 8;
    if (files_) {
      // The tick is a picture drawn by the application style and takes no input; the list's
      // clicked signal does the toggling.
      QStyleOptionButton tick;
      tick.rect = QRect(x, row.center().y() - 9, 18, 18);
      tick.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
      tick.palette = option.palette;
      QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &tick, painter, option.widget);
      x += 18 + 12;
    }
    const QRect badge(x, row.center().y() - kFilePickerBadge / 2, kFilePickerBadge, kFilePickerBadge);
    if (files_) {
      const auto type = SupportedFileType(index.data(kFilePickerTypeRole).toInt());
      FileIconBadge::paint(*painter, badge, fileTypeIconGlyph(type), fileTypeColor(type));
    } else {
      FileIconBadge::paint(*painter, badge, brenk::IconGlyph::folder, scheme.primary);
    }
    // QRect::right() is left + width - 1, so adding 13 leaves a 12 px gap after the badge.
    x = badge.right() + 13;
    // Folder text stops 36 px before the edge because the chevron starts 28 px before it, leaving
    // 8 px between them.
    const int right = row.right() - (files_ ? 8 : 36);
    QFont title = theme.textTheme.bodyMedium.toFont(option.font);
    // Set before the metrics are taken, since the title's height and its elided width are measured
    // with this weight.
    title.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    QFont small = theme.textTheme.bodySmall.toFont(option.font);
    const QString subtitle = index.data(kFilePickerSubtitleRole).toString();
    const int titleHeight = QFontMetrics(title).height();
    const int smallHeight = QFontMetrics(small).height();
    // A file with neither size nor date is centred as a single line. Otherwise two lines and a 2
    // px gap are centred: with heights 20 and 16 the block is 38, so the title starts 19 px above
    // the centre.
    const int block = subtitle.isEmpty() && files_ ? titleHeight : titleHeight + 2 + smallHeight;
    int y = row.center().y() - block / 2;
    painter->setFont(title);
    painter->setPen(scheme.onSurface);
    const QString name = QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - x);
    painter->drawText(QRect(x, y, right - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!subtitle.isEmpty()) {
      y += titleHeight + 2;
      painter->setFont(small);
      painter->setPen(scheme.onSurfaceVariant);
      painter->drawText(QRect(x, y, right - x, smallHeight), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, right - x));
    }
    if (!files_) {
      const QPixmap chevron = brenk::iconFontIcon(brenk::IconGlyph::chevronRight, scheme.onSurfaceVariant, 20).pixmap(20, 20);
      painter->drawPixmap(QRect(row.right() - 28, row.center().y() - 10, 20, 20), chevron);
    }
    painter->restore();
  }

 private:
  bool files_;
};

QListView* filePickerList(bool files, QWidget* parent) {
  auto* list = new QListView(parent);
  list->setObjectName(files ? QStringLiteral("pickerFileList") : QStringLiteral("pickerFolderList"));
  // The list is the delegate's parent because setItemDelegate does not take ownership.
  list->setItemDelegate(new FilePickerRowDelegate(files, list));
  list->setFrameShape(QFrame::NoFrame);
  list->setMouseTracking(true);
  // The choice lives in the dialog's id set, so the view's own selection stays off; clicked is
  // still emitted.
  list->setSelectionMode(QAbstractItemView::NoSelection);
  // Holds because sizeHint gives the same height for each row; rows of differing heights would
  // break it.
  list->setUniformItemSizes(true);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->viewport()->setAutoFillBackground(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  return list;
}

}  // namespace

FilePickerDialog::FilePickerDialog(brenk::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("filePickerDialog"));
  setWindowTitle(QStringLiteral("Select Files"));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const auto& scheme = theme.colorScheme;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 12, 12, 12);
  back_ = new QToolButton(this);
  back_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::arrowBack, scheme.onSurfaceVariant, 20));
  back_->setIconSize(QSize(20, 20));
  back_->setToolTip(QStringLiteral("Back to folders"));
  back_->setAutoRaise(true);
  connect(back_, &QToolButton::clicked, this, &FilePickerDialog::goBack);
  header->addWidget(back_);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Select Files"), this);
  QFont titleFont = theme.textTheme.titleMedium.toFont(font());
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  titles->addWidget(title);
  folderPath_ = new QLabel(this);
  folderPath_->setFont(theme.textTheme.bodySmall.toFont(font()));
  folderPath_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(scheme.onSurfaceVariant)));
  titles->addWidget(folderPath_);
  header->addLayout(titles, 1);
  // Qualified because the class has a closeButton() accessor, which would hide the free function
  // here.
  close_ = kestrova::closeButton(this);
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close_);
  layout->addLayout(header);
  layout->addWidget(filePickerDivider(this));

  body_ = new QStackedWidget(this);
  loading_ = brenk::makeLoadingState(QString(), body_);
  body_->addWidget(loading_);
  error_ = new QLabel(body_);
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(scheme.error)));
  body_->addWidget(error_);
  // One page serves both steps; showFolders and showFiles set its icon and text just before
  // switching to it.
  empty_ = new QWidget(body_);
  auto* emptyLayout = new QVBoxLayout(empty_);
  emptyLayout->addStretch(1);
  emptyIcon_ = new QLabel(empty_);
  emptyIcon_->setAlignment(Qt::AlignCenter);
  emptyLayout->addWidget(emptyIcon_);
  emptyText_ = new QLabel(empty_);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(scheme.onSurfaceVariant)));
  emptyLayout->addWidget(emptyText_);
  emptyLayout->addStretch(1);
  body_->addWidget(empty_);
  // The dialog owns both models, as setModel does not take ownership.
  folders_ = new LibraryFolderListModel(this);
  folderList_ = filePickerList(false, body_);
  folderList_->setModel(folders_);
  body_->addWidget(folderList_);
  files_ = new LibraryFileListModel(this);
  fileList_ = filePickerList(true, body_);
  fileList_->setModel(files_);
  body_->addWidget(fileList_);
  // The row number indexes the list behind the model, so folders() must stay in row order.
  connect(folderList_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && index.row() < folders_->folders().size()) openFolder(folders_->folders()[index.row()]);
  });
  // Toggled by id rather than by row, so a tick stays with its file when a reload moves the rows.
  connect(fileList_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) toggleKey(index.data(kFilePickerIdRole).toString());
  });
  layout->addWidget(body_, 1);
  layout->addWidget(filePickerDivider(this));

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(16, 12, 16, 12);
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setProperty("buttonKind", QStringLiteral("text"));
  // Push buttons in a QDialog are auto-default, so without this Enter could trigger Cancel.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  actions->addWidget(cancel_);
  select_ = new QPushButton(QStringLiteral("Select"), this);
  select_->setProperty("buttonKind", QStringLiteral("filled"));
  // Wide enough for the longest count, so the label never clips as the choice grows.
  select_->setMinimumWidth(select_->fontMetrics().horizontalAdvance(QStringLiteral("Select (999)")) + 48);
  // The choice must be stored before accept(), which ends the wait in show(); that coroutine then
  // reads it.
  connect(select_, &QPushButton::clicked, this, [this] {
    choice_ = confirmedSelection();
    accept();
  });
  actions->addWidget(select_);
  layout->addLayout(actions);

  // Takes 70% of the available screen height, so 1000 px gives 700, or 560 when no screen is
  // found. The height is then fixed, while the width can change up to 500.
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  const QSize host = dialogHostSize(parent);
  const int height = screen ? int(screen->availableGeometry().height() * 0.7) : 560;
  resize(std::min(500, host.width()), height);
  setFixedHeight(height);
  setMaximumWidth(500);

  // Subscribed after the widgets exist, as showFolders uses them. While a folder is open the
  // callback does nothing; goBack reads the provider afresh, so the change still appears then.
  foldersHold_ = container_.listen(foldersProvider, this, [this](const auto&) {
    if (!currentFolder_) showFolders();
  });
  refreshHeader();
  showFolders();
}

FilePickerDialog::~FilePickerDialog() = default;

QCoro::Task<std::optional<QList<FilePickerDialog::PickedFile>>> FilePickerDialog::show(QWidget* context) {
  QPointer<FilePickerDialog> dialog = new FilePickerDialog(brenk::globalProviderContainer(), context);
  // Deleted only after the wait has resumed: the wait for `finished` resumes through the event
  // queue, and a dialog deleted on close takes that resumption with it.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  // The pointer turns null if the dialog was destroyed during the wait, for example along with its
  // parent; that counts as no choice.
  if (!dialog) co_return std::nullopt;
  // Deletion is deferred to the event loop, so result() and choice() can still be read below.
  dialog->deleteLater();
  if (dialog->result() != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<QList<PickedFile>>(dialog->choice());
}

// The folder is set first because showFiles and the listener both depend on it. Ticks are cleared
// here, so opening the same folder again also starts with none.
void FilePickerDialog::openFolder(const FolderItem& folder) {
  currentFolder_ = folder;
  selectedKeys_.clear();
  files_->setFiles({});
  files_->setSelection({});
  // Replaces the subscription of the folder opened before. The callback ignores its argument and
  // lets showFiles read the current folder's state.
  filesHold_ = container_.listen(folderFilesProvider(folder.path), this, [this](const auto&) {
    if (currentFolder_) showFiles();
  });
  refreshHeader();
  showFiles();
}

void FilePickerDialog::goBack() {
  currentFolder_.reset();
  selectedKeys_.clear();
  filesHold_ = {};
  refreshHeader();
  showFolders();
}

// Calling it twice with one id restores the earlier choice. Rows and header each show the set in
// their own way, so both are refreshed after a change.
void FilePickerDialog::toggleKey(const QString& fileId) {
  if (selectedKeys_.contains(fileId)) {
    selectedKeys_.remove(fileId);
  } else {
    selectedKeys_.insert(fileId);
  }
  files_->setSelection(selectedKeys_);
  refreshHeader();
}

// Walks the provider's list rather than the set: with a, b and c held, ticking c and then a gives
// a, c. An id no longer held is left out, and with no open folder or no loaded value the result is
// empty.
QList<FilePickerDialog::PickedFile> FilePickerDialog::confirmedSelection() const {
  QList<PickedFile> picked;
  if (!currentFolder_) return picked;
  const auto value = container_.read(folderFilesProvider(currentFolder_->path));
  const QList<brenk::AssessmentFile>* files = value.valueOrNull();
  if (!files) return picked;
  for (const brenk::AssessmentFile& file : *files) {
    if (selectedKeys_.contains(file.id)) picked.append(PickedFile{file.id, libraryFileName(file)});
  }
  return picked;
}

// The loading page also gives an empty string, so an empty result does not prove that a list is
// showing.
QString FilePickerDialog::stateText() const {
  if (body_->currentWidget() == error_) return error_->text();
  if (body_->currentWidget() == empty_) return emptyText_->text();
  return {};
}

// Derives the header and the Select button from the current folder and the ticks, so it must run
// after either changes. Three ticks give "Select (3)"; none gives a disabled "Select".
void FilePickerDialog::refreshHeader() {
  back_->setVisible(currentFolder_.has_value());
  folderPath_->setVisible(currentFolder_.has_value());
  folderPath_->setText(currentFolder_ ? currentFolder_->path : QString());
  const auto n = selectedKeys_.size();
  select_->setText(n > 0 ? QStringLiteral("Select (%1)").arg(n) : QStringLiteral("Select"));
  select_->setEnabled(currentFolder_.has_value() && n > 0);
}

// The order of the tests matters: an error wins even if a value is present, a missing value means
// loading, and the list is dereferenced after that check.
void FilePickerDialog::showFolders() {
  const auto value = container_.read(foldersProvider);
  const QColor muted = faded(brenk::currentTheme().colorScheme.onSurfaceVariant, 0.4);
  if (value.hasError()) {
    error_->setText(QStringLiteral("Failed to load folders"));
    body_->setCurrentWidget(error_);
  } else if (!value.valueOrNull()) {
    body_->setCurrentWidget(loading_);
  } else if (value.valueOrNull()->isEmpty()) {
    emptyIcon_->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::folder, muted, 40).pixmap(40, 40));
    emptyText_->setText(QStringLiteral("No folders found"));
    body_->setCurrentWidget(empty_);
  } else {
    folders_->setFolders(*value.valueOrNull());
    body_->setCurrentWidget(folderList_);
  }
}

// Uses the same order of tests as showFolders, for the open folder's path.
void FilePickerDialog::showFiles() {
  if (!currentFolder_) return;
  const auto value = container_.read(folderFilesProvider(currentFolder_->path));
  const QColor muted = faded(brenk::currentTheme().colorScheme.onSurfaceVariant, 0.4);
  if (value.hasError()) {
    error_->setText(QStringLiteral("Failed to load files"));
    body_->setCurrentWidget(error_);
  } else if (!value.valueOrNull()) {
    body_->setCurrentWidget(loading_);
  } else if (value.valueOrNull()->isEmpty()) {
    emptyIcon_->setPixmap(brenk::iconFontIcon(kFilePickerFileGlyph, muted, 40).pixmap(40, 40));
    emptyText_->setText(QStringLiteral("No files in this folder"));
    body_->setCurrentWidget(empty_);
  } else {
    files_->setFiles(*value.valueOrNull());
    // Follows setFiles, so the ticks made before a reload are applied to the new rows.
    files_->setSelection(selectedKeys_);
    body_->setCurrentWidget(fileList_);
  }
}

}  // namespace kestrova
