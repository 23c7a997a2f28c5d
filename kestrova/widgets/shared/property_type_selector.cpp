#include "kestrova/widgets/shared/property_type_selector.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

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

PropertyTypeSelector::PropertyTypeSelector(brenk::PropertyType selected, QWidget* parent)
    : QWidget(parent), selected_(selected) {
  setObjectName(QStringLiteral("propertyTypeSelector"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* heading = new QLabel(QStringLiteral("Property Type"), this);
  QFont f = brenk::currentTheme().textTheme.bodyMedium.toFont(heading->font());
  f.setWeight(QFont::Medium);
  heading->setFont(f);
  layout->addWidget(heading);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  for (const TypeCard& c : kCards) {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("propertyTypeCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setCursor(Qt::PointingHandCursor);
    card->setProperty("propertyType", int(c.type));
    card->installEventFilter(this);
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(10, 6, 10, 6);
    l->setSpacing(0);
    auto* title = new QLabel(QString::fromLatin1(c.title), card);
    title->setObjectName(QStringLiteral("typeTitle"));
    auto* examples = new QLabel(QString::fromLatin1(c.examples), card);
    examples->setObjectName(QStringLiteral("typeExamples"));
    examples->setWordWrap(true);
    l->addWidget(title);
    l->addWidget(examples);
    row->addWidget(card, 1);
    cards_ << card;
  }
  layout->addLayout(row);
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
      setSelected(type);
      if (onChanged_) onChanged_(type);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void PropertyTypeSelector::restyle() {
  const brenk::ThemeData& t = brenk::currentTheme();
  for (QWidget* card : cards_) {
    const bool on = card->property("propertyType").toInt() == int(selected_);
    card->setStyleSheet(
        QStringLiteral("#propertyTypeCard { background: %1; border: %2px solid %3; border-radius: 8px; }"
                       "#typeTitle { font-weight: %4; } #typeExamples { color: %5; font-size: 11px; }")
            .arg(cssColor(on ? faded(t.colorScheme.primary, 0.10) : t.colorScheme.surfaceContainerLow))
            .arg(on ? 2 : 1)
            .arg(cssColor(on ? t.colorScheme.primary : t.colorScheme.outlineVariant))
            .arg(on ? 600 : 500)
            .arg(cssColor(t.colorScheme.onSurfaceVariant)));
  }
}

}  // namespace kestrova
