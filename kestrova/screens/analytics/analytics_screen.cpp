/*
 * Builds the analytics page from the analytics document and the selected tab, and paints its
 * charts. A change of either provider runs rebuild, which fills a fresh body with an error line, a
 * spinner, or the key figures above a card holding the tab buttons and the selected content. The
 * first tab mixes figures from the document with built-in ones; the other five are filled from a
 * fixed table of texts. A click on a tab button only sets the provider, and the listener does the
 * rest. Colours are looked up in the current theme while building or painting.
 */
#include "kestrova/screens/analytics/analytics_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/dashboard_providers.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"

namespace kestrova {

namespace {

const QString kAnalyticsRoute = QStringLiteral("/analytics");

// Looked up at each call and not cached, so the next rebuild or repaint picks up a changed theme.
QList<QColor> analyticsPalette() { return brenk::semanticColors(brenk::currentTheme()).chartCategorical(); }

QColor analyticsAccent() {
  // The third chart colour serves as the page's accent; the size test guards the index and falls
  // back to the theme's primary colour.
  const QList<QColor> colors = analyticsPalette();
  return colors.size() > 2 ? colors[2] : brenk::currentTheme().colorScheme.primary;
}

QLabel* analyticsText(const QString& text, int size, int weight, const QColor& color, QWidget* parent, double opacity = 1) {
  QColor ink = color;
  ink.setAlphaF(ink.alphaF() * opacity);
  auto* label = pageText(text, size, weight, ink, parent);
  label->setWordWrap(true);
  return label;
}

// The one place for the card margins, shared by the key figures, the tab panel, the titled cards
// and the table tabs.
QWidget* analyticsCard(QWidget* inner, QWidget* parent) {
  auto* card = new ContentCard(inner, QMargins(16, 16, 16, 16), QMargins(0, 0, 0, 0), parent);
  return card;
}

// Returns the card and hands back, through `column`, the layout below the heading, where the
// caller adds its own content. `column` is written without a test, so it must not be null. The
// object name goes on the heading, which leaves the card free to be named by the caller.
QWidget* titled(const QString& title, const QString& subtitle, QWidget* parent, QVBoxLayout** column) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto* heading = analyticsText(title, 16, 700, scheme.onSurface, inner);
  heading->setObjectName(QStringLiteral("analyticsCardTitle"));
  col->addWidget(heading);
  // An empty subtitle adds no label at all, so the layout's spacing leaves no gap for it.
  if (!subtitle.isEmpty()) col->addWidget(analyticsText(subtitle, 12, 400, scheme.onSurfaceVariant, inner));
  *column = col;
  return analyticsCard(inner, parent);
}

// The stretch between the two texts pushes the right one to the far edge, so values line up under
// each other across several lines.
QWidget* legendLine(const QString& left, const QString& right, const QColor& swatch, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* box = new QLabel(row);
  box->setFixedSize(12, 12);
  // The colour is written with its alpha, since name() without a format drops it and a translucent
  // swatch would no longer match its bars.
  box->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(swatch.name(QColor::HexArgb)));
  line->addWidget(box);
  line->addWidget(analyticsText(left, 12, 400, scheme.onSurfaceVariant, row));
  line->addStretch(1);
  line->addWidget(analyticsText(right, 12, 600, scheme.onSurface, row));
  return row;
}

// A bar filled to `share` (0…1) of its width.
class ShareBar : public QWidget {
 public:
  // The share is not clamped here. Callers pass one already within range: the result of
  // legendFill, or a constant.
  ShareBar(double share, QColor fill, QColor track, QWidget* parent)
      : QWidget(parent), share_(share), fill_(std::move(fill)), track_(std::move(track)) {
    setFixedHeight(8);
    // Also kept as a dynamic property, so the share can be read through QObject without knowing
    // this file-local class.
    setProperty("share", share);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(track_);
    p.drawRoundedRect(rect(), 4, 4);
    p.setBrush(fill_);
    // The fill is painted over the full-width track: a share of 0.25 on a width of 200 covers the
    // first 50 pixels. A radius of half the fixed height rounds the ends completely.
    p.drawRoundedRect(QRectF(0, 0, width() * share_, height()), 4, 4);
  }

 private:
  double share_;
  QColor fill_, track_;
};

