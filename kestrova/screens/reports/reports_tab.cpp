/*
 * Draws an assessment's reports as clickable rows or tiles and starts the creation of new ones.
 * ReportsTab keeps a fixed header and swaps the widget below it: rebuild() reads the report
 * providers, drops the old body and builds a spinner, an empty state or a list of ReportCards.
 * Provider changes and a change of width class lead back to rebuild(), so the coroutines that
 * load, create and generate reports do not touch the list themselves. A click on a card travels as
 * openRequested to openReport(), which hands the report to push_. The container is held by
 * reference and must outlive the tab.
 */
#include "kestrova/screens/reports/reports_tab.h"

#include <QPainterPath>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/core/router/app_router.h"
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"
#include "kestrova/services/assistant/assessment_assistant.h"
#include "kestrova/services/providers/report_providers.h"
#include "kestrova/services/reports/report_list_texts.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

constexpr char16_t kReportsDocumentGlyph = 0xE873;  // description
constexpr char16_t kReportsEditGlyph = 0xE3C9;      // edit
constexpr char16_t kReportsClockGlyph = 0xE8B5;     // schedule
constexpr char16_t kReportsNewGlyph = 0xE145;       // add
// Upper bound for a tile's width. The column count in resizeEvent() and rebuild() is derived from
// it, so that tiles shrink below it rather than leave gaps beside them.
constexpr int kReportTileMaxWidth = 420;
constexpr int kReportTileHeight = 154;
constexpr int kReportTileGap = 12;

// The muted tone leaves the switch and shares the last return with any value the switch does not
// name, so a colour comes back in each case.
QColor reportToneColor(ReportStatusTone tone) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::AppSemanticColors semantic = brenk::semanticColors(t);
  switch (tone) {
    case ReportStatusTone::green:
      return semantic.statusDone;
    case ReportStatusTone::violet:
      return semantic.statusReview;
    case ReportStatusTone::blue:
      return semantic.statusNew;
    case ReportStatusTone::error:
      return t.colorScheme.error;
    case ReportStatusTone::muted:
      break;
  }
  return t.colorScheme.onSurfaceVariant;
}

// One colour gives both parts of the pill: the text at full strength and the background at 12
// percent of it.
QLabel* reportPill(const QString& text, const QColor& color, const char* name, QWidget* parent) {
  auto* pill = new QLabel(text, parent);
  pill->setObjectName(QString::fromLatin1(name));
  QFont f = brenk::currentTheme().textTheme.labelSmall.toFont(parent->font());
  f.setWeight(QFont::DemiBold);
  pill->setFont(f);
  pill->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                          .arg(cssColor(faded(color, 0.12)), cssColor(color)));
  // Fixed in both directions, so a pill keeps the size of its text while the title beside it gives
  // way.
  pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return pill;
}

// A label that shows as much of its text as fits on `lines` lines, with an ellipsis.
class ReportElidedLabel : public QLabel {
 public:
  ReportElidedLabel(QString text, int lines, QWidget* parent) : QLabel(parent), full_(std::move(text)), lines_(lines) {
    // The ignored width lets a layout make the label narrower than its text; with the usual policy
    // a long title would push the pills and the edit button out of the card.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(full_);
    setToolTip(full_);
  }
  // Measured from the full text and not from the cut one, so the setText() calls in resizeEvent()
  // do not change the hint and cannot set off another round of layout. The height reserves all
  // permitted lines even for a short text: two lines at a spacing of 16 ask for 32.
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(full_), fontMetrics().lineSpacing() * (lines_ > 1 ? lines_ : 1)};
  }

 protected:
  // Cuts from full_ each time, so a label that grows again gets back the words it had lost.
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    if (lines_ <= 1) {
      setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
      return;
    }
    // Several lines: the text broken at words, the last line cut with an ellipsis.
    const QFontMetrics fm = fontMetrics();
    // The layout here serves to find the word breaks; nothing is painted with it. The lines it
    // finds are joined with line feeds and given to the label.
    QTextLayout layout(full_, font());
    layout.beginLayout();
    QStringList shown;
    for (int i = 0; i < lines_; ++i) {
      QTextLine line = layout.createLine();
      // The text is used up before the permitted number of lines, so a short title stays on one
      // line.
      if (!line.isValid()) break;
      // The width has to be set before the start and length are read, because it decides where the
      // line breaks.
      line.setLineWidth(width());
      // The last permitted line takes everything that is left, not just its own words, so that the
      // ellipsis appears when more follows. With two lines and "Annual building survey north wing"
      // broken after "building", the second line elides "survey north wing" as a whole. Earlier
      // lines are trimmed of the space at the break.
      const QString rest = full_.mid(line.textStart());
      shown << (i == lines_ - 1 ? fm.elidedText(rest, Qt::ElideRight, width())
                                : full_.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    setText(shown.join(QLatin1Char('\n')));
  }

 private:
  // Kept apart from the label's own text, which holds the shortened form after a resize.
  QString full_;
  int lines_;
};

