/*
 * Builds the full appearance settings page from a copy of the preferences and reports choices
 * through callbacks instead of storing them. Data runs in a circle: setPreferences copies the
 * values and rebuilds the sections, a choice calls a callback, and the page follows fully once its
 * owner calls setPreferences again. Each rebuild makes the sections anew, except the custom
 * gradient builder, which is moved from the old body into the new one while the gradient is on.
 * That builder has working colours of its own, which leave it only through its apply button.
 */
#include "brenk_common/widgets/appearance/appearance_settings_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/appearance/appearance_parts.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/themed_glyph.h"

namespace brenk {

namespace {

QLabel* textAppearanceSettingsPanel(const QString& value, int px, int weight, QWidget* parent, double alpha = 1.0) {
  auto* label = new QLabel(value, parent);
  // Plain text keeps Qt from taking a value for rich text and interpreting markup in it.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(px);
  font.setWeight(static_cast<QFont::Weight>(weight));
  label->setFont(font);
  // A dimmed label takes on-surface as it is when the label is made. The HexArgb form is needed to
  // carry the alpha into the style sheet, as the plain colour name would drop it.
  if (alpha < 1.0) {
    QColor c = currentTheme().colorScheme.onSurface;
    c.setAlphaF(alpha);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name(QColor::HexArgb)));
  }
  return label;
}

// The title (titleMedium, 600), 12 units, then the child.
QWidget* section(const QString& title, QWidget* child, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("section_") + title);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(textAppearanceSettingsPanel(title, static_cast<int>(currentTheme().textTheme.titleMedium.fontSize),
                                                QFont::DemiBold, box));
  // The child may arrive with another parent or with none. From here on the section owns it and it
  // is destroyed with the section.
  child->setParent(box);
  column->addWidget(child);
  return box;
}

// A single-choice segmented row of icon-and-text segments.
QWidget* segments(const QList<std::tuple<QString, char16_t, bool>>& items, std::function<void(int)> onChosen,
                  QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The button ids are positions in `items`, which the callers map back to their values, so the
  // order of the list matters.
  auto* group = new QButtonGroup(row);
  group->setExclusive(true);
  for (int i = 0; i < items.size(); ++i) {
    const auto& [label, glyph, selected] = items[i];
    auto* button = new QPushButton(label, row);
    button->setObjectName(QStringLiteral("segment_") + label);
    button->setProperty("buttonKind", QStringLiteral("segment"));
    button->setCheckable(true);
    button->setChecked(selected);
    // A zero glyph leaves the segment with text only.
    if (glyph) setThemedGlyph(button, glyph, &ColorScheme::onSurface, 18);
    group->addButton(button, i);
    layout->addWidget(button, 1);
  }
  // idClicked comes from clicks and not from setChecked, so marking the initial segment above
  // reports nothing. A click on the segment already chosen is reported as well. `onChosen` is
  // called without a test, so it must hold a function; the callers pass lambdas that test their
  // own callback.
  QObject::connect(group, &QButtonGroup::idClicked, row, [onChosen](int id) { onChosen(id); });
  return row;
}

}  // namespace

// Rounds each channel from the range 0 to 1 back to 0 to 255 and writes it as two upper-case hex
// digits with a leading zero. The palette's teal gives 0, 150 and 136, and so #009688. Alpha is
// left out, so colours that differ only in alpha give the same text.
QString formatColorToHex(const QColor& color) {
  auto channel = [](double v) { return QStringLiteral("%1").arg(qRound(v * 255), 2, 16, QLatin1Char('0')).toUpper(); };
  return QStringLiteral("#") + channel(color.redF()) + channel(color.greenF()) + channel(color.blueF());
}

// The initial button is checked before its toggled signal is connected, so building the selector
// reports nothing. A change from Light to Dark toggles two buttons, one off and one on, and only
// the one going on reaches `onChanged`, so each change is reported once.
ThemeModeSelector::ThemeModeSelector(ThemeMode mode, std::function<void(ThemeMode)> onChanged, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("themeModeSelector"));
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
  layout_->setContentsMargins(0, 0, 0, 0);
  auto* group = new QButtonGroup(this);
  const std::pair<const char*, ThemeMode> modes[] = {
      {"Light", ThemeMode::light}, {"Dark", ThemeMode::dark}, {"System", ThemeMode::system}};
  for (const auto& [label, value] : modes) {
    auto* radio = new QRadioButton(QString::fromLatin1(label), this);
    radio->setObjectName(QStringLiteral("themeMode_") + QString::fromLatin1(label));
    radio->setChecked(value == mode);
    group->addButton(radio);
    layout_->addWidget(radio, 1);
    const ThemeMode chosen = value;
    connect(radio, &QRadioButton::toggled, this, [onChanged, chosen](bool on) {
      if (on && onChanged) onChanged(chosen);
    });
  }
}

