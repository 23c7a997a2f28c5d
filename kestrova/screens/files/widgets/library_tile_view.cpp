/*
 * Draws library tiles as list rows or grid cards and turns clicks and hovers on them into
 * callbacks. The delegate paints from the model, and hitAreas supplies the rectangles for both the
 * painted controls and the mouse handling, so the two agree. A click goes from mouseReleaseEvent
 * through hitAreas to trigger, by way of the menu for file actions. Painting a grid card asks
 * shownPicture for its image, which starts a load on first need and repaints when the bytes
 * arrive. Loads can outlast the view, so they check that it still exists before touching it.
 */
#include "kestrova/screens/files/widgets/library_tile_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/files/widgets/file_icon_badge.h"
#include "kestrova/screens/files/widgets/file_tile_presentation.h"
#include "kestrova/services/files/files_library_rules.h"
#include "kestrova/services/files/pdf_thumbnail_store.h"
#include "kestrova/services/shared/s3_image_cache.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/layouts/chat_icon_clearance.h"
#include "kestrova/widgets/markdown_text_view.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_models.h"

namespace kestrova {

namespace {

// Sizes are in pixels. A list row of 56 holds a card of 52, because listCard takes 2 off the top
// and the bottom.
constexpr int kListRowHeight = 56;
constexpr int kHeaderRowHeight = 42;
constexpr int kGridGap = 8;
// Upper limit of a card's width; relayoutGrid adds columns so that cards do not exceed it.
constexpr int kGridMaxTile = 180;
constexpr int kGridMargin = 8;
constexpr int kCheck = 18;
constexpr int kButton = 32;

// The name is passed along with the stored object's content type and key; without an object only
// the name is left to go by.
SupportedFileType tileFileType(const brenk::AssessmentFile& file) {
  return FileTypeUtils::detect(file.name, file.file ? file.file->contentType : std::nullopt,
                               file.file ? std::optional<QString>(file.file->key) : std::nullopt);
}

// A missing object or a size that cannot be formatted gives an empty string, which joinedDot then
// drops.
QString sizeText(const std::shared_ptr<brenk::S3Object>& object) {
  return object ? formatFileSize(object->size).value_or(QString()) : QString();
}

// Empty parts are removed first, so a file without a size shows just its date and no stray dot.
QString joinedDot(QStringList parts) {
  parts.removeAll(QString());
  return parts.join(QStringLiteral(" · "));
}

QColor tileFaded(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// Leaves its font and pen set on the painter, so callers must set their own pen before drawing
// further shapes.
void drawText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, int lines = 1) {
  p.setFont(font);
  p.setPen(color);
  const QFontMetrics metrics(font);
  if (lines <= 1) {
    p.drawText(rect, align, metrics.elidedText(text, Qt::ElideRight, rect.width()));
    return;
  }
  // Two lines: the first as much as fits, the rest elided.
  QString first = text;
  // Finds the longest start of the text that fits, then steps back to just after its last space.
  // If only "Annual bud" of "Annual budget report" fits, cut goes from 10 to 7 and the lines
  // become "Annual " and "budget report". A single word that is too long is split where it stops
  // fitting.
  int cut = int(text.size());
  while (cut > 0 && metrics.horizontalAdvance(text.left(cut)) > rect.width()) --cut;
  if (cut < text.size()) {
    const qsizetype space = text.left(cut).lastIndexOf(QLatin1Char(' '));
    if (space > 0) cut = int(space) + 1;
  }
  first = text.left(cut);
  const QString rest = text.mid(cut).trimmed();
  const int h = metrics.height();
  // Each line gets a rectangle of exactly the font's height, so vertical centring is removed and
  // only the horizontal alignment is kept.
  p.drawText(QRect(rect.left(), rect.top(), rect.width(), h), align & ~Qt::AlignVCenter, first);
  if (!rest.isEmpty()) {
    p.drawText(QRect(rect.left(), rect.top() + h, rect.width(), h), align & ~Qt::AlignVCenter,
               metrics.elidedText(rest, Qt::ElideRight, rect.width()));
  }
}

// QRect::center rounds down for even sizes, which the added 1 makes up for. A 16 pixel icon in a
// 32 pixel area starting at 0 has its centre at 15 and starts at 15 - 8 + 1 = 8, leaving 8 pixels
// on both sides.
void drawIcon(QPainter& p, const QRect& area, char16_t glyph, const QColor& color, int size) {
  p.drawPixmap(area.center().x() - size / 2 + 1, area.center().y() - size / 2 + 1,
               brenk::iconFontIcon(glyph, color, size).pixmap(size, size));
}

void drawCheckbox(QPainter& p, const QRect& box, bool checked, const brenk::ColorScheme& scheme) {
  p.setPen(QPen(checked ? scheme.primary : scheme.onSurfaceVariant, 2));
  p.setBrush(checked ? QBrush(scheme.primary) : Qt::NoBrush);
  // The pen is 2 wide and centred on the path, so an inset of 1 keeps the stroke inside the box.
  p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 3, 3);
  if (checked) drawIcon(p, box, brenk::IconGlyph::check, scheme.onPrimary, 14);
}

void drawCard(QPainter& p, const QRect& card, bool selected, const brenk::ColorScheme& scheme) {
  p.setPen(QPen(selected ? scheme.primary : scheme.outlineVariant, selected ? 2 : 1));
  p.setBrush(scheme.surfaceContainerLow);
  // The half pixel inset puts a 1 pixel outline onto whole pixels, which keeps it sharp under
  // antialiasing.
  p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// Both card helpers serve the painter and hitAreas alike, so a changed inset moves the drawing and
// the click areas together.
QRect listCard(const QRect& rect) { return rect.adjusted(12, 2, -12, -2); }
// Half of the gap is taken from each side of a cell, so neighbouring cards end up 8 pixels apart.
QRect gridCard(const QRect& rect) { return rect.adjusted(kGridGap / 2, kGridGap / 2, -kGridGap / 2, -kGridGap / 2); }

// Headers and folders have no stored object and give false.
bool hasObject(const LibraryTile& tile) {
  if (tile.kind == LibraryTile::Kind::file) return bool(tile.file.file);
  if (tile.kind == LibraryTile::Kind::image) return bool(tile.image.image);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Painting

class LibraryTileDelegate final : public QStyledItemDelegate {
 public:
  explicit LibraryTileDelegate(LibraryTileView* view) : QStyledItemDelegate(view), view_(view) {}

  // In list mode only the height matters. The grid size is the one worked out last by
  // relayoutGrid, so that has to run before the view lays out its items.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const LibraryTile& tile = view_->model_->tile(index.row());
    if (tile.kind == LibraryTile::Kind::header) return {100, kHeaderRowHeight};
    if (view_->mode_ == FilesViewMode::grid) return view_->tileSize_;
    return {100, kListRowHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QPainter& p = *painter;
    // The helpers below change pen, brush and font freely; save and restore keep those changes
    // from leaking into the next row.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const LibraryTile& tile = view_->model_->tile(index.row());
    const auto& scheme = brenk::currentTheme().colorScheme;
    if (tile.kind == LibraryTile::Kind::header) {
      paintHeader(p, option.rect, tile, scheme, option.font);
    } else if (view_->mode_ == FilesViewMode::grid) {
      paintGrid(p, option, index.row(), tile, scheme);
    } else {
      paintList(p, option, index.row(), tile, scheme);
    }
    p.restore();
  }

 private:
  void paintHeader(QPainter& p, const QRect& rect, const LibraryTile& tile, const brenk::ColorScheme& scheme,
                   const QFont& base) const {
    // The bar is 14 high and the text box 18. Starting the text box 2 higher puts both middles at
    // top + 7.
    const int top = rect.top() + 20;
    p.setPen(Qt::NoPen);
    p.setBrush(scheme.primary);
    p.drawRoundedRect(QRectF(rect.left() + 16, top, 3, 14), 1.5, 1.5);
    QFont font = base;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    drawText(p, QRect(rect.left() + 16 + 3 + 8, top - 2, rect.width() - 48, 18), tile.header.toUpper(), font,
             tileFaded(scheme.onSurface, 0.55));
  }

  // Works inwards from both ends: the actions and the fixed columns take their width from the
  // right, checkbox and badge from the left, and the name gets what is left between them.
  void paintList(QPainter& p, const QStyleOptionViewItem& option, int row, const LibraryTile& tile,
                 const brenk::ColorScheme& scheme) const {
    const bool selected = view_->model_->isSelected(tile);
    const QRect card = listCard(option.rect);
    drawCard(p, card, selected, scheme);
    // The hover tint goes on before the content, so it shades the card and not the text or icons.
    if (option.state & QStyle::State_MouseOver) {
      p.setPen(Qt::NoPen);
      p.setBrush(tileFaded(scheme.onSurface, 0.04));
      p.drawRoundedRect(QRectF(card), 10, 10);
    }
    const auto hits = view_->hitAreas(row, option.rect);
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    QFont small = option.font;
    small.setPixelSize(12);
    const QColor secondary = tileFaded(scheme.onSurface, 0.55);
    QRect badge, checkbox, uid;
    int rightEdge = card.right();
    for (const auto& [hit, area] : hits) {
      if (hit == TileHit::checkbox) drawCheckbox(p, area, selected, scheme);
      if (hit == TileHit::menu) drawIcon(p, area, brenk::IconGlyph::moreVert, scheme.onSurfaceVariant, 16);
      if (hit == TileHit::deleteButton) drawIcon(p, area, brenk::IconGlyph::deleteIcon, scheme.error, 18);
      if (hit == TileHit::downloadButton) drawIcon(p, area, FilesGlyph::download, scheme.onSurfaceVariant, 18);
      if (hit == TileHit::menu || hit == TileHit::deleteButton || hit == TileHit::downloadButton) {
        // The smallest left edge wins, so the text stops before the innermost action icon whatever
        // order the areas come in.
        rightEdge = std::min(rightEdge, area.left());
      }
      if (hit == TileHit::uid) uid = area;
      if (hit == TileHit::checkbox) checkbox = area;
    }
    // These paddings match the ones in hitAreas, which places the checkbox and the UID area;
    // change them in both places.
    const int pad = view_->compact_ ? 12 : 16;
    // The action slots keep their place even when empty.
    rightEdge = std::min(rightEdge, card.right() - pad - (tile.kind == LibraryTile::Kind::file ? 36 : 0) + 1);
    // QRect::right is the last pixel inside the rectangle, hence the 1 before the gap of 4.
    // Without a checkbox the badge moves to the card's padding.
    int x = checkbox.isNull() ? card.left() + pad : checkbox.right() + 1 + 4;
    badge = QRect(x, card.center().y() - 16, 32, 32);
    char16_t glyph = brenk::IconGlyph::folder;
    QColor color = scheme.primary;
    QString typeLabel = QStringLiteral("Folder");
    QString name, size, date, meta;
    if (tile.kind == LibraryTile::Kind::folder) {
      name = tile.folder.path;
      size = folderCountText(tile.folder.fileCount);
      date = libraryDateText(tile.folder.date);
    } else if (tile.kind == LibraryTile::Kind::file) {
      const FileTypePresentation type = fileTypePresentation(tileFileType(tile.file));
      glyph = fileIconGlyph(type.group);
      color = type.color;
      typeLabel = type.label;
      name = libraryDisplayName(tile.file);
      size = sizeText(tile.file.file);
      date = libraryDateText(tile.file.createdAt);
      const QString subtitle = view_->model_->fileSubtitles() ? logicalFilePath(tile.file) : QString();
      // The second line is the file's place in the library when subtitles are on and there is one,
      // otherwise its UID.
      meta = subtitle.isEmpty() ? QStringLiteral("UID: ") + tile.file.id : subtitle;
    } else {
      glyph = fileIconGlyph(FileIconGroup::image);
      color = fileTypePresentation(SupportedFileType::image).color;
      typeLabel = QStringLiteral("Image");
      name = imageDisplayName(tile.image);
      size = sizeText(tile.image.image);
      date = libraryDateText(tile.image.createdAt);
      meta = QStringLiteral("UID: ") + tile.image.id;
    }
    FileIconBadge::paint(p, badge, glyph, color);
    x = badge.right() + 1 + 10;
    int columnsLeft = rightEdge - 4;
    // The columns are laid out from right to left: 110 for the date, a gap of 12, 80 for the size
    // and 140 for the type, 342 pixels in all. The compact form has no room for them, so it puts
    // size and date under the name and drops the type label.
    if (!view_->compact_) {
      const QRect dateRect(columnsLeft - 110, card.top(), 110, card.height());
      const QRect sizeRect(dateRect.left() - 12 - 80, card.top(), 80, card.height());
      const QRect typeRect(sizeRect.left() - 140, card.top(), 140, card.height());
      drawText(p, typeRect.adjusted(8, 0, 0, 0), typeLabel, small, secondary);
      drawText(p, sizeRect, size, small, secondary, Qt::AlignRight | Qt::AlignVCenter);
      drawText(p, dateRect, date, small, secondary, Qt::AlignRight | Qt::AlignVCenter);
      columnsLeft = typeRect.left();
    }
    // On a very narrow card the columns can pass the name's start; the limit keeps the width from
    // going negative.
    const int width = std::max(0, columnsLeft - x);
    const QFontMetrics nameMetrics(nameFont);
    QFont mono = small;
    mono.setFamily(QStringLiteral("monospace"));
    // The UID and the library path share one variable, so the prefix decides which is drawn in the
    // monospace font.
    const bool monoMeta = meta.startsWith(QLatin1String("UID: "));
    if (view_->compact_) {
      const int top = card.top() + 4;
      drawText(p, QRect(x, top, width, nameMetrics.height()), name, nameFont, scheme.onSurface);
      drawText(p, QRect(x, top + nameMetrics.height(), width, 15), joinedDot({size, date}), small, secondary);
      if (!meta.isEmpty()) drawText(p, QRect(x, top + nameMetrics.height() + 15, width, 15), meta, monoMeta ? mono : small, secondary);
    } else {
      // Centres the name, with its 16 pixel second line if there is one, as a single block on the
      // card.
      const int top = card.center().y() - (nameMetrics.height() + (meta.isEmpty() ? 0 : 16)) / 2;
      drawText(p, QRect(x, top, width, nameMetrics.height()), name, nameFont, scheme.onSurface);
      if (!meta.isEmpty()) drawText(p, QRect(x, top + nameMetrics.height(), width, 16), meta, monoMeta ? mono : small, secondary);
    }
  }

  // A folder card is an icon with centred text. Other cards are a picture area above a footer of
  // fixed height, with the status badge, checkbox and actions painted last so that they lie on top
  // of the picture.
  void paintGrid(QPainter& p, const QStyleOptionViewItem& option, int row, const LibraryTile& tile,
                 const brenk::ColorScheme& scheme) const {
    const bool selected = view_->model_->isSelected(tile);
    const QRect card = gridCard(option.rect);
    drawCard(p, card, selected, scheme);
    const auto hits = view_->hitAreas(row, option.rect);
    QFont nameFont = option.font;
    nameFont.setPixelSize(12);
    nameFont.setWeight(QFont::Medium);
    QFont small = option.font;
    small.setPixelSize(11);
    const QColor secondary = tileFaded(scheme.onSurface, 0.55);
    if (tile.kind == LibraryTile::Kind::folder) {
      const QRect icon(card.center().x() - 24, card.top() + card.height() / 4 - 12, 48, 48);
      drawIcon(p, icon, brenk::IconGlyph::folder, scheme.primary, 48);
      const QRect nameRect(card.left() + 10, icon.bottom() + 8, card.width() - 20, 34);
      drawText(p, nameRect, tile.folder.path, nameFont, scheme.onSurface, Qt::AlignHCenter | Qt::AlignTop, 2);
      drawText(p, QRect(card.left() + 8, nameRect.bottom() + 2, card.width() - 16, 15),
               folderCountText(tile.folder.fileCount), small, secondary, Qt::AlignCenter);
      drawText(p, QRect(card.left() + 8, nameRect.bottom() + 17, card.width() - 16, 15),
               libraryDateText(tile.folder.date), small, secondary, Qt::AlignCenter);
      for (const auto& [hit, area] : hits) {
        if (hit == TileHit::checkbox) drawCheckbox(p, area, selected, scheme);
        if (hit == TileHit::deleteButton) drawIcon(p, area, brenk::IconGlyph::deleteIcon, scheme.error, 18);
      }
    } else {
      const bool withSubtitle = tile.kind == LibraryTile::Kind::file && view_->model_->fileSubtitles();
      // The footer is 49 pixels with a subtitle and 48 without, and the picture area takes the
      // remaining height. A change to the name or subtitle line below has to be matched here.
      const int footer = withSubtitle ? 8 + 16 + 2 + 15 + 8 : 8 + 32 + 8;
      const QRect thumb(card.left() + 1, card.top() + 1, card.width() - 2, card.height() - footer - 1);
      QPainterPath clip;
      // The clip gives the picture the card's rounded upper corners. It ends with the restore
      // below, so the badge and the footer are drawn without it.
      clip.addRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 10, 10);
      p.save();
      p.setClipPath(clip);
      p.fillRect(thumb, scheme.surfaceContainerHighest);
      const QImage picture = view_->shownPicture(row);
      if (!picture.isNull()) {
        // The picture is scaled to cover the area and centred, with the overflow cut off. A
        // picture of 400 by 200 in an area of 100 by 100 becomes 200 by 100 and loses 50 pixels on
        // the left and on the right.
        const QSize scaled = picture.size().scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(thumb.center().x() - scaled.width() / 2, thumb.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height());
        // The rounded clip covers the whole card, so without this second one a tall picture would
        // run down into the footer.
        p.setClipRect(thumb, Qt::IntersectClip);
        // A rendered page is paper, whatever the theme (the render leaves the page clear).
        if (tile.kind == LibraryTile::Kind::file && tileFileType(tile.file) == SupportedFileType::pdf) p.fillRect(target, Qt::white);
        p.drawImage(target, picture);
      } else if (view_->pictures_.value(view_->pictureKey(tile)).state == LibraryTileView::PictureState::failed &&
                 !view_->pictureKey(tile).startsWith(QLatin1String("pdf:"))) {
        // Only a failed image or thumbnail gets the broken picture sign. A PDF page that could not
        // be rendered falls through to the type badge, as do pictures still loading and types that
        // have no picture.
        drawIcon(p, thumb, FilesGlyph::brokenImage, scheme.error, 32);
      } else {
        const SupportedFileType type = tile.kind == LibraryTile::Kind::file ? tileFileType(tile.file) : SupportedFileType::image;
        const FileTypePresentation presentation = fileTypePresentation(type);
        FileIconBadge::paint(p, QRect(thumb.center().x() - 22, thumb.center().y() - 22, 44, 44),
                             fileIconGlyph(presentation.group), presentation.color);
      }
      p.restore();
      if (tile.kind == LibraryTile::Kind::file) {
        if (const auto badge = fileStatusBadge(tile.file.status, scheme)) {
          // viewportEvent builds its own rectangle for this badge's tooltip, so a new position or
          // size must be entered there too.
          const QRect circle(thumb.right() - 8 - 28, thumb.top() + 8, 28, 28);
          p.setPen(Qt::NoPen);
          p.setBrush(QColor(0, 0, 0, 30));
          p.drawEllipse(QRectF(circle).translated(0, 2).adjusted(-1, -1, 1, 1));
          p.setPen(QPen(tileFaded(scheme.outlineVariant, 0.7), 1));
          p.setBrush(tileFaded(scheme.surface, 0.92));
          p.drawEllipse(QRectF(circle).adjusted(0.5, 0.5, -0.5, -0.5));
          if (badge->content == FileStatusBadge::Content::spinner) {
            p.setPen(QPen(scheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // QPainter counts angles in sixteenths of a degree, anticlockwise. The negative start
            // makes the arc turn clockwise as the phase grows, and its 270 degrees leave a quarter
            // open.
            p.drawArc(QRectF(circle.center().x() - 7, circle.center().y() - 7, 14, 14), -view_->spinnerPhase_ * 16, 270 * 16);
          } else {
            drawIcon(p, circle, fileStatusGlyph(badge->content), badge->color, 14);
          }
        }
      }
      for (const auto& [hit, area] : hits) {
        if (hit == TileHit::checkbox) {
          // The pale plate keeps the checkbox visible on top of dark or busy pictures.
          p.setPen(Qt::NoPen);
          p.setBrush(tileFaded(scheme.surface, 0.86));
          p.drawRoundedRect(QRectF(area).adjusted(-3, -3, 3, 3), 5, 5);
          drawCheckbox(p, area, selected, scheme);
        }
        if (hit == TileHit::menu) drawIcon(p, area, brenk::IconGlyph::moreVert, scheme.onSurfaceVariant, 16);
        if (hit == TileHit::deleteButton) drawIcon(p, area, brenk::IconGlyph::deleteIcon, scheme.error, 16);
      }
      // The name gives way to the control beside it. On a card 180 wide with a file menu it gets
      // 180 - 8 - 4 - 32 = 136 pixels. An image keeps its slot of 28 even when it has no delete
      // button.
      const int menuSlot = tile.kind == LibraryTile::Kind::file && !view_->fileMenuValues().isEmpty() ? 32 : 0;
      const int imageSlot = tile.kind == LibraryTile::Kind::image ? 28 : 0;
      const QRect nameRect(card.left() + 8, thumb.bottom() + 8, card.width() - 8 - 4 - std::max(menuSlot, imageSlot), withSubtitle ? 16 : 32);
      const QString name = tile.kind == LibraryTile::Kind::file ? libraryDisplayName(tile.file) : imageDisplayName(tile.image);
      drawText(p, nameRect, name, nameFont, scheme.onSurface, Qt::AlignLeft | Qt::AlignTop, withSubtitle || tile.kind == LibraryTile::Kind::image ? 1 : 2);
      if (withSubtitle) {
        drawText(p, QRect(nameRect.left(), nameRect.bottom() + 3, nameRect.width(), 15), logicalFilePath(tile.file), small, secondary);
      }
    }
  }

  LibraryTileView* view_;
};

// ---------------------------------------------------------------------------------------------
// View

LibraryTileView::LibraryTileView(QWidget* parent) : QListView(parent), alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("libraryTiles"));
  setFrameShape(QFrame::NoFrame);
  // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could not
  // close the description popup.
  setMouseTracking(true);
  // Qt's own selection is off because the chosen files and folders live in the model, by id and
  // path, and the delegate draws them.
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setResizeMode(QListView::Adjust);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  model_ = new LibraryTileModel(this);
  setModel(model_);
  setItemDelegate(new LibraryTileDelegate(this));
  spinner_ = new QTimer(this);
  spinner_->setInterval(80);
  // A step of 30 degrees every 80 ms makes 12 steps and just under a second for a full turn.
  connect(spinner_, &QTimer::timeout, this, [this] {
    spinnerPhase_ = (spinnerPhase_ + 30) % 360;
    viewport()->update();
  });
  // After a reset a row number may stand for a different tile, so the popup is closed and its row
  // forgotten. The new tiles may also start or end the need for the spinner.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    if (popup_) popup_->hide();
    popupRow_ = -1;
    updateSpinner();
    relayoutGrid();
  });
  // The assistant's round icon floats over the bottom right: the list's end stays above it.
  connect(&ChatIconClearance::instance(), &ChatIconClearance::changed, this, [this] { applyViewportMargins(); });
  // Comes last because it uses the model, the delegate and the timer created above.
  setViewModeOf(FilesViewMode::list);
}

