/*
 * Shows an assessment's photos as one card per location and lets the user select, drag, upload,
 * move and delete them. Data enters through GroupedImagePanel::setInputs, and render then matches
 * cards and thumbnails to it, reusing the widgets that still apply. In large galleries the
 * thumbnails outside the view are queued and built later by a timer or by scrolling. Thumbnails
 * and cards only report gestures by signals and callbacks, while the panel holds the selection and
 * drag state and starts the work. Location changes run as coroutines that check after each wait
 * whether the panel still exists before they use it.
 */
#include "kestrova/screens/assessments/widgets/grouped_image_panel.h"

#include "kestrova/screens/assessments/widgets/pending_uploads_section.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QElapsedTimer>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <qcorosignal.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/services/api/assessment_images_api.h"
#include "kestrova/services/providers/assessment_detail_provider.h"
#include "kestrova/services/utils/basic_assessment_image_limit.h"
#include "kestrova/widgets/cached_s3_image_widget.h"
#include "kestrova/widgets/shared/basic_assessment_image_limit_dialog.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// Ends the gallery's title in an ellipsis when the panel is too narrow for it.
class GalleryTitleElider : public QObject {
 public:
  // The elider is a child of its label and dies with it, so the caller keeps no pointer. The full
  // text is read once here, so a text set on the label later would be replaced by this one at the
  // next resize.
  explicit GalleryTitleElider(QLabel* label) : QObject(label), label_(label), full_(label->text()) {
    label->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) {
      // Measured from full_ and not from the text on show, so a label that grows again gets its
      // cut letters back.
      const QString shown = label_->fontMetrics().elidedText(full_, Qt::ElideRight, label_->contentsRect().width());
      if (shown != label_->text()) label_->setText(shown);
    }
    // The event is passed on in any case; the filter only observes and the label still handles its
    // own resize.
    return QObject::eventFilter(watched, event);
  }

 private:
  QLabel* label_;
  QString full_;
};

// A location's name wraps at its spaces; where one of its words is wider than the label, the name
// shows on one line ending in an ellipsis instead of being cut off mid-word (the tooltip holds it
// whole).
class LocationTitleFitter : public QObject {
 public:
  // Owned by its label like the title elider, but the text comes through setFullText because a
  // card can be given another group.
  explicit LocationTitleFitter(QLabel* label) : QObject(label), label_(label) { label->installEventFilter(this); }

  void setFullText(const QString& text) {
    full_ = text;
    fit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    const int room = label_->contentsRect().width();
    // A label that has not been laid out has no room to measure against. The resize that gives it
    // a width runs the fit again.
    if (room <= 0) return;
    const QFontMetrics metrics = label_->fontMetrics();
    bool wordsFit = true;
    for (const QString& word : full_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      // One word that is too wide is enough. With 60 pixels of room, "Rear stairwell" wraps if its
      // wider word takes 55, but is cut to a single line with an ellipsis if that word takes 70.
      if (metrics.horizontalAdvance(word) > room) wordsFit = false;
    }
    QString shown = wordsFit ? full_ : metrics.elidedText(full_, Qt::ElideRight, room);
    // Room for no letter before the ellipsis: the first letters tell the groups apart better.
    if (shown.size() <= 1) shown = full_;
    // Setting the same text again would only cause another layout pass, which can come back here
    // as a resize.
    if (shown != label_->text()) label_->setText(shown);
  }

  QLabel* label_;
  QString full_;
};

// The card's own layout and the position estimate in GroupedImagePanel::render both use these two
// distances, so they have to change together for both.
constexpr int kGalleryCellGap = 8;
constexpr int kGalleryListSpacing = 12;
// Galleries of up to this many photos are built whole at once; larger ones build their first
// screen, then the rest in turns of about this many milliseconds.
constexpr int kWholeGalleryPhotos = 60;
// The clock is read between thumbnails, so a turn can run over by the time the last one takes.
constexpr qint64 kPendingTurnMs = 8;
// Compared with a card's width less its side margins of 12 pixels each. At 272 there are two cells
// of (272 - 8) / 2 = 132 pixels; at 271 there is one cell of 271.
constexpr int kGalleryTwoColumnWidth = 272;
constexpr char16_t kGalleryImageGlyph = 0xE3F4;      // image
constexpr char16_t kGalleryLocationGlyph = 0xE0C8;   // location pin
constexpr char16_t kGalleryCircleGlyph = 0xE836;     // empty circle
constexpr char16_t kGalleryNoLocationGlyph = 0xE0C7;  // location off
constexpr char16_t kGalleryMoveGlyph = 0xE2C7;        // folder

QColor galleryAuthenticityColour(ThumbnailAuthenticity band) {
  const brenk::ThemeData& theme = brenk::currentTheme();
  switch (band) {
    case ThumbnailAuthenticity::genuine:
      return brenk::semanticColors(theme).success;
    case ThumbnailAuthenticity::uncertain:
      return brenk::semanticColors(theme).warning;
    case ThumbnailAuthenticity::generated:
      break;
  }
  // Outside the switch, so the function also returns a colour for a value that is none of the
  // enumerators.
  return theme.colorScheme.error;
}

// A glyph on a neutral tile, in place of a photo not (yet) shown; styled by the gallery's list
// sheet (galleryThumbnailsSheet). It draws the glyph again when its palette changes.
class GalleryNeutralTile : public QLabel {
 public:
  explicit GalleryNeutralTile(char16_t glyph) : glyph_(glyph) {
    setObjectName(QStringLiteral("galleryNeutralTile"));
    setAlignment(Qt::AlignCenter);
    applyGlyph();
  }

 protected:
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    // The colour is drawn into the pixmap, so a new palette does not reach the glyph by itself.
    if (event->type() == QEvent::PaletteChange) applyGlyph();
  }

 private:
  void applyGlyph() {
    setPixmap(brenk::iconFontIcon(glyph_, brenk::themeFor(this).colorScheme.onSurfaceVariant, 28).pixmap(28, 28));
  }

  char16_t glyph_;
};

QWidget* galleryNeutralTile(char16_t glyph) { return new GalleryNeutralTile(glyph); }

// The look of every thumbnail, set once on the gallery's list: the states a thumbnail's parts
// take are chosen by their properties ("shown", "selectedState", "band").
QString galleryThumbnailsSheet() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  QColor surface = scheme.surface;
  // The alpha survives only because the sheet takes this colour with its HexArgb name; the plain
  // name() would write it without alpha.
  surface.setAlphaF(0.9);
  // The attribute selectors compare text, so the boolean properties set by showImage match "true".
  // The select button's normal and selected rules both state the radius, background and border in
  // full, which makes each look complete by itself.
  QString sheet =
      QStringLiteral("#imageThumbnail { border: 1px solid %1; border-radius: 10px; }"
                     "#imageThumbnail[shown=\"true\"] { border: 3px solid %2; border-radius: 10px; }"
                     "#thumbnailSelect { border-radius: 14px; background: %3; border: 1px solid %4; }"
                     "#thumbnailSelect[selectedState=\"true\"] { border-radius: 14px; background: %2; border: none; }"
                     "#thumbnailMenu, #thumbnailMenu * { border-radius: 14px; background: %3; border: none; }"
                     "#thumbnailChecked { border-radius: 10px; background: %5; }"
                     "#thumbnailUid { color: white; background: rgba(0,0,0,153); border-radius: 4px; padding: 1px 4px; font-size: 10px; }"
                     "#galleryNeutralTile { background: %6; border-radius: 8px; }")
          .arg(scheme.outlineVariant.name(), scheme.primary.name(), surface.name(QColor::HexArgb), scheme.outline.name(),
               brenk::semanticColors(theme).success.name(), scheme.surfaceContainerHighest.name());
  // The band is matched by its enumerator's number, the same number that showImage stores in the
  // badge's "band" property. Changing one side alone would leave badges without a colour.
  for (const ThumbnailAuthenticity band : {ThumbnailAuthenticity::genuine, ThumbnailAuthenticity::uncertain, ThumbnailAuthenticity::generated}) {
    // A badge that never had a score takes no look (and no room) of its own.
    sheet += QStringLiteral("#authenticityBadge[band=\"%1\"] { color: white; background: %2; border-radius: 4px; padding: 1px 4px; font-size: 10px; font-weight: bold; }")
                 .arg(static_cast<int>(band))
                 .arg(galleryAuthenticityColour(band).name());
  }
  return sheet;
}

// Sets a property the gallery's sheet chooses by; a widget already styled is styled again.
void setGalleryStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
  if (widget->property(name) == value) return;
  widget->setProperty(name, value);
  if (!widget->testAttribute(Qt::WA_WState_Polished)) return;  // its first polish reads it
  // Qt evaluates attribute selectors when a widget is polished, so a changed property has no
  // visible effect until the widget is polished anew.
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

QLabel* galleryPill(QWidget* parent) {
  auto* pill = new QLabel(parent);
  pill->setObjectName(QStringLiteral("groupCountPill"));
  return pill;
}

