/*
 * Invites the user to drop or browse for photos and shows the uploads under way. The drop zone
 * filters drags and emits URLs, and processDrop sorts, limits, measures and reads the files before
 * handing them to the assessment's controller. Nothing flows back directly: the controller's state
 * returns through the subscription, and showState rebuilds the pending tiles from it. Disk reads
 * run on a worker thread, while widgets and the controller are used from the coroutine itself.
 * Since that coroutine can outlast the widget, members are touched after a suspension only once a
 * QPointer has been checked.
 */
#include "kestrova/screens/assessments/widgets/empty_state_upload_widget.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <optional>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/utils/basic_assessment_image_limit.h"
#include "kestrova/widgets/shared/basic_assessment_image_limit_dialog.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/services/utils/file_validation_helper.h"
#include "kestrova/screens/assessments/widgets/upload_zone_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kUploadGlyph = 0xE2C3;  // cloud upload
constexpr char16_t kPhotoGlyph = 0xE43E;   // add photo
constexpr char16_t kDoneGlyph = 0xE876;
constexpr char16_t kUploadErrorGlyph = 0xE000;

// An icon in the primary colour on a circle tinted with it.
UploadCircleIcon* tintedUploadIcon(char16_t glyph, int diameter, int iconSize, QWidget* parent) {
  // The colour is passed as a function of the theme rather than as a fixed value, so the icon can
  // ask for it again under another theme.
  return new UploadCircleIcon(
      glyph, diameter, iconSize, [](const brenk::ThemeData& t) { return uploadZoneTint(t.colorScheme.primary, 0.1); },
      parent);
}

// One pending upload: the photo (or the empty state's icon) under an overlay with the phase's
// indicator.
class PendingUploadTile : public QWidget {
 public:
  // A tile shows one phase for its whole life; a phase change reaches the screen because
  // PendingUploadsList builds new tiles.
  PendingUploadTile(const PendingImageUpload& upload, QWidget* parent) : QWidget(parent), phase_(upload.phase) {
    setFixedSize(80, 80);
    setObjectName(QStringLiteral("pendingUploadTile"));
    setProperty("phase", static_cast<int>(upload.phase));
    // Bytes that Qt cannot decode leave picture_ null, and paintEvent then draws the placeholder
    // glyph, just as it does for an upload without bytes.
    if (upload.file.bytes) picture_.loadFromData(*upload.file.bytes);
    if (phase_ == ImageUploadPhase::uploading || phase_ == ImageUploadPhase::analyzing) {
      const QColor color = phase_ == ImageUploadPhase::uploading
                               ? QColor(Qt::white)
                               : brenk::semanticColors(brenk::currentTheme()).warning;
      ring_ = new brenk::ProgressRing(28, 3, color, this);
      // The ring is centred by hand because the tile has no layout: (80 - 28) / 2 puts it at 26,
      // 26.
      ring_->move((width() - 28) / 2, (height() - 28) / 2);
    }
    // The ring stores its colour, so the theme-dependent one for analyzing has to be set again.
    // The white uploading ring stays as it is, and the other colours are read afresh in
    // paintEvent.
    connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
      if (ring_ && phase_ == ImageUploadPhase::analyzing) {
        ring_->setColor(brenk::semanticColors(brenk::currentTheme()).warning);
      }
      update();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& theme = brenk::currentTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    // The clip rounds the corners of everything painted after it, both the photo and the overlay.
    p.setClipPath(clip);
    if (!picture_.isNull()) {
      // Expanding fills the square and cuts off the overhang instead of leaving bars. A 1600x800
      // photo becomes 160x80 and is drawn at x = (80 - 160) / 2 = -40, which loses 40 pixels on
      // each side.
      const QImage cropped = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      p.drawImage(QPoint((width() - cropped.width()) / 2, (height() - cropped.height()) / 2), cropped);
    } else {
      p.fillRect(rect(), theme.colorScheme.surfaceContainerHigh);
      brenk::iconFontIcon(kPhotoGlyph, theme.colorScheme.onSurfaceVariant, 32).paint(&p, QRect(24, 24, 32, 32));
    }
    // This goes over the photo and under the glyphs, so white or onError marks stay readable on a
    // bright picture. The uploading and analyzing phases get no glyph below because their ring is
    // a child widget that paints itself.
    p.fillRect(rect(), phase_ == ImageUploadPhase::error ? uploadZoneTint(theme.colorScheme.error, 0.6)
                                                         : uploadZoneTint(Qt::black, 0.4));
    const QRect centre((width() - 28) / 2, (height() - 28) / 2, 28, 28);
    if (phase_ == ImageUploadPhase::completed) brenk::iconFontIcon(kDoneGlyph, Qt::white, 28).paint(&p, centre);
    if (phase_ == ImageUploadPhase::error) {
      brenk::iconFontIcon(kUploadErrorGlyph, theme.colorScheme.onError, 28).paint(&p, centre);
    }
  }

