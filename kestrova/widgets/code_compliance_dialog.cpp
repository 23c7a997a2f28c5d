/*
 * Builds a dialog that lists code compliances in three tabs: general ones, those of damage items
 * and those of line items. The constructor has the items sorted into groups by helper functions,
 * then buildTab turns each set into a scrolling list or an empty notice, and buildGroupCard makes
 * one card per group. All content is created once in the constructor, so later changes to the
 * items do not reach an open dialog. A group's status string decides the colour, label and glyph
 * of its card.
 */
#include "kestrova/widgets/code_compliance_dialog.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova {

namespace {

constexpr char16_t kHeaderGlyph = 0xE8E8;     // verified_user
constexpr char16_t kEmptyGlyph = 0xE862;      // assignment_turned_in
constexpr char16_t kCompliantGlyph = 0xE86C;  // check_circle
constexpr char16_t kNonCompliantGlyph = 0xE5C9;
constexpr char16_t kRequiredGlyph = 0xE001;  // error_outline

// Any status other than the two named ones, an empty one included, gets the warning colour.
// statusLabel and statusGlyph split the values in the same way, so a new status has to be added to
// all three to keep colour, text and icon in step.
QColor complianceColor(const brenk::ThemeData& t, const QString& status) {
  if (status == QLatin1String("compliant")) return brenk::semanticColors(t).success;
  if (status == QLatin1String("non_compliant")) return t.colorScheme.error;
  return brenk::semanticColors(t).warning;
}

QString statusLabel(const QString& status) {
  if (status == QLatin1String("compliant")) return QStringLiteral("Compliant");
  if (status == QLatin1String("non_compliant")) return QStringLiteral("Non-Compliant");
  return QStringLiteral("Required");
}

char16_t statusGlyph(const QString& status) {
  if (status == QLatin1String("compliant")) return kCompliantGlyph;
  if (status == QLatin1String("non_compliant")) return kNonCompliantGlyph;
  return kRequiredGlyph;
}

}  // namespace

CodeComplianceDialog::CodeComplianceDialog(QList<std::shared_ptr<brenk::DamageItem>> damageItems,
                                           QList<std::shared_ptr<brenk::LineItem>> lineItems, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("codeComplianceDialog"));
  setWindowTitle(QStringLiteral("Code Compliance Details"));
  const brenk::ThemeData& t = brenk::currentTheme();
  const QSize host = dialogHostSize(parent);
  // Strictly less: a host exactly kMobileWidth wide still gets the windowed layout. The flag
  // drives the margins, the order of the header and the final size.
  fullScreen_ = host.width() < kMobileWidth;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(fullScreen_ ? 0 : 20, fullScreen_ ? 0 : 16, fullScreen_ ? 0 : 20, fullScreen_ ? 0 : 20);
  layout->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* close = closeButton(this);
  // Closing goes through reject(), so a caller using exec() receives Rejected.
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  auto* title = new QLabel(QStringLiteral("Code Compliance Details"), this);
  title->setProperty("textRole", QStringLiteral("title"));
  QFont titleFont = t.textTheme.titleLarge.toFont(font());
  titleFont.setBold(true);
  title->setFont(titleFont);
  if (fullScreen_) {
    // A top bar: close at the left, then the icon and the title.
    header->setContentsMargins(8, 8, 16, 0);
    header->addWidget(close);
    header->addWidget(iconLabel(kHeaderGlyph, t.colorScheme.primary, 22, this));
    header->addWidget(title, 1);
  } else {
    header->addWidget(iconLabel(kHeaderGlyph, t.colorScheme.primary, 24, this));
    header->addWidget(title, 1);
    header->addWidget(close);
  }
  layout->addLayout(header);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("complianceTabs"));
  tabs_->setDocumentMode(true);
  tabs_->setUsesScrollButtons(true);
  // Tabs keep the width of their text instead of stretching across the bar. Together with the
  // scroll buttons and the disabled eliding, a narrow dialog scrolls its tabs rather than
  // shortening their titles and counts.
  tabs_->tabBar()->setExpanding(false);
  tabs_->tabBar()->setElideMode(Qt::ElideNone);

  // The groups are kept in locals because each set is used twice, for the tab's content and for
  // the number in its title. That number counts groups, not entries: one group with three entries
  // adds 1.
  const auto general = generalCompliancesGrouped(damageItems, lineItems);
  const auto damage = damageItemSpecificCompliancesGrouped(damageItems);
  const auto scope = lineItemSpecificCompliancesGrouped(lineItems);
  tabs_->addTab(buildTab(general, QStringLiteral("No general code compliances found for this assessment image.")),
                QStringLiteral("General (%1)").arg(general.size()));
  tabs_->addTab(buildTab(damage, QStringLiteral(
                                     "No specific code compliances found for damage items in this assessment image.")),
                QStringLiteral("Damage Items (%1)").arg(damage.size()));
  tabs_->addTab(buildTab(scope, QStringLiteral(
                                    "No specific code compliances found for scope items in this assessment image.")),
                QStringLiteral("Scope Items (%1)").arg(scope.size()));
  layout->addWidget(tabs_, 1);

  if (fullScreen_) {
    resize(host);
  } else {
    // Takes 80 percent of the host up to a cap of 900x700: a 1000x800 host gives 800x640, and a
    // 1600x1000 host gives 900x700.
    resize(std::min(qRound(host.width() * 0.8), 900), std::min(qRound(host.height() * 0.8), 700));
  }
}