// Font and style are set after construction, which works because the text is first fitted when the
// label gets its size.
QLabel* reportText(const QString& text, const QFont& font, const QColor& color, const char* name, QWidget* parent,
                   int lines = 1) {
  auto* label = new ReportElidedLabel(text, lines, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
  return label;
}

// Comes without a connection; the card links it to its own signal.
QToolButton* reportEditButton(QWidget* parent) {
  auto* edit = new QToolButton(parent);
  edit->setObjectName(QStringLiteral("reportEditButton"));
  edit->setAutoRaise(true);
  edit->setToolTip(QStringLiteral("Edit report"));
  edit->setIcon(brenk::iconFontIcon(kReportsEditGlyph, brenk::currentTheme().colorScheme.primary, 18));
  return edit;
}

}  // namespace

// Both forms show the same data under the same child names and differ in layout alone. The date is
// worded relative to the clock at construction, so it stays as it is until rebuild() makes a new
// card.
ReportCard::ReportCard(const brenk::Report& report, bool tile, QWidget* parent) : QFrame(parent), tile_(tile) {
  const brenk::ThemeData& t = brenk::currentTheme();
  const brenk::ColorScheme& cs = t.colorScheme;
  // The brackets around the choice matter: + binds tighter than ?:, so without them a tile's name
  // would lose the report id.
  setObjectName((tile ? QStringLiteral("report_grid_") : QStringLiteral("report_card_")) + report.id);
  setCursor(Qt::PointingHandCursor);
  const ReportStatusLook look = reportStatusLook(report.status);
  const QString title = reportListTitle(report);
  const QFont small = t.textTheme.bodySmall.toFont(font());
  const std::optional<QString> date =
      report.updatedAt ? std::optional<QString>(reportUpdatedText(*report.updatedAt, brenk::Clock::global().now()))
                       : std::nullopt;
  QToolButton* edit = reportEditButton(this);
  // Signal to signal. The button consumes its left click, so mouseReleaseEvent() of the card does
  // not emit a second time for it.
  connect(edit, &QToolButton::clicked, this, &ReportCard::openRequested);

  if (tile) {
    setFixedHeight(kReportTileHeight);
    auto* column = new QVBoxLayout(this);
    // The left margin is wider than the right one to clear the 4 px stripe that paintEvent() draws
    // along the edge of a tile.
    column->setContentsMargins(18, 12, 10, 12);
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    QFont titleFont = t.textTheme.titleSmall.toFont(font());
    titleFont.setWeight(QFont::Bold);
    first->addWidget(reportText(title, titleFont, cs.onSurface, "reportTitle", this, 2), 1, Qt::AlignTop);
    if (date) first->addWidget(reportText(*date, small, cs.onSurfaceVariant, "reportDate", this), 0, Qt::AlignTop);
    first->addWidget(edit, 0, Qt::AlignTop);
    column->addLayout(first);
    column->addWidget(reportText(QStringLiteral("Report #") + report.id, small, cs.onSurfaceVariant, "reportNumber", this));
    // Takes up the spare height, so the pills sit at the bottom and line up across a grid row
    // whether or not a title needs its second line.
    column->addStretch(1);
    auto* pills = new QHBoxLayout;
    pills->addWidget(reportPill(QStringLiteral("Report"), cs.primary, "reportTypePill", this));
    pills->addStretch(1);
    pills->addWidget(reportPill(look.label, reportToneColor(look.tone), "reportStatusPill", this));
    column->addLayout(pills);
    // A widget holds one layout, so the tile form has to stop before the row layout is created.
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 10, 10);
  row->setSpacing(12);
  // The row form gets its accent as a child widget, while the tile form gets it in paintEvent().
  auto* bar = new QFrame(this);
  bar->setFixedSize(4, 40);
  bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(cs.primary)));
  row->addWidget(bar);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  QFont titleFont = t.textTheme.titleSmall.toFont(font());
  titleFont.setWeight(QFont::DemiBold);
  lines->addWidget(reportText(title, titleFont, cs.onSurface, "reportTitle", this));
  lines->addWidget(reportText(QStringLiteral("Report #") + report.id, small, cs.onSurfaceVariant, "reportNumber", this));
  // A report without an update time gets no clock icon either, rather than an icon with nothing
  // beside it.
  if (date) {
    auto* updated = new QHBoxLayout;
    updated->setSpacing(4);
    updated->addWidget(iconLabel(kReportsClockGlyph, cs.onSurfaceVariant, 14, this));
    updated->addWidget(reportText(QStringLiteral("Updated ") + *date, small, cs.onSurfaceVariant, "reportDate", this), 1);
    lines->addLayout(updated);
  }
  // The texts take all the width that the bar, the pills and the button leave over, and are elided
  // within it.
  row->addLayout(lines, 1);
  row->addWidget(reportPill(QStringLiteral("Report"), cs.primary, "reportTypePill", this));
  row->addWidget(reportPill(look.label, reportToneColor(look.tone), "reportStatusPill", this));
  row->addWidget(edit);
}

