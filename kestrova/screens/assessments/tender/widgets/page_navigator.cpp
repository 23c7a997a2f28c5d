/*
 * Drives the side panel beside a document viewer: a file chooser with file actions above, and
 * below it PDF page thumbnails, workbook sheet rows or a plain type card. New inputs or a finished
 * PDF load update the panel's state, and refresh() then brings the widgets in line with it.
 * Painting a page cell asks the thumbnail cache for its picture, which is rendered on a worker
 * thread and announced by a signal that repaints that cell. A click is held as a pending page
 * until a timer settles, then reported to the owner. Coroutines check after each wait that their
 * result is still wanted.
 */
#include "kestrova/screens/assessments/tender/widgets/page_navigator.h"

#include <QComboBox>
#include <QCoroFuture>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "brenk_common/error/errors.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/tender/widgets/file_delete_confirmation.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/file_type_presentation.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

namespace {

constexpr char16_t kNavigatorPagesGlyph = 0xE8F0;   // pages (view module)
constexpr char16_t kNavigatorSheetsGlyph = 0xE265;  // table chart
constexpr char16_t kNavigatorDownloadGlyph = 0xE2C4;
constexpr int kNavigatorGridGap = 8;

// The content type and key stay unset for a file without a stored object, so detection then has
// only the name to go by.
SupportedFileType navigatorTypeOf(const brenk::AssessmentFile& file) {
  std::optional<QString> contentType;
  std::optional<QString> key;
  if (file.file) {
    contentType = file.file->contentType;
    key = file.file->key;
  }
  return FileTypeUtils::detect(file.name, contentType, key);
}

QString navigatorShownName(const brenk::AssessmentFile& file) {
  // A missing name and an empty one both fall back to the same text.
  return file.name && !file.name->isEmpty() ? *file.name : QStringLiteral("Unnamed file");
}

bool navigatorIsWorkbook(SupportedFileType type) { return type == SupportedFileType::xlsx || type == SupportedFileType::xls; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Cells

void NavigatorCellModel::setCount(int count, QStringList names) {
  // Unchanged content only announces new data, which avoids a model reset and the view state lost
  // with it. The inner check matters because an empty model has no valid first or last index to
  // announce.
  if (count == count_ && names == names_) {
    if (count_ > 0) emit dataChanged(index(0), index(count_ - 1));
    return;
  }
  beginResetModel();
  // A negative count is stored as zero rows.
  count_ = std::max(0, count);
  names_ = std::move(names);
  endResetModel();
}

// The list is flat: a valid parent is a row, and rows have no children.
int NavigatorCellModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant NavigatorCellModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role == Qt::DisplayRole) {
    // Rows beyond the given names get a numbered one, so row 2 without a name reads "Sheet 3".
    // Page cells are given no names, and the delegate draws their number itself.
    return index.row() < names_.size() ? names_[index.row()] : QStringLiteral("Sheet %1").arg(index.row() + 1);
  }
  return {};
}

PdfThumbnailCache::PdfThumbnailCache(QObject* parent) : QObject(parent) {}

void PdfThumbnailCache::setDocument(PdfDocumentRef document) {
  // Setting the same document again keeps its finished pictures. For another one the generation
  // goes up, so renders still running for the old document drop their result instead of filling
  // the emptied cache.
  if (document == document_) return;
  ++generation_;
  document_ = std::move(document);
  pictures_.clear();
  pending_.clear();
}

// Fits the page into the box with its proportions kept, but never above its pixel size at kMaxDpi,
// a point being 1/72 inch. A page of 600 by 800 points in a 150 by 150 box fits as 112.5 by 150
// and is cut to 112 by 150, if the cap is not lower. An empty page or box gives an empty size.
QSize PdfThumbnailCache::renderSize(QSizeF pagePoints, QSize box) {
  if (pagePoints.isEmpty() || box.isEmpty()) return {};
  QSizeF fitted = pagePoints.scaled(QSizeF(box), Qt::KeepAspectRatio);
  const QSizeF cap = pagePoints * (kMaxDpi / 72.0);
  // Both sizes have the page's proportions, so comparing the widths settles the heights too.
  if (fitted.width() > cap.width()) fitted = cap;
  // Cutting to whole pixels could turn a very narrow page into a width of zero, hence the minimum
  // of one.
  return QSize(std::max(1, int(fitted.width())), std::max(1, int(fitted.height())));
}

