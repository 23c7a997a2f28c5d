#include "kestrova/widgets/shared/property_type_selector.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/shared/modern_text_field.h"

namespace kestrova {

namespace {

constexpr char16_t kSelectorCheckGlyph = 0xE5CA;

struct TypeCard {
  brenk::PropertyType type;
  const char* title;
  const char* examples;
};

const TypeCard kCards[] = {
    {brenk::PropertyType::residential, "Residential", "Houses, apartments, condos"},
    {brenk::PropertyType::commercial, "Commercial", "Offices, stores, restaurants"},
    {brenk::PropertyType::industrial, "Industrial", "Warehouses, factories"},
};

}  // namespace

char16_t propertyTypeGlyph(brenk::PropertyType type) {
  switch (type) {
    case brenk::PropertyType::residential: return 0xE88A;  // home
    case brenk::PropertyType::commercial: return 0xE0AF;   // business
    case brenk::PropertyType::industrial: return 0xEBBC;   // factory
  }
  return 0xE88A;
}

PropertyTypeSelector::PropertyTypeSelector(brenk::PropertyType selected, bool listForm, QWidget* parent)
    : QWidget(parent), selected_(selected), listForm_(listForm) {
  setObjectName(QStringLiteral("propertyTypeSelector"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(fieldLabelRow(propertyTypeGlyph(brenk::PropertyType::residential), QStringLiteral("Property Type"),
                                  true, this));
  auto* cards = new QBoxLayout(listForm_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  cards->setSpacing(12);
  for (const TypeCard& c : kCards) {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("propertyTypeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setCursor(Qt::PointingHandCursor);
    card->setProperty("propertyType", int(c.type));
    card->installEventFilter(this);
    auto* l = new QBoxLayout(listForm_ ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, card);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(listForm_ ? 12 : 6);
    auto* icon = new QLabel(card);
    icon->setObjectName(QStringLiteral("typeIcon"));
    icon->setAlignment(Qt::AlignCenter);
    if (listForm_) icon->setFixedSize(44, 44);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QString::fromLatin1(c.title), card);
    title->setObjectName(QStringLiteral("typeTitle"));
    auto* examples = new QLabel(QString::fromLatin1(c.examples), card);
    examples->setObjectName(QStringLiteral("typeExamples"));
    examples->setWordWrap(true);
    if (!listForm_) {
      title->setAlignment(Qt::AlignCenter);
      examples->setAlignment(Qt::AlignCenter);
    }
    texts->addWidget(title);
    texts->addWidget(examples);
    l->addWidget(icon, 0, listForm_ ? Qt::AlignVCenter : Qt::AlignHCenter);
    l->addLayout(texts, 1);
    if (listForm_) {
      auto* badge = new QLabel(card);
      badge->setObjectName(QStringLiteral("typeCheck"));
      badge->setFixedSize(24, 24);
      badge->setAlignment(Qt::AlignCenter);
      l->addWidget(badge, 0, Qt::AlignVCenter);
    }
    cards->addWidget(card, 1);
    cards_ << card;
  }
  layout->addLayout(cards);
  restyle();
}

void PropertyTypeSelector::setSelected(brenk::PropertyType type) {
  selected_ = type;
  restyle();
}

QWidget* PropertyTypeSelector::card(brenk::PropertyType type) const {
  for (QWidget* card : cards_) {
    if (card->property("propertyType").toInt() == int(type)) return card;
  }
  return nullptr;
}

bool PropertyTypeSelector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (auto* card = qobject_cast<QWidget*>(watched); card && cards_.contains(card)) {
      const auto type = static_cast<brenk::PropertyType>(card->property("propertyType").toInt());
      if (onChanged_) {
        onChanged_(type);
      } else {
        setSelected(type);
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PropertyTypeSelector::restyle() {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const QColor container = cs.primaryContainer.isValid() ? cs.primaryContainer : cs.primary;
  for (QWidget* card : cards_) {
    const auto type = static_cast<brenk::PropertyType>(card->property("propertyType").toInt());
    const bool on = type == selected_;
    card->setProperty("selected", on);
    card->setStyleSheet(
        QStringLiteral("#propertyTypeCard { background: %1; border: %2px solid %3; border-radius: 12px; }"
                       "#typeTitle { color: %4; font-weight: %5; } #typeExamples { color: %6; font-size: 12px; }"
                       "#typeIcon { background: %7; border-radius: 10px; }"
                       "#typeCheck { background: %8; border-radius: 12px; }")
            .arg(cssColor(on ? faded(container, 0.3) : cs.surfaceContainerHighest))
            .arg(on ? 2 : 1)
            .arg(cssColor(on ? cs.primary : QColor(Qt::transparent)))
            .arg(cssColor(on ? cs.primary : cs.onSurface))
            .arg(on ? 600 : (listForm_ ? 500 : 400))
            .arg(cssColor(cs.onSurfaceVariant))
            .arg(cssColor(listForm_ ? (on ? faded(cs.primary, 0.15) : cs.surface) : QColor(Qt::transparent)))
            .arg(cssColor(on ? cs.primary : QColor(Qt::transparent))));
    if (auto* icon = card->findChild<QLabel*>(QStringLiteral("typeIcon"))) {
      icon->setPixmap(brenk::iconFontIcon(propertyTypeGlyph(type), on ? cs.primary : cs.onSurfaceVariant, 24).pixmap(24, 24));
    }
    if (auto* badge = card->findChild<QLabel*>(QStringLiteral("typeCheck"))) {
      badge->setPixmap(on ? brenk::iconFontIcon(kSelectorCheckGlyph, cs.onPrimary, 16).pixmap(16, 16) : QPixmap());
    }
  }
}

}  // namespace kestrova