// Takes the field as a pointer to member, so one loop serves both the name and the description. An
// empty string counts as missing, and nullopt comes back when no photo has a value.
std::optional<QString> firstPresentText(const QList<ImagePtr>& images, std::optional<QString> brenk::AssessmentImage::*field) {
  for (const ImagePtr& image : images) {
    const std::optional<QString>& value = (*image).*field;
    if (value && !value->isEmpty()) return value;
  }
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Thumbnail

ImageThumbnail::ImageThumbnail(ImagePtr image, QWidget* parent) : QFrame(parent), image_(std::move(image)) {
  setObjectName(QStringLiteral("imageThumbnail"));
  // The constructor only builds the parts. Texts, icons, menu entries and colours come from
  // showImage, which has to follow before the thumbnail is of use; the panel does this through
  // presentThumbnail.
  CachedS3ImageOptions options;
  options.fit = ImageFit::cover;
  options.cornerRadius = 8;
  options.placeholder = [] { return galleryNeutralTile(kGalleryImageGlyph); };
  options.errorView = [] { return galleryNeutralTile(brenk::IconGlyph::close); };
  if (image_->image) options.image = *image_->image;
  picture_ = new CachedS3ImageWidget(options, this);
  // Presses on the picture have to reach the thumbnail itself, since tap, hold and drag are told
  // apart in its own mouse handlers.
  picture_->setAttribute(Qt::WA_TransparentForMouseEvents);

  select_ = new QToolButton(this);
  select_->setObjectName(QStringLiteral("thumbnailSelect"));
  select_->setFixedSize(28, 28);
  connect(select_, &QToolButton::clicked, this, &ImageThumbnail::selectionToggled);

  menu_ = new QToolButton(this);
  menu_->setObjectName(QStringLiteral("thumbnailMenu"));
  menu_->setFixedSize(28, 28);
  menu_->setPopupMode(QToolButton::InstantPopup);
  menu_->setMenu(new QMenu(menu_));

  checked_ = new QLabel(this);
  checked_->setObjectName(QStringLiteral("thumbnailChecked"));
  checked_->setFixedSize(20, 20);
  checked_->setAlignment(Qt::AlignCenter);

  uid_ = new QLabel(this);
  uid_->setObjectName(QStringLiteral("thumbnailUid"));
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("authenticityBadge"));

  holdTimer_ = new QTimer(this);
  holdTimer_->setSingleShot(true);
  // The platform's own press-and-hold time, so that a long press here feels as it does elsewhere.
  holdTimer_->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(holdTimer_, &QTimer::timeout, this, [this] {
    if (!pressed_) return;
    // Cleared before the signal, so the release that follows a long press is not taken for a tap
    // and the selection is not toggled back.
    pressed_ = false;
    emit longPressed();
  });
}

void ImageThumbnail::showImage(ImagePtr image, bool shown, bool multiSelected, bool draggable, bool withEdit, bool withDelete) {
  // Replaced before the early return below, so the panel's handlers get the newest object from
  // image() even when nothing on show has changed.
  image_ = std::move(image);
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  // Most updates (a poll tick, another photo's change) leave this photo as it was: then nothing
  // is restyled or rebuilt.
  const QString picture = image_->image ? image_->image->id : QString();
  // Joins the values the thumbnail's look depends on into one string. A value that is drawn below
  // but left out of this key would not be refreshed when it changes alone.
  const QString look = QStringList{picture,
                                   QString::number(shown),
                                   QString::number(multiSelected),
                                   QString::number(draggable),
                                   QString::number(withEdit),
                                   QString::number(withDelete),
                                   QString::number(image_->isChecked.value_or(false)),
                                   image_->id,
                                   image_->authenticity ? QString::number(*image_->authenticity) : QString(),
                                   scheme.primary.name(),
                                   scheme.surface.name(),
                                   scheme.error.name()}
                           .join(QLatin1Char('|'));
  if (look == appliedLook_) return;
  appliedLook_ = look;
  // picturePlaced_ covers the first call for a photo without a picture: its id is empty, just as
  // shownPicture_ is, but the options still have to be set once.
  if (picture != shownPicture_ || !picturePlaced_) {
    CachedS3ImageOptions options = picture_->options();
    options.image = image_->image ? std::optional<brenk::S3Object>(*image_->image) : std::nullopt;
    picture_->setOptions(options);
    shownPicture_ = picture;
    picturePlaced_ = true;
  }
  setGalleryStyleProperty(this, "shown", shown);

  select_->setToolTip(multiSelected ? QStringLiteral("Deselect image") : QStringLiteral("Select image"));
  select_->setIcon(brenk::iconFontIcon(multiSelected ? brenk::IconGlyph::check : kGalleryCircleGlyph,
                                       multiSelected ? scheme.onPrimary : scheme.onSurfaceVariant, 18));
  setGalleryStyleProperty(select_, "selectedState", multiSelected);

  QMenu* menu = menu_->menu();
  // Clearing deletes the actions the menu owns together with their connections, so refilling it
  // does not make one click fire twice.
  menu->clear();
  if (withEdit) connect(menu->addAction(QStringLiteral("Edit Metadata")), &QAction::triggered, this, &ImageThumbnail::editMetadataRequested);
  if (withDelete) connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, this, &ImageThumbnail::deleteRequested);
  connect(menu->addAction(QStringLiteral("Move to Location")), &QAction::triggered, this, &ImageThumbnail::moveRequested);
  menu_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::moreVert, scheme.onSurface, 18));

  const bool isChecked = image_->isChecked.value_or(false);
  checked_->setVisible(isChecked);
  if (isChecked) {
    checked_->setPixmap(brenk::iconFontIcon(brenk::IconGlyph::check, Qt::white, 14).pixmap(14, 14));
  }
  // A plain property that placeOverlays reads, not a sheet selector, so it needs no new polish.
  checked_->setProperty("belowSelect", multiSelected);

  uid_->setText(imageUidText(image_->id));
  // The label shows the id's first characters; the tooltip the whole id.
  uid_->setToolTip(QStringLiteral("UID: ") + image_->id);
  if (image_->authenticity) {
    badge_->setText(authenticityBadgeText(*image_->authenticity));
    // Set before the badge is shown, so it appears in its own band's colour. A photo without a
    // score keeps the badge hidden.
    setGalleryStyleProperty(badge_, "band", static_cast<int>(thumbnailAuthenticity(*image_->authenticity)));
    badge_->show();
  } else {
    badge_->hide();
  }
  draggable_ = draggable;
  setCursor(draggable ? Qt::OpenHandCursor : Qt::ArrowCursor);
  // The id and badge texts may have new widths, and the overlays stand outside any layout.
  placeOverlays();
}

// Places the parts by hand over the picture. It runs on each resize and after each change of look,
// since both can move them.
void ImageThumbnail::placeOverlays() {
  // The inset equals the widest border, so the picture stays where it is when the border goes from
  // 1 to 3 pixels for the shown photo.
  const QRect inner = rect().adjusted(3, 3, -3, -3);
  picture_->setGeometry(inner);
  select_->move(inner.left() + 4, inner.top() + 4);
  menu_->move(inner.right() - 4 - menu_->width(), inner.top() + 4);
  const bool below = checked_->property("belowSelect").toBool();
  // The select button is 28 pixels high and starts 4 below the edge, so the mark under it starts
  // at 4 + 28 + 4 = 36, which both branches give. Only with the button hidden and the photo not
  // selected does the mark move up to 4.
  checked_->move(inner.left() + 4, below ? inner.top() + 36 : inner.top() + 4 + (select_->isVisible() ? 32 : 0));
  // The badge first: the id gets the room beside it, measured after its bound is set so that it
  // grows again when the picture widens.
  badge_->adjustSize();
  // The 12 pixels are the two outer margins and the gap between the labels, 4 each. With 130
  // pixels inside and a badge 40 wide, the id gets at most 78.
  uid_->setMaximumWidth(std::max(0, inner.width() - badge_->width() - 12));
  uid_->adjustSize();
  uid_->move(inner.left() + 4, inner.bottom() - 4 - uid_->height());
  badge_->move(inner.right() - 4 - badge_->width(), inner.bottom() - 4 - badge_->height());
}

void ImageThumbnail::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeOverlays();
}

void ImageThumbnail::mousePressEvent(QMouseEvent* event) {
  // A press of another button clears the flag, so it cannot end in a tap, a hold or a drag.
  pressed_ = event->button() == Qt::LeftButton;
  pressedAt_ = event->position().toPoint();
  if (pressed_) holdTimer_->start();
  QFrame::mousePressEvent(event);
}