LibraryTileView::~LibraryTileView() {
  *alive_ = false;
  // The popup is a window of its own with no parent, so Qt does not delete it along with the view.
  if (popup_) delete popup_.data();
}

// The callbacks that are set decide which controls a tile shows, so new actions need a repaint.
void LibraryTileView::setActions(LibraryTileActions actions) {
  actions_ = std::move(actions);
  viewport()->update();
}

// QListView keeps flow and wrapping that were set explicitly when its view mode changes. Both
// branches therefore set them again; otherwise the list would inherit the grid's wrapping.
void LibraryTileView::setViewModeOf(FilesViewMode mode) {
  mode_ = mode;
  if (mode == FilesViewMode::grid) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSpacing(0);
    setUniformItemSizes(false);
    ownViewportMargins_ = QMargins(kGridMargin, kGridMargin, kGridMargin, kGridMargin);
  } else {
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setSpacing(0);
    ownViewportMargins_ = QMargins(0, 4, 0, 4);
  }
  // The margins change the viewport, so they are applied before relayoutGrid measures it.
  applyViewportMargins();
  relayoutGrid();
  updateSpinner();
}

// The aspect is a card's width divided by its height. It is used as a divisor, so it must be
// greater than zero.
void LibraryTileView::setGridAspect(double aspect) {
  gridAspect_ = aspect;
  relayoutGrid();
}