// Called from painting, so it returns at once: the picture in the exact size if there is one,
// otherwise an older size or a null image while a render runs. Without a ready document it returns
// a null image and starts nothing.
QImage PdfThumbnailCache::thumbnail(int page, QSize box) {
  if (!document_ || !document_->isReady()) return {};
  const QSize size = renderSize(document_->document()->pagePointSize(page), box);
  if (size.isEmpty()) return {};
  const auto found = pictures_.constFind(page);
  if (found != pictures_.constEnd() && found->size() == size) return *found;
  // The size last asked for is kept per page, so repeated paints of a cell don't start the same
  // render again. It is recorded before the task is spawned, and a different size, as after
  // widening the panel, starts a new render.
  if (pending_.value(page) != size) {
    pending_.insert(page, size);
    ++rendersStarted_;
    brenk::spawn(render(page, size, generation_));
  }
  return found != pictures_.constEnd() ? *found : QImage();
}

QCoro::Task<> PdfThumbnailCache::render(int page, QSize size, quint64 generation) {
  QPointer<PdfThumbnailCache> self(this);
  // This copy keeps the document alive for the worker even if the cache moves on to another one.
  const PdfDocumentRef document = document_;
  // The renderer serialises its own work; the worker keeps the UI thread free meanwhile.
  QFuture<QImage> rendering = QtConcurrent::run([document, page, size]() {
    QImage image = document->document()->render(page, size);
    return image;
  });
  const QImage image = co_await rendering;
  // The cache may have been destroyed during the wait, so self is tested before the member
  // generation_ is read.
  if (!self || generation != generation_) co_return;
  // A newer request for another size keeps its entry. If an older render finishes last and
  // replaces the newer picture, the next paint sees the wrong size and asks again.
  if (pending_.value(page) == size) pending_.remove(page);
  // A failed render leaves no entry behind, so a later paint of the page tries again.
  if (image.isNull()) co_return;
  pictures_.insert(page, image);
  emit rendered(page);
}

// Draws the cells and turns clicks into page picks, reading the navigator's state directly. It is
// a child of the navigator, because a view does not take ownership of its delegate.
class NavigatorCellDelegate final : public QStyledItemDelegate {
 public:
  explicit NavigatorCellDelegate(PageNavigator* navigator) : QStyledItemDelegate(navigator), navigator_(navigator) {}