void ImageThumbnail::mouseMoveEvent(QMouseEvent* event) {
  const bool moved = (event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance();
  // Movement ends the hold for a photo that cannot be dragged too. pressed_ stays set in that
  // case, so a release inside the thumbnail still counts as a tap.
  if (moved) holdTimer_->stop();
  if (pressed_ && draggable_ && (event->buttons() & Qt::LeftButton) && moved) {
    // The signal leads to runDrag, which blocks in QDrag::exec until the drag ends, so the press
    // is closed first. No member is used after the signal, because events handled during the drag
    // may remove the thumbnail.
    pressed_ = false;
    emit dragStarted(pressedAt_);
    return;
  }
  QFrame::mouseMoveEvent(event);
}

void ImageThumbnail::mouseReleaseEvent(QMouseEvent* event) {
  // Worked out before pressed_ is reset. A release outside the thumbnail is no tap, which lets the
  // user back out of a press.
  const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  holdTimer_->stop();
  QFrame::mouseReleaseEvent(event);
  // Comes last because the slot may render the whole gallery again; by then the press is fully
  // closed.
  if (tap) emit tapped();
}

// ---------------------------------------------------------------------------------------------
// Group card

namespace {

// Mixes each channel linearly, alpha included. A channel at 0.2 going to 0.8 stands at 0.5 when
// level is 0.5. The level is not clamped, so callers have to keep it between 0 and 1.
QColor galleryBlend(const QColor& from, const QColor& to, double level) {
  const auto mix = [level](float a, float b) { return a + (b - a) * level; };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                          mix(from.alphaF(), to.alphaF()));
}

// The look of a location card at a level of the drop highlight (0 plain, 1 highlighted).
QString locationCardSheet(double level) {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  const QColor headerColour = galleryBlend(scheme.surfaceContainerLow, scheme.primaryContainer, level);
  const QColor border = galleryBlend(scheme.outlineVariant, scheme.primary, level);
  // The border's colour blends but its width cannot, so it jumps from 1 to 2 pixels at half the
  // fade. The single-argument arg fills %1, and the call with several strings then fills %2 to %7
  // in order.
  return QStringLiteral("#locationGroupCard { border: %1px solid %2; border-radius: 12px; background: %3; }"
                        "#groupHeader { background: %4; border-top-left-radius: 12px; border-top-right-radius: 12px; }"
                        "#groupCountPill { background: %5; color: %6; border-radius: 8px; padding: 1px 8px; }"
                        "#groupTitle { color: %7; font-weight: 600; }")
      .arg(level >= 0.5 ? 2 : 1)
      .arg(border.name(), scheme.surfaceContainerLow.name(), headerColour.name(), scheme.secondaryContainer.name(),
           scheme.onSecondaryContainer.name(), scheme.primary.name());
}

// The sheet of the gallery's list, shared by every card: the plain card, its thumbnails and its
// outlined actions.
QString locationCardsListSheet() {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  // The final arg applies to the last literal alone, since the call binds tighter than the plus.
  // The sheets before it have their colours filled in already.
  return locationCardSheet(0) + galleryThumbnailsSheet() +
         QStringLiteral("#groupHeader QToolButton { border: 1px solid %1; border-radius: 6px; padding: 2px; background: transparent; }"
                        "#groupHeader QToolButton::menu-indicator { image: none; }")
             .arg(scheme.outline.name());
}

}  // namespace

LocationGroupCard::LocationGroupCard(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("locationGroupCard"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The cells are square and their size follows from the card's width, so the layout has to ask
  // heightForWidth for the height.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAcceptDrops(true);
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("groupHeader"));
  header_->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(header_);
  column->setContentsMargins(12, 10, 8, 6);
  column->setSpacing(4);
  auto* row = actionsRow_ = new QHBoxLayout;
  row->setSpacing(6);
  icon_ = new QLabel(header_);
  row->addWidget(icon_, 0, Qt::AlignTop);
  title_ = new QLabel(header_);
  title_->setObjectName(QStringLiteral("groupTitle"));
  // Location names are typed by users. Without this a QLabel would render a name that looks like
  // markup instead of showing it as written.
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  // The title takes whatever width is left. With its own size hint in play, a long name would push
  // the buttons out of a narrow card.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_, 1);
  titleFitter_ = new LocationTitleFitter(title_);
  edit_ = new QToolButton(header_);
  edit_->setObjectName(QStringLiteral("editLocationButton"));
  edit_->setToolTip(QStringLiteral("Edit location name"));
  connect(edit_, &QToolButton::clicked, this, &LocationGroupCard::editRequested);
  add_ = new QToolButton(header_);
  add_->setObjectName(QStringLiteral("addImagesButton"));
  add_->setToolTip(QStringLiteral("Add images"));
  connect(add_, &QToolButton::clicked, this, &LocationGroupCard::addImagesRequested);
  row->addWidget(edit_, 0, Qt::AlignTop);
  row->addWidget(add_, 0, Qt::AlignTop);
  column->addLayout(row);
  count_ = galleryPill(header_);
  column->addWidget(count_, 0, Qt::AlignLeft);

  highlightAnimation_ = new QVariantAnimation(this);
  highlightAnimation_->setDuration(200);
  highlightAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
  connect(highlightAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    highlightLevel_ = value.toDouble();
    applyDecoration();
  });
  // Called last because it needs the icon label and both buttons; the compact button is still null
  // here and is skipped.
  applyTheme();
}

void LocationGroupCard::applyTheme() {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  icon_->setPixmap(brenk::iconFontIcon(kGalleryLocationGlyph, scheme.primary, 18).pixmap(18, 18));
  edit_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::edit, scheme.onSurfaceVariant, 16));
  add_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::add, scheme.onSurfaceVariant, 16));
  if (compact_) compact_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::moreVert, scheme.onSurfaceVariant, 16));
  applyDecoration();
}

// Runs the first time the card becomes too narrow for two buttons, so cards that stay wide carry
// no extra button or menu. The entries emit the same signals as the buttons they replace.
void LocationGroupCard::makeCompactActions() {
  compact_ = new QToolButton(header_);
  compact_->setObjectName(QStringLiteral("locationActionsButton"));
  compact_->setToolTip(QStringLiteral("Location actions"));
  compact_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(compact_);
  QAction* editEntry = menu->addAction(QStringLiteral("Edit location"));
  // The entries are recognised by this data, so their visible texts can change without touching
  // the handler.
  editEntry->setData(QStringLiteral("edit"));
  QAction* addEntry = menu->addAction(QStringLiteral("Add images"));
  addEntry->setData(QStringLiteral("add"));
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    if (action->data() == QStringLiteral("edit")) {
      emit editRequested();
    } else if (action->data() == QStringLiteral("add")) {
      emit addImagesRequested();
    }
  });
  compact_->setMenu(menu);
  compact_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::moreVert, brenk::currentTheme().colorScheme.onSurfaceVariant, 16));
  actionsRow_->addWidget(compact_, 0, Qt::AlignTop);  // after the two buttons it stands for
}

void LocationGroupCard::setHighlighted(bool on) {
  // Drag moves report the same card again and again; without this test each one would restart the
  // fade.
  if (on == highlighted_) return;
  highlighted_ = on;
  highlightAnimation_->stop();
  // Starts from the level reached so far. A card left at 0.4 on its way up fades from 0.4 to 0
  // instead of jumping to full first.
  highlightAnimation_->setStartValue(highlightLevel_);
  highlightAnimation_->setEndValue(on ? 1.0 : 0.0);
  highlightAnimation_->start();
}

void LocationGroupCard::applyDecoration() {
  // A plain card takes the sheet the gallery's list gives all of them; only a card fading in or
  // out of the drop highlight carries a sheet of its own.
  const QString style = highlightLevel_ > 0 ? locationCardSheet(highlightLevel_) : QString();
  // Setting a style sheet restyles the card and its children, so an equal one is not set again. At
  // level 0 the string is empty and the card falls back to the list's sheet.
  if (styleSheet() != style) setStyleSheet(style);
}

// Asks about visibility relative to the card, so the answer is right even while the card or the
// window around it is not on screen.
bool LocationGroupCard::showsCompactActions() const { return compact_ && compact_->isVisibleTo(this); }

void LocationGroupCard::placeActions() {
  // The header row is the header less its margins.
  const bool compact = width() - 20 < 110;
  // The margins are 12 left and 8 right, so the change comes at a card width of 130: at 129 the
  // row has 109 pixels and the menu takes over.
  if (compact && !compact_) makeCompactActions();
  edit_->setVisible(!compact);
  add_->setVisible(!compact);
  if (compact_) compact_->setVisible(compact);
}