void LibraryTileView::setCompact(bool compact) {
  if (compact_ == compact) return;
  compact_ = compact;
  // Row heights are the same in both forms, so a repaint is enough and no new layout is needed.
  viewport()->update();
}

QSize LibraryTileView::gridTileSize() const { return tileSize_; }

// Divides the width by 188, a full card plus its gap, and rounds up, which keeps cards at 180 or
// less. A viewport of 800 gives (800 + 187) / 188 = 5 columns, cells of 160 and cards of 152; with
// an aspect of 1 the cell height is 152 + 8 = 160.
void LibraryTileView::relayoutGrid() {
  const int available = std::max(1, viewport()->width());
  const int columns = std::max(1, (available + kGridMaxTile + kGridGap - 1) / (kGridMaxTile + kGridGap));
  const int cell = available / columns;
  const int tileWidth = cell - kGridGap;
  tileSize_ = QSize(cell, int(tileWidth / gridAspect_) + kGridGap);
  // An invalid grid size turns the fixed cells off, so that list rows go back to their own size
  // hints.
  if (mode_ == FilesViewMode::grid) setGridSize(tileSize_);
  else setGridSize(QSize());
  doItemsLayout();
  viewport()->update();
}

void LibraryTileView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  applyViewportMargins();
  relayoutGrid();
}