 private:
  ImageUploadPhase phase_;
  QImage picture_;
  brenk::ProgressRing* ring_ = nullptr;
};

}  // namespace

// The uploads under way: "Uploading N image(s)..." over a wrapping row of tiles.
class PendingUploadsList : public QWidget {
 public:
  explicit PendingUploadsList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pendingUploadsList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("pendingUploadsTitle"));
    title_->setProperty("textRole", QStringLiteral("title"));
    column->addWidget(title_);
    tiles_ = new QWidget(this);
    flow_ = new brenk::FlowLayout(8, 8, tiles_);
    flow_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tiles_);
  }

  // Replaces the whole row on each call, so callers pass the complete list and not a difference.
  // The count includes entries in every phase: one gives "Uploading 1 image...", three give
  // "Uploading 3 images...".
  void setUploads(const QList<PendingImageUpload>& uploads) {
    const int n = static_cast<int>(uploads.size());
    title_->setText(QStringLiteral("Uploading %1 image%2...").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
    // takeAt hands over the layout item but does not delete the tile it wraps, so both are
    // released here. The tile goes through deleteLater, which leaves it valid for events still
    // being delivered.
    while (QLayoutItem* item = flow_->takeAt(0)) {
      if (QWidget* tile = item->widget()) tile->deleteLater();
      delete item;
    }
    for (const PendingImageUpload& upload : uploads) flow_->addWidget(new PendingUploadTile(upload, tiles_));
    // Hidden when empty, so that neither the title nor its margins take room in the card.
    setVisible(n > 0);
  }

 private:
  QLabel* title_;
  QWidget* tiles_;
  brenk::FlowLayout* flow_;
};

// ---------------------------------------------------------------------------------------------

ImageUploadDropZone::ImageUploadDropZone(QWidget* parent) : UploadDropTarget(parent) {
  setObjectName(QStringLiteral("imageUploadDropZone"));
  setAcceptDrops(true);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(200);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 32, 24, 32);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(tintedUploadIcon(kUploadGlyph, 64, 32, this), 0, Qt::AlignHCenter);
  title_ = centredUploadLabel(QStringLiteral("Drag & drop images here"), "title", this);
  title_->setObjectName(QStringLiteral("dropZoneTitle"));
  hint_ = centredUploadLabel(QStringLiteral("or click to browse"), "caption", this);
  column->addWidget(title_);
  column->addWidget(hint_);
  column->addStretch(1);
  // The box is painted by hand from theme colours, so a theme change needs an explicit repaint.
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] { update(); });
}

void ImageUploadDropZone::draggingChanged() {
  title_->setText(isDragging() ? QStringLiteral("Drop images here") : QStringLiteral("Drag & drop images here"));
  update();
}

void ImageUploadDropZone::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPrimaryDropBox(p, rect(), isDragging(), 12);
}

namespace {

// One local file is enough, so a drag that mixes files and web links is accepted; processDrop
// later skips the links. The hover check and the drop share this test and therefore agree.
bool carriesLocalFiles(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return false;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return true;
  }
  return false;
}

}  // namespace

bool ImageUploadDropZone::takesDrag(const QMimeData* mime) const { return carriesLocalFiles(mime); }

