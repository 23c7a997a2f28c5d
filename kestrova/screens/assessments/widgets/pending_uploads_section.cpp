/*
 * Shows uploads as a card of square tiles whose look follows each upload's phase. The host passes
 * its list to setUploads, which matches it to existing tiles by upload id, updates or creates
 * them, drops the rest and lays out the grid. Each tile positions its spinner and Retry button as
 * child widgets and paints the photo, veil, icons and text itself, so both must work from the same
 * measures. A click on Retry travels back up as a tile signal that the section sends on with the
 * upload id. Neither class has a layout for its main content, so positions are recomputed on every
 * resize.
 */
#include "kestrova/screens/assessments/widgets/pending_uploads_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/models/image_location_groups.h"

namespace kestrova {

namespace {

constexpr int kPendingTileGap = 8;
// Compared with the width inside the padding, so the second column appears once the section is 200
// + 2 * 12 = 224 wide.
constexpr int kPendingTwoColumnWidth = 200;
constexpr int kPendingCardPadding = 12;
constexpr char16_t kPendingImageGlyph = 0xE3F4;  // image
constexpr char16_t kPendingDoneGlyph = 0xE876;   // check mark
constexpr char16_t kPendingErrorGlyph = 0xE000;  // error

QColor pendingWithAlpha(QColor colour, double alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

QColor pendingSpinnerColour(ImageUploadPhase phase) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  return phase == ImageUploadPhase::analyzing ? brenk::semanticColors(theme).warning : theme.colorScheme.primary;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tile

GalleryPendingTile::GalleryPendingTile(const PendingImageUpload& upload, QWidget* parent)
    : QWidget(parent), phase_(upload.phase) {
  setObjectName(QStringLiteral("pendingUploadTile"));
  // Without bytes, or with bytes that cannot be decoded, the preview stays null and paintEvent
  // draws the neutral tile.
  if (upload.file.bytes) preview_.loadFromData(*upload.file.bytes);
  spinner_ = new brenk::ProgressRing(24, 3, pendingSpinnerColour(phase_), this);
  retry_ = new QPushButton(QStringLiteral("Retry"), this);
  retry_->setObjectName(QStringLiteral("retryPendingUpload"));
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, &GalleryPendingTile::retryRequested);
  // Both calls use the spinner and the button, so they must come after those are created.
  applyTheme();
  showUpload(upload);
}

void GalleryPendingTile::showUpload(const PendingImageUpload& upload) {
  phase_ = upload.phase;
  setProperty("phase", static_cast<int>(phase_));
  const bool running = phase_ == ImageUploadPhase::uploading || phase_ == ImageUploadPhase::analyzing;
  spinner_->setVisible(running);
  if (running) spinner_->setColor(pendingSpinnerColour(phase_));
  retry_->setVisible(phase_ == ImageUploadPhase::error);
  // A failure that carries no message falls back to the file name.
  setToolTip(phase_ == ImageUploadPhase::error && upload.errorMessage ? *upload.errorMessage : upload.file.name);
  // The spinner's place depends on whether it is visible, so this has to follow the setVisible
  // calls above.
  placeChildren();
  update();
}

QString GalleryPendingTile::phaseText() const {
  switch (phase_) {
    case ImageUploadPhase::uploading:
      return QStringLiteral("Uploading...");
    case ImageUploadPhase::analyzing:
      return QStringLiteral("Analyzing...");
    case ImageUploadPhase::error:
      return QStringLiteral("Error");
    case ImageUploadPhase::completed:
      break;
  }
  return QString();
}

void GalleryPendingTile::applyTheme() {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  // QString::arg fills both places marked %1 with the one colour, so text and border match.
  retry_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px; background: transparent;"
                                       " padding: 2px 10px; font-size: 11px; }")
                            .arg(scheme.onError.name()));
  if (spinner_->isVisible()) spinner_->setColor(pendingSpinnerColour(phase_));
  update();
}