// The pointers refer to string literals, so nothing is owned or freed here.
struct AnalyticsMetric {
  const char* label;
  const char* value;
  const char* footnote;
  char16_t glyph;
};
// The fixed content of one table tab: a title, exactly three metrics, and a table whose rows must
// not have more cells than `columns`, because only those columns get a header and a stretch.
// `trendColumn` counts from 0.
struct AnalyticsTable {
  const char* title;
  const char* subtitle;
  AnalyticsMetric metrics[3];
  const char* heading;
  QStringList columns;
  QList<QStringList> rows;
  int trendColumn;  // -1: none
};

// Gives the content for tabs 1 to 5. The order of the entries must follow the labels in
// buildTabBar from "Assessments" on, as the tab number is the only link between them. The table is
// built on the first call and kept, so the returned reference stays valid.
const AnalyticsTable& analyticsTable(int tab) {
  static const AnalyticsTable tables[5] = {
      {"Assessment Metrics", "Detailed breakdown of assessment performance",
       {{"Average Time to First Visit", "1.8 days", "12% faster than target", PageGlyph::calendar},
        {"Average Assessment Duration", "2.4 hours", "8% faster than last month", PageGlyph::schedule},
        {"First-Time Completion Rate", "87%", "5% better than target", PageGlyph::checkCircle}},
       "Assessment Efficiency by Property Type",
       {"Property Type", "Avg. Time (days)", "Avg. Cost", "Completion Rate"},
       {{"Residential", "2.1", "$1,250", "92%"}, {"Commercial", "3.8", "$3,500", "85%"}, {"Industrial", "5.2", "$7,800", "78%"}},
       -1},
      {"Report Generation Metrics", "Insights into report creation and delivery",
       {{"Average Report Generation Time", "15 minutes", "10% faster than last month", PageGlyph::schedule},
        {"Reports Delivered on Time", "95%", "Exceeds target by 3%", PageGlyph::calendar},
        {"Customer Satisfaction with Reports", "4.7/5", "Improved by 0.2 points", PageGlyph::thumbUp}},
       "Report Quality Metrics",
       {"Metric", "Value", "Trend"},
       {{"Accuracy", "98%", "+1%"}, {"Clarity", "96%", "+0.5%"}, {"Completeness", "97%", "+0.8%"}},
       2},
      {"Team Performance Overview", "Key metrics for assessor performance",
       {{"Average Assessments per Assessor", "28", "Up from 25 last month", PageGlyph::speed},
        {"Assessor Efficiency Score", "4.8/5", "Improved by 0.3 points", PageGlyph::thumbUp},
        {"Assessor Satisfaction Rate", "92%", "Increased by 2%", PageGlyph::verified}},
       "Top Performing Assessors",
       {"Assessor", "Assessments", "Efficiency", "Satisfaction"},
       {{"Assessor A", "35", "4.9/5", "95%"}, {"Assessor B", "32", "4.7/5", "93%"}, {"Assessor C", "30", "4.6/5", "90%"}},
       -1},
      {"Compliance Metrics", "Tracking code compliance and regulatory adherence",
       {{"Overall Code Compliance Rate", "87.3%", "Increased by 2.3%", PageGlyph::gavel},
        {"Regulatory Adherence Score", "94/100", "Maintained high standards", PageGlyph::thumbUp},
        {"Non-Compliance Incidents", "5", "Down from 8 last month", PageGlyph::trendingDown}},
       "Compliance Breakdown by Category",
       {"Category", "Compliance Rate", "Incidents"},
       {{"Safety Standards", "92%", "2"}, {"Environmental Regulations", "88%", "1"}, {"Building Codes", "85%", "2"}},
       -1},
      {"Confidence Score Analysis", "Insights into overall assessment confidence",
       {{"Overall Confidence Score", "92.1%", "Increased by 1.8%", PageGlyph::verified},
        {"Factors Influencing Confidence", "Positive Trends", "Improved data quality", PageGlyph::thumbUp},
        {"Areas for Improvement", "Minor Issues", "Addressing feedback", PageGlyph::trendingDown}},
       "Confidence Score Breakdown",
       {"Category", "Score", "Trend"},
       {{"Data Accuracy", "95%", "+1.5%"}, {"Process Reliability", "92%", "+1%"}, {"System Stability", "90%", "+0.8%"}},
       2},
  };
  // Tab 0 has no entry here, hence the shift by one: tab 3 reads index 2, the team performance
  // table. The clamp keeps other numbers inside the array.
  return tables[std::clamp(tab - 1, 0, 4)];
}

}  // namespace