// The room needed below the list is asked for again here, as the answer obtained before the view
// was shown may no longer fit.
void LibraryTileView::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  applyViewportMargins();
}

void LibraryTileView::applyViewportMargins() {
  QMargins margins = ownViewportMargins_;
  margins.setBottom(margins.bottom() + ChatIconClearance::instance().bottomRoomFor(*this));
  // Setting margins resizes the viewport, which can lead back here; the comparison stops the
  // repetition once they are right.
  if (viewportMargins() != margins) setViewportMargins(margins);
}

// These words are the data of the menu entries: openMenu gives them labels and icons, and trigger
// compares against them, so a new action needs all three places. An empty list also hides the menu
// button.
QStringList LibraryTileView::fileMenuValues() const {
  QStringList values;
  if (actions_.shareFile) values << QStringLiteral("share");
  if (actions_.downloadFile) values << QStringLiteral("download");
  if (actions_.deleteFile) values << QStringLiteral("delete");
  return values;
}

// Order matters, since callers take the first area containing the point. The controls come first
// and the body, which covers the whole tile, comes last; placed earlier it would swallow every
// click. Headers have no areas, so clicking one does nothing.
QList<std::pair<TileHit, QRect>> LibraryTileView::hitAreas(int row, const QRect& rect) const {
  QList<std::pair<TileHit, QRect>> hits;
  if (row < 0 || row >= model_->rowCount()) return hits;
  const LibraryTile& tile = model_->tile(row);
  if (tile.kind == LibraryTile::Kind::header) return hits;
  const bool objectOk = !actions_.objectActionsNeedObject || hasObject(tile);
  if (mode_ == FilesViewMode::grid) {
    const QRect card = gridCard(rect);
    const bool selectable = (tile.kind == LibraryTile::Kind::file && actions_.selectFile) ||
                            (tile.kind == LibraryTile::Kind::folder && actions_.selectFolder);
    if (selectable) hits.append({TileHit::checkbox, QRect(card.left() + 4 + 3, card.top() + 4 + 3, kCheck, kCheck)});
    if (tile.kind == LibraryTile::Kind::folder && actions_.deleteFolder) {
      hits.append({TileHit::deleteButton, QRect(card.right() - 4 - kButton, card.top() + 4, kButton, kButton)});
    }
    if (tile.kind == LibraryTile::Kind::file && !fileMenuValues().isEmpty()) {
      hits.append({TileHit::menu, QRect(card.right() - 4 - kButton, card.bottom() - 8 - kButton + 4, kButton, kButton)});
    }
    if (tile.kind == LibraryTile::Kind::image && actions_.deleteImage) {
      hits.append({TileHit::deleteButton, QRect(card.right() - 4 - 26, card.bottom() - 8 - 26 + 4, 26, 26)});
    }
  } else {
    const QRect card = listCard(rect);
    const int pad = compact_ ? 12 : 16;
    const int centre = card.center().y();
    const bool selectable = (tile.kind == LibraryTile::Kind::file && actions_.selectFile) ||
                            (tile.kind == LibraryTile::Kind::folder && actions_.selectFolder);
    if (selectable) hits.append({TileHit::checkbox, QRect(card.left() + pad, centre - kCheck / 2, kCheck, kCheck)});
    int right = card.right() - pad + 1;
    // Works from the right and uses up the slot even when the control is absent, so icons line up
    // across rows. With the card's last pixel at 387 and a padding of 16, right starts at 372;
    // delete takes 336 to 371 and download 300 to 335, whether or not delete is there.
    auto place = [&](TileHit hit, int width, bool present) {
      const QRect area(right - width, centre - 16, width, 32);
      if (present) hits.append({hit, area});
      right -= width;
    };
    if (tile.kind == LibraryTile::Kind::file) {
      place(TileHit::menu, 36, !fileMenuValues().isEmpty());
    } else if (tile.kind == LibraryTile::Kind::folder) {
      place(TileHit::deleteButton, 36, bool(actions_.deleteFolder));
    } else {
      place(TileHit::deleteButton, 36, bool(actions_.deleteImage));
      place(TileHit::downloadButton, 36, actions_.downloadImage && objectOk);
    }
    if (tile.kind != LibraryTile::Kind::folder) {
      const bool subtitle = tile.kind == LibraryTile::Kind::file && model_->fileSubtitles();
      if (!subtitle) {
        // Repeats the start of the text in paintList: padding, an optional checkbox of 18 with its
        // gap of 4, the badge of 32 and a gap of 10.
        const int left = (selectable ? card.left() + pad + kCheck + 4 : card.left() + pad) + 32 + 10;
        const int top = compact_ ? card.top() + 4 + 19 + 15 : centre - 2;
        hits.append({TileHit::uid, QRect(left, top, 160, 16)});
      }
    }
  }
  hits.append({TileHit::body, rect});
  return hits;
}

