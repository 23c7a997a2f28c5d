/*
 * Shows the schedule as a month grid, a full list and a short list of coming appointments, with a
 * header for paging through the months. State lives in two places: the month, the chosen day and
 * the mode in providers, the visible view in viewIndex_. Clicks change that state and do not edit
 * widgets; the provider listeners or showView() then call rebuild(), which replaces everything
 * inside body_. Widgets from before a rebuild must therefore not be kept. The screen also clears
 * the shared page actions while its route is active.
 */
#include "kestrova/screens/schedule/schedule_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/replaced_body.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/widgets/layouts/content_layout.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/small_views.h"

namespace kestrova {

namespace {

const QString kScheduleRoute = QStringLiteral("/schedule");

QColor scheduleTypeColor(const QString& type) {
  const QList<QColor> colors = brenk::semanticColors(brenk::currentTheme()).chartCategorical();
  const int index = schedule::typeColorIndex(type);
  // A palette with fewer colours than type indices falls back to the primary colour instead of
  // reading past its end.
  return index < colors.size() ? colors[index] : brenk::currentTheme().colorScheme.primary;
}

// One day of the month grid: its number, the count badge and up to two entry chips.
class ScheduleDayCell : public QWidget {
 public:
  // Looks up the day's entries once and keeps them; a cell is not updated later but replaced by
  // the next rebuild. The properties make its content readable from outside, and dayCells() sorts
  // by "day".
  ScheduleDayCell(const QDate& day, bool inMonth, bool selected, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), day_(day), inMonth_(inMonth), selected_(selected), onTap_(std::move(onTap)),
        entries_(schedule::appointmentsOn(day)) {
    setObjectName(QStringLiteral("scheduleDay"));
    setProperty("day", day);
    setProperty("entryCount", int(entries_.size()));
    setProperty("inMonth", inMonth);
    QStringList titles;
    // The same limit of two as in paintEvent(), though a low cell may paint fewer chips than this
    // property lists.
    for (int i = 0; i < std::min<qsizetype>(2, entries_.size()); ++i) titles << entries_[i].title;
    setProperty("chips", titles);
    setMinimumSize(64, 64);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The callback changes the selected day, whose listener rebuilds the screen and replaces this
    // cell, so the call stays the last thing done here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }
  void paintEvent(QPaintEvent*) override {
    const brenk::ThemeData& theme = brenk::currentTheme();
    const auto& scheme = theme.colorScheme;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the 2 px selection outline, which is centred on this edge and so reaches 1
    // px outwards.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (selected_) {
      QColor tint = scheme.primary;
      tint.setAlphaF(0.10);
      p.setBrush(tint);
      p.setPen(QPen(scheme.primary, 2));
    } else {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(theme.dividerColor, 1));
    }
    p.drawRoundedRect(box, 6, 6);
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(selected_);
    p.setFont(f);
    QColor number = scheme.onSurface;
    // Days of the neighbouring months stay clickable but show a paler number.
    if (!inMonth_) number.setAlphaF(0.5);
    p.setPen(number);
    const QRectF inner = box.adjusted(6, 4, -6, -4);
    p.drawText(QRectF(inner.left(), inner.top(), 30, 18), Qt::AlignLeft | Qt::AlignVCenter, QString::number(day_.day()));
    // The badge counts all entries of the day, so it also tells of those for which there is no
    // chip. Days without entries get no badge.
    if (!entries_.isEmpty()) {
      const QRectF badge(inner.right() - 18, inner.top() + 1, 18, 16);
      p.setPen(Qt::NoPen);
      p.setBrush(scheme.primary);
      p.drawRoundedRect(badge, 8, 8);
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      p.setPen(scheme.onPrimary);
      p.drawText(badge, Qt::AlignCenter, QString::number(entries_.size()));
    }
    // Chips start below the 18 px line that holds the day number and the badge.
    double top = inner.top() + 20;
    f.setBold(false);
    for (int i = 0; i < std::min<qsizetype>(2, entries_.size()); ++i) {
      const double chipHeight = 22;
      // Leaves out a chip that would not fit; the 4 px let it use the lower padding. A cell 64 px
      // high has its inner box from 5 to 59: the first chip ends at 47, within 63, but the second
      // would end at 71 and is dropped. Both fit from a height of 72.
      if (top + chipHeight > inner.bottom() + 4) break;
      const QRectF chip(inner.left(), top, inner.width(), chipHeight);
      const QColor color = scheduleTypeColor(entries_[i].type);
      QColor fill = color;
      fill.setAlphaF(0.14);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(chip, 4, 4);
      p.setBrush(color);
      p.drawRect(QRectF(chip.left(), chip.top(), 3, chip.height()));
      // Size and weight are set anew in each pass, because the time line below changes both and
      // the badge before the loop used others.
      f.setPixelSize(9);
      f.setWeight(QFont::DemiBold);
      p.setFont(f);
      p.setPen(scheme.onSurface);
      // Starts 6 px in, past the 3 px stripe and a gap of the same width. The title takes 12 px
      // and the time line begins at 11, so the two fill the 22 px of the chip.
      const QRectF titleBox(chip.left() + 6, chip.top(), chip.width() - 8, 12);
      // Measured with the font just given to the painter; other metrics would cut the title too
      // early or too late.
      p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(f).elidedText(entries_[i].title, Qt::ElideRight, int(titleBox.width())));
      f.setWeight(QFont::Normal);
      f.setPixelSize(8);
      p.setFont(f);
      p.setPen(scheme.onSurfaceVariant);
      p.drawText(QRectF(chip.left() + 6, chip.top() + 11, chip.width() - 8, 11), Qt::AlignLeft | Qt::AlignVCenter,
                 QString(QChar(0x25F7)) + QLatin1Char(' ') + entries_[i].timeLabel);
      top += chipHeight + 2;
    }
  }