void LocationGroupCard::dragEnterEvent(QDragEnterEvent* event) {
  if (onDragOver) onDragOver(true);
  if (acceptsDrop && acceptsDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void LocationGroupCard::dragMoveEvent(QDragMoveEvent* event) {
  if (onDragOver) onDragOver(true);
  if (acceptsDrop && acceptsDrop(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void LocationGroupCard::dragLeaveEvent(QDragLeaveEvent* event) {
  if (onDragOver) onDragOver(false);
  QFrame::dragLeaveEvent(event);
}

void LocationGroupCard::dropEvent(QDropEvent* event) {
  // Tested again at the drop itself. A card without an acceptsDrop callback takes nothing.
  if (!acceptsDrop || !acceptsDrop(event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (onDrop) onDrop();
}

void LocationGroupCard::setGroup(const QString& label, const QList<ImageThumbnail*>& thumbnails) {
  // The thumbnail lists are compared by pointer. Since fillCell writes into thumbnails_, a render
  // after the queue has been worked off finds equal lists and leaves the card alone.
  if (label == label_ && thumbnails == thumbnails_) return;
  label_ = label;
  setProperty("label", label);
  // The cast relies on the constructor having stored a LocationTitleFitter there. The class is
  // local to this source file.
  static_cast<LocationTitleFitter*>(titleFitter_)->setFullText(label);
  title_->setToolTip(label);
  // Null entries count too, so the pill shows the full number of photos while some thumbnails are
  // still to be built.
  count_->setText(imageCountText(static_cast<int>(thumbnails.size())));
  thumbnails_ = thumbnails;
  applyDecoration();
  for (ImageThumbnail* thumbnail : thumbnails_) {
    // A null entry reserves the cell of a photo whose thumbnail is not built yet, which keeps the
    // later cells and the card's height in place.
    if (!thumbnail) continue;
    // A photo whose location changed brings its thumbnail over from another card. setParent hides
    // a widget, hence the show that follows.
    if (thumbnail->parentWidget() != this) thumbnail->setParent(this);
    thumbnail->show();
  }
  updateGeometry();
  placeThumbnails();
}

void LocationGroupCard::fillCell(int cell, ImageThumbnail* thumbnail) {
  // A cell that is out of range or already filled is left alone, so a late entry cannot replace a
  // thumbnail that is in place.
  if (cell < 0 || cell >= thumbnails_.size() || thumbnails_[cell]) return;
  thumbnails_[cell] = thumbnail;
  if (thumbnail->parentWidget() != this) thumbnail->setParent(this);
  if (headerHeight() != placedHeaderHeight_) {
    // The header has grown or shrunk since the cells were placed (its style came in): the card
    // takes its new height and every cell moves with the header.
    updateGeometry();
    placeThumbnails();
  } else {
    thumbnail->setGeometry(cellRect(cell));
  }
  thumbnail->show();
}

// Gives a cell's place within the card. At a width of 320 the inner width is 296, which makes two
// columns of (296 - 8) / 2 = 144. Cell 3 is then in row 1, column 1, at x = 12 + 152 = 164 and 152
// pixels below the header.
QRect LocationGroupCard::cellRect(int cell) const {
  const int inner = width() - 24;
  const int cols = columns();
  const int side = std::max(1, (inner - kGalleryCellGap * (cols - 1)) / cols);
  const int r = cell / cols;
  const int c = cell % cols;
  return {12 + c * (side + kGalleryCellGap), headerHeight() + r * (side + kGalleryCellGap), side, side};
}

int LocationGroupCard::headerHeight() const { return header_->sizeHint().height(); }

int LocationGroupCard::columns() const { return width() - 24 >= kGalleryTwoColumnWidth ? 2 : 1; }

// Repeats the arithmetic of cellRect for a proposed width, as the layout asks before the card is
// resized; the two have to stay in step. Three photos at a width of 320 need two rows: header + 12
// + 2 * 144 + 8, so header + 308.
int LocationGroupCard::heightForWidth(int width) const {
  const int inner = width - 24;
  const int cols = inner >= kGalleryTwoColumnWidth ? 2 : 1;
  const int side = std::max(1, (inner - kGalleryCellGap * (cols - 1)) / cols);
  // Rounds up, so an odd photo gets a row of its own: (3 + 2 - 1) / 2 = 2. A card without photos
  // has no rows and keeps just the header and the bottom margin.
  const int rows = (static_cast<int>(thumbnails_.size()) + cols - 1) / cols;
  return headerHeight() + 12 + rows * side + std::max(0, rows - 1) * kGalleryCellGap;
}

void LocationGroupCard::placeThumbnails() {
  // Remembered so that fillCell and event can tell when the header no longer has the height the
  // cells were placed under.
  placedHeaderHeight_ = headerHeight();
  header_->setGeometry(0, 0, width(), placedHeaderHeight_);
  for (int i = 0; i < thumbnails_.size(); ++i) {
    if (thumbnails_[i]) thumbnails_[i]->setGeometry(cellRect(i));
  }
}

bool LocationGroupCard::event(QEvent* event) {
  const bool handled = QFrame::event(event);
  // The header is placed by hand, so a change of its size hint reaches the card as a layout
  // request.
  if (event->type() == QEvent::LayoutRequest && headerHeight() != placedHeaderHeight_) {
    // Placing the thumbnails records the new header height, so the next layout request finds both
    // equal and the exchange ends.
    updateGeometry();
    placeThumbnails();
  }
  return handled;
}

void LocationGroupCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The buttons come first: swapping them for the menu can change the header's height, which the
  // cells are placed under.
  placeActions();
  placeThumbnails();
}

// ---------------------------------------------------------------------------------------------
// Panel

GroupedImagePanel::GroupedImagePanel(brenk::ProviderContainer& container, QWidget* parent)
    : GalleryView(parent), container_(&container) {
  setObjectName(QStringLiteral("groupedImagePanel"));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  title_ = new QLabel(QStringLiteral("Images by Location"), this);
  title_->setObjectName(QStringLiteral("galleryTitle"));
  title_->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 15px;"));
  // Lets the title shrink below its text width, which is what gives the elider something to cut.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  title_->setToolTip(title_->text());
  new GalleryTitleElider(title_);
  header->addWidget(title_, 1);
  upload_ = new QPushButton(this);
  upload_->setObjectName(QStringLiteral("galleryUpload"));
  upload_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::add, scheme.primary, 18));
  connect(upload_, &QPushButton::clicked, this, [this] {
    // Checked at the click and not when the button is drawn, because the photos may have changed
    // since.
    if (basicAssessmentImageLimitReached()) {
      brenk::spawn(showBasicAssessmentImageLimitDialog(this));
    } else {
      startUpload(std::nullopt, std::nullopt, std::nullopt);
    }
  });
  header->addWidget(upload_);
  column->addLayout(header);

  auto* legend = new QVBoxLayout;
  legend->setSpacing(2);
  // The order has to match the colours array in applyTheme, which pairs dots and colours by index.
  for (const QString& text :
       {QStringLiteral("90%+ Genuine"), QStringLiteral("70-89% Uncertain"), QStringLiteral("<70% AI Generated")}) {
    auto* line = new QHBoxLayout;
    auto* dot = new QLabel(this);
    dot->setObjectName(QStringLiteral("legendDot"));
    dot->setFixedSize(10, 10);
    auto* label = new QLabel(text, this);
    line->addWidget(dot);
    line->addWidget(label, 1);
    legend->addLayout(line);
    legendDots_.append(dot);
    legendTexts_.append(label);
  }
  column->addLayout(legend);

  auto* scroll = scroll_ = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("galleryScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget(scroll);
  listColumn_ = new QVBoxLayout(list_);
  listColumn_->setContentsMargins(0, 0, 0, 8);
  listColumn_->setSpacing(kGalleryListSpacing);
  empty_ = new QWidget(list_);
  empty_->setObjectName(QStringLiteral("galleryEmptyState"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyIcon_ = new QLabel(empty_);
  emptyIcon_->setAlignment(Qt::AlignCenter);
  auto* emptyTitle = new QLabel(QStringLiteral("No Images Yet"), empty_);
  emptyTitle->setAlignment(Qt::AlignCenter);
  emptyTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
  auto* emptyText = new QLabel(QStringLiteral("Click \"Upload\" to add images to this assessment"), empty_);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyText->setWordWrap(true);
  emptyColumn->addWidget(emptyIcon_);
  emptyColumn->addWidget(emptyTitle);
  emptyColumn->addWidget(emptyText);
  // Stays at index 0 of the column even while hidden. render inserts the cards from index 1 on,
  // ahead of the pending section and the stretch.
  listColumn_->addWidget(empty_);
  pending_ = new PendingUploadsSection(list_);
  connect(pending_, &PendingUploadsSection::retryRequested, this, &GroupedImagePanel::retryPendingUpload);
  listColumn_->addWidget(pending_);
  listColumn_->addStretch(1);
  scroll->setWidget(list_);
  column->addWidget(scroll, 1);
  pendingTimer_ = new QTimer(this);
  pendingTimer_->setSingleShot(true);
  // An interval of zero fires when the event loop has handled what was waiting, so input and
  // painting get their turn between two batches.
  pendingTimer_->setInterval(0);
  connect(pendingTimer_, &QTimer::timeout, this, [this] { buildPendingThumbnails(kPendingTurnMs); });
  // Scrolling does not wait for the timer: cells that come into view are built at once.
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &GroupedImagePanel::buildPendingInView);
  // The thumbnails off the first screen are built once it has been painted.
  list_->installEventFilter(this);

  selectionBar_ = new QFrame(this);
  selectionBar_->setObjectName(QStringLiteral("image-selection-action-bar"));
  auto* bar = new QHBoxLayout(selectionBar_);
  bar->setContentsMargins(8, 8, 8, 8);
  selectionCount_ = new QLabel(selectionBar_);
  selectionCount_->setObjectName(QStringLiteral("selectionCount"));
  // Keeps a long count from widening the panel, which could push the two buttons out of view.
  selectionCount_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar->addWidget(selectionCount_, 1);
  clearSelection_ = new QToolButton(selectionBar_);
  clearSelection_->setObjectName(QStringLiteral("clearSelection"));
  clearSelection_->setToolTip(QStringLiteral("Clear selection"));
  connect(clearSelection_, &QToolButton::clicked, this, &GroupedImagePanel::clearSelection);
  bar->addWidget(clearSelection_);
  auto* move = new QPushButton(QStringLiteral("Move"), selectionBar_);
  move->setObjectName(QStringLiteral("moveSelection"));
  move->setProperty("buttonRole", QStringLiteral("filled"));
  connect(move, &QPushButton::clicked, this, [this] { brenk::spawn(moveSelectedImages()); });
  bar->addWidget(move);
  selectionBar_->hide();
  column->addWidget(selectionBar_);
  // The bar cross-fades in and out over 180 ms; it leaves the layout once faded out.
  selectionFade_ = new QGraphicsOpacityEffect(selectionBar_);
  selectionFade_->setOpacity(0);
  selectionBar_->setGraphicsEffect(selectionFade_);
  selectionAnimation_ = new QPropertyAnimation(selectionFade_, "opacity", this);
  selectionAnimation_->setDuration(180);
  connect(selectionAnimation_, &QPropertyAnimation::finished, this, [this] {
    // The animation ends here for fading in as well, so the flag decides. Hiding earlier would
    // make the bar vanish without its fade.
    if (!selectionBarShown_) selectionBar_->hide();
  });

  applyTheme();
  connect(&brenk::ThemeManager::instance(), &brenk::ThemeManager::themeChanged, this, [this] {
    applyTheme();
    // The thumbnails' icons and the selection bar take their colours during a render, which
    // applyTheme alone does not start.
    render();
  });
}

void GroupedImagePanel::applyTheme() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  upload_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::add, scheme.primary, 18));
  const brenk::AppSemanticColors semantic = brenk::semanticColors(theme);
  const QColor colours[] = {semantic.success, semantic.warning, scheme.error};
  // Dots, texts and colours are three lists in the same order. A fourth legend entry would need a
  // fourth colour here.
  for (int i = 0; i < legendDots_.size(); ++i) {
    legendDots_[i]->setProperty("dotColour", colours[i]);
    legendDots_[i]->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(colours[i].name()));
    legendTexts_[i]->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(scheme.onSurfaceVariant.name()));
  }
  QColor faint = scheme.onSurfaceVariant;
  faint.setAlphaF(0.4);
  emptyIcon_->setPixmap(brenk::iconFontIcon(kGalleryImageGlyph, faint, 56).pixmap(56, 56));
  clearSelection_->setIcon(brenk::iconFontIcon(brenk::IconGlyph::close, scheme.onSurfaceVariant, 18));
  // The button has no member of its own, so it is looked up by the object name given in the
  // constructor.
  if (auto* move = selectionBar_->findChild<QPushButton*>(QStringLiteral("moveSelection"))) {
    move->setIcon(brenk::iconFontIcon(kGalleryMoveGlyph, scheme.onPrimary, 18));
    move->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px; padding: 8px 16px; }")
                            .arg(scheme.primary.name(), scheme.onPrimary.name()));
  }
  const QString cardsSheet = locationCardsListSheet();
  // The list carries one sheet for all cards and thumbnails. Setting it restyles everything below,
  // so it is set only when the colours have changed.
  if (list_->styleSheet() != cardsSheet) list_->setStyleSheet(cardsSheet);
  for (LocationGroupCard* card : std::as_const(cards_)) card->applyTheme();
  pending_->applyTheme();
}