// Carries out one action on one tile. An action whose callback is not set does nothing, and the
// checks repeat those of hitAreas because the row or the menu value can also come from elsewhere.
void LibraryTileView::trigger(int row, TileHit hit, const QString& menuValue) {
  if (row < 0 || row >= model_->rowCount()) return;
  // The tile is copied because a callback may replace the model's list while its data is still in
  // use.
  const LibraryTile tile = model_->tile(row);
  const bool objectOk = !actions_.objectActionsNeedObject || hasObject(tile);
  switch (tile.kind) {
    case LibraryTile::Kind::header: return;
    case LibraryTile::Kind::folder:
      if (hit == TileHit::checkbox && actions_.selectFolder) {
        // The callback receives the state wanted, not the present one. The checkbox changes only
        // when the owner passes a new selection to the model.
        actions_.selectFolder(normalizeFolderPath(tile.folder.path), !model_->isSelected(tile));
      } else if (hit == TileHit::deleteButton && actions_.deleteFolder) {
        actions_.deleteFolder(tile.folder);
      } else if (hit == TileHit::body && actions_.openFolder) {
        actions_.openFolder(tile.folder);
      }
      return;
    case LibraryTile::Kind::file:
      if (hit == TileHit::checkbox && actions_.selectFile) {
        actions_.selectFile(tile.file.id, !model_->isSelected(tile));
      } else if (hit == TileHit::menu) {
        if (menuValue == QLatin1String("share") && actions_.shareFile) actions_.shareFile(tile.file);
        // Only the download depends on the stored object; share and delete go ahead without it.
        if (menuValue == QLatin1String("download") && actions_.downloadFile && objectOk) actions_.downloadFile(tile.file);
        if (menuValue == QLatin1String("delete") && actions_.deleteFile) actions_.deleteFile(tile.file);
      } else if (hit == TileHit::uid) {
        copyUid(tile.file.id);
      } else if (hit == TileHit::body && objectOk) {
        // A tap opens the file if the owner handles taps and otherwise downloads it. Either way it
        // needs the object when objectActionsNeedObject is set.
        if (actions_.tapFile) actions_.tapFile(tile.file);
        else if (actions_.downloadFile) actions_.downloadFile(tile.file);
      }
      return;
    case LibraryTile::Kind::image:
      if (hit == TileHit::deleteButton && actions_.deleteImage) {
        actions_.deleteImage(tile.image);
      } else if (hit == TileHit::downloadButton && actions_.downloadImage && objectOk) {
        actions_.downloadImage(tile.image);
      } else if (hit == TileHit::uid) {
        copyUid(tile.image.id);
      } else if (hit == TileHit::body && objectOk) {
        // As for files, a download stands in when no tap handler is set.
        if (actions_.tapImage) actions_.tapImage(tile.image);
        else if (actions_.downloadImage) actions_.downloadImage(tile.image);
      }
      return;
  }
}

