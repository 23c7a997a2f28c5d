/*
 * Builds the library's search and action bar and keeps its look in step with the open folder, the
 * search text, the sort providers, the theme and its own width. Sort choices are written into the
 * shared container and come back through subscriptions, while the other controls only emit signals
 * for the owner to act on. The widgets are created once in the constructor. Later changes empty
 * and refill the layouts around them, so pointers handed out by the accessors stay valid. The
 * setters touch nearly all the widgets, so they can run only once construction has made them.
 */
#include "kestrova/screens/files/widgets/files_toolbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/screens/files/widgets/view_mode_toggle.h"

namespace kestrova {

namespace {

// A label that reports a press (the "Files" crumb while a folder is open).
class PressableLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onPress;

 protected:
  // With no onPress set the label does nothing, and buttons other than the left one are ignored.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onPress) onPress();
  }
};

}  // namespace

// Each limit belongs to the wider form: 599 gives mobile, 600 and 1099 give stacked, 1100 gives
// desktop.
FilesToolbar::Form FilesToolbar::formFor(int width) {
  if (width < 600) return Form::mobile;
  if (width < 1100) return Form::stacked;
  return Form::desktop;
}

FilesToolbar::FilesToolbar(brenk::ProviderContainer& container, QString searchText, QWidget* parent)
    : QWidget(parent), container_(&container) {
  setObjectName(QStringLiteral("filesToolbar"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 10, 16, 10);
  column_->setSpacing(8);

  searchBar_ = new QWidget(this);
  auto* barRow = new QHBoxLayout(searchBar_);
  barRow->setContentsMargins(0, 0, 0, 0);
  barRow->setSpacing(6);
  back_ = new QToolButton(searchBar_);
  back_->setObjectName(QStringLiteral("filesBack"));
  back_->setToolTip(QStringLiteral("Back"));
  back_->setAutoRaise(true);
  connect(back_, &QToolButton::clicked, this, &FilesToolbar::backPressed);
  barRow->addWidget(back_);
  auto* field = new QFrame(searchBar_);
  field->setObjectName(QStringLiteral("filesSearchBox"));
  searchBox_ = field;
  searchRow_ = new QHBoxLayout(field);
  searchRow_->setContentsMargins(10, 2, 4, 2);
  searchRow_->setSpacing(6);
  leadIcon_ = new QLabel(field);
  crumbRoot_ = new PressableLabel(field);
  crumbRoot_->setObjectName(QStringLiteral("filesCrumbRoot"));
  // The cast holds because crumbRoot_ was created just above as a PressableLabel; the member is a
  // plain QLabel since that class is local to this source. folder_ is read at the moment of the
  // press, so the same handler goes quiet at the root.
  static_cast<PressableLabel*>(crumbRoot_)->onPress = [this] {
    if (folder_) emit backPressed();
  };
  crumbFolder_ = new QLabel(field);
  crumbFolder_->setObjectName(QStringLiteral("filesCrumbFolder"));
  // Ignoring the width hint lets a long folder path be cut short instead of widening the whole
  // bar. The layout's stretch then decides its share, down to 40 pixels.
  crumbFolder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  crumbFolder_->setMinimumWidth(40);
  inWord_ = new QLabel(QStringLiteral("in"), field);
  search_ = new QLineEdit(searchText, field);
  search_->setObjectName(QStringLiteral("filesSearchField"));
  search_->setFrame(false);
  search_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  // textChanged also fires when code sets the text, so an owner that clears the field gets
  // searchEdited too. The initial text was passed to the constructor before this connection and is
  // not announced. The row is rearranged first, so listeners see it in its new state.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    refreshSearchLook();
    emit searchEdited(text);
  });
  clear_ = new QToolButton(field);
  clear_->setObjectName(QStringLiteral("filesClearSearch"));
  clear_->setToolTip(QStringLiteral("Clear search"));
  clear_->setAutoRaise(true);
  // The button leaves the field as it is; the text goes only when the receiver of clearPressed
  // changes it.
  connect(clear_, &QToolButton::clicked, this, &FilesToolbar::clearPressed);
  barRow->addWidget(field, 1);

  controls_ = new QWidget(this);
  controlsRow_ = new QHBoxLayout(controls_);
  controlsRow_->setContentsMargins(0, 0, 0, 0);
  controlsRow_->setSpacing(8);
  sortField_ = new QComboBox(controls_);
  sortField_->setObjectName(QStringLiteral("filesSortField"));
  // The enum value is kept as item data, so showSort can find an entry by value and the order of
  // this list can change freely.
  for (FilesSortField f : {FilesSortField::name, FilesSortField::date, FilesSortField::size, FilesSortField::type}) {
    sortField_->addItem(filesSortFieldLabel(f), int(f));
  }
  // activated reports only a user's choice, not setCurrentIndex, so the update made by showSort
  // does not come back here. Both pagers return to page 0 because a new order changes what each
  // page holds.
  connect(sortField_, &QComboBox::activated, this, [this](int index) {
    container_->set(filesSortFieldProvider, FilesSortField(sortField_->itemData(index).toInt()));
    container_->set(folderPageProvider, 0);
    container_->set(customFilesPageProvider, 0);
  });
  sortDirection_ = new QToolButton(controls_);
  sortDirection_->setObjectName(QStringLiteral("filesSortDirection"));
  sortDirection_->setAutoRaise(true);
  connect(sortDirection_, &QToolButton::clicked, this, [this] {
    const SortDirection now = container_->read(filesSortDirectionProvider);
    container_->set(filesSortDirectionProvider,
                    now == SortDirection::descending ? SortDirection::ascending : SortDirection::descending);
    container_->set(folderPageProvider, 0);
    container_->set(customFilesPageProvider, 0);
  });
  toggle_ = new ViewModeToggle(container, controls_);
  newFolder_ = new QPushButton(controls_);
  newFolder_->setObjectName(QStringLiteral("filesNewFolder"));
  connect(newFolder_, &QPushButton::clicked, this, &FilesToolbar::newFolderPressed);
  upload_ = new QPushButton(controls_);
  upload_->setObjectName(QStringLiteral("filesUpload"));
  upload_->setProperty("buttonKind", QStringLiteral("filled"));
  connect(upload_, &QPushButton::clicked, this, &FilesToolbar::uploadPressed);
  deleteFolder_ = new QToolButton(controls_);
  deleteFolder_->setObjectName(QStringLiteral("filesDeleteFolder"));
  deleteFolder_->setToolTip(QStringLiteral("Delete folder"));
  deleteFolder_->setAutoRaise(true);
  connect(deleteFolder_, &QToolButton::clicked, this, &FilesToolbar::deleteFolderPressed);
  for (QWidget* w : std::initializer_list<QWidget*>{sortField_, sortDirection_, toggle_, newFolder_, upload_, deleteFolder_}) {
    controlsRow_->addWidget(w);
  }

  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, &FilesToolbar::restyle);
  // The arguments are dropped because showSort reads both values from the container. Sort changes
  // made elsewhere reach the controls this way as well.
  fieldSubscription_ = container.listen(filesSortFieldProvider, this, [this](FilesSortField) { showSort(); });
  directionSubscription_ = container.listen(filesSortDirectionProvider, this, [this](SortDirection) { showSort(); });
  // These three calls come last because they touch the widgets made above. setFolder puts the bar
  // into its root state, and applyForm is what first places the two halves in the column.
  restyle();
  setFolder(std::nullopt);
  // The width is whatever the widget has before its first layout; resizeEvent corrects the form
  // afterwards.
  applyForm(formFor(width()));
}

