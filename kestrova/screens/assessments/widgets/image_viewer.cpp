/*
 * Stacks a photo, its damage box overlay, two buttons and a badge over one another and places them
 * by hand, without a layout. New data comes in through setInputs, which restyles the children from
 * the current theme and then calls placeChildren; a resize or a change of the shown picture leads
 * to the same placement. Box mode reaches the badge at once, but the overlay only through a zero
 * timer running syncBoxMode, and not before the first show event. The free functions at the end
 * give views around the viewer a title row and the look of the box-mode toggle.
 */
#include "kestrova/screens/assessments/widgets/image_viewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/measurement/bounding_box_overlay.h"
#include "kestrova/screens/assessments/models/image_location_groups.h"
#include "kestrova/screens/assessments/tender/widgets/elided_label.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "brenk_common/widgets/progress_ring.h"

namespace kestrova {

namespace {

constexpr int kViewerMargin = 8;
constexpr char16_t kViewerImageGlyph = 0xE3F4;   // image
constexpr char16_t kViewerShieldGlyph = 0xE8E8;  // shield
constexpr char16_t kViewerCropGlyph = 0xE3BE;    // crop frame
constexpr char16_t kViewerVerifiedGlyph = 0xE86C;  // check circle
constexpr char16_t kViewerAddBoxGlyph = 0xE146;    // add box
constexpr char16_t kViewerCropFreeGlyph = 0xE3C2;  // crop free

// Handed over as a function in the picture's options, and returns the tile without a parent, so
// the caller has to take it over. The colours are read when it runs: a tile made earlier keeps
// those of the theme it was made under.
QWidget* viewerPlaceholder() {
  auto* tile = new QLabel;
  tile->setAlignment(Qt::AlignCenter);
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  tile->setPixmap(brenk::iconFontIcon(kViewerImageGlyph, scheme.onSurfaceVariant, 64).pixmap(64, 64));
  tile->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.surfaceContainerHighest.name()));
  return tile;
}

// QColor::name() writes #rrggbb without alpha, so a translucent colour would come out opaque here.
QString viewerButtonStyle(const QColor& background, const QColor& text) {
  return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; padding: 5px 12px; font-weight: 600; }")
      .arg(background.name(), text.name());
}

}  // namespace

// Only creates and connects the children. The button texts and all colours come with the first
// setInputs.
ImageViewer::ImageViewer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imageViewer"));
  CachedS3ImageOptions options;
  options.fit = ImageFit::contain;
  options.placeholder = viewerPlaceholder;
  picture_ = new CachedS3ImageWidget(options, this);
  // The overlay and the buttons are placed from the size of the picture shown, so they have to
  // move when another picture, or the first one, appears.
  connect(picture_, &CachedS3ImageWidget::shownChanged, this, &ImageViewer::placeChildren);
  overlay_ = new BoundingBoxOverlay(this);
  authenticity_ = new QPushButton(this);
  authenticity_->setObjectName(QStringLiteral("authenticityButton"));
  verification_ = new QPushButton(this);
  verification_->setObjectName(QStringLiteral("verificationButton"));
  for (QPushButton* button : {authenticity_, verification_}) {
    connect(button, &QPushButton::clicked, this, [this] {
      if (inputs_.onAuthenticityPressed) inputs_.onAuthenticityPressed();
    });
  }
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("boxModeBadge"));
  badge_->setText(QStringLiteral("Box Creation Mode"));
  badge_->hide();
}