 private:
  QDate day_;
  bool inMonth_;
  bool selected_;
  // May be empty, in which case a click does nothing.
  std::function<void()> onTap_;
  QList<schedule::Appointment> entries_;
};

}  // namespace

// Sets up the frame that stays for the life of the screen; whatever depends on state is made in
// rebuild().
ScheduleScreen::ScheduleScreen(brenk::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("scheduleScreen"));
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(new ContentLayout(page, std::nullopt, this));
  // Fixed container for the replaceable content. rebuild() needs it, so it is set before the first
  // call.
  body_ = page;
  // Each of these values affects the header or the calendar, and a change of any one rebuilds the
  // whole body.
  focused_ = container_.listen(schedule::focusedDayProvider, this, [this](const QDateTime&) { rebuild(); });
  selected_ = container_.listen(schedule::selectedDateProvider, this, [this](const QDateTime&) { rebuild(); });
  mode_ = container_.listen(schedule::monthViewModeProvider, this, [this](const QString&) { rebuild(); });
  route_ = container_.listen(activeRouteLocationProvider, this, [this](const QString&) { clearPageActions(); });
  rebuild();
  // Clears the actions after the constructor has returned and the event loop runs again. Unlike
  // clearPageActions(), it does not ask which route is active.
  QTimer::singleShot(0, this, [self = QPointer<ScheduleScreen>(this)] {
    if (self) self->container_.notifier(pageActionsProvider).clearActions();
  });
}

void ScheduleScreen::clearPageActions() {
  // The listener hears of every route change, including those that lead elsewhere. The test keeps
  // this screen from emptying the actions of another page.
  if (container_.read(activeRouteLocationProvider) == kScheduleRoute) publishPageActions(container_, this, kScheduleRoute, {});
}

int ScheduleScreen::currentView() const { return viewIndex_; }

// Accepts the three positions in which rebuild() adds its views; any other index, or the current
// one, is ignored. The index is stored before the rebuild because that reads it, both for the
// visible page and for the highlighted button.
void ScheduleScreen::showView(int index) {
  if (index < 0 || index > 2 || index == viewIndex_) return;
  viewIndex_ = index;
  rebuild();
}

QList<QWidget*> ScheduleScreen::dayCells() const {
  QList<QWidget*> out;
  // Before the first rebuild there is no content and so no cells.
  if (!content_) return out;
  // Searches the current content and not the whole screen. Sorting by date gives callers a fixed
  // order, so index 0 is the first day of the grid whatever the order of the child widgets.
  out = content_->findChildren<QWidget*>(QStringLiteral("scheduleDay"));
  std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->property("day").toDate() < b->property("day").toDate(); });
  return out;
}