// The colours of the current theme (built anew when the theme changes).
void FilesToolbar::restyle() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  searchBox_->setStyleSheet(QStringLiteral("QFrame#filesSearchBox { border: 1px solid %1; border-radius: 8px; background: %2; }")
                                .arg(scheme.outlineVariant.name(), scheme.surfaceContainerLowest.name()));
  back_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::arrowBack, scheme.onSurface, 20));
  clear_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, scheme.onSurfaceVariant, 18));
  newFolder_->setIcon(brenk::iconFontIcon(FilesGlyph::createFolder, scheme.primary, 18));
  deleteFolder_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::deleteIcon, scheme.error, 20));
  // The button's enabled state is the only record of a running upload. Passing it back in redraws
  // the icon in the new colours without changing that state.
  setUploading(!upload_->isEnabled());
  showSort();
  refreshSearchLook();
}

void FilesToolbar::showSort() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  sortField_->setCurrentIndex(sortField_->findData(int(container_->read(filesSortFieldProvider))));
  const bool descending = container_->read(filesSortDirectionProvider) == SortDirection::descending;
  // Arrow and tooltip describe the order in force, not the one a click would bring.
  sortDirection_->setIcon(brenk::iconFontIcon(descending ? FilesGlyph::arrowDown : FilesGlyph::arrowUp, scheme.onSurface, 20));
  sortDirection_->setToolTip(descending ? QStringLiteral("Sort descending") : QStringLiteral("Sort ascending"));
}