  // Sheet rows take the full width at a fixed height, while page cells share the viewport in two
  // columns with three gaps. A viewport 216 wide gives (216 - 24) / 2 = 96, so cells of 96 by 128.
  // The lower limits keep cells usable while the viewport is still tiny.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int width = navigator_->cells_->viewport()->width();
    if (navigator_->section_ == PageNavigator::Section::sheets) return {std::max(60, width - 2 * kNavigatorGridGap), 44};
    // Two columns of cells three wide to four high.
    const int cell = std::max(40, (width - 3 * kNavigatorGridGap) / 2);
    return {cell, cell * 4 / 3};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& scheme = brenk::currentTheme().colorScheme;
    // The highlight comes from the navigator and not from the view's selection, which is switched
    // off.
    const bool selected = index.row() == navigator_->effectiveSelectedPage();
    // The inset leaves room for the outer half of the 2 pixel border of a selected cell, which the
    // cell's edge would otherwise cut off.
    const QRectF cell = QRectF(option.rect).adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Cards and selected cards.
    painter->setPen(QPen(selected ? scheme.primary : scheme.outlineVariant, selected ? 2 : 1));
    painter->setBrush(selected ? scheme.primaryContainer : scheme.surfaceContainerLow);
    painter->drawRoundedRect(cell, 8, 8);
    if (navigator_->section_ == PageNavigator::Section::sheets) {
      const QColor iconTone = selected ? scheme.primary : scheme.onSurfaceVariant;
      painter->drawPixmap(int(cell.left()) + 12, int(cell.center().y()) - 9,
                          brenk::iconFontIcon(kNavigatorSheetsGlyph, iconTone, 18).pixmap(18, 18));
      QFont font = option.font;
      font.setPixelSize(14);
      font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
      painter->setFont(font);
      painter->setPen(selected ? scheme.onPrimaryContainer : scheme.onSurface);
      // The icon covers 12 to 30 from the left edge, so text starting at 40 leaves a gap of 10.
      const QRect text = cell.toRect().adjusted(40, 0, -10, 0);
      painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
      // The early return needs its own restore to match the save above.
      painter->restore();
      return;
    }
    const QRect inner = cell.toRect().adjusted(6, 6, -6, -6);
    // The box is asked for in device pixels so pages stay sharp on dense screens: an inner area of
    // 82 by 114 at ratio 2 asks for 164 by 228. This call may also start the render.
    const QImage thumb = navigator_->thumbnails_->thumbnail(index.row(), inner.size() * option.widget->devicePixelRatioF());
    if (!thumb.isNull()) {
      // Scaling back to the inner area brings device pixels to layout units, and also fits a
      // picture still in an older size.
      QSizeF shown = QSizeF(thumb.size()).scaled(QSizeF(inner.size()), Qt::KeepAspectRatio);
      const QRectF target(inner.left() + (inner.width() - shown.width()) / 2, inner.top() + (inner.height() - shown.height()) / 2,
                          shown.width(), shown.height());
      // The white ground makes transparent parts of a rendered page look like paper.
      painter->fillRect(target, Qt::white);
      painter->drawImage(target, thumb);
    } else {
      // Placeholder: four thin bars.
      QColor bar = scheme.onSurfaceVariant;
      bar.setAlphaF(0.25);
      painter->setPen(Qt::NoPen);
      painter->setBrush(bar);
      const double width = inner.width() * 0.7;
      for (int k = 0; k < 4; ++k) {
        // The bars start at 30, 40, 50 and 60 percent of the height, and the last is shorter, like
        // the end of a paragraph.
        const double w = k == 3 ? width * 0.6 : width;
        painter->drawRoundedRect(QRectF(inner.center().x() - width / 2, inner.top() + inner.height() * (0.3 + 0.1 * k), w, 3), 1.5, 1.5);
      }
    }
    // The page number in the bottom right corner.
    QFont font = option.font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    const QString number = QString::number(index.row() + 1);
    const QFontMetrics metrics(font);
    // The badge is at least 20 wide and grows with the number: digits 26 wide need 36. It stays 8
    // away from the right and bottom edges.
    const QRectF badge(cell.right() - 8 - std::max(20, metrics.horizontalAdvance(number) + 10), cell.bottom() - 8 - 18,
                       std::max(20, metrics.horizontalAdvance(number) + 10), 18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? scheme.primary : scheme.surfaceContainerHighest);
    painter->drawRoundedRect(badge, 9, 9);
    painter->setPen(selected ? scheme.onPrimary : scheme.onSurface);
    painter->drawText(badge, Qt::AlignCenter, number);
    painter->restore();
  }

  bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) override {
    // The type is tested first, since the cast is valid only for a mouse event. Other events
    // return false and are left to the view.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    navigator_->pickPage(index.row());
    return true;
  }

 private:
  PageNavigator* navigator_;
};

// ---------------------------------------------------------------------------------------------
// Panel

