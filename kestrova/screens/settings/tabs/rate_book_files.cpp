/*
 * Turns clicks, drags and drops into callbacks for the rate book, and shows each rate file as a
 * tile with a delete button. Neither widget changes data itself: the drop zone calls its Actions,
 * and a tile calls the function given for its delete button. The two meet through a drag: a
 * history tile held long enough puts its file id under kRateFileMimeType, and the zone's dropEvent
 * reads it back. A callback may lead the owner to rebuild these widgets, so the drag code expects
 * that its tile can be gone when the drag ends.
 */
#include "kestrova/screens/settings/tabs/rate_book_files.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "kestrova/screens/files/files_operations.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr char16_t kRateFilePdfGlyph = 0xE415;         // picture_as_pdf
constexpr char16_t kRateFileSheetGlyph = 0xE265;       // table_chart
constexpr char16_t kRateFileUploadGlyph = 0xE2C3;      // cloud_upload

}  // namespace

// Goes by the text after the last dot, in lower case: "Rates.2024.XLSX" gives "xlsx" and the sheet
// glyph. A missing name, a name without a dot and an unknown extension all end at the document
// glyph.
char16_t rateFileGlyph(const std::optional<QString>& name) {
  if (!name) return PageGlyph::description;
  const qsizetype dot = name->lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : name->mid(dot + 1).toLower();
  if (extension == QLatin1String("pdf")) return kRateFilePdfGlyph;
  if (extension == QLatin1String("xlsx") || extension == QLatin1String("xls") || extension == QLatin1String("csv")) {
    return kRateFileSheetGlyph;
  }
  return PageGlyph::description;
}

// The tint is worked out once, here, from `highlighted`. The zone has no way to change it later,
// so its owner makes a new zone when the hover state changes.
RateBookDropZone::RateBookDropZone(bool highlighted, Actions actions, QWidget* parent)
    : QFrame(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("rateBookDropZone"));
  setProperty("highlighted", highlighted);
  setAcceptDrops(true);
  setCursor(Qt::PointingHandCursor);
  const auto& cs = brenk::currentTheme().colorScheme;
  const QColor fill = highlighted ? brenk::theme::withAlpha(cs.primary, 0.08) : brenk::theme::withAlpha(cs.onSurface, 0.03);
  const QColor border = highlighted ? cs.primary : brenk::theme::withAlpha(cs.outline, 0.5);
  setStyleSheet(QStringLiteral("#rateBookDropZone { background: %1; border: %2px dashed %3; border-radius: 12px; }")
                    .arg(brenk::cssColor(fill))
                    .arg(highlighted ? 2 : 1)
                    .arg(brenk::cssColor(border)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 20, 16, 20);
  column->setSpacing(4);
  column->addWidget(pageIcon(kRateFileUploadGlyph, highlighted ? cs.primary : cs.onSurfaceVariant, 36, this), 0, Qt::AlignHCenter);
  column->addWidget(pageText(QStringLiteral("Drag & drop files here"), 14, 600, cs.onSurface, this), 0, Qt::AlignHCenter);
  column->addWidget(pageText(QStringLiteral("or click to browse"), 12, 400, cs.primary, this), 0, Qt::AlignHCenter);
  column->addWidget(pageText(QStringLiteral("Supports PDF, DOCX, XLSX, CSV"), 11, 400, cs.onSurfaceVariant, this), 0,
                    Qt::AlignHCenter);
}

void RateBookDropZone::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // The pressed widget gets the release even when the pointer has left it, so the position is
  // tested: dragging off the zone before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && actions_.pick) actions_.pick();
}

void RateBookDropZone::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  // The listed file's own type is tested first, so a drag that carries it counts as a listed file
  // even if it holds local files too.
  if (data->hasFormat(QString::fromLatin1(kRateFileMimeType))) {
    // Accepted before hover is called, since hover may make the owner replace this zone.
    event->acceptProposedAction();
    if (actions_.hover) actions_.hover(false, true);
  } else if (hasDroppedLocalFiles(data)) {
    event->acceptProposedAction();
    if (actions_.hover) actions_.hover(true, false);
  } else {
    event->ignore();
  }
}

// Moves come after an enter that dragEnterEvent accepted, so the data's formats are not tested
// again.
void RateBookDropZone::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void RateBookDropZone::dragLeaveEvent(QDragLeaveEvent* event) {
  QFrame::dragLeaveEvent(event);
  if (actions_.hover) actions_.hover(false, false);
}

void RateBookDropZone::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasFormat(QString::fromLatin1(kRateFileMimeType))) {
    event->acceptProposedAction();
    const QString id = QString::fromUtf8(data->data(QString::fromLatin1(kRateFileMimeType)));
    // An empty id is dropped silently; the drop still counts as accepted.
    if (actions_.dropListedFile && !id.isEmpty()) actions_.dropListedFile(id);
    return;
  }
  if (!hasDroppedLocalFiles(data)) return;
  event->acceptProposedAction();
  // The data belongs to the drop event, so the callback has to read what it needs before it
  // returns.
  if (actions_.dropFiles) actions_.dropFiles(data);
}