void ImageViewer::setInputs(ImageViewerInputs inputs) {
  // Compared before the move below; afterwards inputs_ already holds the new mode and the change
  // could no longer be seen.
  const bool modeChanged = inputs.boxMode != inputs_.boxMode;
  inputs_ = std::move(inputs);
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  const brenk::AppSemanticColors semantic = brenk::semanticColors(theme);

  // Starts from the options in force, so the fit and the placeholder set in the constructor stay
  // and only the image is replaced. A photo without a stored object clears it, just as no photo
  // does.
  CachedS3ImageOptions options = picture_->options();
  options.image = inputs_.image && inputs_.image->image ? std::optional<brenk::S3Object>(*inputs_.image->image) : std::nullopt;
  picture_->setOptions(options);

  overlay_->setItems(inputs_.damageItems, inputs_.selectedDamageItem);
  overlay_->setOnBoxChanged(inputs_.onDamageItemChanged);
  overlay_->setOnNewBox(inputs_.onNewDamageBox);

  // A photo the service has not scored yet says so instead of showing a made-up score.
  const std::optional<double> score = inputs_.image ? inputs_.image->authenticity : std::nullopt;
  QColor background = scheme.surfaceContainerHighest;
  QColor text = scheme.onSurfaceVariant;
  if (score) {
    switch (thumbnailAuthenticity(*score)) {
      case ThumbnailAuthenticity::genuine: background = semantic.success; break;
      case ThumbnailAuthenticity::uncertain: background = semantic.warning; break;
      case ThumbnailAuthenticity::generated: background = scheme.error; break;
    }
    text = scheme.onPrimary;
    authenticity_->setText(QStringLiteral("Authenticity ") + authenticityBadgeText(*score));
  } else {
    authenticity_->setText(QStringLiteral("Not analysed"));
  }
  authenticity_->setIcon(brenk::iconFontIcon(kViewerShieldGlyph, text, 16));
  authenticity_->setStyleSheet(viewerButtonStyle(background, text));
  // The verified state comes from imageData and the score from the photo itself, so the two
  // buttons are independent: a photo without a score can still read "Verified".
  const bool verified = inputs_.imageData.isChecked;
  verification_->setText(verified ? QStringLiteral("Verified") : QStringLiteral("Verify"));
  verification_->setIcon(brenk::iconFontIcon(verified ? kViewerVerifiedGlyph : kViewerShieldGlyph, scheme.onPrimary, 16));
  verification_->setStyleSheet(viewerButtonStyle(verified ? semantic.success : scheme.primary, scheme.onPrimary));

  badge_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 3px 8px; font-weight: 600;")
                            .arg(scheme.primary.name(), scheme.onPrimary.name()));
  badge_->setVisible(inputs_.boxMode);
  // The new texts change the button widths, so the centred row has to be measured and placed
  // again.
  placeChildren();
  // The overlay follows the mode once the frame with the new inputs is drawn.
  if (modeChanged && shownOnce_) QTimer::singleShot(0, this, &ImageViewer::syncBoxMode);
}

// Reads the mode when the timer fires, not when it was queued: if the mode goes on and off again
// within one turn of the event loop, both queued runs hand the overlay "off".
void ImageViewer::syncBoxMode() { overlay_->setBoxCreationMode(inputs_.boxMode); }

// Centres the picture, scaled to fit, inside the margins. In a view of 416 x 316 the area is 400 x
// 300 at (8, 8); a 1000 x 500 picture becomes 400 x 200, and its top lies at 8 + (300 - 200) / 2 =
// 58. A 100 x 50 picture is scaled up to the same rectangle.
QRect ImageViewer::fittedPictureRect() const {
  const QRect area = rect().adjusted(kViewerMargin, kViewerMargin, -kViewerMargin, -kViewerMargin);
  const QImage shown = picture_->picture();
  if (shown.isNull() || shown.width() <= 0 || shown.height() <= 0) return area;
  QSize fitted = shown.size();
  fitted.scale(area.size(), Qt::KeepAspectRatio);
  return QRect(area.left() + (area.width() - fitted.width()) / 2, area.top() + (area.height() - fitted.height()) / 2,
               fitted.width(), fitted.height());
}