// New folders are offered only at the root, while Back and Delete folder work only inside a
// folder.
void FilesToolbar::setFolder(const std::optional<QString>& path) {
  folder_ = path;
  back_->setEnabled(path.has_value());
  newFolder_->setVisible(!path);
  deleteFolder_->setVisible(path.has_value());
  refreshSearchLook();
}

void FilesToolbar::setUploading(bool uploading) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  upload_->setEnabled(!uploading);
  upload_->setIcon(brenk::iconFontIcon(uploading ? 0xE863 /* autorenew */ : FilesGlyph::upload, scheme.onPrimary, 18));
}

// For the stored path "Plans" this gives "/ Files / Plans". It is built from folder_ alone, so the
// search state does not affect it.
QString FilesToolbar::breadcrumbText() const {
  return folder_ ? QStringLiteral("/ Files / ") + *folder_ : QStringLiteral("/ Files");
}

void FilesToolbar::refreshSearchLook() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  // The row is emptied below by deleting layout items. That leaves the widgets alive as children
  // of the field, ready to be added again in another order.
  const bool searching = !search_->text().isEmpty();
  while (searchRow_->count() > 0) delete searchRow_->takeAt(0);
  leadIcon_->setPixmap(brenk::iconFontIcon(searching ? brenk::IconGlyph::search : brenk::IconGlyph::folder,
                                           searching ? scheme.primary : scheme.onSurfaceVariant, 18)
                           .pixmap(18, 18));
  crumbRoot_->setText(QStringLiteral("/ Files"));
  crumbRoot_->setStyleSheet(QStringLiteral("color: %1;").arg(folder_ ? scheme.primary.name() : scheme.onSurface.name()));
  crumbRoot_->setCursor(folder_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  crumbFolder_->setText(folder_ ? QStringLiteral("/ ") + *folder_ : QString());
  crumbFolder_->setVisible(folder_.has_value());
  crumbFolder_->setToolTip(folder_.value_or(QString()));
  search_->setPlaceholderText(folder_ ? QStringLiteral("Search this folder") : QStringLiteral("Search files"));
  searchRow_->addWidget(leadIcon_);
  // While searching, the field moves to the front with twice the folder crumb's stretch and reads
  // "<text> in / Files / <folder>". Otherwise the path leads and the field follows it.
  if (searching) {
    searchRow_->addWidget(search_, 2);
    searchRow_->addWidget(inWord_);
    searchRow_->addWidget(crumbRoot_);
    searchRow_->addWidget(crumbFolder_, 1);
    searchRow_->addWidget(clear_);
  } else {
    searchRow_->addWidget(crumbRoot_);
    searchRow_->addWidget(crumbFolder_, 1);
    searchRow_->addWidget(search_, 1);
  }
  // Widgets left out of the row are still children of the field and would show at their old
  // position if they were not hidden.
  inWord_->setVisible(searching);
  clear_->setVisible(searching);
}

// form_ starts as desktop, so without formApplied_ a first call with desktop would return early
// and leave the column empty.
void FilesToolbar::applyForm(Form form) {
  if (formApplied_ && form == form_) return;
  form_ = form;
  formApplied_ = true;
  const bool mobile = form == Form::mobile;
  newFolder_->setText(mobile ? QString() : QStringLiteral("New Folder"));
  newFolder_->setToolTip(mobile ? QStringLiteral("New Folder") : QString());
  upload_->setText(mobile ? QString() : QStringLiteral("Upload File"));
  // In the desktop form the column's only item is the nested row. Deleting that item removes the
  // row layout but not the widgets it arranged.
  upload_->setToolTip(mobile ? QStringLiteral("Upload File") : QString());
  while (column_->count() > 0) delete column_->takeAt(0);
  // The controls row: leading stretch aligns them to the end (stacked); the mobile form spreads them.
  while (controlsRow_->count() > 0) delete controlsRow_->takeAt(0);
  if (form == Form::stacked) controlsRow_->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{sortField_, sortDirection_, toggle_, newFolder_, upload_, deleteFolder_}) {
    controlsRow_->addWidget(w);
    if (mobile) controlsRow_->addStretch();
  }
  if (form == Form::desktop) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The search bar takes the spare width and the controls keep their natural size.
    row->addWidget(searchBar_, 1);
    row->addWidget(controls_);
    column_->addLayout(row);
  } else {
    column_->addWidget(searchBar_);
    column_->addWidget(controls_);
  }
}

// Going from one row to two changes the height and can cause another resize; applyForm ends that
// at once because the form is then unchanged.
void FilesToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyForm(formFor(event->size().width()));
}

}  // namespace kestrova