// Centres spinner, 6 px gap and one text line as a block. With a height of 120 and text 16 high
// the block is 46 and starts at 37. Retry goes below the middle, at 60 + 8 + 10 = 78, clear of the
// error text that paintEvent ends at 70.
void GalleryPendingTile::placeChildren() {
  const int textHeight = fontMetrics().height();
  const int block = (spinner_->isVisible() ? 24 + 6 + textHeight : 0);
  const int top = (height() - block) / 2;
  spinner_->move((width() - 24) / 2, top);
  retry_->adjustSize();
  retry_->move((width() - retry_->width()) / 2, height() / 2 + textHeight / 2 + 10);
}

void GalleryPendingTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

void GalleryPendingTile::paintEvent(QPaintEvent*) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 8, 8);
  // Everything painted after this is cut to the rounded corners, the veil included.
  p.setClipPath(clip);
  if (!preview_.isNull()) {
    // The photo is scaled to cover the tile and its overflow is cut evenly: 400 x 200 in a 100 x
    // 100 tile becomes 200 x 100, drawn at x = -50.
    const QImage cropped = preview_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((width() - cropped.width()) / 2, (height() - cropped.height()) / 2), cropped);
  } else {
    // The neutral tile's image icon sits in the corner, clear of the phase indicator.
    p.fillRect(rect(), scheme.surfaceContainerHighest);
    const int side = std::min(24, std::min(width(), height()) / 4);
    brenk::iconFontIcon(kPendingImageGlyph, scheme.onSurfaceVariant, side).paint(&p, QRect(8, 8, side, side));
  }
  p.fillRect(rect(), phase_ == ImageUploadPhase::error ? pendingWithAlpha(scheme.error, 0.6) : pendingWithAlpha(Qt::black, 0.5));

  const int textHeight = fontMetrics().height();
  switch (phase_) {
    case ImageUploadPhase::uploading:
    case ImageUploadPhase::analyzing: {
      p.setPen(Qt::white);
      // The text hangs from the spinner's actual position, so placeChildren must have run for the
      // current size.
      const QRect text(0, spinner_->geometry().bottom() + 6, width(), textHeight);
      p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, fontMetrics().elidedText(phaseText(), Qt::ElideRight, width() - 8));
      break;
    }
    case ImageUploadPhase::completed: {
      const int side = std::min(48, std::min(width(), height()) / 2);
      brenk::iconFontIcon(kPendingDoneGlyph, Qt::white, side).paint(&p, QRect((width() - side) / 2, (height() - side) / 2, side, side));
      break;
    }
    case ImageUploadPhase::error: {
      const int side = 24;
      const int top = height() / 2 - side - textHeight / 2;
      brenk::iconFontIcon(kPendingErrorGlyph, scheme.onError, side).paint(&p, QRect((width() - side) / 2, top, side, side));
      p.setPen(scheme.onError);
      p.drawText(QRect(0, top + side + 2, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, phaseText());
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Section

PendingUploadsSection::PendingUploadsSection(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("pendingUploadsSection"));
  // The height follows from the width, because square tiles grow with their column; a parent
  // layout has to ask heightForWidth.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  header_ = new QWidget(this);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(kPendingCardPadding, 10, kPendingCardPadding, 6);
  row->setSpacing(8);
  spinner_ = new brenk::ProgressRing(14, 2, brenk::currentTheme().colorScheme.primary, header_);
  row->addWidget(spinner_);
  title_ = new QLabel(QStringLiteral("Uploading"), header_);
  title_->setObjectName(QStringLiteral("pendingUploadsTitle"));
  row->addWidget(title_);
  count_ = new QLabel(header_);
  count_->setObjectName(QStringLiteral("pendingCountPill"));
  row->addWidget(count_);
  row->addStretch(1);
  applyTheme();
  hide();
}

void PendingUploadsSection::applyTheme() {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  // The selectors are object names, so they must match the setObjectName calls, and the rules
  // don't spread to the tiles.
  setStyleSheet(QStringLiteral("#pendingUploadsSection { background: %1; border-radius: 12px; }"
                               "#pendingUploadsTitle { font-weight: 600; color: %2; }"
                               "#pendingCountPill { background: %3; color: %4; border-radius: 8px; padding: 1px 8px; }")
                    .arg(scheme.surfaceContainerHigh.name(), scheme.onSurface.name(), scheme.secondaryContainer.name(),
                         scheme.onSecondaryContainer.name()));
  spinner_->setColor(scheme.primary);
  for (GalleryPendingTile* tile : std::as_const(order_)) tile->applyTheme();
}

void PendingUploadsSection::setUploads(const QList<PendingImageUpload>& uploads) {
  QHash<QString, GalleryPendingTile*> kept;
  QList<GalleryPendingTile*> order;
  for (const PendingImageUpload& upload : uploads) {
    // Taking the tile out of the old map means that whatever is left there after the loop has no
    // upload any more.
    GalleryPendingTile* tile = tiles_.take(upload.id);
    if (tile) {
      tile->showUpload(upload);
    } else {
      tile = new GalleryPendingTile(upload, this);
      // The lambda outlives this loop, so it keeps its own copy of the id rather than a reference
      // into the list.
      const QString id = upload.id;
      connect(tile, &GalleryPendingTile::retryRequested, this, [this, id] { emit retryRequested(id); });
      // Qt leaves a child hidden when it is added to a parent already on screen, so it needs an
      // explicit show.
      tile->show();
    }
    kept.insert(upload.id, tile);
    order.append(tile);
  }
  for (GalleryPendingTile* gone : std::as_const(tiles_)) {
    gone->hide();
    // Deletion waits for the event loop, since the host may call setUploads in answer to this very
    // tile's retry signal.
    gone->deleteLater();
  }
  tiles_ = kept;
  order_ = order;
  count_->setText(imageCountText(static_cast<int>(order_.size())));
  setVisible(!order_.isEmpty());
  // The number of rows may have changed, so the parent layout must ask for the height again. Tiles
  // are placed at once as well, because no resize event comes if the size stays the same.
  updateGeometry();
  placeTiles();
}

int PendingUploadsSection::headerHeight() const { return header_->sizeHint().height(); }

int PendingUploadsSection::columns() const { return width() - 2 * kPendingCardPadding >= kPendingTwoColumnWidth ? 2 : 1; }

// Must use the same arithmetic as placeTiles, but for the proposed width instead of the current
// one. For 280 and three uploads: inner 256, two columns, side (256 - 8) / 2 = 124, two rows, so
// header + 12 + 248 + 8. The 12 is the padding under the last row.
int PendingUploadsSection::heightForWidth(int width) const {
  const int inner = width - 2 * kPendingCardPadding;
  const int cols = inner >= kPendingTwoColumnWidth ? 2 : 1;
  // Keeps the side at least 1 when the section is narrower than its padding.
  const int side = std::max(1, (inner - kPendingTileGap * (cols - 1)) / cols);
  const int rows = (static_cast<int>(order_.size()) + cols - 1) / cols;
  return headerHeight() + kPendingCardPadding + rows * side + std::max(0, rows - 1) * kPendingTileGap;
}

// Fills rows from left to right in upload order. At width 280 the side is 124, so the second tile
// starts at x = 12 + 132 = 144 and the third at x = 12, 132 below the header.
void PendingUploadsSection::placeTiles() {
  header_->setGeometry(0, 0, width(), headerHeight());
  const int inner = width() - 2 * kPendingCardPadding;
  const int cols = columns();
  const int side = std::max(1, (inner - kPendingTileGap * (cols - 1)) / cols);
  for (int i = 0; i < order_.size(); ++i) {
    const int r = i / cols;
    const int c = i % cols;
    order_[i]->setGeometry(kPendingCardPadding + c * (side + kPendingTileGap), headerHeight() + r * (side + kPendingTileGap), side,
                           side);
  }
}

void PendingUploadsSection::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeTiles();
}

}  // namespace kestrova
