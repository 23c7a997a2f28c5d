/*
 * Shows one integration as a header that folds a settings body open and shut. Clicks on the header
 * row and on the chevron both end in setExpanded(), which has buildSettingsContent() make a panel
 * for the id, or deletes the one on show. Apart from that, refresh() repaints the tile and the
 * badge from integrationsControllerProvider, once at construction and again on state
 * notifications, without touching an open panel. The name and description are read once, in the
 * constructor.
 */
#include "kestrova/screens/settings/widgets/integration_cards/integration_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "brenk_common/widgets/themed_glyph.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/widgets/integration_cards/fergus_integration_settings.h"
#include "kestrova/screens/settings/widgets/integration_cards/oauth_integration_settings.h"
#include "kestrova/services/integrations/integration_registry.h"
#include "kestrova/services/providers/integrations_provider.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

namespace {

constexpr int kIntegrationTileSize = 44;

// The glyph of each service's tile.
char16_t integrationGlyph(const QString& id) {
  if (id == QLatin1String("fergus")) return 0xE869;      // build
  if (id == QLatin1String("xero")) return 0xE84F;        // account_balance
  if (id == QLatin1String("quickbooks")) return 0xE8B0;  // receipt
  if (id == QLatin1String("myob")) return 0xEA5F;        // calculate
  return PageGlyph::info;
}

// The header row toggles the card when clicked anywhere.
class IntegrationCardHeader : public QWidget {
 public:
  std::function<void()> onClick;
  using QWidget::QWidget;

 protected:
  // Toggles on the release, not the press, and needs it to land inside the row: a press that is
  // dragged off and let go at x = -5 does nothing, so a click can still be called off.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
  }
};

}  // namespace