DiamondChartView::DiamondChartView(QList<analytics::DistributionSegment> segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
  setObjectName(QStringLiteral("diamondChart"));
  // buildOverview works out the place of the chart and of its centre disc from this size, so the
  // three must change together.
  setFixedSize(250, 250);
}

void DiamondChartView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QList<QColor> palette = analyticsPalette();
  // There is one kite per segment in the same order, so the index serves both lists. With no
  // segments nothing is painted.
  const QList<analytics::Kite> kites = analytics::diamondKites(segments_, width(), height());
  for (int i = 0; i < kites.size(); ++i) {
    QPainterPath path(kites[i][0]);
    for (int k = 1; k < 4; ++k) path.lineTo(kites[i][k]);
    path.closeSubpath();
    p.fillPath(path, analytics::segmentColor(segments_[i], palette));
  }
}

// `chartHeight` covers the whole widget, including the strip for the labels, so the tallest bar
// must be lower than that by at least the strip. The minimum width leaves 8 pixels per bar as a
// gap: six bars of 40 need 288.
AnalyticsBarChart::AnalyticsBarChart(QList<analytics::ChartBar> bars, int barWidth, int chartHeight, double opacity,
                                     QWidget* parent)
    : QWidget(parent), bars_(std::move(bars)), barWidth_(barWidth), opacity_(opacity) {
  setObjectName(QStringLiteral("analyticsBarChart"));
  setFixedHeight(chartHeight);
  setMinimumWidth(int(bars_.size()) * (barWidth_ + 8));
}

void AnalyticsBarChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const auto& scheme = brenk::currentTheme().colorScheme;
  QColor fill = analyticsAccent();
  fill.setAlphaF(opacity_);
  const double labelHeight = 20;
  // With a chart height of 300 the bars stand on 280, so a bar of 250 leaves 30 pixels free above
  // it.
  const double baseline = height() - labelHeight;
  // The width is shared evenly: 480 pixels and six bars give slots of 80, and a bar of 40 starts
  // 20 pixels into its slot. An empty list would divide by zero, so it takes the full width.
  const double slot = bars_.isEmpty() ? width() : double(width()) / bars_.size();
  QFont f = font();
  f.setPixelSize(11);
  p.setFont(f);
  for (int i = 0; i < bars_.size(); ++i) {
    const double x = slot * i + (slot - barWidth_) / 2;
    const double h = std::max(0.0, bars_[i].height);
    // A bar of no height is left out, but its label below is still drawn, so the month keeps its
    // place.
    if (h > 0) {
      QPainterPath bar;
      // The corner radius may not exceed the bar's height. For a bar of 2 pixels a radius of 4
      // would start the curve below the baseline and turn the shape over.
      const double radius = std::min(4.0, h);
      bar.moveTo(x, baseline);
      bar.lineTo(x, baseline - h + radius);
      bar.quadTo(x, baseline - h, x + radius, baseline - h);
      bar.lineTo(x + barWidth_ - radius, baseline - h);
      bar.quadTo(x + barWidth_, baseline - h, x + barWidth_, baseline - h + radius);
      bar.lineTo(x + barWidth_, baseline);
      bar.closeSubpath();
      p.fillPath(bar, fill);
    }
    // The pen matters to the label alone; fillPath fills the bar without an outline.
    p.setPen(scheme.onSurfaceVariant);
    p.drawText(QRectF(slot * i, baseline + 2, slot, labelHeight - 2), Qt::AlignHCenter | Qt::AlignTop, bars_[i].label);
  }
}