// Returns a widget without a parent; addTab() takes it over, and with it everything built inside.
QWidget* CodeComplianceDialog::buildTab(const std::vector<ComplianceGroup>& groups, const QString& emptyText) {
  const brenk::ThemeData& t = brenk::currentTheme();
  if (groups.empty()) {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyTab"));
    auto* l = new QVBoxLayout(empty);
    // This stretch and the equal one at the end keep the icon and text in the vertical middle.
    l->addStretch(1);
    auto* icon = iconLabel(kEmptyGlyph, faded(t.colorScheme.onSurfaceVariant, 0.4), 64, empty);
    l->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new QLabel(emptyText, empty);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
    l->addWidget(text);
    l->addStretch(1);
    return empty;
  }
  auto* scroll = new QScrollArea;
  // Lets the list follow the width of the viewport, which the wrapped descriptions need in order
  // to break their lines there.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("groupList"));
  auto* l = new QVBoxLayout(list);
  l->setContentsMargins(0, 8, 0, 8);
  l->setSpacing(4);
  for (const ComplianceGroup& group : groups) l->addWidget(buildGroupCard(group));
  // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
  l->addStretch(1);
  scroll->setWidget(list);
  return scroll;
}

// The card is made without a parent and gets one when buildTab adds it to the list's layout.
QWidget* CodeComplianceDialog::buildGroupCard(const ComplianceGroup& group) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const QString status = group.status();
  const QColor color = complianceColor(t, status);
  auto* card = new brenk::AppCard;
  card->setObjectName(QStringLiteral("complianceGroupCard"));
  card->setProperty("groupKey", group.key);
  card->setPadding(QMargins(14, 12, 14, 12));
  auto* first = new QHBoxLayout;
  first->setSpacing(8);
  first->addWidget(iconLabel(statusGlyph(status), color, 18, card));
  auto* code = new QLabel(group.code(), card);
  code->setObjectName(QStringLiteral("complianceCode"));
  // Codes and descriptions come from the data, so they are shown literally even if they contain
  // something that looks like markup.
  code->setTextFormat(Qt::PlainText);
  QFont bold = t.textTheme.titleSmall.toFont(font());
  bold.setBold(true);
  code->setFont(bold);
  first->addWidget(code);
  // The pill is given a function of the theme rather than a finished colour. status is captured by
  // value because the local variable ends with this method.
  auto* pill = new brenk::StatusPill(statusLabel(status), [status](const brenk::ThemeData& th) {
    return complianceColor(th, status);
  });
  pill->setObjectName(QStringLiteral("statusPill"));
  pill->setProperty("text", statusLabel(status));
  first->addWidget(pill);
  // A single entry gets no count; three entries show "3 instances".
  if (group.entries.size() > 1) {
    const QString count = QStringLiteral("%1 instances").arg(group.entries.size());
    auto* instances = new brenk::StatusPill(count, [](const brenk::ThemeData& th) { return th.colorScheme.primary; });
    instances->setObjectName(QStringLiteral("instancesPill"));
    instances->setProperty("text", count);
    first->addWidget(instances);
  }
  // Keeps the icon, code and pills together at the left edge.
  first->addStretch(1);
  card->contentLayout()->addLayout(first);
  // One label per description, each wrapping on its own below the header row; a group without
  // descriptions leaves just that row.
  for (const QString& description : group.descriptions()) {
    auto* line = new QLabel(description, card);
    line->setObjectName(QStringLiteral("complianceDescription"));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(faded(t.colorScheme.onSurface, 0.75))));
    card->contentLayout()->addWidget(line);
  }
  return card;
}

}  // namespace kestrova