IntegrationCard::IntegrationCard(brenk::ProviderContainer& container, QString integrationId, QWidget* parent)
    : QWidget(parent), container_(container), id_(std::move(integrationId)) {
  setObjectName(QStringLiteral("integrationCard"));
  // A QWidget subclass does not paint a style sheet background without this attribute. The id
  // selector below keeps the border off the child widgets.
  setAttribute(Qt::WA_StyledBackground);
  const auto& theme = brenk::currentTheme();
  const auto& cs = theme.colorScheme;
  setStyleSheet(QStringLiteral("#integrationCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                    .arg(brenk::cssColor(cs.surfaceContainerLow), brenk::cssColor(theme.dividerColor)));
  // A null result is allowed: the title then falls back to the id and the description stays empty.
  const auto integration = IntegrationRegistry::build(id_, nullptr);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new IntegrationCardHeader(this);
  header->setObjectName(QStringLiteral("integrationCardHeader"));
  header->setCursor(Qt::PointingHandCursor);
  header->onClick = [this] { setExpanded(!expanded_); };
  header_ = header;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 14, 12, 14);
  row->setSpacing(14);
  tile_ = new QLabel(header);
  tile_->setObjectName(QStringLiteral("integrationTile"));
  tile_->setFixedSize(kIntegrationTileSize, kIntegrationTileSize);
  tile_->setAlignment(Qt::AlignCenter);
  row->addWidget(tile_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* name = pageText(integration ? integration->name() : id_, 16, 600, cs.onSurface, header);
  name->setObjectName(QStringLiteral("integrationName"));
  titleRow->addWidget(name);
  badge_ = pageText(QString(), 11, 600, settingsGreen(), header);
  badge_->setObjectName(QStringLiteral("integrationBadge"));
  // Appended to the sheet the label already has, since setStyleSheet() replaces the old one whole.
  badge_->setStyleSheet(badge_->styleSheet() +
                        QStringLiteral(" QLabel { background: %1; border-radius: 10px; padding: 2px 8px; }")
                            .arg(brenk::cssColor(brenk::theme::withAlpha(settingsGreen(), 0.14))));
  titleRow->addWidget(badge_);
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  auto* description = pageText(integration ? integration->description() : QString(), 13, 400, cs.onSurfaceVariant, header);
  description->setObjectName(QStringLiteral("integrationDescription"));
  description->setWordWrap(true);
  texts->addWidget(description);
  row->addLayout(texts, 1);
  chevron_ = pageIconButton(PageGlyph::expandMore, QStringLiteral("Expand"), cs.onSurfaceVariant, 24, header);
  chevron_->setObjectName(QStringLiteral("integrationExpand"));
  // The tool button takes its own mouse events, so a click on it does not also reach the header
  // and toggle twice.
  connect(chevron_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
  row->addWidget(chevron_, 0, Qt::AlignVCenter);
  column->addWidget(header);

  auto* bodyHolder = new QWidget(this);
  body_ = new QVBoxLayout(bodyHolder);
  body_->setContentsMargins(16, 0, 16, 0);
  body_->setSpacing(12);
  column->addWidget(bodyHolder);

  // Comes after the widgets are built, because refresh() writes to tile_ and badge_. The direct
  // call after it paints the first state.
  state_ = container_.listen(integrationsControllerProvider, this, [this](const auto&) { refresh(); });
  refresh();
}

void IntegrationCard::setExpanded(bool expanded) {
  // Without this return a repeated setExpanded(true) would add a second divider and panel.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  brenk::setThemedGlyph(chevron_, expanded ? 0xE5CE : PageGlyph::expandMore, &brenk::ColorScheme::onSurfaceVariant, 24);
  chevron_->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
  body_->setContentsMargins(16, 0, 16, expanded ? 16 : 0);
  if (expanded) {
    body_->addWidget(pageDivider(Qt::Horizontal));
    panel_ = buildSettingsContent();
    body_->addWidget(panel_);
  } else {
    // Cleared first, so settingsPanel() gives null rather than a dying widget while the old panel
    // is destroyed.
    panel_ = nullptr;
    while (QLayoutItem* item = body_->takeAt(0)) {
      // The panel goes at once, so the work it was doing ends with it.
      delete item->widget();
      // takeAt() hands the item over, and a layout item does not own its widget, so both need
      // deleting.
      delete item;
    }
  }
}

// Returns the panel without a parent; adding it to body_ in setExpanded() gives it one. An id
// outside the four gets a plain text instead.
QWidget* IntegrationCard::buildSettingsContent() {
  if (id_ == QLatin1String("fergus")) return new FergusIntegrationSettings(container_);
  if (id_ == QLatin1String("xero")) return new XeroIntegrationSettings(container_);
  if (id_ == QLatin1String("quickbooks")) return new QuickBooksIntegrationSettings(container_);
  if (id_ == QLatin1String("myob")) return new MyobIntegrationSettings(container_);
  return pageText(QStringLiteral("Settings for this integration are not yet available."), 13, 400,
                  brenk::currentTheme().colorScheme.onSurfaceVariant);
}

// isHidden() asks about the badge itself; isVisible() would also be false while the card's page is
// not on show, and the text would be lost.
QString IntegrationCard::badgeText() const { return badge_->isHidden() ? QString() : badge_->text(); }

void IntegrationCard::refresh() {
  const auto& cs = brenk::currentTheme().colorScheme;
  const IntegrationsState& state = container_.read(integrationsControllerProvider);
  const bool enabled = state.hasEnabledInstance(id_);
  const int count = state.getInstanceCount(id_);
  tinted_ = enabled;
  brenk::setThemedGlyph(tile_, integrationGlyph(id_), enabled ? &brenk::ColorScheme::primary : &brenk::ColorScheme::onSurfaceVariant, 24);
  tile_->setStyleSheet(QStringLiteral("#integrationTile { background: %1; border-radius: 10px; }")
                           .arg(brenk::cssColor(enabled ? brenk::theme::withAlpha(cs.primary, 0.12) : cs.surfaceContainerHighest)));
  // A count of 2 gives "2 Active", a count of 1 or 0 plain "Active"; the text is set even when the
  // badge is then hidden.
  badge_->setText(count >= 2 ? QString::number(count) + QStringLiteral(" Active") : QStringLiteral("Active"));
  badge_->setVisible(enabled);
}

}  // namespace kestrova
