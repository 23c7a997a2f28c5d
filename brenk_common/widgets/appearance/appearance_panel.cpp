/*
 * Lets the user choose theme mode, accent colour and gradient, in a panel that can also be opened
 * as a popover. The panel has two views, and a switch between them throws the body away and builds
 * a new one. The main view is built from the holders, and its clicks write straight back to them.
 * The custom view edits a draft kept in the panel, which reaches the holders only when it is
 * applied. The panel signals when its view has changed and when it wants to close; the popover
 * answers by sizing and placing itself again, or by closing.
 */
#include "brenk_common/widgets/appearance/appearance_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/appearance/appearance_parts.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/see_through_window.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {

// The measures that differ between the mobile and the compact layout. sizesFor fills it by
// position, so a new or moved field needs the same change in both of its rows.
struct Sizes {
  int heading;
  int swatch;
  int swatchSpacing;
  int gridSpacing;
  double gridRadius;
  int gridCell;
  int previewHeight;
  int chip;
  double chipRadius;
  bool badgeOnError;
  int directionIcon;
};

Sizes sizesFor(bool mobile) {
  if (mobile) return {16, 32, 10, 8, AppShape::sm, 56, 100, 50, AppShape::sm, true, 18};
  return {14, 28, 8, 6, 6, 52, 80, 44, 6, false, 16};
}

QLabel* heading(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Without this the label would guess the format and could read text that looks like markup as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

}  // namespace