QString PageNavigator::typeLabel(SupportedFileType type) {
  // Both spreadsheet formats share a label, while the two Word formats are told apart. The return
  // after the switch serves unsupported files.
  switch (type) {
    case SupportedFileType::csv:
      return QStringLiteral("CSV");
    case SupportedFileType::docx:
      return QStringLiteral("Word");
    case SupportedFileType::doc:
      return QStringLiteral("Word (Legacy)");
    case SupportedFileType::image:
      return QStringLiteral("Image");
    case SupportedFileType::audio:
      return QStringLiteral("Audio");
    case SupportedFileType::markdown:
      return QStringLiteral("Markdown");
    case SupportedFileType::msg:
      return QStringLiteral("Email");
    case SupportedFileType::pdf:
      return QStringLiteral("PDF");
    case SupportedFileType::xlsx:
    case SupportedFileType::xls:
      return QStringLiteral("Spreadsheet");
    case SupportedFileType::unsupported:
      break;
  }
  return QStringLiteral("File");
}

PageNavigator::PageNavigator(PageNavigatorInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  setObjectName(QStringLiteral("pageNavigator"));
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);

  auto* heading = new QHBoxLayout();
  heading->setSpacing(6);
  headingIcon_ = new QLabel(this);
  heading->addWidget(headingIcon_);
  auto* title = new QLabel(QStringLiteral("Files"), this);
  QFont titleFont = title->font();
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  heading->addWidget(title, 1);
  column->addLayout(heading);

  // The chooser has the whole width of its row, so a usual file name reads whole; the file's
  // actions sit beside the heading.
  chooser_ = new QComboBox(this);
  chooser_->setObjectName(QStringLiteral("navigatorFileChooser"));
  chooser_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  chooser_->setMinimumContentsLength(4);
  // With an ignored width hint a long file name cannot widen the panel; the chooser takes whatever
  // width the row has.
  chooser_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // This signal comes from a choice by the user, not from setting the index in code, and also when
  // the shown file is chosen again.
  connect(chooser_, &QComboBox::activated, this, [this](int index) {
    if (!updatingChooser_) chooseFileId(chooser_->itemData(index).toString());
  });
  download_ = new QToolButton(this);
  download_->setObjectName(QStringLiteral("navigatorDownload"));
  download_->setAutoRaise(true);
  download_->setToolTip(QStringLiteral("Download file"));
  download_->setIcon(brenk::iconFontIcon(kNavigatorDownloadGlyph, scheme.primary, 20));
  connect(download_, &QToolButton::clicked, this, [this] {
    if (inputs_.onDownloadFile) inputs_.onDownloadFile(inputs_.currentFile);
  });
  heading->addWidget(download_);
  delete_ = new QToolButton(this);
  delete_->setObjectName(QStringLiteral("navigatorDelete"));
  delete_->setAutoRaise(true);
  delete_->setToolTip(QStringLiteral("Delete file"));
  delete_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::deleteIcon, scheme.error, 20));
  connect(delete_, &QToolButton::clicked, this, &PageNavigator::requestDelete);
  heading->addWidget(delete_);
  column->addWidget(chooser_);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.outlineVariant.name()));
  column->addWidget(divider);

  body_ = new QStackedWidget(this);
  column->addWidget(body_, 1);

  listSection_ = new QWidget(body_);
  auto* sectionColumn = new QVBoxLayout(listSection_);
  sectionColumn->setContentsMargins(0, 0, 0, 0);
  sectionColumn->setSpacing(6);
  auto* sectionHeading = new QHBoxLayout();
  sectionHeading->setSpacing(6);
  sectionIcon_ = new QLabel(listSection_);
  sectionHeading->addWidget(sectionIcon_);
  sectionTitle_ = new QLabel(listSection_);
  sectionTitle_->setObjectName(QStringLiteral("navigatorSectionTitle"));
  sectionHeading->addWidget(sectionTitle_);
  sectionSpinner_ = new brenk::ProgressRing(14, 2, scheme.primary, listSection_);
  sectionHeading->addWidget(sectionSpinner_);
  sectionHeading->addStretch();
  sectionColumn->addLayout(sectionHeading);
  sectionContent_ = new QStackedWidget(listSection_);
  sectionLoading_ = new QWidget(sectionContent_);
  auto* loadingColumn = new QVBoxLayout(sectionLoading_);
  loadingColumn->addStretch();
  loadingColumn->addWidget(new brenk::ProgressRing(28, 3, scheme.primary, sectionLoading_), 0, Qt::AlignHCenter);
  loadingColumn->addStretch();
  sectionContent_->addWidget(sectionLoading_);
  cells_ = new QListView(sectionContent_);
  cells_->setObjectName(QStringLiteral("navigatorCells"));
  cells_->setFrameShape(QFrame::NoFrame);
  cells_->setSelectionMode(QAbstractItemView::NoSelection);
  cells_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cells_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Cells within a section share one size, so the view need not measure each of them.
  cells_->setUniformItemSizes(true);
  cells_->setSpacing(kNavigatorGridGap / 2);
  cells_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  cellModel_ = new NavigatorCellModel(this);
  cells_->setModel(cellModel_);
  cells_->setItemDelegate(new NavigatorCellDelegate(this));
  sectionContent_->addWidget(cells_);
  sectionColumn->addWidget(sectionContent_, 1);
  body_->addWidget(listSection_);

  card_ = new QWidget(body_);
  card_->setObjectName(QStringLiteral("navigatorFileCard"));
  auto* cardColumn = new QVBoxLayout(card_);
  cardColumn->addStretch();
  cardIcon_ = new QLabel(card_);
  cardIcon_->setAlignment(Qt::AlignCenter);
  cardIcon_->setFixedSize(72, 72);
  cardColumn->addWidget(cardIcon_, 0, Qt::AlignHCenter);
  cardLabel_ = new QLabel(card_);
  cardLabel_->setObjectName(QStringLiteral("navigatorCardLabel"));
  cardLabel_->setAlignment(Qt::AlignCenter);
  QFont labelFont = cardLabel_->font();
  labelFont.setWeight(QFont::DemiBold);
  cardLabel_->setFont(labelFont);
  cardColumn->addWidget(cardLabel_);
  cardName_ = new QLabel(card_);
  cardName_->setObjectName(QStringLiteral("navigatorCardName"));
  cardName_->setAlignment(Qt::AlignCenter);
  cardName_->setWordWrap(true);
  cardName_->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()));
  cardColumn->addWidget(cardName_);
  cardColumn->addStretch();
  body_->addWidget(card_);

  thumbnails_ = new PdfThumbnailCache(this);
  // Only the finished page's cell is repainted; that paint then finds the picture in the cache.
  connect(thumbnails_, &PdfThumbnailCache::rendered, this, [this](int page) {
    cells_->update(cellModel_->index(page));
  });
  selectionTimer_ = new QTimer(this);
  selectionTimer_->setSingleShot(true);
  selectionTimer_->setInterval(kSelectionSettleMs);
  connect(selectionTimer_, &QTimer::timeout, this, [this] {
    // New inputs may have cleared the pick while the timer was still running.
    if (!pending_) return;
    const int page = *pending_;
    // The owner's callback may destroy this panel or pass new inputs, so the page is copied
    // beforehand and the panel is checked afterwards. The pick is cleared only after the callback,
    // so it holds until the owner has had its chance to take it over.
    QPointer<PageNavigator> self(this);
    if (inputs_.onPageSelected) inputs_.onPageSelected(page);
    if (self) {
      pending_.reset();
      refresh();
    }
  });

  // The type must be known before loading is decided, and the widgets must exist by then, because
  // the load ends in refresh().
  fileType_ = navigatorTypeOf(inputs_.currentFile);
  loadPdfIfNeeded();
  refreshChooser();
  refresh();
}

