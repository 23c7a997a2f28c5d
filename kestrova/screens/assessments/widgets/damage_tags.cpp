/*
 * Builds the compact cards that show damage items and the wrapping container that holds them.
 * DamageTags makes one card per tag and gives each the same callbacks; a card keeps its own copy
 * of the tag and passes that copy back when the card or one of its icons is clicked. Which icons a
 * card gets depends on which callbacks are non-empty. Colours are read from the current theme
 * while a card is built and written into its style sheets and icons, so nothing here recolours a
 * card later, and a changed tag needs a new card.
 */
#include "kestrova/screens/assessments/widgets/damage_tags.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/elided_label.h"
#include "brenk_common/widgets/flow_layout.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/uid_label.h"

namespace kestrova {

namespace {

constexpr char16_t kTagDetailsGlyph = 0xE88E;  // info
constexpr int kTagIconSize = 16;

QToolButton* tagIconButton(const char* name, char16_t glyph, const QColor& color, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setToolTip(tip);
  button->setIcon(brenk::iconFontIcon(glyph, color, kTagIconSize));
  button->setIconSize(QSize(kTagIconSize, kTagIconSize));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Styles the label it is given and returns the same pointer, so a plain QLabel and an ElidedLabel
// can share the look inside one expression. The font shrinks to nine tenths: 10 pt becomes 9 pt,
// and a font of 12 pixels becomes qRound(10.8) = 11. The pixel branch never goes below 1, because
// Qt rejects a pixel size of zero.
QLabel* tagMutedText(QLabel* label, const QString& text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  QFont small = label->font();
  // The theme may size fonts in pixels, which leaves no point size to scale.
  if (small.pointSizeF() > 0) small.setPointSizeF(small.pointSizeF() * 0.9);
  else small.setPixelSize(qMax(1, qRound(small.pixelSize() * 0.9)));
  label->setFont(small);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(brenk::currentTheme().colorScheme.onSurfaceVariant)));
  return label;
}

}  // namespace

// An item without a payout type takes the muted foreground, or the normal foreground when the
// theme leaves the muted colour unset. Any type other than sudden gets the warning colour, so a
// new enum value would look like GRADUAL here and in policyPayoutTypeChipText.
QColor policyPayoutTypeColor(const brenk::ThemeData& theme, std::optional<brenk::PolicyPayoutType> type) {
  if (!type) return theme.colorScheme.onSurfaceVariant.isValid() ? theme.colorScheme.onSurfaceVariant : theme.colorScheme.onSurface;
  return *type == brenk::PolicyPayoutType::sudden ? theme.colorScheme.error : brenk::semanticColors(theme).warning;
}

QString policyPayoutTypeChipText(std::optional<brenk::PolicyPayoutType> type) {
  if (!type) return QStringLiteral("UNKNOWN");
  return *type == brenk::PolicyPayoutType::sudden ? QStringLiteral("SUDDEN") : QStringLiteral("GRADUAL");
}

