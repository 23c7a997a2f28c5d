/*
 * Shows one photo large in a modal, frameless dialog laid over the host window, with the damage
 * tags above the viewer. Controller state arrives in follow, which rebuilds the tags and refills
 * the viewer only when the damage items or the selection changed. User actions travel the other
 * way, through the callbacks in inputs_, so the host does the editing, deleting and switching. Box
 * mode belongs to the dialog: the toggle, a finished box and the exit operation handed to the host
 * all change it through setBoxMode.
 */
#include "kestrova/screens/assessments/widgets/enlarged_main_content_dialog.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/handlers/data_converter.h"
#include "kestrova/screens/assessments/widgets/damage_tags.h"
#include "kestrova/screens/assessments/widgets/image_viewer.h"
#include "kestrova/services/providers/assessment_detail_provider.h"

namespace kestrova {

namespace {

constexpr char16_t kEnlargedMinimizeGlyph = 0xE5D1;  // fullscreen exit
constexpr char16_t kEnlargedCloseGlyph = 0xE5CD;     // close

QToolButton* enlargedIconButton(const QString& name, const QString& tooltip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(tooltip);
  button->setIconSize(QSize(22, 22));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Compares the items themselves position by position, not their contents. A new order counts as a
// change, as it must, because a tag refers to its item by index.
bool sameEnlargedItems(const QList<DamageItemPtr>& a, const QList<DamageItemPtr>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

EnlargedMainContentDialog::EnlargedMainContentDialog(brenk::ProviderContainer& container,
                                                     EnlargedMainContentInputs inputs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), container_(container), inputs_(std::move(inputs)) {
  setObjectName(QStringLiteral("enlargedMainContentDialog"));
  setModal(true);
  setWindowTitle(inputs_.title.value_or(QStringLiteral("Selected Image")));
  const brenk::ThemeData& theme = brenk::currentTheme();
  const brenk::ColorScheme& scheme = theme.colorScheme;
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, scheme.surface);
  setPalette(palette);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("enlargedHeader"));
  header->setAutoFillBackground(true);
  QPalette headerPalette = header->palette();
  headerPalette.setColor(QPalette::Window, scheme.surface);
  header->setPalette(headerPalette);
  auto* shadow = new QGraphicsDropShadowEffect(header);
  shadow->setBlurRadius(8);
  shadow->setOffset(0, 1);
  shadow->setColor(QColor(0, 0, 0, 40));
  header->setGraphicsEffect(shadow);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 8, 12, 8);
  headerRow->setSpacing(8);
  minimize_ = enlargedIconButton(QStringLiteral("enlargedMinimize"), QStringLiteral("Minimize"), header);
  minimize_->setAutoRaise(true);
  minimize_->setIcon(brenk::iconFontIcon(kEnlargedMinimizeGlyph, scheme.onSurface, 22));
  // Minimize and Close both reject the dialog, so the host sees the same result from either.
  connect(minimize_, &QToolButton::clicked, this, &QDialog::reject);
  headerRow->addWidget(minimize_);
  headerRow->addWidget(photoViewTitle(inputs_.title, inputs_.isProcessing, header), 1);
  boxToggle_ = enlargedIconButton(QStringLiteral("enlargedBoxModeToggle"), QString(), header);
  connect(boxToggle_, &QToolButton::clicked, this, [this] { setBoxMode(!boxMode_); });
  headerRow->addWidget(boxToggle_);
  close_ = enlargedIconButton(QStringLiteral("enlargedClose"), QStringLiteral("Close"), header);
  close_->setIcon(brenk::iconFontIcon(kEnlargedCloseGlyph, scheme.error, 22));
  QColor tint = scheme.error;
  tint.setAlphaF(0.12);
  // HexArgb keeps the alpha in the colour text; the default format of name() would drop it and
  // give a solid button.
  close_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; padding: 6px; }")
                            .arg(tint.name(QColor::HexArgb)));
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  headerRow->addWidget(close_);
  column->addWidget(header);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 12, 0, 12);
  auto* card = new brenk::AppCard(this);
  card->setObjectName(QStringLiteral("enlargedCard"));
  card->setPadding(QMargins(12, 12, 12, 12));
  card_ = card;
  tagsSlot_ = new QVBoxLayout;
  tagsSlot_->setContentsMargins(0, 0, 0, 0);
  card->contentLayout()->addLayout(tagsSlot_);
  auto* divider = new QFrame(card);
  divider->setFrameShape(QFrame::HLine);
  divider->setObjectName(QStringLiteral("enlargedDivider"));
  card->contentLayout()->addWidget(divider);
  viewer_ = new ImageViewer(card);
  card->contentLayout()->addWidget(viewer_, 1);
  // Equal stretches on both sides centre the card, whose width resizeEvent fixes.
  body->addStretch(1);
  body->addWidget(card);
  body->addStretch(1);
  column->addLayout(body, 1);

  styleBoxModeToggle(boxToggle_, false, true);
  images_ = container_.read(assessmentDetailControllerProvider(inputs_.assessmentId)).images;
  // Subscribed only after the card, tag slot and viewer exist, because follow fills all three.
  stateHold_ = container_.listen(
      assessmentDetailControllerProvider(inputs_.assessmentId), this,
      [this](const AssessmentDetailState& state) { follow(state); }, true);
  fitToHost();
}