PageNavigator::~PageNavigator() {
  // Render workers can hold the document longer than this panel lives, so its status signal is cut
  // off here.
  selectionTimer_->stop();
  disconnect(documentListener_);
}

void PageNavigator::setInputs(PageNavigatorInputs inputs) {
  // Both comparisons need the old inputs, so they come before the move.
  const bool otherFile = inputs.currentFile.id != inputs_.currentFile.id;
  const bool otherPage = inputs.selectedPage != inputs_.selectedPage;
  inputs_ = std::move(inputs);
  fileType_ = navigatorTypeOf(inputs_.currentFile);
  // A file or page set by the owner overrides a pick that has not been reported yet.
  if (otherFile || otherPage) pending_.reset();
  if (otherFile) {
    loadPdfIfNeeded();
  } else if (!loading_ && !hasDocument()) {
    // For the same file, the owner's count is used only while no document is loaded or loading;
    // otherwise the document's own count stands.
    pageCount_ = inputs_.totalPages;
  }
  refreshChooser();
  refresh();
}

bool PageNavigator::hasDocument() const {
  // The id is compared as well because document_ may still belong to a file shown earlier.
  return document_ && document_->isReady() && loadedFileId_ && *loadedFileId_ == inputs_.currentFile.id;
}

// Decides where the page count comes from. Files other than PDFs, and PDFs without a stored
// object, use the owner's total; a PDF already loaded is reused; any other PDF starts a load.
void PageNavigator::loadPdfIfNeeded() {
  if (fileType_ != SupportedFileType::pdf) {
    pageCount_ = inputs_.totalPages;
    loading_ = false;
    // Clearing the id also makes a load still under way give up at its next check.
    loadingFileId_.reset();
    return;
  }
  if (loadedFileId_ == inputs_.currentFile.id && document_ && document_->isReady()) {
    pageCount_ = document_->pageCount();
    loading_ = false;
    loadingFileId_.reset();
    thumbnails_->setDocument(document_);
    return;
  }
  if (!inputs_.currentFile.file) {
    pageCount_ = inputs_.totalPages;
    loading_ = false;
    loadingFileId_.reset();
    thumbnails_->setDocument(nullptr);
    return;
  }
  // The load state is set before spawning, because the coroutine runs at once up to its first wait
  // and compares this id afterwards. Emptying the cache keeps the previous file's pictures off the
  // new pages.
  loadingFileId_ = inputs_.currentFile.id;
  loading_ = true;
  thumbnails_->setDocument(nullptr);
  brenk::spawn(loadPdf(inputs_.currentFile));
}