void ScheduleScreen::rebuild() {
  QVBoxLayout* column = brenk::replaceBody(*body_, content_, 16);
  // Read after the body has been replaced: despite its name, this is the widget that all the new
  // parts are attached to.
  QWidget* previous = content_;
  previous->setObjectName(QStringLiteral("scheduleBody"));
  column->addWidget(buildHeader(previous));

  auto* switcher = new brenk::AppCard(previous);
  switcher->setObjectName(QStringLiteral("scheduleViewSwitch"));
  switcher->setPadding(QMargins(4, 4, 4, 4));
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  // The order has to match that of the pages added to views_ below, as a button's position is the
  // index passed to showView().
  const QStringList labels{QStringLiteral("Calendar View"), QStringLiteral("List View"), QStringLiteral("Upcoming")};
  const auto& scheme = brenk::currentTheme().colorScheme;
  for (int i = 0; i < labels.size(); ++i) {
    auto* button = new QPushButton(labels[i], switcher);
    button->setObjectName(QStringLiteral("scheduleView%1").arg(i));
    button->setMinimumHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    QColor tint = scheme.primary;
    tint.setAlphaF(0.10);
    // The active button gets the primary colour as text and border over a thin wash of it; an
    // alpha of 26 out of 255 is about a tenth.
    button->setStyleSheet(i == viewIndex_
                              ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,26); color: %4; font-weight: 600; border: 1px solid %4; border-radius: 8px; }")
                                    .arg(scheme.primary.red()).arg(scheme.primary.green()).arg(scheme.primary.blue()).arg(scheme.primary.name())
                              : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px; }")
                                    .arg(scheme.onSurfaceVariant.name()));
    connect(button, &QPushButton::clicked, this, [this, i] { showView(i); });
    row->addWidget(button, 1);
  }
  switcher->contentLayout()->addLayout(row);
  column->addWidget(switcher);

  views_ = new QStackedWidget(previous);
  views_->setObjectName(QStringLiteral("scheduleViews"));
  views_->addWidget(buildCalendar(views_));
  views_->addWidget(buildEntryList(QStringLiteral("All Appointments"), QStringLiteral("Your scheduled appointments for May 2025"),
                                   schedule::allAppointments(), views_));
  // The current time is taken at each rebuild, so an appointment that has since begun stays in
  // this list until the next one.
  views_->addWidget(buildEntryList(QStringLiteral("Upcoming Appointments"), QStringLiteral("Your next scheduled appointments"),
                                   schedule::upcomingAppointments(QDateTime::currentDateTime()), views_));
  // A new stack starts on its first page, so without this line every rebuild would throw the user
  // back to the calendar.
  views_->setCurrentIndex(viewIndex_);
  column->addWidget(views_, 1);
}