EnlargedMainContentDialog::~EnlargedMainContentDialog() = default;

// Called for states of every kind, including ones that only concern uploads, so it returns early
// unless something shown here differs. That spares the tag row and viewer a needless rebuild.
void EnlargedMainContentDialog::follow(const AssessmentDetailState& state) {
  // Stored ahead of the early return, so handleDamageTagSelection looks photos up in the latest
  // list even when the tags stay as they are.
  images_ = state.images;
  // A null tags_ forces the first build, even if the state has no damage items and would otherwise
  // compare equal.
  const bool changed = !tags_ || !sameEnlargedItems(state.damageItems, damageItems_) ||
                       state.selectedDamageItem != selectedDamageItem_;
  if (!changed) return;
  damageItems_ = state.damageItems;
  selectedDamageItem_ = state.selectedDamageItem;
  refreshTags();
  refreshViewer();
}

void EnlargedMainContentDialog::refreshTags() {
  // The old row is hidden at once so that it takes no room beside its successor. Its deletion is
  // deferred because a click on one of its own tags can lead to this rebuild while its handler is
  // still running.
  if (tags_) {
    tags_->hide();
    tags_->deleteLater();
  }
  const QList<DamageTag> tags = DataConverter::convertToDamageTagList(damageItems_);
  DamageTagAction edit;
  // Without a host handler the edit action stays empty, so DamageTags can tell that editing is not
  // offered. Details and delete are always passed and check for their handler when invoked.
  if (inputs_.onDamageTagEdit) edit = [this](const DamageTag& tag) { inputs_.onDamageTagEdit(tag); };
  tags_ = new DamageTags(
      tags, DataConverter::getSelectedDamageTag(selectedDamageItem_, damageItems_),
      [this](const DamageTag& tag) { handleDamageTagSelection(tag); },
      [this](const DamageTag& tag) {
        if (inputs_.onDamageTagDetails) inputs_.onDamageTagDetails(tag);
      },
      edit,
      [this](const DamageTag& tag) {
        if (inputs_.onDamageTagDelete) inputs_.onDamageTagDelete(tag);
      },
      card_);
  tags_->setObjectName(QStringLiteral("enlargedDamageTags"));
  tagsSlot_->addWidget(tags_);
}