// The file is taken by value, since inputs_ may be replaced while the coroutine waits.
QCoro::Task<> PageNavigator::loadPdf(brenk::AssessmentFile file) {
  QPointer<PageNavigator> self(this);
  const QString fileId = file.id;
  // A load goes on only while the panel exists, still shows this file and still expects this load.
  // self comes first because the other tests read members.
  auto stillCurrent = [&] { return self && inputs_.currentFile.id == fileId && loadingFileId_ == fileId; };
  try {
    QCoro::Task<QByteArray> fetching = file.file->getBinary();
    const QByteArray bytes = co_await std::move(fetching);
    if (!stillCurrent()) co_return;
    disconnect(documentListener_);
    PdfDocumentRef document = pdfDocumentRefForFile(file, bytes);
    document_ = document;
    listenTo(document);
    QCoro::Task<> waiting = waitUntilLoaded(document);
    co_await std::move(waiting);
    if (!stillCurrent()) co_return;
    // The wait can also end in a failed document. Throwing sends that case down the same path as a
    // failed download.
    if (!document->isReady()) {
      throw brenk::StateError(document->loadError().value_or(QStringLiteral("document failed to load")));
    }
    pageCount_ = document->pageCount();
    loadedFileId_ = fileId;
    loading_ = false;
    loadingFileId_.reset();
    thumbnails_->setDocument(document);
    refresh();
    // Emitted last, so listeners find the count, the thumbnails and the widgets already updated.
    emit pdfLoadFinished();
  } catch (...) {
    // Logged before the check since it touches no member, so failures of abandoned loads are
    // recorded too. A load still current falls back to the owner's page count and also reports
    // that it has finished.
    brenk::logError(QStringLiteral("Error loading PDF for thumbnails: ") + brenk::errorText(std::current_exception()));
    if (!stillCurrent()) co_return;
    pageCount_ = inputs_.totalPages;
    loading_ = false;
    loadingFileId_.reset();
    refresh();
    emit pdfLoadFinished();
  }
}