// Presses on the plain labels are passed up by Qt and end here, so the whole card reacts. Opening
// on release, and just inside the card, lets the user cancel by dragging the pointer off it.
void ReportCard::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit openRequested();
}

void ReportCard::paintEvent(QPaintEvent* event) {
  const brenk::ThemeData& t = brenk::currentTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half pixel puts the 1 px outline on whole pixels: a pen centred on 0.5 covers 0 to 1,
  // while one centred on 0 would be smeared over two pixels and half cut off at the edge.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, 12, 12);
  // A theme may lack the container colours; an invalid colour falls back to its plainer
  // counterpart, here and for the outline.
  p.fillPath(shape, t.colorScheme.surfaceContainerLow.isValid() ? t.colorScheme.surfaceContainerLow : t.colorScheme.surface);
  p.setPen(QPen(t.colorScheme.outlineVariant.isValid() ? t.colorScheme.outlineVariant : t.colorScheme.outline, 1));
  p.drawPath(shape);
  if (tile_) {
    p.save();
    // The clip makes the straight stripe follow the rounded corners; restore() lifts it again.
    p.setClipPath(shape);
    p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), t.colorScheme.primary);
    p.restore();
  }
  QFrame::paintEvent(event);
}

ReportsTab::ReportsTab(brenk::ProviderContainer& container, brenk::Assessment assessment, bool allowCreation,
                       QWidget* parent)
    : QWidget(parent), container_(container), assessment_(std::move(assessment)), allowCreation_(allowCreation) {
  setObjectName(QStringLiteral("reportsTab"));
  // The default way to open a location. It captures the container and not the tab, and does
  // nothing while the container has no router. setPush() replaces it as a whole.
  push_ = [&container](const QString& location, std::any extra) {
    if (const std::shared_ptr<AppRouter> router = container.read(authRouterProvider)) {
      router->push(location, std::move(extra));
    }
  };
  const brenk::ThemeData& t = brenk::currentTheme();
  outer_ = new QVBoxLayout(this);
  // No bottom margin, so the list scrolls right to the lower edge; the list adds its own 16 px
  // after the last card. resizeEvent() narrows the side margins.
  outer_->setContentsMargins(24, 16, 24, 0);
  outer_->setSpacing(12);
  auto* header = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Reports"), this);
  title->setFont(t.textTheme.headlineSmall.toFont(font()));
  texts->addWidget(title);
  auto* subtitle = new QLabel(QStringLiteral("Create, edit, preview, and export assessment reports."), this);
  subtitle->setWordWrap(true);
  subtitle->setFont(t.textTheme.bodyMedium.toFont(font()));
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
  texts->addWidget(subtitle);
  header->addLayout(texts, 1);
  headerButton_ = makeActionsButton(this);
  header->addWidget(headerButton_, 0, Qt::AlignTop);
  outer_->addLayout(header);

  // Two sources feed the body: the controller state for the loading flag and this assessment's
  // list for the cards. Either one calls rebuild(), which reads both afresh, so their order of
  // arrival does not matter.
  stateSubscription_ = container_.listen(reportControllerProvider, this, [this](const ReportState&) { rebuild(); });
  listSubscription_ = container_.listen(reportsByAssessmentProvider(assessment_.id), this,
                                        [this](const QList<brenk::Report>&) { rebuild(); });
  // Fills the tab from what the providers hold now, without waiting for a change.
  rebuild();
}