AppearancePanel::AppearancePanel(AppearanceHolders holders, bool mobile, QWidget* parent)
    : QWidget(parent), holders_(std::move(holders)), mobile_(mobile) {
  setObjectName(QStringLiteral("appearancePanel"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  watches_ = holders_.watch(this, [this] {
    // The custom view shows the draft and not the stored preferences, so a change in the holders
    // leaves it alone. Nothing is lost by that: going back rebuilds the main view from the
    // holders' current values.
    if (!customMode_) rebuild();
  });
  rebuild();
}

// Click handlers of widgets inside the body call this, so they must not touch those widgets after
// it returns. The builders use body_ as parent, so it has to be replaced before they run.
void AppearancePanel::rebuild() {
  QVBoxLayout* column = replaceBody(*this, body_, 10);
  if (customMode_) {
    buildCustom(column);
  } else {
    buildMain(column);
  }
  // A child added to a parent that is already visible stays hidden until it is shown.
  body_->show();
  // Sent last, when the new body is complete, because the popover measures the panel in answer to
  // it.
  emit viewChanged();
}

void AppearancePanel::buildMain(QVBoxLayout* column) {
  const Sizes sizes = sizesFor(mobile_);
  const ThemeData& theme = currentTheme();
  // While the preferences load a plain record shows (teal, no gradient).
  const UIPreferencesBase prefs = holders_.preferences().value_or(UIPreferencesBase());

  column->addWidget(heading(QStringLiteral("Appearance"), sizes.heading + 2, body_));

  // With no theme mode to be had from the holders, the whole row is left out.
  if (const std::optional<ThemeMode> current = holders_.themeMode()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const std::pair<const char*, ThemeMode> modes[] = {
        {"Light", ThemeMode::light}, {"Dark", ThemeMode::dark}, {"System", ThemeMode::system}};
    for (const auto& [label, mode] : modes) {
      auto* chip = new AppChip(QString::fromLatin1(label), body_);
      chip->setObjectName(QStringLiteral("themeMode_") + QString::fromLatin1(label));
      QFont font = chip->font();
      font.setPixelSize(12);
      chip->setFont(font);
      // setChecked() does not emit clicked, so building the view writes nothing back to the
      // holders.
      chip->setChecked(*current == mode);
      chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      // A plain copy, because before C++20 a lambda cannot capture a structured binding.
      const ThemeMode chosen = mode;
      connect(chip, &QPushButton::clicked, this, [this, chosen] { holders_.setThemeMode(chosen); });
      row->addWidget(chip, 1);
    }
    column->addLayout(row);
  }

  column->addWidget(heading(QStringLiteral("Accent Color"), sizes.heading, body_));
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(sizes.swatchSpacing);
  for (const NamedColor& entry : accentPalette()) {
    ColorSwatch::Look look;
    look.size = sizes.swatch;
    look.circle = true;
    look.selectedBorder = theme.colorScheme.onSurface;
    look.checkSize = sizes.swatch / 2;
    auto* swatch = new ColorSwatch(entry.color, look, body_);
    swatch->setObjectName(QStringLiteral("accent_") + entry.key);
    swatch->setToolTip(entry.key.left(1).toUpper() + entry.key.mid(1));
    // An accent is marked only while no gradient is in use, so a swatch and a gradient tile are
    // never both selected. Comparing rgba() ignores how each colour is stored, which comparing two
    // QColor values would not.
    swatch->setSelected(!prefs.useGradient() && prefs.accentColor().rgba() == entry.color.rgba());
    const QColor color = entry.color;
    connect(swatch, &QAbstractButton::clicked, this, [this, color] { chooseAccent(color); });
    swatches->addWidget(swatch);
  }
  swatches->addStretch(1);
  column->addLayout(swatches);

  column->addWidget(heading(QStringLiteral("Gradients"), sizes.heading, body_));
  auto* grid = new QGridLayout;
  grid->setSpacing(sizes.gridSpacing);
  const QList<const GradientConfig*> presets = GradientPresets::allPresets();
  for (int i = 0; i < presets.size(); ++i) {
    GradientTile::Look look;
    look.radius = sizes.gridRadius;
    look.selectedBorder = theme.colorScheme.onSurface;
    auto* tile = new GradientTile(*presets[i], look, body_);
    // A preset without a name is given its index, so the object names stay distinct.
    tile->setObjectName(QStringLiteral("preset_") + presets[i]->presetName().value_or(QString::number(i)));
    tile->setFixedSize(sizes.gridCell, sizes.gridCell);
    // Presets are matched by name. The test that the stored gradient has a name is needed because
    // two empty optionals compare equal, which would mark an unnamed preset for an unnamed
    // gradient.
    const bool selected = prefs.useGradient() && prefs.gradientConfig() && prefs.gradientConfig()->presetName() &&
                          prefs.gradientConfig()->presetName() == presets[i]->presetName();
    tile->setSelected(selected);
    // The handler keeps its own copy and so does not depend on the list, which is gone when this
    // method returns.
    const GradientConfig preset = *presets[i];
    connect(tile, &QAbstractButton::clicked, this, [this, preset] { choosePreset(preset); });
    // Five tiles to a row: index 7 lands in row 1, column 2.
    grid->addWidget(tile, i / 5, i % 5);
  }
  column->addLayout(grid);

  auto* customize = new QPushButton(QStringLiteral("Customize..."), body_);
  customize->setObjectName(QStringLiteral("customizeGradient"));
  setButtonKind(customize, ButtonKind::text);
  connect(customize, &QPushButton::clicked, this, &AppearancePanel::startCustom);
  column->addWidget(customize, 0, Qt::AlignRight);
}

void AppearancePanel::buildCustom(QVBoxLayout* column) {
  const Sizes sizes = sizesFor(mobile_);
  const ThemeData& theme = currentTheme();
  auto* top = new QHBoxLayout;
  auto* back = new QToolButton(body_);
  back->setObjectName(QStringLiteral("customGradientBack"));
  back->setAutoRaise(true);
  back->setIcon(iconFontIcon(0xE5C4, theme.colorScheme.onSurface, 20));
  back->setToolTip(QStringLiteral("Back"));
  connect(back, &QToolButton::clicked, this, [this] {
    // The draft is not applied. It stays in the fields, but startCustom overwrites it before the
    // custom view opens again.
    customMode_ = false;
    rebuild();
  });
  top->addWidget(back);
  top->addWidget(heading(QStringLiteral("Custom Gradient"), sizes.heading + 2, body_), 1);
  column->addLayout(top);

  auto* preview = new GradientPreview(sizes.previewHeight, mobile_ ? AppShape::sm : 8, body_);
  preview->setGradient(GradientConfig(colors_, std::nullopt, direction_).toLinearGradient());
  column->addWidget(preview);

  auto* countRow = new QHBoxLayout;
  auto* count = new QLabel(QStringLiteral("Colors (%1)").arg(colors_.size()), body_);
  count->setObjectName(QStringLiteral("gradientColorCount"));
  countRow->addWidget(count);
  countRow->addStretch(1);
  auto* hint = new QLabel(QStringLiteral("2-6 colors"), body_);
  QColor hintColor = theme.colorScheme.onSurface;
  hintColor.setAlphaF(0.7);
  // HexArgb keeps the alpha of 0.7 in the text of the colour; the default form of name() would
  // drop it.
  hint->setStyleSheet(QStringLiteral("color: %1;").arg(hintColor.name(QColor::HexArgb)));
  QFont small = hint->font();
  small.setPixelSize(12);
  hint->setFont(small);
  countRow->addWidget(hint);
  column->addLayout(countRow);

  auto* chips = new QGridLayout;
  chips->setSpacing(8);
  const int perRow = 5;
  for (int i = 0; i < colors_.size(); ++i) {
    GradientColorChip::Look look;
    look.size = sizes.chip;
    look.radius = sizes.chipRadius;
    look.badgeIcon = sizes.badgeOnError ? theme.colorScheme.onError : QColor(Qt::white);
    // The flag is true only while one colour can go and still leave kMinGradientColors. The
    // removal handler below does not count for itself, so keep the two in step.
    auto* chip = new GradientColorChip(colors_[i], colors_.size() > kMinGradientColors, look, body_);
    connect(chip, &GradientColorChip::editRequested, this, [this, i] { editColor(i); });
    // The captured index stays right because each change of the list rebuilds the chips. Removing
    // index 1 of three colours leaves two, and the former third chip is made again with index 1.
    connect(chip, &GradientColorChip::removeRequested, this, [this, i] {
      QList<QColor> next = colors_;
      next.removeAt(i);
      colors_ = next;
      rebuild();
    });
    chips->addWidget(chip, i / perRow, i % perRow);
  }
  // At the maximum the tile for adding is not built at all, so its handler needs no limit of its
  // own.
  if (colors_.size() < kMaxGradientColors) {
    auto* add = new AddColorTile(sizes.chip, sizes.chipRadius, 22, body_);
    connect(add, &QAbstractButton::clicked, this, [this] {
      QList<QColor> next = colors_;
      next.append(kNewGradientColor);
      colors_ = next;
      rebuild();
    });
    const int at = static_cast<int>(colors_.size());
    // The tile takes the cell after the last colour: with 5 colours that is row 1, column 0.
    chips->addWidget(add, at / perRow, at % perRow, Qt::AlignBottom | Qt::AlignLeft);
  }
  // Column 5 holds no chip and takes the spare width, which keeps the chips together on the left.
  chips->setColumnStretch(perRow, 1);
  column->addLayout(chips);

  column->addWidget(new QLabel(QStringLiteral("Direction"), body_));
  auto* directions = new QHBoxLayout;
  directions->setSpacing(0);
  auto* group = new QButtonGroup(body_);
  group->setExclusive(true);
  for (const DirectionChoice& choice : gradientDirectionChoices()) {
    auto* segment = new QPushButton(body_);
    segment->setObjectName(QStringLiteral("direction_") + gradientDirectionName(choice.direction));
    segment->setProperty("buttonKind", QStringLiteral("segment"));
    segment->setCheckable(true);
    segment->setChecked(choice.direction == direction_);
    segment->setIcon(iconFontIcon(choice.glyph, theme.colorScheme.onSurface, sizes.directionIcon));
    segment->setIconSize(QSize(sizes.directionIcon, sizes.directionIcon));
    segment->setToolTip(choice.tooltip);
    group->addButton(segment);
    const GradientDirection direction = choice.direction;
    // Only the preview depends on the direction, and the group moves the check mark itself, so
    // there is no rebuild here. The captured preview shares the body with this button and is
    // replaced along with it.
    connect(segment, &QPushButton::clicked, this, [this, direction, preview] {
      direction_ = direction;
      preview->setGradient(GradientConfig(colors_, std::nullopt, direction_).toLinearGradient());
    });
    directions->addWidget(segment, 1);
  }
  column->addLayout(directions);

  auto* apply = new QPushButton(QStringLiteral("Apply Custom Gradient"), body_);
  apply->setObjectName(QStringLiteral("applyCustomGradient"));
  setButtonKind(apply, ButtonKind::filled);
  connect(apply, &QPushButton::clicked, this, &AppearancePanel::applyCustom);
  column->addWidget(apply);
}

void AppearancePanel::chooseAccent(const QColor& color) {
  holders_.chooseAccent(color);
  // Asking to close comes after the choice is stored, since it may be the end of the panel.
  emit closeRequested();
}

void AppearancePanel::choosePreset(const GradientConfig& preset) {
  holders_.setGradient(preset);
  emit closeRequested();
}

void AppearancePanel::startCustom() {
  const std::optional<UIPreferencesBase> current = holders_.preferences();
  // Both missing preferences and preferences without a gradient end up as an empty optional, and
  // customGradientStart turns that into a gradient to begin with.
  const std::optional<GradientConfig> stored = current ? current->gradientConfig() : std::nullopt;
  const GradientConfig start = customGradientStart(stored);
  colors_ = start.colors();
  direction_ = start.direction();
  // The draft and the flag must be set before the rebuild, which reads them to choose and fill the
  // view.
  customMode_ = true;
  rebuild();
}

void AppearancePanel::editColor(int index) {
  if (index < 0 || index >= colors_.size()) return;
  // The panel may be destroyed while the colour is being picked, for example when its popover
  // closes, so it is watched through a QPointer.
  QPointer<AppearancePanel> self = this;
  const std::optional<QColor> picked =
      pickColor(this, colors_[index], QStringLiteral("Choose Color"), QStringLiteral("Select"));
  // The order matters: self is tested first, because colors_ cannot be read once the panel is
  // gone. An empty result leaves the draft as it is, and the index is tested again in case the
  // list became shorter meanwhile.
  if (!self || !picked || index >= colors_.size()) return;
  QList<QColor> next = colors_;
  next[index] = *picked;
  colors_ = next;
  rebuild();
}

void AppearancePanel::applyCustom() {
  holders_.setGradient(GradientConfig(colors_, std::nullopt, direction_));
  emit closeRequested();
}


// The returned frame deletes itself when it closes, as a popup does on a click outside it, so a
// caller that keeps the pointer needs a QPointer. The place function gets the size of the frame
// and returns the position for it; it must not be empty, and it runs again after each change of
// view.
QFrame* openAppearancePopover(QWidget* anchor, AppearanceHolders holders, std::function<QPoint(const QSize& size)> place) {
  auto* frame = new QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  setUpSeeThroughWindow(frame, roundedWindowShape(12));
  frame->setObjectName(QStringLiteral("appearancePopover"));
  // The rounded card is a child of the window: a translucent window leaves its own style-sheet
  // background unpainted.
  auto* card = new QFrame(frame);
  card->setObjectName(QStringLiteral("appearanceCard"));
  const ThemeData& theme = currentTheme();
  // The selector names the card itself: a bare QFrame rule would also reach the labels inside,
  // since QLabel is a QFrame, and give each a border.
  card->setStyleSheet(QStringLiteral("QFrame#appearanceCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                          .arg(theme.colorScheme.surfaceContainerLow.name(), theme.colorScheme.outlineVariant.name()));
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 16, 16, 16);
  auto* panel = new AppearancePanel(std::move(holders), false, card);
  layout->addWidget(panel);
  auto placeFrame = [frame, panel, place = std::move(place)] {
    // The width is fixed first so that adjustSize() finds the height for that width; only then is
    // the size final and the position can be worked out from it.
    frame->setFixedWidth(panel->popoverWidth());
    frame->adjustSize();
    frame->move(place(frame->size()));
  };
  QObject::connect(panel, &AppearancePanel::viewChanged, frame, placeFrame);
  QObject::connect(panel, &AppearancePanel::closeRequested, frame, &QFrame::close);
  // The panel sent its first viewChanged from its constructor, before the connection above
  // existed, so the first placing is done by hand, and before show() so that the frame does not
  // jump.
  placeFrame();
  frame->show();
  return frame;
}

}  // namespace brenk
