/*
 * Builds the whole tab in the constructor: a heading with the "New Assessment" button, then either
 * an empty-state panel or one card per assessment, in the order the history rule returns them. The
 * history is read a single time and no slot rebuilds the cards, so assessments added to the
 * property later do not appear in this instance. Card buttons hold their own copy of the callbacks
 * and of the assessment and simply hand that assessment back to the owner. Colours are taken from
 * the theme current at construction.
 */
#include "kestrova/screens/properties/assessment_history_tab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/properties/property_detail_rules.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/assessment_creation_button.h"

namespace kestrova {

namespace {

// Makes a small pill whose text and faded background share the theme's success colour. The colour
// does not depend on the label, so every status gets the same green.
QLabel* statusBadge(const QString& label, QWidget* parent) {
  const QColor green = brenk::semanticColors(brenk::currentTheme()).success;
  auto* badge = pageText(label, 12, 600, green, parent);
  badge->setObjectName(QStringLiteral("assessmentStatusBadge"));
  // setStyleSheet replaces the whole sheet, so the pill's rules are appended to what pageText
  // already set; otherwise the font and colour would be lost. The arg() call binds to the new
  // literal alone and leaves the existing text untouched.
  badge->setStyleSheet(badge->styleSheet() + QStringLiteral("background: %1; border-radius: 6px; padding: 4px 10px;")
                                                 .arg(cssColor(faded(green, 0.12))));
  return badge;
}

}  // namespace

// `property` is dereferenced for its history, so it must not be null. `compact` only changes the
// arrangement and the button style; both forms show the same data.
AssessmentHistoryTab::AssessmentHistoryTab(brenk::ProviderContainer& container, std::shared_ptr<brenk::Property> property,
                                           bool compact, Actions actions, brenk::ScreenNavigation navigation,
                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("assessmentHistoryTab"));
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  // One layout with a switchable direction serves both forms: heading above the button when
  // compact, side by side otherwise.
  auto* head = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  head->setSpacing(12);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  titles->addWidget(pageText(QStringLiteral("Assessment History"), 20, 700, cs.onSurface, this));
  titles->addWidget(pageText(QStringLiteral("Previous assessments for this property."), 14, 400, cs.onSurfaceVariant, this));
  head->addLayout(titles, 1);
  auto* create = AssessmentCreationButton::forProperty(container, property, actions.assessmentCreated, navigation, this);
  create->setObjectName(QStringLiteral("historyNewAssessment"));
  // An empty alignment lets the compact button fill its row as far as its size policy allows. In
  // the wide form AlignTop keeps it level with the title instead of centring it against both text
  // lines.
  head->addWidget(create, 0, compact ? Qt::Alignment() : Qt::AlignTop);
  column->addLayout(head);