QWidget* ScheduleScreen::buildHeader(QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* header = new QWidget(parent);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  // Used for the title alone; the paging buttons read the provider again when clicked.
  const QDateTime focused = container_.read(schedule::focusedDayProvider);
  auto* previous = pageIconButton(PageGlyph::chevronLeft, QStringLiteral("Previous month"), scheme.onSurface, 22, header);
  previous->setObjectName(QStringLiteral("schedulePreviousMonth"));
  connect(previous, &QToolButton::clicked, this, [this] {
    // Setting the provider is all that is needed, since its listener rebuilds the header and the
    // grid. From 15 May 2025 this stores 1 April 2025, 00:00.
    container_.set(schedule::focusedDayProvider, schedule::previousMonth(container_.read(schedule::focusedDayProvider)));
  });
  auto* title = pageText(schedule::monthTitle(focused.date()), 20, 700, scheme.onSurface, header);
  title->setObjectName(QStringLiteral("scheduleMonthTitle"));
  auto* next = pageIconButton(PageGlyph::chevronRight, QStringLiteral("Next month"), scheme.onSurface, 22, header);
  next->setObjectName(QStringLiteral("scheduleNextMonth"));
  connect(next, &QToolButton::clicked, this, [this] {
    container_.set(schedule::focusedDayProvider, schedule::nextMonth(container_.read(schedule::focusedDayProvider)));
  });
  row->addWidget(previous);
  row->addWidget(title);
  row->addWidget(next);
  row->addStretch(1);
  const QString mode = container_.read(schedule::monthViewModeProvider);
  for (const QString& segment : {QStringLiteral("Month"), QStringLiteral("Week")}) {
    // The caption is capitalised but the stored mode is not, so the lower-cased form is used both
    // to compare and to store.
    const bool on = segment.toLower() == mode;
    auto* button = new QPushButton(segment, header);
    button->setObjectName(QStringLiteral("scheduleMode") + segment);
    button->setCheckable(true);
    button->setChecked(on);
    button->setStyleSheet(on ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; padding: 6px 14px; }")
                                   .arg(scheme.primary.name(), scheme.onPrimary.name())
                             : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 6px; padding: 6px 14px; }")
                                   .arg(scheme.onSurfaceVariant.name(), scheme.outlineVariant.name()));
    connect(button, &QPushButton::clicked, this, [this, value = segment.toLower()] {
      container_.set(schedule::monthViewModeProvider, value);
    });
    row->addWidget(button);
  }
  auto* search = new QLineEdit(header);
  search->setObjectName(QStringLiteral("scheduleSearch"));
  search->setPlaceholderText(QStringLiteral("Search appointments..."));
  search->setFixedWidth(220);
  row->addWidget(search);
  auto* filter = pageIconButton(PageGlyph::filter, QStringLiteral("Filter"), scheme.onSurfaceVariant, 22, header);
  filter->setObjectName(QStringLiteral("scheduleFilter"));
  row->addWidget(filter);
  return header;
}

// Lays out the weekday names in row 0 and the days from calendarDays() in the six rows below,
// seven to a row.
QWidget* ScheduleScreen::buildCalendar(QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* card = new brenk::AppCard(parent);
  card->setObjectName(QStringLiteral("scheduleCalendar"));
  card->setPadding(QMargins(12, 12, 12, 12));
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  // Sunday comes first because calendarDays() starts on a Sunday. Changing one without the other
  // would put the days under the wrong names.
  const QStringList names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int c = 0; c < 7; ++c) {
    auto* label = pageText(names[c], 12, 600, scheme.onSurfaceVariant, card);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, c);
    grid->setColumnStretch(c, 1);
  }
  const QDate focused = container_.read(schedule::focusedDayProvider).date();
  // Both providers hold a date with a time, which is the current time at first and midnight after
  // a click, so just the date parts are compared.
  const QDate selected = container_.read(schedule::selectedDateProvider).date();
  const QList<QDate> days = schedule::calendarDays(focused);
  for (int i = 0; i < days.size(); ++i) {
    const QDate day = days[i];
    // The month number is enough to tell the days apart, as 42 days cannot reach the same month of
    // another year. A click moves the selection but not the focused month, so choosing a pale day
    // marks it without turning the page.
    auto* cell = new ScheduleDayCell(day, day.month() == focused.month(), day == selected, [this, day] {
      container_.set(schedule::selectedDateProvider, QDateTime(day, QTime(0, 0)));
    }, card);
    // For May 2025 index 0 is 27 April in row 1, column 0; index 4 is 1 May in row 1, column 4,
    // under "Thu".
    grid->addWidget(cell, 1 + i / 7, i % 7);
    // Equal stretch for the week rows and none for the names, so the weeks share the height
    // evenly.
    grid->setRowStretch(1 + i / 7, 1);
  }
  card->contentLayout()->addLayout(grid, 1);
  return card;
}