// The tag row lists the damage of the whole assessment, but the viewer gets only what lies on the
// shown photo. With items 0 and 2 on the shown photo and 1 on another, it receives 0 and 2.
void EnlargedMainContentDialog::refreshViewer() {
  const QString shownId = inputs_.selectedImage ? inputs_.selectedImage->id : QString();
  ImageViewerInputs viewer;
  viewer.imageData = inputs_.imageData;
  viewer.onAuthenticityPressed = inputs_.onAuthenticityPressed;
  viewer.image = inputs_.selectedImage;
  for (const DamageItemPtr& item : damageItems_) {
    if (item && item->assessmentImage && item->assessmentImage->id == shownId) viewer.damageItems << item;
  }
  // A selection on another photo is passed as null, so the viewer is not given an active item
  // missing from its list. In the example above, selecting item 1 does this.
  const bool activeHere = !selectedDamageItem_ ||
                          (selectedDamageItem_->assessmentImage && selectedDamageItem_->assessmentImage->id == shownId);
  viewer.selectedDamageItem = activeHere ? selectedDamageItem_ : nullptr;
  viewer.onDamageItemChanged = inputs_.onDamageItemChanged;
  // New boxes pass through this dialog first, so that box mode ends before the host hears of them.
  viewer.onNewDamageBox = [this](QList<double> box) { handleNewDamageBox(std::move(box)); };
  viewer.boxMode = boxMode_;
  viewer_->setInputs(std::move(viewer));
}

// The one place where the mode changes, which keeps the button and the viewer in step. Setting the
// current value again does nothing.
void EnlargedMainContentDialog::setBoxMode(bool on) {
  if (boxMode_ == on) return;
  boxMode_ = on;
  styleBoxModeToggle(boxToggle_, boxMode_, true);
  refreshViewer();
}

// This is what the host calls through the registered operation, possibly when the dialog is hidden
// or box mode is already off; both cases are ignored.
void EnlargedMainContentDialog::exitBoxMode() {
  if (!boxMode_ || !isVisible()) return;
  setBoxMode(false);
}

void EnlargedMainContentDialog::handleNewDamageBox(QList<double> box) {
  // Off first, so that the input dialog opened for the box finds the view out of box mode.
  setBoxMode(false);
  if (inputs_.onNewDamageBox) inputs_.onNewDamageBox(std::move(box));
}

void EnlargedMainContentDialog::handleDamageTagSelection(const DamageTag& tag) {
  // The index is a position in damageItems_. One out of range skips the photo switch, but the
  // selection is still reported below.
  if (tag.index >= 0 && tag.index < damageItems_.size()) {
    const DamageItemPtr& item = damageItems_[tag.index];
    const QString shownId = inputs_.selectedImage ? inputs_.selectedImage->id : QString();
    if (item && item->assessmentImage && item->assessmentImage->id != shownId && inputs_.onSwitchImage) {
      // Prefers the controller's current entry with the same id, and falls back to the image
      // attached to the damage item if the list has none.
      ImagePtr target = item->assessmentImage;
      for (const ImagePtr& image : images_) {
        if (image && image->id == target->id) target = image;
      }
      // The switch is not awaited, so onDamageTagSelected may run before it has finished.
      brenk::spawn(inputs_.onSwitchImage(target));
    }
  }
  if (inputs_.onDamageTagSelected) inputs_.onDamageTagSelected(tag);
}

void EnlargedMainContentDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Fitted again on every show, since the host may have moved or been resized since construction.
  fitToHost();
  if (registered_) return;
  // Set before the timer fires, so a second show in the meantime does not register twice.
  registered_ = true;
  // Once the first frame is up the host's exit operation is this view's; after the view is
  // gone the operation does nothing.
  QPointer<EnlargedMainContentDialog> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->inputs_.onRegisterExitBoxMode) return;
    self->inputs_.onRegisterExitBoxMode([self] {
      if (self) self->exitBoxMode();
    });
  });
}

void EnlargedMainContentDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The card takes 95 percent of the width but at least 200 pixels: a 1200-pixel dialog gives
  // 1140, leaving 30 on each side.
  card_->setFixedWidth(qMax(200, qRound(width() * 0.95)));
}

// Uses the parent's top-level window, whose geometry is in screen coordinates like the dialog's
// own. Without a parent the dialog keeps its size and position.
void EnlargedMainContentDialog::fitToHost() {
  QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  if (host && host != this) setGeometry(host->geometry());
}

}  // namespace kestrova