void GroupedImagePanel::followController() {
  const QString id = inputs_.assessment.id;
  // setInputs calls this each time, and an unchanged id keeps the running subscription.
  if (id == followedAssessmentId_) return;
  followedAssessmentId_ = id;
  // The old subscription is given up before anything else, also when no new one follows, so the
  // former assessment stops feeding the pending section.
  controllerSubscription_ = brenk::ProviderSubscription();
  if (!container_ || id.isEmpty()) {
    // Without an assessment to follow, uploads left on show would belong to the previous one.
    pending_->setUploads({});
    return;
  }
  controllerSubscription_ = container_->listen(
      assessmentDetailControllerProvider(id), this,
      [this](const AssessmentDetailState& state) { pending_->setUploads(state.pendingUploads); }, true);
}

void GroupedImagePanel::retryPendingUpload(const QString& uploadId) {
  if (!container_ || inputs_.assessment.id.isEmpty()) return;
  AssessmentDetailController& controller = container_->notifier(assessmentDetailControllerProvider(inputs_.assessment.id));
  brenk::spawnFor(this, controller.retryPendingUpload(inputs_.assessment, uploadId), [] {},
                  [this](std::exception_ptr failure) {
                    // The failure is shown only while the panel is on screen, as the toast belongs
                    // to what the user is looking at.
                    if (isVisible()) showErrorToast(this, brenk::errorText(failure));
                  });
}

bool GroupedImagePanel::basicAssessmentImageLimitReached() const {
  // Applies to basic assessments alone. With two photos an upload may still start; from three on
  // it is refused.
  return isBasicAssessment(inputs_.assessment) && inputs_.images.size() > 2;
}

void GroupedImagePanel::setInputs(GalleryInputs inputs) {
  inputs_ = std::move(inputs);
  QSet<QString> present;
  for (const ImagePtr& image : inputs_.images) present.insert(image->id);
  // Drops selected ids whose photos are gone; otherwise the bar would go on counting photos that
  // can no longer be moved. erase returns the next position, so the loop has no step of its own.
  for (auto it = selectedIds_.begin(); it != selectedIds_.end();) {
    it = present.contains(*it) ? std::next(it) : selectedIds_.erase(it);
  }
  followController();
  render();
}