// Called once for the header and again for each empty state. The menu belongs to the button and
// goes with it, but the actions run on the tab, so a task that was started goes on when a rebuild
// removes the button.
QPushButton* ReportsTab::makeActionsButton(QWidget* parent) {
  auto* button = pageButton(QStringLiteral("New report"), "filled", kReportsNewGlyph, parent);
  button->setObjectName(QStringLiteral("newReportButton"));
  button->setToolTip(QStringLiteral("Report actions"));
  auto* menu = new QMenu(button);
  QAction* generateAction = menu->addAction(QStringLiteral("Generate report"));
  generateAction->setData(QStringLiteral("generate"));
  QAction* draftAction = menu->addAction(QStringLiteral("Empty draft report"));
  draftAction->setData(QStringLiteral("draft"));
  connect(generateAction, &QAction::triggered, this, [this] { brenk::spawn(generate()); });
  connect(draftAction, &QAction::triggered, this, [this] { brenk::spawn(createDraft()); });
  button->setMenu(menu);
  button->setEnabled(allowCreation_);
  return button;
}

QList<QPushButton*> ReportsTab::newReportButtons() const {
  return findChildren<QPushButton*>(QStringLiteral("newReportButton"));
}

void ReportsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadedOnce_) return;
  // Set before the load is queued, so hiding and showing the tab again in the meantime cannot
  // queue a second one.
  loadedOnce_ = true;
  // Starts the load once the show event has been dealt with. The tab is the timer's context, so
  // nothing runs if it is destroyed first.
  QTimer::singleShot(0, this, [this] { brenk::spawn(load()); });
}

void ReportsTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width();
  outer_->setContentsMargins(w >= 600 ? 24 : 12, 16, w >= 600 ? 24 : 12, 0);
  const int inner = w - 2 * (w >= 600 ? 24 : 12);
  // Rounds up to the smallest number of columns that keeps tiles within 420 px, gaps counted. At a
  // width of 980 the inner width is 932, and (932 + 443) / 432 gives 3 columns of about 302 px.
  // The fourth comes at 1333, where 1285 + 443 is exactly 4 * 432.
  const int columns = std::max(1, (inner + kReportTileGap + kReportTileMaxWidth + kReportTileGap - 1) /
                                      (kReportTileMaxWidth + kReportTileGap));
  // Zero stands for rows, a positive number for tiles in that many columns. From 1000 to 1100 px
  // it stays 3 and the layout just stretches; at 1340 it becomes 4 and the grid has to be built
  // anew.
  const int widthClass = w >= kTileWidth ? columns : 0;
  if (widthClass != shownWidthClass_) rebuild();
}

// Nothing after the wait uses the tab, so there is no QPointer check as in createDraft(). The
// result reaches the screen through the subscriptions.
QCoro::Task<> ReportsTab::load() {
  ReportController& controller = container_.notifier(reportControllerProvider);
  try {
    co_await controller.loadReportsForAssessment(assessment_);
  } catch (...) {
    // The holder has logged the failure and kept the list as it was.
  }
}