// The choices sit side by side from a width of 600 and are stacked below that, so 599 gives a
// column.
void ThemeModeSelector::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  row_ = event->size().width() >= 600;
  layout_->setDirection(row_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Shows one colour for its whole life: the square, the hex text and the starting colour of the
// dialog all come from `current`. A choice only calls `onChanged`; the panel shows the new colour
// by building a new picker.
AccentColorPicker::AccentColorPicker(QColor current, std::function<void(QColor)> onChanged, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("accentColorPicker"));
  const ColorScheme& scheme = currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* top = new QHBoxLayout;
  ColorSwatch::Look square;
  square.size = 48;
  square.circle = false;
  square.radius = AppShape::sm;
  square.border = scheme.outline;
  top->addWidget(new ColorSwatch(current, square, this));
  auto* texts = new QVBoxLayout;
  texts->addWidget(textAppearanceSettingsPanel(QStringLiteral("Current Color"), 14, QFont::Medium, this));
  QLabel* hex = textAppearanceSettingsPanel(formatColorToHex(current), 12, QFont::Normal, this, 0.7);
  hex->setObjectName(QStringLiteral("accentHex"));
  texts->addWidget(hex);
  top->addLayout(texts, 1);
  auto* change = new QPushButton(QStringLiteral("Change Color"), this);
  change->setObjectName(QStringLiteral("changeAccentColor"));
  connect(change, &QPushButton::clicked, this, [this, current, onChanged] {
    // Cancelling gives no colour, and `onChanged` is then not called.
    if (const auto picked = pickColor(this, current, QStringLiteral("Choose Accent Color"), QStringLiteral("Apply"))) {
      onChanged(*picked);
    }
  });
  top->addWidget(change);
  column->addLayout(top);
  column->addWidget(textAppearanceSettingsPanel(QStringLiteral("Quick Picks"), 14, QFont::Medium, this));
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(12);
  for (const NamedColor& entry : accentPalette()) {
    ColorSwatch::Look look;
    look.size = 40;
    look.circle = false;
    look.radius = AppShape::sm;
    look.selectedBorder = scheme.primary;
    // Unselected quick picks get the outline at half strength, while the square of the current
    // colour above has it in full.
    QColor faint = scheme.outline;
    faint.setAlphaF(0.5);
    look.border = faint;
    look.checkSize = 20;
    auto* swatch = new ColorSwatch(entry.color, look, this);
    swatch->setObjectName(QStringLiteral("quickPick_") + entry.key);
    // Makes the tooltip from the key by raising its first letter, so teal becomes Teal.
    swatch->setToolTip(entry.key.left(1).toUpper() + entry.key.mid(1));
    // rgb() leaves alpha out of the comparison, so a translucent accent still marks its palette
    // colour. An accent outside the palette marks none.
    swatch->setSelected(entry.color.rgb() == current.rgb());
    const QColor color = entry.color;
    connect(swatch, &QAbstractButton::clicked, this, [onChanged, color] { onChanged(color); });
    swatches->addWidget(swatch);
  }
  swatches->addStretch(1);
  column->addLayout(swatches);
}