// Brings the widgets in line with inputs_, the selection and the drag target, and can be called at
// any time. Cards are matched by location and thumbnails by photo id. Whatever finds no match is
// removed.
void GroupedImagePanel::render() {
  const QList<ImageLocationGroup> groups = groupImagesByLocation(inputs_.images);
  empty_->setVisible(inputs_.images.isEmpty());

  // Thumbnails of photos that are gone; the rest are updated in place.
  QSet<QString> present;
  for (const ImagePtr& image : inputs_.images) present.insert(image->id);
  for (auto it = thumbnails_.begin(); it != thumbnails_.end();) {
    if (present.contains(it.key())) {
      ++it;
    } else {
      // Hidden at once but deleted later, because the render may have been started by a signal
      // from this very thumbnail.
      it.value()->hide();
      it.value()->deleteLater();
      it = thumbnails_.erase(it);
    }
  }

  // The part of the list in view: the scroll area's once it is laid out, else the panel's size.
  const bool laidOut = scroll_->isVisible();
  // Before the scroll area is visible its viewport has no useful size, so the width is estimated
  // from the panel less its side margins of 8 pixels each.
  const int listWidth = laidOut ? scroll_->viewport()->width() : std::max(1, width() - 16);
  const int viewTop = laidOut ? scroll_->verticalScrollBar()->value() : 0;
  const int viewBottom = viewTop + (laidOut ? scroll_->viewport()->height() : height());
  const bool whole = inputs_.images.size() <= kWholeGalleryPhotos;
  // The queue is rebuilt from nothing in each render, because card keys and cell numbers may no
  // longer fit the new groups.
  pendingThumbnails_.clear();

  QHash<QString, LocationGroupCard*> kept;
  int position = 0;
  int cardTop = 0;
  for (const ImageLocationGroup& group : groups) {
    // Lower case, so a location whose label changes only in case keeps its card and the thumbnails
    // inside it.
    const QString key = group.label.toLower();
    // take moves the card out of cards_, so what is left there after the loop has no group any
    // more.
    LocationGroupCard* card = cards_.take(key);
    if (!card) {
      card = new LocationGroupCard(list_);
      wireCard(card);
    }
    // Where the card's cells will stand, as the card places them at the list's width.
    const int inner = listWidth - 24;
    const int cols = inner >= kGalleryTwoColumnWidth ? 2 : 1;
    const int side = std::max(1, (inner - kGalleryCellGap * (cols - 1)) / cols);
    const int cellsTop = cardTop + card->headerHeight();
    QList<ImageThumbnail*> cells;
    cells.reserve(group.images.size());
    for (const ImagePtr& image : group.images) {
      const int cell = static_cast<int>(cells.size());
      ImageThumbnail* thumbnail = thumbnails_.value(image->id);
      if (!thumbnail) {
        const int top = cellsTop + (cell / cols) * (side + kGalleryCellGap);
        // Small galleries skip the view test. In a large one a cell is built only if it overlaps
        // the view: with a side of 144, cell 5 of a two-column card starts 2 * 152 = 304 pixels
        // under the header, and is left out if that lies below viewBottom.
        if (whole || (top < viewBottom && top + side > viewTop)) thumbnail = createThumbnail(image, card);
      }
      if (thumbnail) {
        presentThumbnail(thumbnail, image);
      } else {
        pendingThumbnails_.append({image, key, cell});
      }
      // Appended even when null, so the entry's index remains the cell number that the queue
      // recorded.
      cells.append(thumbnail);
    }
    const int rows = (static_cast<int>(cells.size()) + cols - 1) / cols;
    // Mirrors LocationGroupCard::heightForWidth plus the list's spacing. If the two drifted apart,
    // the view test would pick wrong cells further down the list.
    cardTop = cellsTop + 12 + rows * side + std::max(0, rows - 1) * kGalleryCellGap + kGalleryListSpacing;
    card->setGroup(group.label, cells);
    // A card may be new or have another label now, so the highlight is set again while a drag is
    // under way.
    card->setHighlighted(dragOverLocation_ && *dragOverLocation_ == group.label);
    // The offset of one skips the empty state at index 0. A card already in its place is not
    // touched, which spares a layout pass.
    if (listColumn_->indexOf(card) != 1 + position) {
      listColumn_->removeWidget(card);
      listColumn_->insertWidget(1 + position, card);
    }
    ++position;
    card->show();
    kept.insert(key, card);
  }
  // The cards left over have no group. setGroup has already moved the thumbnails still in use to
  // their new cards, so deleting a leftover does not take those with it.
  for (LocationGroupCard* card : std::as_const(cards_)) {
    listColumn_->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  cards_ = kept;
  if (pendingThumbnails_.isEmpty()) {
    pendingTimer_->stop();
  } else if (listPainted_) {
    // Before the first paint the timer is left alone, so that the first screen appears sooner;
    // eventFilter starts it afterwards.
    pendingTimer_->start();
  }
  renderSelectionBar();
}

ImageThumbnail* GroupedImagePanel::createThumbnail(const ImagePtr& image, LocationGroupCard* card) {
  // Made in its card: taking another parent later styles the whole thumbnail a second time.
  auto* thumbnail = new ImageThumbnail(image, card);
  // Registered by photo id before it is presented, which is how later renders find and reuse it.
  thumbnails_.insert(image->id, thumbnail);
  connect(thumbnail, &ImageThumbnail::tapped, this, [this, thumbnail] {
    // While anything is selected a tap changes the selection instead of opening the photo. The
    // photo is read from the thumbnail at the time of the signal, so the handlers see the latest
    // object and not the one it was made with.
    if (!selectedIds_.isEmpty()) {
      toggleImageSelection(thumbnail->image());
    } else if (inputs_.onImageSelected) {
      inputs_.onImageSelected(thumbnail->image());
    }
  });
  connect(thumbnail, &ImageThumbnail::selectionToggled, this, [this, thumbnail] { toggleImageSelection(thumbnail->image()); });
  connect(thumbnail, &ImageThumbnail::longPressed, this, [this, thumbnail] { toggleImageSelection(thumbnail->image()); });
  connect(thumbnail, &ImageThumbnail::editMetadataRequested, this, [this, thumbnail] {
    if (inputs_.onEditMetadata) inputs_.onEditMetadata(thumbnail->image());
  });
  connect(thumbnail, &ImageThumbnail::deleteRequested, this, [this, thumbnail] { confirmDelete(thumbnail->image()); });
  connect(thumbnail, &ImageThumbnail::dragStarted, this, [this, thumbnail](QPoint at) { runDrag(thumbnail, at); });
  connect(thumbnail, &ImageThumbnail::moveRequested, this, [this, thumbnail] {
    openLocationDialog(thumbnail->image()->location.value_or(QString()), {thumbnail->image()});
  });
  return thumbnail;
}

void GroupedImagePanel::presentThumbnail(ImageThumbnail* thumbnail, const ImagePtr& image) {
  const bool shown = inputs_.selectedImage && inputs_.selectedImage->id == image->id;
  // A photo still in processing cannot be dragged. The edit and delete entries appear only if the
  // host has given the callbacks behind them.
  thumbnail->showImage(image, shown, selectedIds_.contains(image->id), !isImageInPipeline(inputs_.processingStatus, image->id),
                       bool(inputs_.onEditMetadata), bool(inputs_.onDeleteImage));
}

void GroupedImagePanel::buildPendingThumbnail(const PendingThumbnail& pending) {
  LocationGroupCard* card = cards_.value(pending.cardKey);
  // The entry may be outdated: its card can be gone, or thumbnailFor or scrolling may have built
  // the photo already. Building it twice would put a second widget under the same id.
  if (!card || thumbnails_.contains(pending.image->id)) return;
  ImageThumbnail* thumbnail = createThumbnail(pending.image, card);
  presentThumbnail(thumbnail, pending.image);
  card->fillCell(pending.cell, thumbnail);
}

// Works through the queue from the front until the budget is spent; a negative budget means no
// limit. The rest waits for the next timer turn, so a large gallery does not block input.
void GroupedImagePanel::buildPendingThumbnails(qint64 budgetMs) {
  QElapsedTimer clock;
  clock.start();
  qsizetype done = 0;
  while (done < pendingThumbnails_.size() && (budgetMs < 0 || clock.elapsed() < budgetMs)) buildPendingThumbnail(pendingThumbnails_.at(done++));
  // The finished entries are removed in one go, which avoids shifting the list after each
  // thumbnail.
  pendingThumbnails_.remove(0, done);
  if (!pendingThumbnails_.isEmpty()) pendingTimer_->start();
}

void GroupedImagePanel::buildPendingInView() {
  if (pendingThumbnails_.isEmpty()) return;
  // The scroll bar's value is the list coordinate of the view's top edge, so this rectangle can be
  // compared with the cards' positions.
  const QRect view(QPoint(0, scroll_->verticalScrollBar()->value()), scroll_->viewport()->size());
  QList<PendingThumbnail> later;
  for (const PendingThumbnail& pending : std::as_const(pendingThumbnails_)) {
    LocationGroupCard* card = cards_.value(pending.cardKey);
    // Uses the card's real position and cell, not the estimate made in render, since the list has
    // been laid out by now.
    if (card && card->cellRect(pending.cell).translated(card->pos()).intersects(view)) {
      buildPendingThumbnail(pending);
    } else {
      later.append(pending);
    }
  }
  // The entries outside the view keep their order and stay with the timer.
  pendingThumbnails_ = later;
}

ImageThumbnail* GroupedImagePanel::thumbnailFor(const QString& imageId) {
  // A photo may exist without its thumbnail, so the whole queue is built before the lookup. An id
  // that is not in the gallery still gives null.
  if (!thumbnails_.contains(imageId) && !pendingThumbnails_.isEmpty()) buildPendingThumbnails(-1);
  return thumbnails_.value(imageId);
}

void GroupedImagePanel::renderSelectionBar() {
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  const QString style = QStringLiteral("#image-selection-action-bar { border-top: 1px solid %1; background: %2; }")
                            .arg(scheme.outlineVariant.name(), scheme.surfaceContainer.name());
  if (selectionBar_->styleSheet() != style) selectionBar_->setStyleSheet(style);
  fadeSelectionBar(!selectedIds_.isEmpty());
  selectionCount_->setText(QString::number(selectedIds_.size()) + QStringLiteral(" selected"));
}

void GroupedImagePanel::fadeSelectionBar(bool in) {
  if (in == selectionBarShown_) return;
  // Set before the animation starts, because the finished handler reads it to decide whether to
  // hide the bar.
  selectionBarShown_ = in;
  selectionAnimation_->stop();
  // Starts at the opacity reached so far, so a selection cleared halfway through the fade does not
  // make the bar flash.
  selectionAnimation_->setStartValue(selectionFade_->opacity());
  selectionAnimation_->setEndValue(in ? 1.0 : 0.0);
  // The bar has to be visible for its fade-in to be seen. For fading out the finished handler
  // hides it at the end.
  if (in) selectionBar_->show();
  selectionAnimation_->start();
}

// Connects a new card once; later renders reuse it as it is. The handlers therefore look up label
// and photos when they run instead of keeping those of the first render.
void GroupedImagePanel::wireCard(LocationGroupCard* card) {
  connect(card, &LocationGroupCard::editRequested, this, [this, card] {
    for (const ImageLocationGroup& g : groupImagesByLocation(inputs_.images)) {
      if (g.label == card->label()) openLocationDialog(g.label, g.images);
    }
  });
  connect(card, &LocationGroupCard::addImagesRequested, this, [this, card] {
    if (basicAssessmentImageLimitReached()) {
      brenk::spawn(showBasicAssessmentImageLimitDialog(this));
      return;
    }
    for (const ImageLocationGroup& g : groupImagesByLocation(inputs_.images)) {
      if (g.label != card->label()) continue;
      // The group without a location passes an empty string, so its heading is not stored as a
      // place name. Name and description come from the first photo of the group that has one.
      startUpload(g.label == kNoLocationLabel ? QString() : g.label, firstPresentText(g.images, &brenk::AssessmentImage::name),
                  firstPresentText(g.images, &brenk::AssessmentImage::description));
    }
  });
  // The callbacks are stored in the card but used by drag events, so they check through this
  // pointer that the card still exists.
  QPointer<LocationGroupCard> guard(card);
  card->acceptsDrop = [this, guard](const QMimeData* mime) { return guard && acceptsDrop(mime, guard->label()); };
  card->onDragOver = [this, guard](bool over) {
    if (!guard) return;
    if (over) {
      // Moving to a neighbour may report the new card before the old one is left. Clearing only
      // when this card is still the target keeps the late leave from removing the new highlight.
      setDragOver(guard->label());
    } else if (dragOverLocation_ == guard->label()) {
      setDragOver(std::nullopt);
    }
  };
  card->onDrop = [this, guard] {
    if (!guard || !draggingImage_) return;
    // The photo is passed by value, so the move continues with it after endImageDrag has cleared
    // draggingImage_.
    brenk::spawn(relocateImage(draggingImage_, guard->label()));
  };
}

QString GroupedImagePanel::imageMimeType() { return QStringLiteral("application/x-kestrova-assessment-image-id"); }

bool GroupedImagePanel::acceptsDrop(const QMimeData* mime, const QString& label) const {
  // Four things have to hold: this panel has a drag running, the data has its format, the id is
  // that of the dragged photo, and the move would change the location. A drag from another panel
  // fails the first or the third.
  return draggingImage_ && mime && mime->hasFormat(imageMimeType()) &&
         QString::fromUtf8(mime->data(imageMimeType())) == draggingImage_->id && dropChangesLocation(*draggingImage_, label);
}

void GroupedImagePanel::setDragOver(std::optional<QString> label) {
  // Called for each drag move, so an unchanged target ends here and the cards are not visited.
  if (label == dragOverLocation_) return;
  dragOverLocation_ = std::move(label);
  for (LocationGroupCard* card : std::as_const(cards_)) card->setHighlighted(dragOverLocation_ && *dragOverLocation_ == card->label());
}

void GroupedImagePanel::beginImageDrag(const ImagePtr& image) {
  draggingImage_ = image;
  if (ImageThumbnail* thumbnail = thumbnails_.value(image->id)) {
    auto* faded = new QGraphicsOpacityEffect(thumbnail);
    faded->setOpacity(0.35);
    // The thumbnail takes ownership of the effect, and setting null in endImageDrag deletes it.
    thumbnail->setGraphicsEffect(faded);
  }
}

void GroupedImagePanel::endImageDrag() {
  if (draggingImage_) {
    // Looked up again by id, because a render during the drag may have removed the thumbnail that
    // was faded.
    if (ImageThumbnail* thumbnail = thumbnails_.value(draggingImage_->id)) thumbnail->setGraphicsEffect(nullptr);
  }
  draggingImage_.reset();
  setDragOver(std::nullopt);
}

void GroupedImagePanel::runDrag(ImageThumbnail* thumbnail, QPoint grabbedAt) {
  // exec handles events until the drop, and the panel may be destroyed meanwhile. The pointer
  // tells afterwards whether it still exists.
  QPointer<GroupedImagePanel> self(this);
  const ImagePtr image = thumbnail->image();
  // The drag picture: the photo at 72 × 72 in a 2-pixel primary border, held where it was grabbed.
  QPixmap pixmap(72, 72);
  pixmap.fill(brenk::currentTheme().colorScheme.primary);
  {
    // The inner scope ends the painter before the pixmap is copied into the drag.
    QPainter painter(&pixmap);
    const QImage shown = thumbnail->picture()->picture();
    const QRect inner(2, 2, 68, 68);
    if (!shown.isNull()) {
      const QSize side = shown.size().scaled(inner.size(), Qt::KeepAspectRatioByExpanding);
      const QImage scaled = shown.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
      // Cuts a centred square out of the scaled photo. A photo of 400 × 200 is scaled to 136 × 68,
      // and the cut starts at x = (136 - 68) / 2 = 34, so it fills the tile without distortion.
      painter.drawImage(inner, scaled, QRect((scaled.width() - 68) / 2, (scaled.height() - 68) / 2, 68, 68));
    } else {
      painter.fillRect(inner, brenk::currentTheme().colorScheme.surfaceContainerHighest);
    }
  }
  auto* mime = new QMimeData;
  mime->setData(imageMimeType(), image->id.toUtf8());
  // The drag takes over the mime data, and Qt disposes of the drag object after exec, so neither
  // is deleted here.
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(pixmap);
  const QSize cell = thumbnail->size();
  // Scales the grab point from the cell to the 72-pixel picture: a press at (33, 66) in a cell of
  // 132 lands at (18, 36). An empty cell size falls back to the middle.
  drag->setHotSpot(cell.isEmpty() ? QPoint(36, 36)
                                  : QPoint(grabbedAt.x() * 72 / std::max(1, cell.width()), grabbedAt.y() * 72 / std::max(1, cell.height())));
  beginImageDrag(image);
  drag->exec(Qt::MoveAction);
  if (self) endImageDrag();
}

QCoro::Task<> GroupedImagePanel::relocateImage(ImagePtr image, QString label) {
  QPointer<GroupedImagePanel> self(this);
  // The label of the group without a location has to become no value at all, which is sent as a
  // JSON null.
  const std::optional<QString> location = locationForGroupLabel(label);
  // Copied before the first wait, because inputs_ may be replaced or gone with the panel by the
  // time the update returns.
  const std::function<void(QList<ImagePtr>)> onUpdated = inputs_.onImagesUpdated ? inputs_.onImagesUpdated : inputs_.onImagesUploaded;
  std::exception_ptr failure;
  try {
    if (!container_) throw brenk::StateError(QStringLiteral("The workspace's holders are gone"));
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container_->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentImagesApi api(client);
    QCoro::Task<brenk::AssessmentImage> writing =
        api.update(image->id, brenk::Json{{"location", location ? brenk::Json(location->toStdString()) : brenk::Json(nullptr)}});
    co_await std::move(writing);
    // Changed only after the update has come back, so a failed move leaves the photo in its old
    // group. It happens before the callback, which therefore sees the new location.
    image->location = location;
    if (onUpdated) onUpdated({image});
  } catch (...) {
    failure = std::current_exception();
  }
  // Everything below uses the panel, so the check has to come first. The host has already been
  // told through the copied callback.
  if (!self) co_return;
  if (isVisible()) {
    if (failure) {
      showErrorToast(this, QStringLiteral("Failed to move image: ") + brenk::errorText(failure));
    } else {
      showSuccessToast(this, QStringLiteral("Moved image to ") + label);
    }
  }
  // Sent after success and after failure alike, so a listener learns that the move has ended and
  // not how.
  emit locationUpdateFinished();
}

QList<LocationGroupCard*> GroupedImagePanel::groupCards() const {
  QList<LocationGroupCard*> cards;
  // Reads the layout rather than cards_, because the hash has no order while the layout holds the
  // cards as they are shown.
  for (int i = 0; i < listColumn_->count(); ++i) {
    if (auto* card = qobject_cast<LocationGroupCard*>(listColumn_->itemAt(i)->widget())) cards.append(card);
  }
  return cards;
}

void GroupedImagePanel::toggleImageSelection(const ImagePtr& image) {
  // remove reports whether the id was there, so one call both tests and deselects.
  if (!selectedIds_.remove(image->id)) selectedIds_.insert(image->id);
  render();
}

void GroupedImagePanel::clearSelection() {
  selectedIds_.clear();
  render();
}

// Collects in the order of inputs_.images, as the id set has none. Ids without a photo are passed
// over.
QList<ImagePtr> GroupedImagePanel::selectedImages() const {
  QList<ImagePtr> images;
  for (const ImagePtr& image : inputs_.images) {
    if (selectedIds_.contains(image->id)) images.append(image);
  }
  return images;
}

bool GroupedImagePanel::eventFilter(QObject* watched, QEvent* event) {
  if (!listPainted_ && watched == list_ && event->type() == QEvent::Paint) {
    // The filter sees the event before the list paints, but the timer's turn comes only after this
    // event, so the first screen is drawn before the rest is built.
    listPainted_ = true;
    if (!pendingThumbnails_.isEmpty()) pendingTimer_->start();
  }
  return GalleryView::eventFilter(watched, event);
}

void GroupedImagePanel::resizeEvent(QResizeEvent* event) {
  GalleryView::resizeEvent(event);
  // The 16 pixels are the panel's side margins, so the word shows from a width of 236 on and the
  // icon stands alone below that; the tooltip names it either way.
  const bool wide = width() - 16 >= 220;
  upload_->setText(wide ? QStringLiteral("Upload") : QString());
  upload_->setToolTip(QStringLiteral("Upload"));
}

void GroupedImagePanel::startUpload(std::optional<QString> location, std::optional<QString> name,
                                    std::optional<QString> description) {
  // Without a container or a loaded assessment there is nothing to upload to, and the call does
  // nothing.
  if (!container_ || inputs_.assessment.id.isEmpty()) return;
  AssessmentDetailController& controller = container_->notifier(assessmentDetailControllerProvider(inputs_.assessment.id));
  brenk::spawn(controller.pickAndUploadImages(inputs_.assessment, std::make_shared<WidgetUploadView>(this),
                                              UploadMetadata{name, description, location}));
}

void GroupedImagePanel::openLocationDialog(const QString& current, QList<ImagePtr> images) {
  // The lambda captures nothing on purpose. Its parameters are copied into the coroutine's frame,
  // whereas captures would end with the temporary lambda at the end of this statement, while the
  // dialog is still open.
  brenk::spawn([](QPointer<GroupedImagePanel> self, QString current, QList<ImagePtr> images) -> QCoro::Task<> {
    QCoro::Task<std::optional<QString>> asking = askLocationName(self, current, static_cast<int>(images.size()));
    const std::optional<QString> chosen = co_await std::move(asking);
    // Covers three endings at once: the panel is gone, the dialog was cancelled, or no name was
    // given.
    if (!self || !chosen || chosen->isEmpty()) co_return;
    QCoro::Task<> updating = self->updateGroupLocation(images, *chosen);
    co_await std::move(updating);
  }(this, current, std::move(images)));
}

// Writes one location to several photos, one request after another. nullopt clears the location.
QCoro::Task<> GroupedImagePanel::updateGroupLocation(QList<ImagePtr> images, std::optional<QString> location) {
  QPointer<GroupedImagePanel> self(this);
  const int count = static_cast<int>(images.size());
  if (isVisible()) showInfoToast(this, QStringLiteral("Updating location for %1 image(s)...").arg(count));
  std::exception_ptr failure;
  try {
    if (!container_) throw brenk::StateError(QStringLiteral("The workspace's holders are gone"));
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container_->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    AssessmentImagesApi api(client);
    const brenk::Json body{{"location", location ? brenk::Json(location->toStdString()) : brenk::Json(nullptr)}};
    // The first failure ends the loop. With three photos and an error at the second, the first
    // already has its new location and the third is not sent.
    for (const ImagePtr& image : images) {
      QCoro::Task<brenk::AssessmentImage> writing = api.update(image->id, body);
      co_await std::move(writing);
      image->location = location;
    }
    // The requests may outlast the panel, and the callbacks below are read from its inputs_.
    if (!self) co_return;
    // The update callback is preferred; the upload callback stands in for it only when it is
    // missing.
    if (inputs_.onImagesUpdated) {
      inputs_.onImagesUpdated(images);
    } else if (inputs_.onImagesUploaded) {
      inputs_.onImagesUploaded(images);
    }
    if (isVisible()) showSuccessToast(this, QStringLiteral("Successfully updated location for %1 image(s)").arg(count));
  } catch (...) {
    failure = std::current_exception();
  }
  // Needed again for the path through the catch block, which does not pass the check above.
  if (!self) co_return;
  if (failure && isVisible()) showErrorToast(this, QStringLiteral("Failed to update location: ") + brenk::errorText(failure));
  emit locationUpdateFinished();
}

QCoro::Task<> GroupedImagePanel::moveSelectedImages() {
  QPointer<GroupedImagePanel> self(this);
  // Taken before the sheet opens, so the photos that are moved match the number in its title even
  // if the selection changes meanwhile.
  const QList<ImagePtr> images = selectedImages();
  if (images.isEmpty()) co_return;
  QStringList labels;
  for (const ImageLocationGroup& group : groupImagesByLocation(inputs_.images)) labels.append(group.label);
  QCoro::Task<std::optional<QString>> asking = MoveImagesLocationSheet::show(this, labels, static_cast<int>(images.size()));
  const std::optional<QString> chosen = co_await std::move(asking);
  // A dismissed sheet leaves the selection as it is, so the user can try again.
  if (!self || !chosen) co_return;
  QCoro::Task<> updating = updateGroupLocation(images, locationForGroupLabel(*chosen));
  co_await std::move(updating);
  // Also reached when the update failed, because updateGroupLocation catches its errors and
  // reports them itself.
  if (self) clearSelection();
}

void GroupedImagePanel::confirmDelete(const ImagePtr& image) {
  if (!inputs_.onDeleteImage) return;
  const QString name = image->name && !image->name->isEmpty() ? *image->name : QStringLiteral("this image");
  auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Delete Image"),
                              QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(name),
                              QMessageBox::NoButton, window());
  box->setObjectName(QStringLiteral("deleteImageDialog"));
  // The photo's name is part of the message, so markup in it has to appear as plain characters.
  box->setTextFormat(Qt::PlainText);
  box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  QPushButton* remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
  remove->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                            .arg(brenk::currentTheme().colorScheme.error.name(), brenk::currentTheme().colorScheme.onError.name()));
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<GroupedImagePanel> self(this);
  connect(box, &QMessageBox::buttonClicked, this, [self, remove, image](QAbstractButton* clicked) {
    // Compares the clicked button with the one created here, so Cancel does nothing. The callback
    // is tested again because the host may have given new inputs while the box was open.
    if (self && clicked == remove && self->inputs_.onDeleteImage) self->inputs_.onDeleteImage(image);
  });
  // Returns at once, unlike exec, so no nested event loop runs and the answer arrives through the
  // signal.
  box->open();
}