void PageNavigator::listenTo(PdfDocumentRef document) {
  disconnect(documentListener_);
  if (!document) return;
  documentListener_ = connect(document->document(), &QPdfDocument::statusChanged, this, &PageNavigator::onDocumentChanged);
}

void PageNavigator::onDocumentChanged() {
  // Status changes during a load are ignored because loadPdf() finishes that state itself.
  // Afterwards a document that becomes ready again brings its new page count.
  if (document_ && document_->isReady() && !loading_ && loadedFileId_ == inputs_.currentFile.id) {
    pageCount_ = document_->pageCount();
    refresh();
  }
}

// The highlight moves at once, but each pick restarts the timer, so only the last of a quick
// series is reported. Clicking pages 3, 5 and 8 in quick succession reports index 7 alone.
void PageNavigator::pickPage(int index) {
  pending_ = index;
  cells_->viewport()->update();
  selectionTimer_->start();
}

void PageNavigator::chooseFileId(const QString& id) {
  if (inputs_.files.isEmpty()) return;
  // An id that is not in the list selects the first file.
  const brenk::AssessmentFile* chosen = &inputs_.files.first();
  for (const brenk::AssessmentFile& file : inputs_.files) {
    if (file.id == id) {
      chosen = &file;
      break;
    }
  }
  // A copy is passed on, because the callback may replace the inputs and with them the list this
  // pointer leads into.
  const brenk::AssessmentFile file = *chosen;
  if (inputs_.onFileSelected) inputs_.onFileSelected(file);
}

void PageNavigator::requestDelete() {
  if (!inputs_.onDeleteFile) return;
  QPointer<PageNavigator> self(this);
  // The dialog keeps the file it asked about, even if the panel shows another by the time the user
  // confirms. The callback is tested again then, as new inputs may have removed it.
  const brenk::AssessmentFile file = inputs_.currentFile;
  deleteDialog_ = confirmFileDelete(this, file, QStringLiteral("This will also remove all related indexes and cannot be undone."),
                                    true, [self, file] {
                                      if (self && self->inputs_.onDeleteFile) self->inputs_.onDeleteFile(file);
                                    });
  // Clears the pointer when the dialog goes, so it never refers to a destroyed one.
  connect(deleteDialog_, &QObject::destroyed, this, [this] { deleteDialog_ = nullptr; });
}

// Empty only while a load hides the title. A title that is invisible just because the panel is not
// on screen still returns its text.
QString PageNavigator::sectionHeading() const { return sectionTitle_->isVisible() || !loading_ ? sectionTitle_->text() : QString(); }

QString PageNavigator::cardLabel() const { return cardLabel_->text(); }

QString PageNavigator::cardName() const { return cardName_->text(); }

QStringList PageNavigator::sheetTileNames() const {
  QStringList names;
  if (section_ != Section::sheets) return names;
  for (int row = 0; row < cellModel_->rowCount(); ++row) names << cellModel_->index(row).data().toString();
  return names;
}