void ReportsTab::rebuild() {
  const int w = width();
  const int inner = w - 2 * (w >= 600 ? 24 : 12);
  // Must stay the same formula as in resizeEvent(). If the two disagreed, the stored class would
  // not match and each resize event would rebuild the body.
  const int columns = std::max(1, (inner + kReportTileGap + kReportTileMaxWidth + kReportTileGap - 1) /
                                      (kReportTileMaxWidth + kReportTileGap));
  const bool tiles = w >= kTileWidth;
  shownWidthClass_ = tiles ? columns : 0;
  // The pointers belong to the old body, so they are dropped before it is.
  cards_.clear();
  if (body_) {
    outer_->removeWidget(body_);
    body_->hide();
    // Deleted later and not at once, because a rebuild may start while a signal from a widget
    // inside this body is still being handled. It is hidden first, since it would otherwise stay
    // visible until the event loop deletes it.
    body_->deleteLater();
    body_ = nullptr;
  }
  const bool loading = container_.read(reportControllerProvider).isLoading;
  const QList<brenk::Report> reports = container_.read(reportsByAssessmentProvider(assessment_.id));
  const brenk::ThemeData& t = brenk::currentTheme();
  // Loading comes before the list: a reload shows the spinner even when reports are already held.
  if (loading) {
    body_ = pageSpinner(this);
  } else if (reports.isEmpty()) {
    body_ = new QWidget(this);
    auto* centre = new QVBoxLayout(body_);
    centre->addStretch(1);
    auto* card = new brenk::AppCard(body_);
    card->setObjectName(QStringLiteral("reportsEmpty"));
    card->setMaximumWidth(420);
    QVBoxLayout* c = card->contentLayout();
    c->setSpacing(8);
    c->addWidget(pageIcon(kReportsDocumentGlyph, t.colorScheme.primary, 48, card), 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("No reports yet"), card);
    title->setFont(t.textTheme.titleLarge.toFont(font()));
    title->setAlignment(Qt::AlignCenter);
    c->addWidget(title);
    auto* line = new QLabel(QStringLiteral("Generate a report from chat or start a draft report manually."), card);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.onSurfaceVariant)));
    c->addWidget(line);
    c->addWidget(makeActionsButton(card), 0, Qt::AlignHCenter);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    // One part of the spare height above and two below place the card above the middle.
    centre->addStretch(2);
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    if (tiles) {
      auto* grid = new QGridLayout(list);
      grid->setContentsMargins(0, 0, 0, 16);
      grid->setSpacing(kReportTileGap);
      for (qsizetype i = 0; i < reports.size(); ++i) {
        auto* card = new ReportCard(reports[i], true, list);
        card->setMaximumWidth(kReportTileMaxWidth);
        grid->addWidget(card, int(i / columns), int(i % columns));
        cards_ << card;
      }
      // Columns without a card get their share too, so two reports in three columns keep a third
      // of the width each.
      for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
      // Gives the spare height to the row after the last one, so tiles stay at the top. Five
      // reports in three columns fill rows 0 and 1, and (5 + 2) / 3 picks row 2.
      grid->setRowStretch(int((reports.size() + columns - 1) / columns), 1);
    } else {
      auto* column = new QVBoxLayout(list);
      column->setContentsMargins(0, 0, 0, 16);
      column->setSpacing(8);
      for (const brenk::Report& report : reports) {
        auto* card = new ReportCard(report, false, list);
        column->addWidget(card);
        cards_ << card;
      }
      column->addStretch(1);
    }
    for (ReportCard* card : cards_) {
      // Cards were appended in the order of the reports, so the position finds the right one. The
      // lambda keeps a copy because the list is local to this method.
      const brenk::Report report = reports[cards_.indexOf(card)];
      connect(card, &ReportCard::openRequested, this, [this, report] { openReport(report); });
    }
    scroll->setWidget(list);
    body_ = scroll;
  }
  outer_->addWidget(body_, 1);
}

// The path carries the id, and the report itself travels along as the extra value.
void ReportsTab::openReport(const brenk::Report& report) {
  if (push_) push_(QStringLiteral("/reports/%1/edit").arg(report.id), std::any(report));
}

QCoro::Task<> ReportsTab::createDraft() {
  // The tab may be destroyed while the coroutine waits; the pointer turns null then and is checked
  // before any member is used.
  QPointer<ReportsTab> self = this;
  ReportController& controller = container_.notifier(reportControllerProvider);
  std::optional<brenk::Report> created;
  try {
    created = co_await controller.createReport(assessment_);
  } catch (...) {
    created.reset();
  }
  // The report may exist by now, but with the tab gone it is neither opened nor announced.
  if (!self) co_return;
  // A failed call and a result without a report end in the same message.
  if (!created) {
    showErrorToast(this, QStringLiteral("Could not create report"));
    co_return;
  }
  openReport(*created);
}

QCoro::Task<> ReportsTab::generate() {
  QPointer<ReportsTab> self = this;
  const std::optional<ReportGenerationOptions> options = co_await ReportGenerationOptionsDialog::show(this);
  // Ends quietly when the dialog gives no options, and also when the tab went away while it was
  // open.
  if (!options || !self) co_return;
  const std::shared_ptr<AssessmentAssistant> assistant = assessmentAssistant(container_);
  // Brings the panel back before the message is sent, so the conversation is in view from the
  // start.
  if (assistant->isPanelMinimized()) assistant->restorePanel();
  std::exception_ptr failure;
  try {
    co_await assistant->sendMessage(assessment_.id, options->toPrompt());
  } catch (...) {
    failure = std::current_exception();
  }
  // The tab is checked once more, because sending is a second wait. A successful send needs no
  // action here.
  if (failure && self) {
    showErrorToast(this, QStringLiteral("Failed to start report generation: ") + brenk::errorText(failure));
  }
}

}  // namespace kestrova