// ---------------------------------------------------------------------------------------------
// Location dialog and move sheet

QCoro::Task<std::optional<QString>> askLocationName(QWidget* context, QString currentLocation, int imageCount) {
  // The dialog is a child of the window and goes with it if that closes first, so it is held by a
  // pointer that turns null.
  QPointer<QDialog> dialog = new QDialog(context ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("editLocationDialog"));
  dialog->setWindowTitle(QStringLiteral("Edit Location Name"));
  auto* column = new QVBoxLayout(dialog);
  column->addWidget(new QLabel(QStringLiteral("Update location for %1 image(s)").arg(imageCount), dialog));
  column->addWidget(new QLabel(QStringLiteral("Location Name"), dialog));
  auto* field = new QLineEdit(dialog);
  field->setObjectName(QStringLiteral("locationNameField"));
  field->setPlaceholderText(QStringLiteral("Enter new location name"));
  // The heading of the group without a location is not a name to edit, so the field starts empty
  // for it.
  field->setText(currentLocation == kNoLocationLabel ? QString() : currentLocation);
  column->addWidget(field);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto* update = new QPushButton(QStringLiteral("Update"), dialog);
  update->setObjectName(QStringLiteral("updateLocation"));
  // With automatic defaults, Enter in the field would also press one of the buttons, on top of the
  // returnPressed handler below.
  update->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(update);
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog.data(), &QDialog::reject);
  QObject::connect(update, &QPushButton::clicked, dialog.data(), [dialog, field] {
    if (field->text().trimmed().isEmpty()) {
      showErrorToast(dialog, QStringLiteral("Location name cannot be empty"));
    } else {
      dialog->accept();
    }
  });
  QObject::connect(field, &QLineEdit::returnPressed, dialog.data(), [dialog, field] {
    // Enter on a blank field does nothing and shows no message, unlike the Update button.
    if (!field->text().trimmed().isEmpty()) dialog->accept();
  });
  dialog->open();
  field->setFocus();
  // Suspends the coroutine until the dialog is closed, while the rest of the window goes on
  // handling events.
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  std::optional<QString> chosen;
  // The result stays nullopt when the dialog is rejected, which callers read as cancelled. The
  // text has to be read before the dialog is deleted, as the field belongs to it.
  if (result == QDialog::Accepted) chosen = field->text().trimmed();
  dialog->deleteLater();
  co_return chosen;
}