// The tag parameter is moved into tag_ before the body runs, so everything below must read tag_
// and not tag.
DamageTagCard::DamageTagCard(DamageTag tag, bool selected, DamageTagAction onSelected, DamageTagAction onDetails,
                             DamageTagAction onEdit, DamageTagAction onDelete, QWidget* parent)
    : brenk::AppCard(parent), tag_(std::move(tag)) {
  setObjectName(QStringLiteral("damage_tag_") + QString::number(tag_.index));
  const brenk::ThemeData& t = brenk::currentTheme();
  setSelected(selected);
  setInteractive(true);
  setPadding(QMargins(10, 8, 6, 8));
  setMaximumWidth(360);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  contentLayout()->addLayout(row);

  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  auto* dot = new QLabel(this);
  dot->setObjectName(QStringLiteral("damage_tag_dot"));
  dot->setFixedSize(10, 10);
  // The radius is half of the fixed 10 pixel size, which turns the square label into a circle;
  // change the two together.
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(cssColor(tag_.color)));
  first->addWidget(dot);
  auto* name = new QLabel(this);
  name->setObjectName(QStringLiteral("damage_tag_name"));
  name->setTextFormat(Qt::PlainText);
  QFont bold = name->font();
  bold.setWeight(QFont::Bold);
  name->setFont(bold);
  // The text is cut once, at 200 pixels and measured with the bold font it is drawn in; the
  // regular font's metrics would allow too much text. The tooltip keeps the whole name.
  name->setText(QFontMetrics(bold).elidedText(tag_.name, Qt::ElideRight, 200));
  name->setToolTip(tag_.name);
  first->addWidget(name);
  payout_ = new QLabel(policyPayoutTypeChipText(tag_.policyPayoutType), this);
  payout_->setObjectName(QStringLiteral("damage_tag_payout"));
  payout_->setStyleSheet(
      QStringLiteral("background: %1; color: %2; border-radius: 4px; padding: 1px 6px; font-size: 9px; font-weight: 700;")
          .arg(cssColor(policyPayoutTypeColor(t, tag_.policyPayoutType)), cssColor(t.colorScheme.surface)));
  first->addWidget(payout_);
  first->addStretch(1);
  left->addLayout(first);
  uid_ = buildUidLabel(tag_.id, this);
  left->addWidget(uid_);
  auto* facts = new QHBoxLayout;
  facts->setSpacing(10);
  // The card keeps its width: a long type gives way to the severity, cut with "…" and whole as
  // its tooltip.
  QLabel* type = tagMutedText(new brenk::ElidedLabel(this), QStringLiteral("Type: ") + tag_.type);
  type->setObjectName(QStringLiteral("damage_tag_type"));
  type->setToolTip(type->text());
  facts->addWidget(type);
  facts->addWidget(tagMutedText(new QLabel(this), QStringLiteral("Severity: ") + tag_.severity));
  facts->addStretch(1);
  left->addLayout(facts);
  row->addLayout(left, 1);

  auto* icons = new QHBoxLayout;
  icons->setSpacing(0);
  const QColor primary = t.colorScheme.primary;
  // An empty callback leaves details_ null, which is how detailsButton() tells a caller that there
  // is no button.
  if (onDetails) {
    details_ = tagIconButton("damage_tag_details", kTagDetailsGlyph, primary, QStringLiteral("Details"), this);
    // The lambda holds its own copy of the callback, since the constructor's parameter is gone by
    // the time of a click. The callback gets a reference to the card's tag_, valid only as long as
    // the card lives.
    connect(details_, &QToolButton::clicked, this, [this, onDetails] { onDetails(tag_); });
    icons->addWidget(details_);
  } else {
    // Only a picture: a tap on it is a tap on the card.
    auto* picture = iconLabel(kTagDetailsGlyph, primary, kTagIconSize, this);
    picture->setObjectName(QStringLiteral("damage_tag_details_picture"));
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setContentsMargins(4, 4, 4, 4);
    icons->addWidget(picture);
  }
  if (onEdit) {
    edit_ = tagIconButton("damage_tag_edit", brenk::IconGlyph::edit, primary, QStringLiteral("Edit"), this);
    connect(edit_, &QToolButton::clicked, this, [this, onEdit] { onEdit(tag_); });
    icons->addWidget(edit_);
  }
  if (onDelete) {
    delete_ = tagIconButton("damage_tag_delete", brenk::IconGlyph::deleteIcon, t.colorScheme.error, QStringLiteral("Delete"), this);
    connect(delete_, &QToolButton::clicked, this, [this, onDelete] { onDelete(tag_); });
    icons->addWidget(delete_);
  }
  row->addLayout(icons);
  row->setAlignment(icons, Qt::AlignTop);
  // Connected only for a non-empty callback, because calling an empty std::function throws
  // std::bad_function_call.
  if (onSelected) connect(this, &brenk::AppCard::tapped, this, [this, onSelected] { onSelected(tag_); });
}

DamageTags::DamageTags(QList<DamageTag> tags, std::optional<DamageTag> selectedTag, DamageTagAction onTagSelected,
                       DamageTagAction onDetails, DamageTagAction onEdit, DamageTagAction onDelete, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("damage_tags"));
  auto* flow = new brenk::FlowLayout(8, 8, this);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const DamageTag& tag : tags) {
    // Selection is decided by comparing whole tags with ==, so equal tags in the list are all
    // marked, and without a selected tag none is.
    flow->addWidget(new DamageTagCard(tag, selectedTag && *selectedTag == tag, onTagSelected, onDetails, onEdit, onDelete, this));
  }
}

// Searches direct children only and matches by type, so the cards need no separate list that could
// fall out of step with the widget tree.
QList<DamageTagCard*> DamageTags::cards() const {
  return findChildren<DamageTagCard*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace kestrova