// Serves both the full and the upcoming list, whose cards therefore carry the same object name.
// Without entries the card shows just its title and subtitle.
QWidget* ScheduleScreen::buildEntryList(const QString& title, const QString& subtitle,
                                        const QList<schedule::Appointment>& entries, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* heading = pageText(title, 18, 700, scheme.onSurface, inner);
  heading->setObjectName(QStringLiteral("scheduleListTitle"));
  column->addWidget(heading);
  column->addWidget(pageText(subtitle, 13, 400, scheme.onSurfaceVariant, inner));
  for (int i = 0; i < entries.size(); ++i) {
    // Dividers go between rows, so there is none above the first or below the last.
    if (i > 0) column->addWidget(pageDivider(Qt::Horizontal, inner));
    column->addWidget(buildEntryRow(entries[i], inner));
  }
  // Keeps the rows together at the top when the card is taller than they are.
  column->addStretch(1);
  auto* card = new ContentCard(inner, std::nullopt, std::nullopt, parent);
  card->setObjectName(QStringLiteral("scheduleEntryList"));
  return card;
}

QWidget* ScheduleScreen::buildEntryRow(const schedule::Appointment& entry, QWidget* parent) {
  const auto& scheme = brenk::currentTheme().colorScheme;
  const QColor color = scheduleTypeColor(entry.type);
  auto* row = new QWidget(parent);
  row->setObjectName(QStringLiteral("appointmentRow"));
  // All rows have the same object name, so the id tells them apart. An upcoming appointment has a
  // row in both lists, so the id is unique within one list and not within the screen.
  row->setProperty("appointmentId", entry.id);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 8, 0, 8);
  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* title = pageText(entry.title, 15, 600, scheme.onSurface, row);
  title->setObjectName(QStringLiteral("appointmentTitle"));
  titleRow->addWidget(title);
  auto* badge = pageText(entry.type, 11, 600, color, row);
  QColor fill = color;
  fill.setAlphaF(0.12);
  QColor border = color;
  border.setAlphaF(0.3);
  // The first three places are used twice, giving fill and border the same colour with different
  // strength. Alpha is written on a scale of 255: 0.12 becomes 30 and 0.3 becomes 76, both cut to
  // whole numbers.
  badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); border: 1px solid rgba(%1,%2,%3,%5); border-radius: 6px; padding: 1px 8px; }")
                           .arg(color.red()).arg(color.green()).arg(color.blue()).arg(int(fill.alphaF() * 255)).arg(int(border.alphaF() * 255)));
  titleRow->addWidget(badge);
  titleRow->addStretch(1);
  left->addLayout(titleRow);
  // Adds one line of icon and text below the title. It captures the local variables by reference
  // and so must not outlive this method.
  const auto detail = [&](char16_t glyph, const QString& text, const char* name) {
    auto* detailRow = new QHBoxLayout;
    detailRow->setSpacing(6);
    detailRow->addWidget(pageIcon(glyph, scheme.onSurfaceVariant, 16, row));
    auto* label = pageText(text, 13, 400, scheme.onSurfaceVariant, row);
    label->setObjectName(QString::fromLatin1(name));
    detailRow->addWidget(label);
    detailRow->addStretch(1);
    left->addLayout(detailRow);
  };
  detail(PageGlyph::calendar, schedule::appointmentDateText(entry), "appointmentDate");
  detail(PageGlyph::schedule, schedule::appointmentTimeRange(entry), "appointmentTime");
  detail(PageGlyph::place, entry.timeLabel, "appointmentPlace");
  line->addLayout(left, 1);
  auto* reschedule = pageButton(QStringLiteral("Reschedule"), "text", 0, row);
  reschedule->setObjectName(QStringLiteral("appointmentReschedule"));
  line->addWidget(reschedule, 0, Qt::AlignVCenter);
  auto* more = pageIconButton(PageGlyph::moreHoriz, QStringLiteral("More"), scheme.onSurfaceVariant, 20, row);
  more->setObjectName(QStringLiteral("appointmentMenu"));
  // Owned by the button, so it disappears with the row at the next rebuild.
  auto* menu = new QMenu(more);
  const QList<std::pair<QString, QString>> items{{QStringLiteral("View Details"), QStringLiteral("details")},
                                                 {QStringLiteral("Edit"), QStringLiteral("edit")},
                                                 {QStringLiteral("Cancel"), QStringLiteral("cancel")}};
  for (const auto& item : items) menu->addAction(item.first)->setData(item.second);
  more->setMenu(menu);
  // Opens the menu as soon as the button is pressed, without a delay or a separate arrow.
  more->setPopupMode(QToolButton::InstantPopup);
  line->addWidget(more, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace kestrova