void LibraryTileView::copyUid(const QString& id) {
  QApplication::clipboard()->setText(id);
  showInfoToast(this, QStringLiteral("UID copied"));
}

void LibraryTileView::openMenu(int row, const QPoint& globalPos) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("fileActionsMenu"));
  // popup returns at once while the menu stays open, so the menu has to delete itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const QString& value : fileMenuValues()) {
    const bool remove = value == QLatin1String("delete");
    const char16_t glyph = value == QLatin1String("share") ? FilesGlyph::share
                           : remove                        ? brenk::IconGlyph::deleteIcon
                                                           : FilesGlyph::download;
    const QString label = value == QLatin1String("share") ? QStringLiteral("Share")
                          : remove                        ? QStringLiteral("Delete")
                                                          : QStringLiteral("Download");
    QAction* action = menu->addAction(brenk::iconFontIcon(glyph, remove ? scheme.error : scheme.onSurfaceVariant, 16), label);
    action->setData(value);
  }
  connect(menu, &QMenu::triggered, this, [this, row](QAction* chosen) { trigger(row, TileHit::menu, chosen->data().toString()); });
  menu->popup(globalPos);
}

// Acts on the first area under the pointer and stops there, so pressing a checkbox does not open
// the file as well. Other buttons and empty space go to the base class.
void LibraryTileView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) return QListView::mouseReleaseEvent(event);
  const QRect rect = visualRect(index);
  for (const auto& [hit, area] : hitAreas(index.row(), rect)) {
    if (!area.contains(event->position().toPoint())) continue;
    if (hit == TileHit::menu) openMenu(index.row(), viewport()->mapToGlobal(area.bottomLeft()));
    else trigger(index.row(), hit);
    break;
  }
  event->accept();
}

void LibraryTileView::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  // Off the tiles the index is invalid and its row is -1, which differs from the popup's row and
  // closes it too.
  if (popup_ && popup_->isVisible() && indexAt(event->position().toPoint()).row() != popupRow_) popup_->hide();
}

