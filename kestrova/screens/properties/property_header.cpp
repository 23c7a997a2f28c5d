/*
 * Builds a property's header card and fills in its total once the service has answered. The
 * constructor lays out three groups, side by side or stacked when compact, from the property as it
 * stands at that moment, and then starts loadTotalCost. That coroutine obtains the HTTP client,
 * asks for the cost by property id and replaces the ring and placeholder with the result. The
 * widgets must exist before it starts, and it must find the header still alive before it touches
 * them.
 */
#include "kestrova/screens/properties/property_header.h"

#include <QBoxLayout>
#include <QPointer>

#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/api/properties_api.h"
#include "kestrova/services/properties/property_detail_rules.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/property_type_selector.h"

namespace kestrova {

// The argument is moved into property_ before the body runs, so the body reads property_, which
// must not be null. The texts are taken once here and do not follow later changes to the property.
PropertyHeader::PropertyHeader(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                               bool compact, QWidget* parent)
    : QWidget(parent), container_(container), property_(std::move(property)) {
  setObjectName(QStringLiteral("propertyHeader"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new brenk::AppCard(this);
  card->setPadding(QMargins(20, 18, 20, 18));
  outer->addWidget(card);
  auto* row = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  row->setSpacing(compact ? 14 : 32);
  card->contentLayout()->addLayout(row);

  auto* type = new QVBoxLayout;
  type->setSpacing(8);
  title_ = pageText(properties::propertyTitle(*property_, properties::PropertyTextPlace::card), 22, 700, cs.onSurface, card);
  title_->setObjectName(QStringLiteral("headerTitle"));
  title_->setWordWrap(true);
  type->addWidget(title_);
  auto* typeRow = new QHBoxLayout;
  typeRow->setSpacing(8);
  typeRow->addWidget(pageIcon(propertyTypeGlyph(property_->propertyType), cs.primary, 20, card));
  auto* typeLabel = pageText(properties::propertyTypeLabel(property_->propertyType), 14, 600, cs.onSurfaceVariant, card);
  typeLabel->setObjectName(QStringLiteral("headerType"));
  typeRow->addWidget(typeLabel);
  typeRow->addStretch(1);
  type->addLayout(typeRow);
  // This one value picks the badge's colour, icon and label, so the three agree. A state other
  // than completed or pending gets the neutral colour and the info icon.
  const properties::PropertyAssessmentState state = properties::propertyAssessmentState(*property_);
  const brenk::AppSemanticColors semantic = brenk::semanticColors(t);
  const QColor tone = state == properties::PropertyAssessmentState::completed ? semantic.success
                      : state == properties::PropertyAssessmentState::pending ? semantic.warning
                                                                               : cs.onSurfaceVariant;
  const char16_t glyph = state == properties::PropertyAssessmentState::completed ? PageGlyph::checkCircle
                         : state == properties::PropertyAssessmentState::pending ? PageGlyph::schedule
                                                                                  : PageGlyph::info;
  auto* badge = new QWidget(card);
  badge->setObjectName(QStringLiteral("headerBadge"));
  badge->setAttribute(Qt::WA_StyledBackground);
  // The fill is the tone at 12% opacity. The #headerBadge selector ties it to the object name set
  // above, so the icon and label inside do not inherit it; renaming the object would lose the
  // fill.
  badge->setStyleSheet(QStringLiteral("#headerBadge { background: %1; border-radius: 6px; }").arg(cssColor(faded(tone, 0.12))));
  auto* b = new QHBoxLayout(badge);
  b->setContentsMargins(8, 4, 10, 4);
  b->setSpacing(4);
  b->addWidget(pageIcon(glyph, tone, 14, badge));
  status_ = pageText(properties::propertyAssessmentStateLabel(state), 12, 600, tone, badge);
  status_->setObjectName(QStringLiteral("headerStatus"));
  b->addWidget(status_);
  type->addWidget(badge, 0, Qt::AlignLeft);
  // Side by side, this group takes the spare width and pushes the other two to the right; stacked,
  // it takes no extra height.
  row->addLayout(type, compact ? 0 : 1);

  auto* last = new QVBoxLayout;
  last->setSpacing(4);
  last->addWidget(pageText(QStringLiteral("Last Assessment"), 12, 500, cs.onSurfaceVariant, card));
  lastAssessment_ = pageText(properties::lastAssessmentText(*property_), 16, 600, cs.onSurface, card);
  lastAssessment_->setObjectName(QStringLiteral("headerLastAssessment"));
  last->addWidget(lastAssessment_);
  if (!compact) last->addStretch(1);  // stacked, the header keeps its own height
  row->addLayout(last);

  auto* total = new QVBoxLayout;
  total->setSpacing(4);
  total->addWidget(pageText(QStringLiteral("Total Assessment Value"), 12, 500, cs.onSurfaceVariant, card));
  auto* costRow = new QHBoxLayout;
  costRow->setSpacing(8);
  costRing_ = new brenk::ProgressRing(16, 2, cs.primary, card);
  costRow->addWidget(costRing_);
  cost_ = pageText(QStringLiteral("Loading..."), 22, 700, cs.primary, card);
  cost_->setObjectName(QStringLiteral("headerCost"));
  costRow->addWidget(cost_);
  costRow->addStretch(1);
  total->addLayout(costRow);
  lastUpdated_ = pageText(QStringLiteral("Last updated: ") + properties::headerDateText(property_->updatedAt), 12, 400,
                          cs.onSurfaceVariant, card);
  lastUpdated_->setObjectName(QStringLiteral("headerLastUpdated"));
  total->addWidget(lastUpdated_);
  row->addLayout(total);
  // Must stay last: a QCoro task runs at once up to its first real wait, so with quick answers it
  // could reach costRing_ and cost_ before the constructor returns.
  brenk::spawn(loadTotalCost());
}

QCoro::Task<> PropertyHeader::loadTotalCost() {
  // The header may be deleted while a request is pending. The guard pointer, the container pointer
  // and the copied id live in the coroutine's frame, so nothing between here and the check below
  // has to go through this.
  QPointer<PropertyHeader> self(this);
  brenk::ProviderContainer* container = &container_;
  const QString id = property_->id;
  std::optional<double> cost;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientControllerProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await std::move(reaching);
    // http and api are locals of the coroutine, so both stay alive until the request they serve
    // has finished.
    const PropertiesApi api(http);
    QCoro::Task<double> asking = api.getCost(id);
    cost = co_await std::move(asking);
  } catch (...) {
    cost = 0.0;  // the header shows "$0" and reports nothing
  }
  // Comes before any member access, on success and on failure alike, since resuming does not mean
  // the header still exists.
  if (!self) co_return;
  loading_ = false;
  // A hidden widget takes no room in the layout, so the amount moves to the left edge where the
  // ring was.
  costRing_->hide();
  cost_->setText(properties::totalCostText(cost));
}

}  // namespace kestrova