GradientPresetGrid::GradientPresetGrid(std::optional<QString> currentPreset,
                                       std::function<void(GradientConfig)> onSelected, int columns, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("gradientPresetGrid"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(8);
  const QList<const GradientConfig*> presets = GradientPresets::allPresets();
  for (int i = 0; i < presets.size(); ++i) {
    GradientTile::Look look;
    look.radius = AppShape::md;
    look.selectedBorder = currentTheme().colorScheme.primary;
    look.selectedBorderWidth = 3;
    look.glow = true;
    look.cornerCheck = true;
    look.nameStrip = true;
    auto* tile = new GradientTile(*presets[i], look, this);
    tile->setObjectName(QStringLiteral("presetTile"));
    tile->setMinimumSize(72, 72);
    // Both names are optional and two absent ones compare equal, so the first test keeps a missing
    // current preset from marking a tile that has no name.
    tile->setSelected(currentPreset && presets[i]->presetName() == currentPreset);
    // The click handler holds its own copy, so it does not depend on the list of pointers, which
    // ends with this constructor.
    const GradientConfig preset = *presets[i];
    connect(tile, &QAbstractButton::clicked, this, [onSelected, preset] { onSelected(preset); });
    // Fills the grid row by row: with 5 columns the tile with index 7 goes to row 1, column 2.
    // `columns` must not be zero.
    grid->addWidget(tile, i / columns, i % columns);
  }
}

CustomGradientBuilder::CustomGradientBuilder(std::optional<GradientConfig> gradient,
                                             std::function<void(GradientConfig)> onApply, QString applyLabel,
                                             QWidget* parent)
    : QWidget(parent), onApply_(std::move(onApply)), applyLabel_(std::move(applyLabel)) {
  setObjectName(QStringLiteral("customGradientBuilder"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Remembers the gradient last handed in, apart from the working colours, so that setGradient can
  // tell a real change from a repeat.
  source_ = gradient;
  initFromGradient(gradient);
  rebuild();
}

void CustomGradientBuilder::setGradient(std::optional<GradientConfig> gradient) {
  // A repeat of the same gradient, as when some other preference changed, leaves the edits alone.
  // The comparison is with the gradient last handed in and not with the working colours, so a
  // gradient just applied counts as new when it comes back, and the colours are then reset to the
  // same ones.
  if (gradient == source_) return;
  source_ = gradient;
  initFromGradient(gradient);  // unapplied edits are dropped
  rebuild();
}

// A preset is not opened for editing. Choosing a preset tile therefore puts the default pair of
// colours in place of the working ones once the preset arrives through setGradient.
void CustomGradientBuilder::initFromGradient(const std::optional<GradientConfig>& gradient) {
  const GradientConfig start = customGradientStart(gradient);
  colors_ = start.colors();
  direction_ = start.direction();
}

// The parts below the header exist only while expanded, so a toggle rebuilds the body. Colours and
// direction are members and survive it.
void CustomGradientBuilder::setExpanded(bool expanded) {
  expanded_ = expanded;
  rebuild();
}

// The picker can let other events run before it returns, and these may destroy the builder or give
// it fewer colours. Hence the guarded pointer, tested before a member is touched, and the second
// look at the index: index 4 is ignored if only two colours are left.
void CustomGradientBuilder::pickColor(int index) {
  QPointer<CustomGradientBuilder> self = this;
  const auto picked = brenk::pickColor(this, colors_.value(index), QStringLiteral("Choose Color"), QStringLiteral("Select"));
  if (!self || !picked || index >= colors_.size()) return;
  QList<QColor> next = colors_;
  next[index] = *picked;
  colors_ = next;
  rebuild();
}

// Builds the whole body anew from the members, so a handler changes the members first and then
// calls this. Such handlers run on clicks in the very body being replaced, so the old body must
// not be destroyed while their signal is still being delivered.
void CustomGradientBuilder::rebuild() {
  QVBoxLayout* column = brenk::replaceBody(*this, body_, 24);
  auto* header = new QToolButton(body_);
  header->setObjectName(QStringLiteral("customBuilderHeader"));
  header->setAutoRaise(true);
  header->setToolButtonStyle(Qt::ToolButtonTextOnly);
  header->setText(QStringLiteral("Custom Gradient Builder\nAdvanced: Create your own gradient"));
  header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(header, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  column->addWidget(header);
  if (expanded_) {
    auto* previewBox = new QVBoxLayout;
    previewBox->addWidget(textAppearanceSettingsPanel(QStringLiteral("Preview"), 14, QFont::Medium, body_));
    auto* preview = new GradientPreview(150, AppShape::md, body_);
    preview->setGradient(GradientConfig(colors_, std::nullopt, direction_).toLinearGradient());
    previewBox->addWidget(preview);
    column->addLayout(previewBox);

    auto* colorsBox = new QVBoxLayout;
    auto* countRow = new QHBoxLayout;
    QLabel* count =
        textAppearanceSettingsPanel(QStringLiteral("Colors (%1)").arg(colors_.size()), 14, QFont::Medium, body_);
    count->setObjectName(QStringLiteral("builderColorCount"));
    countRow->addWidget(count);
    countRow->addStretch(1);
    // This text repeats kMinGradientColors and kMaxGradientColors by hand and has to change along
    // with them.
    countRow->addWidget(textAppearanceSettingsPanel(QStringLiteral("2-6 colors"), 12, QFont::Normal, body_, 0.7));
    colorsBox->addLayout(countRow);
    auto* chips = new FlowLayout(12);
    for (int i = 0; i < colors_.size(); ++i) {
      GradientColorChip::Look look;
      look.size = 60;
      look.radius = AppShape::sm;
      look.badgeOverlap = 8;
      look.badgeSize = 22;
      look.badgeBorder = 2;
      look.editIcon = 20;
      // Remove badges appear only above the minimum. With three colours each chip has one; after a
      // removal the rebuild makes two chips without badges, so removing stops at two.
      auto* chip = new GradientColorChip(colors_[i], colors_.size() > kMinGradientColors, look, body_);
      // The captured index stays right because the chips are rebuilt whenever the list of colours
      // changes.
      connect(chip, &GradientColorChip::editRequested, this, [this, i] { pickColor(i); });
      connect(chip, &GradientColorChip::removeRequested, this, [this, i] {
        QList<QColor> next = colors_;
        next.removeAt(i);
        colors_ = next;
        rebuild();
      });
      chips->addWidget(chip);
    }
    // At six colours the add tile is not built, which is what stops further adding.
    if (colors_.size() < kMaxGradientColors) {
      auto* add = new AddColorTile(60, AppShape::sm, 28, body_);
      connect(add, &QAbstractButton::clicked, this, [this] {
        QList<QColor> next = colors_;
        next.append(kNewGradientColor);
        colors_ = next;
        rebuild();
      });
      chips->addWidget(add);
    }
    colorsBox->addLayout(chips);
    column->addLayout(colorsBox);

    auto* directionBox = new QVBoxLayout;
    directionBox->addWidget(textAppearanceSettingsPanel(QStringLiteral("Direction"), 14, QFont::Medium, body_));
    auto* directions = new QHBoxLayout;
    directions->setSpacing(0);
    // A button group is exclusive by default, so checking one direction unchecks the previous one.
    auto* group = new QButtonGroup(body_);
    for (const DirectionChoice& choice : gradientDirectionChoices()) {
      auto* segment = new QPushButton(body_);
      segment->setObjectName(QStringLiteral("builderDirection_") + gradientDirectionName(choice.direction));
      segment->setProperty("buttonKind", QStringLiteral("segment"));
      segment->setCheckable(true);
      segment->setChecked(choice.direction == direction_);
      setThemedGlyph(segment, choice.glyph, &ColorScheme::onSurface, 18);
      segment->setToolTip(choice.tooltip);
      group->addButton(segment);
      const GradientDirection direction = choice.direction;
      // The direction affects only the preview here, so that is updated in place without a
      // rebuild. The preview and the segments have the same body as parent, so they are replaced
      // together and the captured pointer matches the segment's own body.
      connect(segment, &QPushButton::clicked, this, [this, direction, preview] {
        direction_ = direction;
        preview->setGradient(GradientConfig(colors_, std::nullopt, direction_).toLinearGradient());
      });
      directions->addWidget(segment, 1);
    }
    directionBox->addLayout(directions);
    column->addLayout(directionBox);

    auto* apply = new QPushButton(applyLabel_, body_);
    apply->setObjectName(QStringLiteral("builderApply"));
    setButtonKind(apply, ButtonKind::filled);
    apply->setMinimumHeight(48);
    // The result carries no preset name, so customGradientStart takes it up again with its own
    // colours if it is handed back.
    connect(apply, &QPushButton::clicked, this, [this] {
      if (onApply_) onApply_(GradientConfig(colors_, std::nullopt, direction_));
    });
    column->addWidget(apply);
  }
  // A widget made under a parent that is already visible stays hidden until it is shown.
  body_->show();
}

// The callbacks must be in place before setPreferences runs, because that builds the sections and
// copies the theme-mode callback into its selector.
AppearanceSettingsPanel::AppearanceSettingsPanel(const UIPreferencesBase& preferences, Callbacks callbacks,
                                                 QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
  setObjectName(QStringLiteral("appearanceSettingsPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setPreferences(preferences);
}

// Takes all the values first and then rebuilds once. This calls no callback, since the controls
// set their initial state before connecting or react to clicks alone, so answering a callback with
// this method does not start a loop.
void AppearanceSettingsPanel::setPreferences(const UIPreferencesBase& preferences) {
  themeMode_ = preferences.themeMode();
  style_ = preferences.appStyle();
  useGradient_ = preferences.useGradient();
  gradient_ = preferences.gradientConfig();
  accent_ = preferences.accentColor();
  rebuild();
}

void AppearanceSettingsPanel::rebuild() {
  if (builder_) builder_->setParent(this);  // kept across rebuilds, with its unapplied edits
  // The old body goes with the widgets still in it. That is why the builder is moved out to the
  // panel first; with the gradient on, it is put into the new gradient box further down.
  QVBoxLayout* column = brenk::replaceBody(*this, body_, 24);
  column->addWidget(section(QStringLiteral("Theme"), new ThemeModeSelector(themeMode_, callbacks_.themeMode), body_));
  // The order here must match the `chosen` array in the handler below, since a click gives only
  // the position: Velvet is segment 2 and chosen[2] is neumorphic.
  const std::pair<AppStyle, std::pair<const char*, char16_t>> styles[] = {
      {AppStyle::material, {"Aurora", 0xE65F}},
      {AppStyle::cupertino, {"Crystal", 0xEAD5}},
      {AppStyle::neumorphic, {"Velvet", 0xEB4C}}};
  QList<std::tuple<QString, char16_t, bool>> styleItems;
  for (const auto& [style, look] : styles) styleItems.append({QString::fromLatin1(look.first), look.second, style == style_});
  column->addWidget(section(QStringLiteral("Style"), segments(styleItems, [this](int i) {
                                                        const AppStyle chosen[] = {AppStyle::material, AppStyle::cupertino,
                                                                                   AppStyle::neumorphic};
                                                        if (callbacks_.style) callbacks_.style(chosen[i]);
                                                      }, body_),
                            body_));
  column->addWidget(section(QStringLiteral("Color Mode"),
                            segments({{QStringLiteral("Single Color"), 0xE3B7, !useGradient_},
                                      {QStringLiteral("Gradient"), 0xE3E9, useGradient_}},
                                     [this](int i) {
                                       // Id 1 is the gradient segment. `useGradient_` is not
                                       // changed here; the sections below switch when
                                       // setPreferences brings the new value.
                                       if (callbacks_.useGradient) callbacks_.useGradient(i == 1);
                                     },
                                     body_),
                            body_));
  if (useGradient_) {
    auto* gradientBox = new QWidget(body_);
    auto* box = new QVBoxLayout(gradientBox);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    box->addWidget(textAppearanceSettingsPanel(QStringLiteral("Preset Gradients"), 14, QFont::DemiBold, gradientBox));
    // When there is no gradient, or it has no preset name, no tile is marked.
    box->addWidget(new GradientPresetGrid(gradient_ ? gradient_->presetName() : std::nullopt,
                                          [this](GradientConfig g) {
                                            if (callbacks_.gradient) callbacks_.gradient(std::move(g));
                                          },
                                          5, gradientBox));
    // The builder is made on the first rebuild with the gradient on and reused after that, which
    // keeps its expanded state and, while the stored gradient stays the same, its edits.
    if (!builder_) {
      builder_ = new CustomGradientBuilder(gradient_, [this](GradientConfig g) {
        if (callbacks_.gradient) callbacks_.gradient(std::move(g));
      }, QStringLiteral("Apply Custom Gradient"), this);
    } else {
      builder_->setGradient(gradient_);
    }
    builder_->setParent(gradientBox);
    box->addWidget(builder_);
    column->addWidget(section(QStringLiteral("Gradient Style"), gradientBox, body_));
  } else {
    if (builder_) {
      // Turning the gradient off ends the builder together with its edits. deleteLater puts the
      // deletion off to the event loop, in case a handler of the builder itself led here, and the
      // pointer is cleared at once so that a later rebuild makes a new one.
      builder_->deleteLater();
      builder_ = nullptr;
    }
    column->addWidget(section(QStringLiteral("Accent Color"), new AccentColorPicker(accent_, [this](QColor c) {
                                if (callbacks_.accentColor) callbacks_.accentColor(c);
                              }), body_));
  }
  // Takes up spare height so that the sections stay together at the top.
  column->addStretch(1);
  body_->show();
}

}  // namespace brenk