// A tooltip request is answered by the first match: the name of the action under the pointer, then
// the status badge in the grid, then the file's description. If none applies, the base class
// handles the event.
bool LibraryTileView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid()) {
      const LibraryTile& tile = model_->tile(index.row());
      const QRect rect = visualRect(index);
      for (const auto& [hit, area] : hitAreas(index.row(), rect)) {
        if (!area.contains(help->pos())) continue;
        QString tip;
        if (hit == TileHit::menu) tip = QStringLiteral("File actions");
        if (hit == TileHit::deleteButton) tip = tile.kind == LibraryTile::Kind::folder ? QStringLiteral("Delete folder") : QStringLiteral("Delete");
        if (hit == TileHit::downloadButton) tip = QStringLiteral("Download");
        // The body, checkbox and UID areas have no tip of their own, so the search goes on to the
        // badge and the description.
        if (!tip.isEmpty()) {
          QToolTip::showText(help->globalPos(), tip, this);
          return true;
        }
      }
      if (mode_ == FilesViewMode::grid && tile.kind == LibraryTile::Kind::file) {
        if (const auto badge = fileStatusBadge(tile.file.status, brenk::currentTheme().colorScheme)) {
          const QRect card = gridCard(rect);
          if (QRect(card.right() - 8 - 28, card.top() + 8, 28, 28).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), badge->tooltip, this);
            return true;
          }
        }
      }
      if (tile.kind == LibraryTile::Kind::file && !index.data(LibraryTileModel::DescriptionRole).toString().isEmpty()) {
        showDescriptionFor(index.row(), viewport()->mapToGlobal(rect.topLeft()));
        return true;
      }
    }
  }
  // The popup stays open when the pointer has moved onto it, so that its text can be scrolled and
  // its links clicked.
  if (event->type() == QEvent::Leave && popup_ && !popup_->underMouse()) popup_->hide();
  return QListView::viewportEvent(event);
}

QWidget* LibraryTileView::descriptionPopup() const { return popup_ && popup_->isVisible() ? popup_.data() : nullptr; }