RateBookFileTile::RateBookFileTile(const brenk::AssessmentFile& file, bool isHistory, std::function<void()> onDelete,
                                   QWidget* parent)
    : QFrame(parent), fileId_(file.id), history_(isHistory) {
  // Set before the style sheet below, whose selector is built from objectName().
  setObjectName(isHistory ? QStringLiteral("rateBookHistoryFile") : QStringLiteral("rateBookPendingFile"));
  setProperty("fileId", file.id);
  setAttribute(Qt::WA_StyledBackground);
  const auto& cs = brenk::currentTheme().colorScheme;
  setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                    .arg(objectName(), brenk::cssColor(cs.surface)));
  if (isHistory) setCursor(Qt::OpenHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 6, 6);
  row->setSpacing(10);
  row->addWidget(pageIcon(rateFileGlyph(file.name), cs.primary, 22, this));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = new brenk::ElidedLabel(file.name.value_or(QString()), this);
  name->setObjectName(QStringLiteral("rateBookFileName"));
  texts->addWidget(name);
  // The size line is left out when the record has no file, the file has no size, or formatFileSize
  // gives nothing; the name then stands alone.
  if (file.file && file.file->size) {
    if (const auto size = formatFileSize(*file.file->size)) {
      texts->addWidget(pageText(*size, 11, 400, cs.onSurfaceVariant, this));
    }
  }
  row->addLayout(texts, 1);
  auto* remove = pageIconButton(PageGlyph::deleteIcon, QStringLiteral("Delete"), cs.error, 18, this);
  remove->setObjectName(QStringLiteral("rateBookFileDelete"));
  connect(remove, &QToolButton::clicked, this, [onDelete] { onDelete(); });
  row->addWidget(remove);
  // Started by a left press and stopped by the release, so a press shorter than 200 ms ends
  // without a drag.
  hold_.setSingleShot(true);
  hold_.setInterval(200);
  connect(&hold_, &QTimer::timeout, this, &RateBookFileTile::lift);
}

void RateBookFileTile::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  if (history_ && event->button() == Qt::LeftButton) hold_.start();
}

void RateBookFileTile::mouseReleaseEvent(QMouseEvent* event) {
  hold_.stop();
  QFrame::mouseReleaseEvent(event);
}

QPixmap RateBookFileTile::dragPixmap() {
  const auto& cs = brenk::currentTheme().colorScheme;
  // The card is 12 px larger than the tile each way: a tile 40 px high gives a 332 by 52 px
  // picture. That leaves room for the face at (4, 4) and for the shadow, which shows 2 px to its
  // right and 4 px below.
  const QSize tile(320, std::max(height(), sizeHint().height()));
  const QPixmap face = grab();
  QPixmap card(tile + QSize(12, 12));
  card.fill(Qt::transparent);
  QPainter p(&card);
  p.setRenderHint(QPainter::Antialiasing);
  // A soft shadow under a raised card.
  p.setPen(Qt::NoPen);
  p.setBrush(brenk::theme::withAlpha(QColor(Qt::black), 0.18));
  p.drawRoundedRect(QRectF(6, 8, tile.width(), tile.height()), 8, 8);
  p.setBrush(cs.surface);
  p.drawRoundedRect(QRectF(4, 4, tile.width(), tile.height()), 8, 8);
  p.drawPixmap(QRect(QPoint(4, 4), tile), face.scaled(tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return card;
}

void RateBookFileTile::lift() {
  if (!history_ || dragging_) return;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRateFileMimeType), fileId_.toUtf8());
  QPointer<RateBookFileTile> self(this);
  // The drop may rebuild the lists and take this tile away while the drag runs, so the drag
  // belongs to the window and nothing of the tile is touched once it is gone.
  QPointer<QDrag> drag = new QDrag(window());
  drag->setMimeData(data);
  // Taken before the fade is set below, so the dragged picture shows the tile at full opacity.
  drag->setPixmap(dragPixmap());
  drag->setHotSpot(QPoint(24, 20));
  dragging_ = true;
  auto* faded = new QGraphicsOpacityEffect(this);
  faded->setOpacity(0.4);
  setGraphicsEffect(faded);
  // Runs its own event loop until the drop or a cancel, so other code, including a rebuild of the
  // lists, can run before it returns.
  drag->exec(Qt::CopyAction | Qt::MoveAction);
  if (drag) drag->deleteLater();
  if (!self) return;
  dragging_ = false;
  // Removing the effect also deletes it, as the widget owns it.
  setGraphicsEffect(nullptr);
}

}  // namespace kestrova