void PageNavigator::refreshChooser() {
  // Rebuilding the entries must not count as the user choosing a file, and the handler checks this
  // flag.
  updatingChooser_ = true;
  chooser_->clear();
  int current = -1;
  for (const brenk::AssessmentFile& file : inputs_.files) {
    const SupportedFileType type = navigatorTypeOf(file);
    chooser_->addItem(brenk::iconFontIcon(fileTypeIconGlyph(type), fileTypeColor(type), 18), navigatorShownName(file), file.id);
    if (file.id == inputs_.currentFile.id) current = chooser_->count() - 1;
  }
  // A current file missing from the list gets an entry of its own at the end, so the chooser still
  // names the file being shown.
  if (current < 0) {
    const SupportedFileType type = navigatorTypeOf(inputs_.currentFile);
    chooser_->addItem(brenk::iconFontIcon(fileTypeIconGlyph(type), fileTypeColor(type), 18),
                      navigatorShownName(inputs_.currentFile), inputs_.currentFile.id);
    current = chooser_->count() - 1;
  }
  chooser_->setCurrentIndex(current);
  chooser_->setToolTip(chooser_->currentText());
  updatingChooser_ = false;
}

// Brings the widgets in line with the current state and may be called at any time after
// construction. Sheets are counted by the owner's total, pages by pageCount_, which may come from
// the loaded document.
void PageNavigator::refresh() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  headingIcon_->setPixmap(brenk::iconFontIcon(fileTypeIconGlyph(fileType_), fileTypeColor(fileType_), 18).pixmap(18, 18));
  delete_->setVisible(bool(inputs_.onDeleteFile));
  const bool workbook = navigatorIsWorkbook(fileType_);
  if (fileType_ == SupportedFileType::pdf || workbook) {
    section_ = workbook ? Section::sheets : Section::pages;
    // A workbook never waits for a PDF that was being loaded before it.
    const bool showLoading = fileType_ == SupportedFileType::pdf && loading_;
    sectionIcon_->setPixmap(brenk::iconFontIcon(workbook ? kNavigatorSheetsGlyph : kNavigatorPagesGlyph,
                                                scheme.onSurfaceVariant, 16).pixmap(16, 16));
    sectionTitle_->setText(workbook ? QStringLiteral("Sheets (%1)").arg(inputs_.totalPages)
                                    : QStringLiteral("Pages (%1)").arg(pageCount_));
    sectionTitle_->setVisible(!showLoading);
    sectionSpinner_->setVisible(showLoading);
    if (showLoading) {
      sectionContent_->setCurrentWidget(sectionLoading_);
    } else {
      cellModel_->setCount(workbook ? inputs_.totalPages : pageCount_,
                           workbook ? inputs_.sheetNames.value_or(QStringList()) : QStringList());
      // Sheets form one column of rows, pages a wrapping grid. Static movement stops the icon mode
      // from letting the user drag cells around, and Adjust lays them out again when the width
      // changes.
      cells_->setViewMode(workbook ? QListView::ListMode : QListView::IconMode);
      cells_->setFlow(workbook ? QListView::TopToBottom : QListView::LeftToRight);
      cells_->setWrapping(!workbook);
      cells_->setResizeMode(QListView::Adjust);
      cells_->setMovement(QListView::Static);
      // The selected page is not part of the model, so a change of it alone needs this repaint.
      cells_->viewport()->update();
      sectionContent_->setCurrentWidget(cells_);
    }
    body_->setCurrentWidget(listSection_);
  } else {
    section_ = Section::card;
    QColor tint = fileTypeColor(fileType_);
    tint.setAlphaF(0.12);
    cardIcon_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 16px;")
                                 .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF()));
    cardIcon_->setPixmap(brenk::iconFontIcon(fileTypeIconGlyph(fileType_), fileTypeColor(fileType_), 40).pixmap(40, 40));
    cardLabel_->setText(typeLabel(fileType_));
    const QString name = navigatorShownName(inputs_.currentFile);
    // The label wraps, so the name gets twice the width of a line before it is cut: a panel 224
    // wide allows (224 - 24) * 2 = 400. The tooltip keeps the full name.
    cardName_->setText(QFontMetrics(cardName_->font()).elidedText(name, Qt::ElideRight, std::max(60, width() - 24) * 2));
    cardName_->setToolTip(name);
    body_->setCurrentWidget(card_);
  }
}

}  // namespace kestrova