void ImageUploadDropZone::dropEvent(QDropEvent* event) {
  // Cleared before the check, so the highlight also ends when the drop is refused.
  setDragging(false);
  if (!carriesLocalFiles(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  emit filesDropped(event->mimeData()->urls());
}

void ImageUploadDropZone::mouseReleaseEvent(QMouseEvent* event) {
  if (isUploadZoneClick(this, event)) emit clicked();
}

// ---------------------------------------------------------------------------------------------

const QStringList& EmptyStateUploadWidget::acceptedImageExtensions() {
  // Entries must be lower case and without a dot, because processDrop compares them with the
  // lower-cased text after the last dot.
  static const QStringList kExtensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("bmp"),
                                       QStringLiteral("tiff"), QStringLiteral("svg"),  QStringLiteral("heic")};
  return kExtensions;
}

// The assessment is moved into the widget, so the body works with assessment_ and not with the
// parameter. The basic wording is chosen once here; the limit itself is tested for each drop.
EmptyStateUploadWidget::EmptyStateUploadWidget(brenk::ProviderContainer& container, brenk::Assessment assessment,
                                               QWidget* parent)
    : QWidget(parent), container_(&container), assessment_(std::move(assessment)) {
  setObjectName(QStringLiteral("emptyStateUploadWidget"));
  const bool basic = isBasicAssessment(assessment_);
  QWidget* page = addUploadScrollPage(this);
  page->setObjectName(QStringLiteral("emptyStatePage"));
  // The card at the top.
  auto* rows = new QVBoxLayout(page);
  rows->setContentsMargins(16, 24, 16, 24);
  auto* card = new brenk::AppCard(page);
  card->setPadding(QMargins(32, 32, 32, 32));
  addCentredUploadCard(rows, card);
  rows->addStretch(1);
  QVBoxLayout* column = card->contentLayout();
  column->setSpacing(16);
  column->addWidget(tintedUploadIcon(kPhotoGlyph, 88, 44, card), 0, Qt::AlignHCenter);
  column->addWidget(centredUploadLabel(QStringLiteral("No images uploaded yet"), "headline", card));
  column->addWidget(centredUploadLabel(basic ? QStringLiteral("Upload up to 3 images for this assessment.\n"
                                                        "AI will automatically analyze each image.")
                                       : QStringLiteral("Upload images for this assessment.\n"
                                                        "AI will automatically analyze each image."),
                                 nullptr, card));
  dropZone_ = new ImageUploadDropZone(card);
  column->addWidget(dropZone_);
  column->addWidget(centredUploadLabel(basic ? QStringLiteral("Basic assessments allow up to 3 images")
                                       : QStringLiteral("Multiple images allowed"),
                                 "caption", card));
  pending_ = new PendingUploadsList(card);
  column->addWidget(pending_);

  connect(dropZone_, &ImageUploadDropZone::filesDropped, this, [this](const QList<QUrl>& urls) { handleDroppedFiles(urls); });
  connect(dropZone_, &ImageUploadDropZone::clicked, this, [this] {
    // The container is held through a QPointer and may be destroyed before this widget.
    if (!container_) return;
    AssessmentDetailController& controller = container_->notifier(assessmentDetailControllerProvider(assessment_.id));
    brenk::spawn(controller.pickAndUploadImages(assessment_, std::make_shared<WidgetUploadView>(this)));
  });
  // The subscription comes after pending_ is created, because showState dereferences it.
  subscription_ = container.listen(
      assessmentDetailControllerProvider(assessment_.id), this,
      [this](const AssessmentDetailState& state) { showState(state); }, true);
}

void EmptyStateUploadWidget::showState(const AssessmentDetailState& state) { pending_->setUploads(state.pendingUploads); }

// Starts the coroutine without waiting for it; dropHandled tells when it has ended.
void EmptyStateUploadWidget::handleDroppedFiles(const QList<QUrl>& urls) { brenk::spawn(processDrop(urls)); }

namespace {

struct DroppedImage {
  QString name;
  QString path;
};

// When `unreadable` is set, `files` holds only the photos read before the failure, and processDrop
// uploads none of them.
struct ReadOutcome {
  QList<brenk::PickedFile> files;
  std::optional<QString> unreadable;  // the first file that could not be read
};

// Runs on a worker thread, so it works on plain values and touches no widget or controller. It
// stops at the first failure, since one unreadable photo refuses the whole drop.
ReadOutcome readDroppedImages(const QList<DroppedImage>& images) {
  ReadOutcome outcome;
  for (const DroppedImage& image : images) {
    QFile file(image.path);
    if (!file.open(QIODevice::ReadOnly)) {
      outcome.unreadable = image.name;
      return outcome;
    }
    brenk::PickedFile picked;
    picked.name = image.name;
    picked.bytes = file.readAll();
    // readAll reports no failure of its own: a broken read looks like a short or empty file. The
    // error state tells them apart, so a file that really is empty passes with size 0.
    if (file.error() != QFileDevice::NoError) {
      outcome.unreadable = image.name;
      return outcome;
    }
    // Taken from the bytes read and not from the earlier size check, so size and content agree
    // even if the file changed in between.
    picked.size = picked.bytes->size();
    picked.path = image.path;
    outcome.files.append(std::move(picked));
  }
  return outcome;
}

}  // namespace

// Takes the URLs by value because the coroutine frame must own them across its suspensions; the
// signal's list may be gone by then.
QCoro::Task<> EmptyStateUploadWidget::processDrop(QList<QUrl> urls) {
  QPointer<EmptyStateUploadWidget> self(this);
  // The destructor emits dropHandled on every way out, so the many early co_returns need not do
  // it. It holds a QPointer because the widget can be destroyed while the coroutine is suspended.
  struct Done {
    QPointer<EmptyStateUploadWidget> widget;
    ~Done() {
      if (widget) emit widget->dropHandled();
    }
  } done{self};
  if (urls.isEmpty()) co_return;
  QList<DroppedImage> images;
  QStringList setAside;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    // Only the last dot counts: "roof.final.JPG" gives "jpg" and is a photo. "README" has no dot
    // and "photo." an empty extension, so both are set aside.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (dot >= 0 && acceptedImageExtensions().contains(extension)) {
      images.append({name, path});
    } else {
      setAside.append(name);
    }
  }
  // Only a notice: photos in the same drop carry on, so dropping a.pdf with b.png names a.pdf and
  // still uploads b.png. A hidden widget skips the toast but not the work.
  if (!setAside.isEmpty() && isVisible()) {
    showInfoToast(this, setAside.size() == 1
                            ? setAside.first() + QStringLiteral(" is not an image. Use the Files tab to upload documents.")
                            : QStringLiteral("%1 non-image files skipped. Use the Files tab to upload documents.")
                                  .arg(setAside.size()));
  }
  if (images.isEmpty() || !container_) co_return;
  AssessmentDetailController& controller = container_->notifier(assessmentDetailControllerProvider(assessment_.id));
  // The photos are counted as a batch and refused as a batch; none are picked out to fill the
  // places left.
  if (controller.wouldExceedBasicAssessmentImageLimit(assessment_, static_cast<int>(images.size()))) {
    QCoro::Task<> showing = showBasicAssessmentImageLimitDialog(this);
    co_await std::move(showing);
    // Leaves at once without touching a member, as the widget may have gone while the dialog was
    // open.
    co_return;
  }
  // Sizes are checked before any content is loaded, so an oversized photo never reaches memory.
  // One such photo ends the drop for all, while a file of exactly kMaxBytes passes. A file that
  // has vanished reports size 0 here and is caught later, when opening it fails.
  for (const DroppedImage& image : images) {
    const qint64 size = QFileInfo(image.path).size();
    if (size > FileValidationHelper::kMaxBytes) {
      if (isVisible()) {
        showErrorToast(this, image.name + QStringLiteral(" is too large (") + formatFileSize(size).value_or(QString()) +
                                 QStringLiteral(" > ") + formatFileSize(FileValidationHelper::kMaxBytes).value_or(QString()) +
                                 QStringLiteral(")"));
      }
      co_return;
    }
  }
  QFuture<ReadOutcome> reading = QtConcurrent::run(readDroppedImages, images);
  const ReadOutcome outcome = co_await std::move(reading);
  // `self` must be tested first, because container_ is a member of the widget that may be gone.
  if (!self || !container_) co_return;
  if (outcome.unreadable) {
    if (isVisible()) showErrorToast(this, *outcome.unreadable + QStringLiteral(" could not be read"));
    co_return;
  }
  QList<PendingImageUpload> uploads;
  for (const brenk::PickedFile& file : outcome.files) uploads.append(PendingImageUpload::create(file));
  // Looked up again after the suspension instead of reusing the reference obtained before it.
  AssessmentDetailController& current = container_->notifier(assessmentDetailControllerProvider(assessment_.id));
  // All uploads are registered before the first one starts, so the state holds the full batch from
  // the outset. Each then runs in its own coroutine, and dropHandled does not wait for them to
  // finish.
  current.addPendingUploads(uploads);
  for (const PendingImageUpload& upload : uploads) brenk::spawn(current.processDroppedFileUpload(assessment_, upload));
}

}  // namespace kestrova