// The raise order is the stacking order: overlay over picture, then the buttons, then the badge.
// Were the overlay raised last, it would cover the buttons and take their clicks.
void ImageViewer::placeChildren() {
  const QRect area = rect().adjusted(kViewerMargin, kViewerMargin, -kViewerMargin, -kViewerMargin);
  picture_->setGeometry(area);
  overlay_->setGeometry(fittedPictureRect());
  overlay_->raise();
  authenticity_->adjustSize();
  verification_->adjustSize();
  // The buttons sit on the picture as shown (a letterboxed photo's top edge is below the area's),
  // centred on it and kept inside the viewer when the picture is narrower than they are.
  const QRect fitted = fittedPictureRect();
  const int buttonsWidth = authenticity_->width() + 8 + verification_->width();
  const int centred = fitted.left() + (fitted.width() - buttonsWidth) / 2;
  // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp requires: with an area 150 wide at 8 and buttons
  // 208 wide the bound would be -50, so it becomes 8 and the row starts at the left edge.
  const int left = std::clamp(centred, area.left(), std::max(area.left(), area.right() + 1 - buttonsWidth));
  const int top = fitted.top() + 6;
  authenticity_->move(left, top);
  verification_->move(left + authenticity_->width() + 8, top);
  authenticity_->raise();
  verification_->raise();
  badge_->adjustSize();
  // On the picture's top left corner, under the buttons.
  badge_->move(fitted.left() + 8, top + authenticity_->height() + 6);
  badge_->raise();
}

void ImageViewer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

void ImageViewer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show queues the mode; from then on setInputs does so itself when the mode
  // changes.
  if (!shownOnce_) {
    shownOnce_ = true;
    QTimer::singleShot(0, this, &ImageViewer::syncBoxMode);
  }
}

// The row is a snapshot of the title and theme, so a change of either needs a new one. Only a
// missing title gets the fallback; an empty string stays empty.
QWidget* photoViewTitle(const std::optional<QString>& title, bool isProcessing, QWidget* parent) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("photoViewTitle"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* text = new ElidedLabel(title.value_or(QStringLiteral("Selected Image")), row);
  text->setObjectName(QStringLiteral("photoViewTitleText"));
  text->setTextFormat(Qt::PlainText);
  text->setFont(theme.textTheme.titleMedium.toFont(text->font()));
  text->setMinimumWidth(40);
  // With the width hint ignored, a long title cannot widen the row: the label takes the room left
  // over, down to the 40 px minimum.
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text->setMinimumHeight(text->fontMetrics().height() + 4);
  layout->addWidget(text, 1);
  if (isProcessing) {
    layout->addWidget(new brenk::ProgressRing(14, 2, theme.colorScheme.primary, row));
    auto* processing = new QLabel(QStringLiteral("Processing..."), row);
    processing->setObjectName(QStringLiteral("photoViewProcessing"));
    QPalette palette = processing->palette();
    palette.setColor(QPalette::WindowText, theme.colorScheme.primary);
    processing->setPalette(palette);
    layout->addWidget(processing);
  }
  return row;
}

void styleBoxModeToggle(QToolButton* toggle, bool on, bool filled) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  // A filled toggle that is on has the primary colour as its background, so the glyph needs the
  // contrasting colour; unfilled, the glyph carries the primary colour itself. The colour is drawn
  // into the icon, so a theme switch needs another call.
  const QColor glyphColor = on ? (filled ? scheme.onPrimary : scheme.primary) : scheme.onSurfaceVariant;
  toggle->setIcon(brenk::iconFontIcon(on ? kViewerCropFreeGlyph : kViewerAddBoxGlyph, glyphColor, 22));
  toggle->setIconSize(QSize(22, 22));
  toggle->setToolTip(on ? QStringLiteral("Exit Box Mode") : QStringLiteral("Add Damage Box"));
  toggle->setAutoRaise(!filled);
  if (filled) {
    toggle->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; padding: 6px; }")
                              .arg((on ? scheme.primary : scheme.surfaceContainerHighest).name()));
  } else {
    // Removes the sheet an earlier filled call may have left on the same button.
    toggle->setStyleSheet(QString());
  }
}

}  // namespace kestrova