// A hover box above the tile with the description drawn as Markdown; links open only in the
// browser and only for http and https (the text view's own rule).
void LibraryTileView::showDescriptionFor(int row, const QPoint& globalTopLeft) {
  if (row < 0 || row >= model_->rowCount()) return;
  const QString text = model_->data(model_->index(row), LibraryTileModel::DescriptionRole).toString();
  if (text.isEmpty()) return;
  const auto& scheme = brenk::currentTheme().colorScheme;
  // The window is built once and reused. Its colours are set on each showing, so it follows a
  // change of theme.
  if (!popup_) {
    auto* frame = new QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    frame->setObjectName(QStringLiteral("fileDescriptionTooltip"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 4, 4, 4);
    auto* view = new MarkdownTextView(QString(), frame);
    view->setObjectName(QStringLiteral("fileDescriptionText"));
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(view);
    popup_ = frame;
  }
  popup_->setStyleSheet(QStringLiteral("QFrame#fileDescriptionTooltip { background: %1; border-radius: 6px; }"
                                       "QTextBrowser { background: %1; color: %2; border: none; font-size: 12px; }")
                            .arg(scheme.inverseSurface.name(), scheme.onInverseSurface.name()));
  auto* view = popup_->findChild<MarkdownTextView*>();
  view->setMarkdownText(text);
  view->document()->setDefaultStyleSheet(QStringLiteral("a { color: %1; text-decoration: underline; }").arg(scheme.inversePrimary.name()));
  // A document's default style sheet affects only text set after it, so the text is set again for
  // the links to take the new colour.
  view->setMarkdownText(text);
  const int width = 360;
  view->setFixedWidth(width - 8);
  // The 8 pixels are the layout's margins of 4 on both sides. Text 100 high gives a popup of 108;
  // text 500 high is held at 320 and scrolls.
  const int height = std::min(320, view->heightForWidth(width - 8) + 8);
  popup_->resize(width, height);
  popupRow_ = row;
  QPoint at(globalTopLeft.x(), globalTopLeft.y() - height - 4);
  // The popup normally ends 4 pixels above the tile. With the tile at 100 and a height of 200 it
  // would start at -104, so it is placed below the tile instead.
  if (at.y() < 0) at.setY(globalTopLeft.y() + visualRect(model_->index(row)).height() + 4);
  popup_->move(at);
  popup_->show();
}

// ---------------------------------------------------------------------------------------------
// Pictures

QString LibraryTileView::pictureKey(const LibraryTile& tile) const {
  // The prefix tells how the picture is obtained: img is the stored image itself, thumb a stored
  // thumbnail and pdf a page still to be rendered. A thumbnail is preferred over the full file. An
  // empty key means that the tile has no picture.
  if (tile.kind == LibraryTile::Kind::image) return tile.image.image ? QStringLiteral("img:") + tile.image.image->id : QString();
  if (tile.kind != LibraryTile::Kind::file) return {};
  const brenk::AssessmentFile& file = tile.file;
  std::shared_ptr<brenk::S3Object> thumbnail = file.thumbnail;
  // A thumbnail made by this view fills in until the file's own data carries one. The object's id
  // is part of the lookup, so a replaced file does not get the old page.
  if (!thumbnail && file.file) thumbnail = storedThumbnails_.value(file.id + QLatin1Char(':') + file.file->id);
  if (thumbnail) return QStringLiteral("thumb:") + thumbnail->id;
  if (!file.file) return {};
  const SupportedFileType type = tileFileType(file);
  if (type == SupportedFileType::image) return QStringLiteral("img:") + file.file->id;
  if (type == SupportedFileType::pdf) return QStringLiteral("pdf:") + file.id + QLatin1Char(':') + file.file->id;
  return {};
}

QImage LibraryTileView::shownPicture(int row) const {
  if (row < 0 || row >= model_->rowCount()) return {};
  const LibraryTile& tile = model_->tile(row);
  const QString key = pictureKey(tile);
  if (key.isEmpty()) return {};
  // Loading starts from here, so only tiles that are painted or asked for fetch anything. The cast
  // is needed because painting goes through const methods, although the request changes the
  // picture table.
  if (!pictures_.contains(key)) const_cast<LibraryTileView*>(this)->requestPicture(tile);
  const Picture picture = pictures_.value(key);
  if (picture.state == PictureState::shown) return picture.image;
  // A PDF whose stored thumbnail is still loading keeps showing its rendered page.
  if (key.startsWith(QLatin1String("thumb:")) && tile.file.file) {
    // Once a render is stored, the file's key changes from pdf to thumb while the picture sits
    // under the old key. Looking there avoids a flash of the type badge.
    const Picture rendered = pictures_.value(QStringLiteral("pdf:") + tile.file.id + QLatin1Char(':') + tile.file.file->id);
    if (rendered.state == PictureState::shown) return rendered.image;
  }
  return {};
}

bool LibraryTileView::isLoadingPicture(int row) const {
  if (row < 0 || row >= model_->rowCount()) return false;
  const QString key = pictureKey(model_->tile(row));
  return !key.isEmpty() && pictures_.contains(key) && pictures_.value(key).state == PictureState::loading;
}

void LibraryTileView::requestPicture(const LibraryTile& tile) {
  if (mode_ != FilesViewMode::grid) return;
  const QString key = pictureKey(tile);
  if (key.isEmpty() || pictures_.contains(key)) return;
  // The entry goes in before the load starts, so repaints in the meantime do not start it again. A
  // failed entry stays and blocks further requests in the same way.
  pictures_.insert(key, Picture{});
  std::weak_ptr<bool> alive = alive_;
  QPointer<LibraryTileView> self(this);
  // The common end of all loads. Missing, empty or undecodable bytes become a failed picture;
  // anything else is shown.
  const auto finish = [self, alive, key](std::optional<QByteArray> bytes) {
    // The view may have been destroyed during the wait, so nothing of it is touched before this
    // check.
    if (alive.expired() || !self) return;
    Picture picture;
    if (bytes && !bytes->isEmpty()) picture.image = QImage::fromData(*bytes);
    picture.state = picture.image.isNull() ? PictureState::failed : PictureState::shown;
    self->pictures_.insert(key, picture);
    self->viewport()->update();
    emit self->picturesChanged();
  };
  if (key.startsWith(QLatin1String("pdf:"))) {
    const QString fileId = tile.file.id;
    const QString storeKey = tile.file.id + QLatin1Char(':') + tile.file.file->id;
    const brenk::S3Object pdf = *tile.file.file;
    // The lambda captures nothing and takes everything as parameters. A coroutine copies its
    // parameters into its own frame, whereas captures would vanish with the temporary lambda at
    // the first wait.
    brenk::spawn([](QPointer<LibraryTileView> self, std::weak_ptr<bool> alive, QString fileId, QString storeKey,
                    brenk::S3Object pdf, decltype(finish) finish) -> QCoro::Task<> {
      // Read before the wait, so that putIfSince receives the cache's generation from when the
      // work began and not from when it ended.
      const quint64 session = S3ImageCache::shared().generation();
      PdfThumbnailStore::Result result = co_await PdfThumbnailStore::renderAndPersist(fileId, pdf);
      if (result.thumbnail && result.png)
        S3ImageCache::shared().putIfSince(session, S3ImageCache::cacheKey(*result.thumbnail), *result.png);
      // Stored before finish repaints, so that the repaint already looks for the thumbnail under
      // its new key.
      if (!alive.expired() && self && result.thumbnail) self->storedThumbnails_.insert(storeKey, result.thumbnail);
      finish(result.png);
    }(self, alive, fileId, storeKey, pdf, finish));
    return;
  }
  std::shared_ptr<brenk::S3Object> object;
  if (tile.kind == LibraryTile::Kind::image) object = tile.image.image;
  else if (key.startsWith(QLatin1String("thumb:"))) {
    object = tile.file.thumbnail;
    if (!object && tile.file.file) object = storedThumbnails_.value(tile.file.id + QLatin1Char(':') + tile.file.file->id);
  } else object = tile.file.file;
  if (!object) return;
  // A copy is taken because the tile is only a reference into the model and may be gone before the
  // load ends.
  const brenk::S3Object stored = *object;
  brenk::spawn([](brenk::S3Object stored, decltype(finish) finish) -> QCoro::Task<> {
    const QString cacheKey = S3ImageCache::cacheKey(stored);
    // A cached image is delivered without going to the network.
    if (const auto cached = S3ImageCache::shared().get(cacheKey)) {
      finish(*cached);
      co_return;
    }
    std::optional<QByteArray> bytes;
    const quint64 session = S3ImageCache::shared().generation();
    try {
      S3BytesLoader loader = CachedS3ImageWidget::defaultLoader();
      QByteArray loaded = co_await loader(stored);
      S3ImageCache::shared().putIfSince(session, cacheKey, loaded);
      // On an error bytes stays empty, so the finish call after the catch marks the picture as
      // failed. The exception goes no further than the log.
      bytes = loaded;
    } catch (const std::exception& error) {
      brenk::logWarning(QStringLiteral("Error loading S3 image: ") + brenk::errorText(error));
    }
    finish(bytes);
  }(stored, finish));
}

// The timer repaints the whole viewport on each tick, so it runs only while the grid holds a file
// with the spinner badge. List rows do not draw that badge, so list mode stops it.
void LibraryTileView::updateSpinner() {
  bool spinning = false;
  if (mode_ == FilesViewMode::grid) {
    const auto& scheme = brenk::currentTheme().colorScheme;
    for (const LibraryTile& tile : model_->tiles()) {
      if (tile.kind != LibraryTile::Kind::file) continue;
      const auto badge = fileStatusBadge(tile.file.status, scheme);
      spinning = spinning || (badge && badge->content == FileStatusBadge::Content::spinner);
    }
  }
  if (spinning) spinner_->start();
  else spinner_->stop();
}

}  // namespace kestrova