AnalyticsScreen::AnalyticsScreen(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("analyticsScreen"));
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(page, std::nullopt, this));
  // rebuild dereferences body_, so it has to be set before the listeners are registered and before
  // the first call below.
  body_ = page;
  // The value passed to the listener is ignored. rebuild reads both providers itself, so a change
  // of the data and a change of the tab take the same path.
  analytics_ = container_.listen(enhancedAnalyticsProvider, this, [this](const auto&) { rebuild(); });
  tab_ = container_.listen(analytics::analyticsTabProvider, this, [this](int) { rebuild(); });
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { clearPageActions(); });
  rebuild();
  // Runs once control is back in the event loop, after the constructor has finished. With the
  // screen as context object the call is dropped if the screen is gone by then, and the pointer is
  // tested again before use.
  QTimer::singleShot(0, this, [self = QPointer<AnalyticsScreen>(this)] {
    if (self) self->container_.notifier(pageActionsProvider).clearActions();
  });
}

// The listener fires for changes to any location, so the route is compared first; otherwise this
// screen would publish its empty action list while another page is the active one.
void AnalyticsScreen::clearPageActions() {
  if (container_.read(activeRouteLocationProvider) == kAnalyticsRoute) publishPageActions(container_, this, kAnalyticsRoute, {});
}