  const auto history = properties::assessmentHistory(*property);
  if (history.isEmpty()) {
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("historyEmpty"));
    empty->setAttribute(Qt::WA_StyledBackground);
    // The id selector confines the background and radius to the panel. Bare declarations would
    // also reach the icon and labels inside it.
    empty->setStyleSheet(QStringLiteral("#historyEmpty { background: %1; border-radius: 12px; }")
                             .arg(cssColor(cs.surfaceContainerHighest)));
    auto* e = new QVBoxLayout(empty);
    e->setContentsMargins(24, 32, 24, 32);
    e->setSpacing(8);
    e->addWidget(pageIcon(PageGlyph::assessment, cs.onSurfaceVariant, 56, empty), 0, Qt::AlignHCenter);
    auto* title = pageText(QStringLiteral("No assessments yet"), 16, 600, cs.onSurface, empty);
    title->setAlignment(Qt::AlignCenter);
    e->addWidget(title);
    auto* line = pageText(QStringLiteral("Create your first assessment to begin tracking property."), 13, 400,
                          cs.onSurfaceVariant, empty);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    e->addWidget(line);
    column->addWidget(empty);
  }
  // An empty history makes no pass here, so the panel above and the cards exclude each other
  // without an else.
  for (const auto& assessment : history) {
    // The fallback covers a missing name only; a name that is set but empty is shown as it is.
    const QString title = assessment->name.value_or(QStringLiteral("Untitled Assessment"));
    // Recorded in the same pass that adds the card, so shownTitles() keeps the order of the cards.
    titles_ << title;
    auto* card = new brenk::AppCard(this);
    card->setObjectName(QStringLiteral("historyCard"));
    card->setPadding(QMargins(16, 16, 16, 16));
    auto* icon = pageIcon(PageGlyph::assessment, cs.primary, 24, card);
    auto* name = pageText(title, 15, 600, cs.onSurface, card);
    name->setObjectName(QStringLiteral("historyTitle"));
    name->setWordWrap(true);
    // This layout has no owner until one of the branches below adds it to another layout, so each
    // branch has to place it exactly once.
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(6);
    dateRow->addWidget(pageIcon(PageGlyph::calendar, cs.onSurfaceVariant, 14, card));
    auto* date = pageText(properties::assessmentDateText(*assessment), 13, 400, cs.onSurfaceVariant, card);
    date->setObjectName(QStringLiteral("historyDate"));
    dateRow->addWidget(date);
    auto* value = pageText(QStringLiteral("Assessment Value: ") + properties::assessmentValueText(*assessment), 13, 500,
                           cs.onSurface, card);
    value->setObjectName(QStringLiteral("historyValue"));
    auto* badge = statusBadge(properties::assessmentStatusLabel(assessment->status), card);
    auto* details = pageButton(QStringLiteral("View Details"), compact ? "outlined" : "text", 0, card);
    details->setObjectName(QStringLiteral("historyViewDetails"));
    auto* report = pageButton(QStringLiteral("View Report"), compact ? "outlined" : "text", 0, card);
    report->setObjectName(QStringLiteral("historyViewReport"));
    // Captured by value because the click comes long after the constructor's parameters and the
    // loop variable are gone; the shared pointer also keeps the assessment alive. The check
    // matters since calling an empty std::function throws.
    connect(details, &QPushButton::clicked, this, [actions, assessment] {
      if (actions.viewDetails) actions.viewDetails(assessment);
    });
    connect(report, &QPushButton::clicked, this, [actions, assessment] {
      if (actions.viewReport) actions.viewReport(assessment);
    });
    // The widgets are already made with the card as parent; the two branches only arrange them, so
    // a new widget must be placed in both.
    if (compact) {
      auto* top = new QHBoxLayout;
      top->setSpacing(10);
      top->addWidget(icon);
      top->addWidget(name, 1);
      top->addWidget(badge, 0, Qt::AlignTop);
      card->contentLayout()->addLayout(top);
      card->contentLayout()->addLayout(dateRow);
      dateRow->addStretch(1);
      card->contentLayout()->addWidget(value);
      auto* buttons = new QHBoxLayout;
      // Equal stretch factors share the row's width evenly between the two buttons.
      buttons->addWidget(details, 1);
      buttons->addWidget(report, 1);
      card->contentLayout()->addLayout(buttons);
    } else {
      auto* row = new QHBoxLayout;
      row->setSpacing(12);
      row->addWidget(icon, 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(4);
      texts->addWidget(name);
      dateRow->addSpacing(12);
      // In the wide form the value joins the date on one line, and the stretch after it keeps both
      // at the left.
      dateRow->addWidget(value);
      dateRow->addStretch(1);
      texts->addLayout(dateRow);
      row->addLayout(texts, 1);
      row->addWidget(badge, 0, Qt::AlignVCenter);
      row->addWidget(details);
      row->addWidget(report);
      card->contentLayout()->addLayout(row);
    }
    column->addWidget(card);
  }
  // Takes the leftover height, so a short history stays at the top instead of spreading over the
  // tab.
  column->addStretch(1);
}

}  // namespace kestrova