MoveImagesLocationSheet::MoveImagesLocationSheet(const QStringList& existingLocations, int imageCount, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("moveImagesSheet"));
  const brenk::ColorScheme& scheme = brenk::currentTheme().colorScheme;
  const QString title = QStringLiteral("Move ") + imageCountText(imageCount);
  setWindowTitle(title);
  setMaximumHeight(560);
  auto* column = new QVBoxLayout(this);
  auto* heading = new QLabel(title, this);
  heading->setObjectName(QStringLiteral("moveSheetTitle"));
  heading->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 16px;"));
  column->addWidget(heading);
  column->addWidget(new QLabel(QStringLiteral("New location"), this));
  auto* row = new QHBoxLayout;
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("newLocationField"));
  field_->setPlaceholderText(QStringLiteral("Enter location name"));
  row->addWidget(field_, 1);
  auto* create = new QPushButton(QStringLiteral("Create and Move"), this);
  create->setObjectName(QStringLiteral("createAndMove"));
  create->setIcon(brenk::iconFontIcon(brenk::IconGlyph::add, scheme.onPrimary, 18));
  create->setProperty("buttonRole", QStringLiteral("filled"));
  // Enter is already handled by the field's returnPressed, so this button must not become the
  // default and submit a second time.
  create->setAutoDefault(false);
  row->addWidget(create);
  column->addLayout(row);
  connect(create, &QPushButton::clicked, this, &MoveImagesLocationSheet::submitNewLocation);
  connect(field_, &QLineEdit::returnPressed, this, &MoveImagesLocationSheet::submitNewLocation);
  // Without existing locations the heading and the list are left out, and just the field for a new
  // name is offered.
  if (!existingLocations.isEmpty()) {
    column->addWidget(new QLabel(QStringLiteral("Existing locations"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    auto* list = new QVBoxLayout(rows);
    list->setSpacing(4);
    list->setContentsMargins(0, 0, 0, 0);
    for (const QString& label : existingLocations) {
      auto* entry = new QPushButton(rows);
      entry->setObjectName(QStringLiteral("existingLocation"));
      entry->setFlat(true);
      entry->setProperty("label", label);
      entry->setIcon(brenk::iconFontIcon(label == kNoLocationLabel ? kGalleryNoLocationGlyph : kGalleryLocationGlyph,
                                         scheme.onSurfaceVariant, 18));
      // Only the visible text is cut, at 360 pixels. The click handler passes on the whole label
      // it has captured.
      entry->setText(QFontMetrics(entry->font()).elidedText(label, Qt::ElideRight, 360) + QStringLiteral("  ›"));
      entry->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
      // The label is captured by value, since the loop's reference is not valid any more when the
      // button is clicked.
      connect(entry, &QPushButton::clicked, this, [this, label] { choose(label); });
      list->addWidget(entry);
    }
    list->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
  }
}

void MoveImagesLocationSheet::submitNewLocation() {
  const QString text = field_->text().trimmed();
  // A blank name keeps the sheet open, so the user can correct it.
  if (text.isEmpty()) {
    showErrorToast(this, QStringLiteral("Location name cannot be empty"));
    return;
  }
  choose(text);
}

void MoveImagesLocationSheet::choose(const QString& label) {
  // Stored before accept, because that emits finished, and show reads the choice when it resumes.
  chosen_ = label;
  accept();
}

QCoro::Task<std::optional<QString>> MoveImagesLocationSheet::show(QWidget* context, QStringList existingLocations, int imageCount) {
  QPointer<MoveImagesLocationSheet> sheet =
      new MoveImagesLocationSheet(existingLocations, imageCount, context ? context->window() : nullptr);
  sheet->open();
  co_await qCoro(sheet.data(), &QDialog::finished);
  if (!sheet) co_return std::nullopt;
  // The result code is not consulted: chosen_ is written only in choose, just before the sheet is
  // accepted, so a dismissed sheet has no choice to return.
  std::optional<QString> chosen = sheet->chosenLocation();
  sheet->deleteLater();
  co_return chosen;
}

}  // namespace kestrova