void AnalyticsScreen::rebuild() {
  const auto& scheme = brenk::currentTheme().colorScheme;
  QVBoxLayout* column = brenk::replaceBody(*body_, content_, 16);
  // Despite its name this is content_ as replaceBody left it: the parent of the widgets built
  // below, not a leftover from the last build.
  QWidget* previous = content_;
  previous->setObjectName(QStringLiteral("analyticsBody"));
  const auto value = container_.read(enhancedAnalyticsProvider);
  // An error is shown only when no reload is under way. An error that is also loading falls
  // through to the value if there is one, else to the spinner.
  if (value.hasError() && !value.isLoading()) {
    auto* error = analyticsText(QStringLiteral("Error: ") + value.errorText(), 14, 400, scheme.error, previous);
    error->setObjectName(QStringLiteral("analyticsError"));
    error->setAlignment(Qt::AlignCenter);
    column->addWidget(error, 1);
    return;
  }
  // The value is tested and not the loading state, so a refresh that still holds a value keeps the
  // page up and shows no spinner.
  const brenk::Json* data = value.valueOrNull();
  if (!data) {
    column->addWidget(pageSpinner(previous), 1);
    return;
  }
  column->addWidget(buildKeyFigures(*data, previous));
  auto* panel = new QWidget;
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  panelColumn->setSpacing(12);
  panelColumn->addWidget(buildTabBar(panel));
  const int tab = container_.read(analytics::analyticsTabProvider);
  // Numbers outside 1 to 5 show the overview. buildTabBar applies the same rule for the
  // highlighted button, and the two must agree or the wrong tab would look selected.
  shownTab_ = tab >= 1 && tab <= 5 ? tab : 0;
  auto* scroll = new QScrollArea(panel);
  scroll->setObjectName(QStringLiteral("analyticsTabContent"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Built without a parent, because setWidget makes the scroll area the owner. The table tabs take
  // no data, as their texts are fixed.
  scroll->setWidget(shownTab_ == 0 ? buildOverview(*data, nullptr) : buildTableTab(shownTab_, nullptr));
  panelColumn->addWidget(scroll, 1);
  column->addWidget(analyticsCard(panel, previous), 1);
}

// The first four figures come from the document, the last two are fixed texts. An average
// processing time of 3.2 shows as "3.2 days"; a missing one shows the dash, and its change line
// stays empty.
QWidget* AnalyticsScreen::buildKeyFigures(const brenk::Json& data, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QColor accent = analyticsAccent();
  struct Figure {
    QString label, value, change;
    // Picks the arrow beside the change text and nothing else. It is set per figure and not worked
    // out from the text, so a change arriving with another sign keeps the same arrow.
    bool rising;
    char16_t glyph;
  };
  const QList<Figure> figures{
      {QStringLiteral("Total Assessments"), analytics::keyFigureText(data, "totalAssessments"),
       analytics::changeText(data, "totalAssessmentsChange"), true, PageGlyph::assessment},
      {QStringLiteral("Average Processing Time"), analytics::keyFigureText(data, "avgProcessingTime", QStringLiteral(" days")),
       analytics::changeText(data, "avgProcessingTimeChange"), false, PageGlyph::schedule},
      {QStringLiteral("Inspector Efficiency"), analytics::keyFigureText(data, "inspectorEfficiency", QStringLiteral("%")),
       analytics::changeText(data, "inspectorEfficiencyChange"), true, PageGlyph::speed},
      {QStringLiteral("Customer Satisfaction"), analytics::keyFigureText(data, "customerSatisfaction", QStringLiteral("/5")),
       analytics::changeText(data, "customerSatisfactionChange"), true, PageGlyph::star},
      {QStringLiteral("Code Compliance"), QStringLiteral("87.3%"), QStringLiteral("+2.3% from last month"), true, PageGlyph::gavel},
      {QStringLiteral("Confidence Score"), QStringLiteral("92.1%"), QStringLiteral("+1.8% from last month"), true, PageGlyph::verified},
  };
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("analyticsKeyFigures"));
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(12);
  for (int i = 0; i < figures.size(); ++i) {
    auto* inner = new QWidget;
    auto* line = new QHBoxLayout(inner);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(analyticsText(figures[i].label, 12, 500, scheme.onSurfaceVariant, inner));
    auto* valueLabel = analyticsText(figures[i].value, 22, 700, scheme.onSurface, inner);
    valueLabel->setObjectName(QStringLiteral("keyFigureValue"));
    texts->addWidget(valueLabel);
    auto* trend = new QHBoxLayout;
    trend->setSpacing(4);
    trend->addWidget(pageIcon(figures[i].rising ? PageGlyph::trendingUp : PageGlyph::trendingDown, accent, 14, inner));
    auto* change = analyticsText(figures[i].change, 11, 500, accent, inner);
    change->setObjectName(QStringLiteral("keyFigureChange"));
    // The stretch gives the text the width left over beside the arrow, which it needs in order to
    // wrap.
    trend->addWidget(change, 1);
    texts->addLayout(trend);
    line->addLayout(texts, 1);
    auto* icon = pageIcon(figures[i].glyph, accent, 24, inner);
    QColor tint = accent;
    tint.setAlphaF(0.12);
    icon->setFixedSize(40, 40);
    // The tint is the accent at low alpha, so the format with alpha is required here; without it
    // the square would be solid accent and hide the glyph of the same colour.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* card = analyticsCard(inner, row);
    card->setObjectName(QStringLiteral("keyFigureCard"));
    grid->addWidget(card, 0, i);
    // Equal stretch makes the six cards share the row evenly, whatever the length of their texts.
    grid->setColumnStretch(i, 1);
  }
  return row;
}

QWidget* AnalyticsScreen::buildTabBar(QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QColor accent = analyticsAccent();
  auto* bar = new QWidget(parent);
  bar->setObjectName(QStringLiteral("analyticsTabs"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The position in this list is the tab number kept in the provider. A new or moved tab also
  // needs its entry in analyticsTable and the range checks here and in rebuild.
  const QStringList labels{"Overview", "Assessments", "Reports", "Team Performance", "Compliance", "Confidence"};
  const int selected = container_.read(analytics::analyticsTabProvider);
  const int shown = selected >= 1 && selected <= 5 ? selected : 0;
  QColor muted = scheme.onSurface;
  muted.setAlphaF(0.7);
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new QPushButton(labels[i], bar);
    button->setObjectName(QStringLiteral("analyticsTab%1").arg(i));
    button->setCursor(Qt::PointingHandCursor);
    // The unselected style has a transparent border as thick as the selected one's, so the buttons
    // keep the same height and the row does not jump when the selection moves.
    button->setStyleSheet(i == shown ? QStringLiteral("QPushButton { color: %1; font-weight: 700; border: none; border-bottom: 3px solid %1; padding: 8px 12px; background: transparent; }")
                                           .arg(accent.name())
                                     : QStringLiteral("QPushButton { color: %1; border: none; border-bottom: 3px solid transparent; padding: 8px 12px; background: transparent; }")
                                           .arg(muted.name(QColor::HexArgb)));
    // The index is captured by value, since the loop variable is gone when the click comes.
    // Nothing is restyled here: the tab listener rebuilds the page, this bar included.
    connect(button, &QPushButton::clicked, this, [this, i] { container_.set(analytics::analyticsTabProvider, i); });
    row->addWidget(button);
  }
  row->addStretch(1);
  return bar;
}

// Builds the first tab as three stacked blocks: two bar charts side by side, the distribution with
// its legend, and the completion rates. Only the monthly trend, the distribution and the total
// come from the document; the rest is built in and looks the same for any data.
QWidget* AnalyticsScreen::buildOverview(const brenk::Json& data, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QColor accent = analyticsAccent();
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("analyticsOverview"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(16);

  auto* charts = new QHBoxLayout;
  charts->setSpacing(16);
  QVBoxLayout* trendColumn = nullptr;
  const auto trend = analytics::monthlyTrendBars(data);
  // Without a trend the subtitle is left out as well, so the card does not describe a chart that
  // is not there.
  auto* trendCard = titled(QStringLiteral("Monthly Assessment Trend"), trend ? QStringLiteral("Number of assessments completed per month") : QString(),
                           page, &trendColumn);
  trendCard->setObjectName(QStringLiteral("monthlyTrendCard"));
  if (!trend) {
    auto* none = analyticsText(QStringLiteral("No data available"), 13, 400, scheme.onSurfaceVariant, trendCard);
    none->setAlignment(Qt::AlignCenter);
    trendColumn->addWidget(none);
  } else {
    // The heights from monthlyTrendBars reach at most 250, which fits above the label strip of a
    // 300-pixel chart.
    auto* chart = new AnalyticsBarChart(*trend, 40, 300, 1.0, trendCard);
    chart->setObjectName(QStringLiteral("monthlyTrendChart"));
    trendColumn->addWidget(chart);
    trendColumn->addWidget(legendLine(QStringLiteral("Average Cost"), QStringLiteral("$24,850 avg"), accent, trendCard));
  }
  charts->addWidget(trendCard, 1);
  QVBoxLayout* timeColumn = nullptr;
  auto* timeCard = titled(QStringLiteral("Assessment Completion Time"), QStringLiteral("Average days to complete assessments"), page,
                          &timeColumn);
  // On a scale where 5 days fill 250 pixels, January's 3.5 days become 175 and February's 3.0
  // become 150.
  timeColumn->addWidget(new AnalyticsBarChart(analytics::scaledBars(analytics::completionTimeData(), 5, 250), 40, 300, 0.7, timeCard));
  QColor soft = accent;
  // The same 0.7 as the opacity of the bars above, so the legend's swatch has their shade.
  soft.setAlphaF(0.7);
  timeColumn->addWidget(legendLine(QStringLiteral("Average Days"), QStringLiteral("3.2 days avg"), soft, timeCard));
  charts->addWidget(timeCard, 1);
  column->addLayout(charts);

  QVBoxLayout* distColumn = nullptr;
  auto* distCard = titled(QStringLiteral("Assessment Type Distribution"),
                          QStringLiteral("Breakdown of assessment types across all inspections"), page, &distColumn);
  distCard->setObjectName(QStringLiteral("distributionCard"));
  auto* halves = new QHBoxLayout;
  halves->setSpacing(24);
  // None and an empty list differ: none brings the "No data available" text, while an empty object
  // in the document leaves the legend blank. The chart paints nothing in either case.
  const auto segments = analytics::distributionSegments(data);
  auto* chartHost = new QWidget(distCard);
  chartHost->setFixedSize(276, 276);
  auto* diamond = new DiamondChartView(segments.value_or(QList<analytics::DistributionSegment>()), chartHost);
  // Centres the 250-pixel chart in its 276-pixel host: 26 pixels to spare, 13 on each side.
  diamond->move(13, 13);
  // Created after the chart, so it is stacked above it and covers the inner ends of the kites,
  // which leaves them as a ring around the total. Creating it earlier would put the kites over the
  // text.
  auto* disc = new QWidget(chartHost);
  disc->setObjectName(QStringLiteral("distributionDisc"));
  // The disc of 150 is centred on the chart: 50 pixels in from its edge, which puts the middle at
  // 63 + 75 = 138, half of the host's 276.
  disc->setGeometry(13 + 50, 13 + 50, 150, 150);
  // The selector by object name keeps the background and the rounding on the disc itself; a bare
  // rule would also apply to the icon and the labels inside it.
  disc->setStyleSheet(QStringLiteral("#distributionDisc { background: %1; border-radius: 75px; }")
                          .arg(brenk::currentTheme().scaffoldBackground.name()));
  auto* discColumn = new QVBoxLayout(disc);
  discColumn->setAlignment(Qt::AlignCenter);
  discColumn->setSpacing(2);
  discColumn->addWidget(pageIcon(PageGlyph::pieChart, accent, 24, disc), 0, Qt::AlignHCenter);
  auto* totalCaption = analyticsText(QStringLiteral("Total Assessments"), 11, 400, scheme.onSurfaceVariant, disc);
  totalCaption->setAlignment(Qt::AlignCenter);
  discColumn->addWidget(totalCaption);
  // The same text as in the first key figure, so both show the dash when the total is missing.
  auto* total = analyticsText(analytics::keyFigureText(data, "totalAssessments"), 24, 700, scheme.onSurface, disc);
  total->setObjectName(QStringLiteral("distributionTotal"));
  total->setAlignment(Qt::AlignCenter);
  discColumn->addWidget(total);
  halves->addWidget(chartHost, 0, Qt::AlignTop);
  auto* legend = new QVBoxLayout;
  legend->setSpacing(10);
  if (!segments) {
    auto* none = analyticsText(QStringLiteral("No data available"), 13, 400, scheme.onSurfaceVariant, distCard);
    none->setObjectName(QStringLiteral("distributionNoData"));
    legend->addWidget(none);
  } else {
    const QList<QColor> palette = analyticsPalette();
    for (const auto& segment : *segments) {
      // Taken from the same function and palette as the kites, which is what ties a legend entry
      // to its segment.
      const QColor color = analytics::segmentColor(segment, palette);
      auto* entry = new QWidget(distCard);
      entry->setObjectName(QStringLiteral("distributionEntry"));
      auto* entryColumn = new QVBoxLayout(entry);
      entryColumn->setContentsMargins(0, 0, 0, 0);
      entryColumn->setSpacing(4);
      entryColumn->addWidget(legendLine(segment.name, QString::number(segment.percentage) + QStringLiteral("%"), color, entry));
      // The text shows the percentage as it stands, while the bar is clamped: 120 reads "120%"
      // beside a bar that is just full.
      entryColumn->addWidget(new ShareBar(analytics::legendFill(segment.percentage), color, scheme.surfaceContainerHigh, entry));
      legend->addWidget(entry);
    }
  }
  legend->addStretch(1);
  halves->addLayout(legend, 1);
  distColumn->addLayout(halves);
  column->addWidget(distCard);

  QVBoxLayout* rateColumn = nullptr;
  auto* rateCard = titled(QStringLiteral("Report Completion Rate"), QStringLiteral("Percentage of assessments with completed reports"),
                          page, &rateColumn);
  auto* rateHalves = new QHBoxLayout;
  rateHalves->setSpacing(24);
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  left->addWidget(legendLine(QStringLiteral("Overall Completion Rate"), QStringLiteral("92%"), accent, rateCard));
  // A constant that has to be changed together with the "92%" in the line above it.
  left->addWidget(new ShareBar(0.92, accent, brenk::currentTheme().dividerColor, rateCard));
  auto* figures = new QHBoxLayout;
  // Each pair holds two plain character pointers, the literals' lengths being lost on the way, so
  // the three have one type and can share the list.
  for (const auto& [figure, label] : {std::pair{"98%", "Water Damage"}, std::pair{"94%", "Fire Damage"}, std::pair{"86%", "Storm Damage"}}) {
    auto* box = new QVBoxLayout;
    auto* big = analyticsText(QString::fromLatin1(figure), 20, 700, accent, rateCard);
    big->setAlignment(Qt::AlignCenter);
    auto* small = analyticsText(QString::fromLatin1(label), 11, 400, scheme.onSurfaceVariant, rateCard);
    small->setAlignment(Qt::AlignCenter);
    box->addWidget(big);
    box->addWidget(small);
    figures->addLayout(box, 1);
  }
  left->addLayout(figures);
  left->addStretch(1);
  rateHalves->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(analyticsText(QStringLiteral("Monthly Completion Rate"), 13, 600, scheme.onSurface, rateCard));
  // Percentages on a height of 150: 88 becomes 132 and 96 becomes 144. A full 100 would still fit,
  // since the bars stand on 180 in this 200-pixel chart.
  right->addWidget(new AnalyticsBarChart(analytics::scaledBars(analytics::completionRateData(), 100, 150), 32, 200, 1.0, rateCard));
  rateHalves->addLayout(right, 1);
  rateColumn->addLayout(rateHalves);
  column->addWidget(rateCard);
  // Takes up the spare height in a tall window, so the cards stay at the top and are not pulled
  // apart.
  column->addStretch(1);
  return page;
}

// Builds any of the five table tabs from its entry in analyticsTable: a heading card, a row of
// three metrics and a table. rebuild calls it with 1 to 5 only, as 0 goes to buildOverview.
QWidget* AnalyticsScreen::buildTableTab(int tab, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QColor accent = analyticsAccent();
  const AnalyticsTable& table = analyticsTable(tab);
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("analyticsTableTab"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 8, 0);
  column->setSpacing(16);
  QVBoxLayout* head = nullptr;
  auto* headCard = titled(QString::fromLatin1(table.title), QString(), page, &head);
  // Added by hand and not passed to titled, because this line is larger and uses a faded onSurface
  // colour.
  head->addWidget(analyticsText(QString::fromLatin1(table.subtitle), 13, 400, scheme.onSurface, headCard, 0.7));
  column->addWidget(headCard);
  auto* metrics = new QHBoxLayout;
  metrics->setSpacing(12);
  for (const AnalyticsMetric& metric : table.metrics) {
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(analyticsText(QString::fromUtf8(metric.label), 12, 400, scheme.onSurfaceVariant, inner));
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(pageIcon(metric.glyph, accent, 20, inner));
    auto* value = analyticsText(QString::fromUtf8(metric.value), 18, 700, scheme.onSurface, inner);
    value->setObjectName(QStringLiteral("metricValue"));
    valueRow->addWidget(value, 1);
    col->addLayout(valueRow);
    col->addWidget(analyticsText(QString::fromUtf8(metric.footnote), 11, 500, accent, inner));
    metrics->addWidget(analyticsCard(inner, page), 1);
  }
  column->addLayout(metrics);
  auto* tableInner = new QWidget;
  auto* grid = new QGridLayout(tableInner);
  grid->setContentsMargins(0, 0, 0, 0);
  // With no spacing the tinted header cells join into one band, and the bottom borders of
  // neighbouring cells form an unbroken line.
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  auto* heading = analyticsText(QString::fromLatin1(table.heading), 15, 700, scheme.onSurface, tableInner);
  heading->setObjectName(QStringLiteral("analyticsTableHeading"));
  // The heading takes row 0 across all columns and the column titles take row 1, so the data
  // starts at row 2.
  grid->addWidget(heading, 0, 0, 1, int(table.columns.size()));
  QColor tint = accent;
  tint.setAlphaF(0.08);
  for (int c = 0; c < table.columns.size(); ++c) {
    auto* cell = analyticsText(table.columns[c], 12, 700, scheme.onSurface, tableInner);
    cell->setStyleSheet(QStringLiteral("background: %1; padding: 8px;").arg(tint.name(QColor::HexArgb)));
    grid->addWidget(cell, 1, c);
    grid->setColumnStretch(c, 1);
  }
  for (int r = 0; r < table.rows.size(); ++r) {
    for (int c = 0; c < table.rows[r].size(); ++c) {
      // With a trend column of -1 this is false for any column, and the table has no highlighted
      // cells.
      const bool trendCell = c == table.trendColumn;
      // The arrow goes in front of the text whatever its sign: "+1%" is shown as "↗ +1%", in the
      // accent colour and a heavier weight.
      auto* cell = analyticsText((trendCell ? QString(QChar(0x2197)) + QLatin1Char(' ') : QString()) + table.rows[r][c], 13,
                                 trendCell ? 600 : 400, trendCell ? accent : scheme.onSurface, tableInner);
      cell->setObjectName(QStringLiteral("analyticsTableCell"));
      cell->setStyleSheet(QStringLiteral("padding: 8px; border-bottom: 1px solid %1;").arg(brenk::currentTheme().dividerColor.name(QColor::HexArgb)));
      grid->addWidget(cell, 2 + r, c);
    }
  }
  column->addWidget(analyticsCard(tableInner, page));
  column->addStretch(1);
  return page;
}

}  // namespace kestrova
