#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QPointer>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "kestrova/screens/tickets/create_ticket_dialog.h"
#include "kestrova/screens/tickets/ticket_badges.h"
#include "kestrova/screens/tickets/ticket_grouped_list.h"
#include "kestrova/screens/tickets/tickets_screen.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/services/providers/theme_provider.h"
#include "tests/kestrova/screens/tickets/tickets_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// Adds page-level helpers to the seeded session of TicketsShellTest. Both title helpers read the
// widgets afresh at each call, so a list rebuilt by a filter, a reload or a theme change is seen
// as it is now.
class TicketsScreenTest : public testsupport::TicketsShellTest {
 protected:
  // Signs in, sets the width before navigating so that the page is first laid out at that width,
  // and returns once at least one group is shown. The checks are EXPECT because a fatal ASSERT
  // can't be used in a function that returns a value. A caller therefore has to test the result
  // for null itself.
  TicketsScreen* openTickets(int width = 1200) {
    signInToDashboard();
    resizeTo(width);
    router().go(QStringLiteral("/tickets"));
    settle();
    auto* screen = qobject_cast<TicketsScreen*>(window().routerView()->currentPage());
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return !groupTitles().isEmpty(); }));
    return screen;
  }
  // The visible group headings with their counts: "OPEN 1".
  QStringList groupTitles() {
    settle();
    QStringList titles;
    for (auto* panel : window().findChildren<QWidget*>()) {
      // The prefix ends in an underscore so that it matches the panels alone: "ticketGroupTitle"
      // and "ticketGroupCount" inside them don't start with it. Visibility is judged relative to
      // the window, which leaves out panels that are hidden while the window itself counts as
      // shown.
      if (!panel->objectName().startsWith(QStringLiteral("ticketGroup_")) || !panel->isVisibleTo(&window())) continue;
      auto* title = panel->findChild<QLabel*>(QStringLiteral("ticketGroupTitle"));
      auto* count = panel->findChild<TicketTintedChip*>(QStringLiteral("ticketGroupCount"));
      if (title && count) titles << title->text() + QLatin1Char(' ') + count->text();
    }
    return titles;
  }
  QStringList rowTitles() {
    settle();
    QStringList titles;
    for (auto* row : window().findChildren<TicketListItem*>()) {
      // A ticket without a name gives an empty string, so the list still has one entry for each
      // visible row.
      if (row->isVisibleTo(&window())) titles << row->ticket()->name.value_or(QString());
    }
    return titles;
  }
};

}  // namespace

// Checks the first row in depth: its badges, its description and its small chips, and that a tap
// leads to the ticket's own address.
TEST_F(TicketsScreenTest, ShowsTheTicketsInTheirGroupsWithTheirDetails) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  EXPECT_EQ(groupTitles(), (QStringList{"OPEN 1", "IN PROGRESS 1", "DONE 1", "CANCELLED 1"}));
  // value(0) gives null on an empty list, which the next check reports, where an index would run
  // past the end.
  auto* bugRow = window().findChildren<TicketListItem*>().value(0);
  ASSERT_TRUE(bugRow);
  EXPECT_EQ(bugRow->ticket()->name, QStringLiteral("Photos upload twice on a slow connection"));
  EXPECT_EQ(bugRow->findChild<TicketTintedChip*>(QStringLiteral("ticketTypeBadge"))->text(), QStringLiteral("Bug"));
  EXPECT_EQ(bugRow->findChild<TicketTintedChip*>(QStringLiteral("ticketSeverityPill"))->text(), QStringLiteral("High"));
  // The description shows without its bug details, as plain text.
  auto* description = bugRow->findChild<QLabel*>(QStringLiteral("ticketDescription"));
  ASSERT_TRUE(description);
  EXPECT_FALSE(description->text().contains(QStringLiteral("vorta-meta")));
  // Plain text format keeps markup typed into a ticket from being rendered by the label.
  EXPECT_EQ(description->textFormat(), Qt::PlainText);
  QStringList chips;
  for (auto* chip : bugRow->findChildren<QLabel*>(QStringLiteral("ticketMetaChip"))) chips << chip->text();
  // Fatal, because chips[3] is read below. The five chips begin with the related assessment and
  // the two counts, followed by the update time.
  ASSERT_EQ(chips.size(), 5) << chips.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(chips.mid(0, 3), (QStringList{"Kitchen photos", "1", "1"}));  // one attachment, one comment
  EXPECT_TRUE(chips[3].startsWith(QStringLiteral("Updated ")));
  screenshot(QStringLiteral("tickets_1200_light"));

  // Raises the tap directly on the row, without a simulated mouse press, so this covers the
  // navigation and not the hit area.
  bugRow->tapped();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/tickets/") + bugRow->ticket()->id; }))
      << router().currentLocation().toStdString();
}

// Narrows the list by search, then by type, then by type and status together, and ends by clearing
// everything at once.
TEST_F(TicketsScreenTest, SearchAndFiltersNarrowTheGroups) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  TicketFilterBar* bar = screen->filterBar();
  ASSERT_FALSE(bar->isMobile());
  // The search ignores case and finds the related assessment's name too.
  QTest::keyClicks(bar->searchField(), QStringLiteral("LOGO"));
  EXPECT_EQ(rowTitles(), QStringList{QStringLiteral("Add the company logo to quote PDFs")});
  // The search has to be emptied first, or it would combine with the type filter and leave fewer
  // groups than the two expected.
  bar->searchField()->clear();
  auto* type = bar->findChild<QComboBox*>(QStringLiteral("ticketTypeFilter"));
  type->setCurrentIndex(type->findData(QStringLiteral("BUG")));
  EXPECT_EQ(groupTitles(), (QStringList{"OPEN 1", "DONE 1"}));
  auto* status = bar->findChild<QComboBox*>(QStringLiteral("ticketStatusFilter"));
  // The filters combine: bugs exist in the Open and Done groups alone, so adding "In Progress"
  // leaves nothing and the no-matches notice appears in place of the groups.
  status->setCurrentIndex(status->findText(QStringLiteral("In Progress")));
  settle();
  EXPECT_TRUE(find(QStringLiteral("ticketsNoMatches")));
  auto* clear = bar->findChild<QWidget*>(QStringLiteral("ticketClearFilters"));
  ASSERT_TRUE(clear && clear->isVisibleTo(bar));
  QTest::mouseClick(clear, Qt::LeftButton);
  settle();
  // One click undoes both choices: all four groups are back, the type box is at its first entry,
  // and the clear button hides as no filter is left.
  EXPECT_EQ(groupTitles().size(), 4);
  EXPECT_EQ(type->currentIndex(), 0);
  EXPECT_FALSE(clear->isVisibleTo(bar));
}

// Pins the breakpoint from both sides: 768 still has the wide bar, 767 has the compact one whose
// filters sit in a sheet.
TEST_F(TicketsScreenTest, BelowTabletWidthTheFiltersMoveIntoASheet) {
  TicketsScreen* screen = openTickets(768);
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->filterBar()->isMobile());
  resizeTo(767);
  // The bar is asked for again after the resize, so the checks don't rest on a pointer taken in
  // the wide layout.
  TicketFilterBar* bar = screen->filterBar();
  ASSERT_TRUE(bar->isMobile());
  ASSERT_TRUE(bar->filterButton());
  QTest::keyClicks(bar->searchField(), QStringLiteral("photos"));
  EXPECT_FALSE(bar->showsFilterDot());  // a search alone has no dot
  bar->searchField()->clear();

  bar->filterButton()->click();
  // Looked up once, right after the click, so the sheet must exist by then; the wait only covers
  // its becoming visible.
  auto* sheet = window().findChild<TicketFilterSheet*>();
  ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
  sheet->typeDropdown()->setCurrentIndex(sheet->typeDropdown()->findData(QStringLiteral("TASK")));
  EXPECT_EQ(groupTitles().size(), 4);  // pending until "Apply"
  // Without the variable the path lies under /dev/null, which is no directory, so the save fails
  // and leaves no file. Its result is ignored, and the test passes either way.
  sheet->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR", QStringLiteral("/dev/null")) +
                     QStringLiteral("/tickets_filter_sheet_light.png"));
  sheet->apply();
  settle();
  // Tasks are the other half of the seeded tickets: bugs fill Open and Done, tasks fill In
  // Progress and Cancelled.
  EXPECT_EQ(groupTitles(), (QStringList{"IN PROGRESS 1", "CANCELLED 1"}));
  EXPECT_TRUE(screen->filterBar()->showsFilterDot());
  screenshot(QStringLiteral("tickets_700_light"));

  testsupport::runSync(container().notifier(themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
  settle();
  resizeTo(700);
  screenshot(QStringLiteral("tickets_700_dark"));
}

// Walks through the whole form, then compares the request body field by field, so a change to how
// the details are written into the description fails here.
TEST_F(TicketsScreenTest, ANewBugReportIsRaisedWithItsDetailsAndFilesAndShowsAtTheEndOfOpen) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  // Storage and the scripted file dialog must both be in place before the form picks and uploads
  // its files.
  useStandinStorage();
  // The length is passed because the bytes are not meant as text: \x89 is one byte, so "\x89PNG
  // shot" comes to 9.
  scriptPicks({pickedFile("screen.png", QByteArray("\x89PNG shot", 9)), pickedFile("app.log", QByteArray("line one\n"))});
  // The "New ticket" action of the app bar opens the dialog.
  QPushButton* action = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (action = find<QPushButton>(QStringLiteral("ticketsNewTicketAction"))); }));
  action->click();
  CreateTicketDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = window().findChild<CreateTicketDialog*>()) && dialog->isVisible(); }));
  // The assessment field can still be null when the dialog first shows, so it is awaited before
  // the form is used.
  ASSERT_TRUE(waitUntil([&] { return dialog->assessmentField() != nullptr; }));

  // A blank title sends nothing.
  const std::size_t before = standin().requests("POST", "/go-api/tickets").size();
  dialog->titleField()->setText(QStringLiteral("   "));
  dialog->createButton()->click();
  settle();
  EXPECT_EQ(standin().requests("POST", "/go-api/tickets").size(), before);
  EXPECT_FALSE(dialog->isSubmitting());

  dialog->titleField()->setText(QStringLiteral("Export hangs"));
  dialog->descriptionField()->setPlainText(QStringLiteral("  The export never ends. "));
  // The second choice replaces the first: the request further down carries "high" alone.
  dialog->chooseSeverity(QStringLiteral("low"));
  dialog->chooseSeverity(QStringLiteral("high"));
  // The step of blanks is dropped, so three calls of addReproStep() leave two steps.
  for (const char* step : {"Open the report", "   ", "Press export"}) {
    dialog->stepField()->setText(QString::fromUtf8(step));
    dialog->addReproStep();
  }
  EXPECT_EQ(dialog->steps(), (QStringList{"Open the report", "Press export"}));
  dialog->expectedField()->setPlainText(QStringLiteral("A PDF"));
  // A field of blanks counts as empty, and the expected body accordingly has no entry for the
  // actual behaviour.
  dialog->actualField()->setPlainText(QStringLiteral("   "));
  QTest::keyClicks(dialog->assessmentField(), QStringLiteral("kitchen"));
  ASSERT_EQ(dialog->assessmentSuggestions()->count(), 1);
  // Emits the list's click signal for its only entry, which picks the assessment without working
  // out where the entry is on screen.
  emit dialog->assessmentSuggestions()->itemClicked(dialog->assessmentSuggestions()->item(0));
  ASSERT_TRUE(dialog->relatedAssessment());
  EXPECT_EQ(dialog->relatedAssessment()->id, QStringLiteral("demo-photos"));
  dialog->pickAttachments();
  ASSERT_TRUE(waitUntil([&] { return dialog->pendingFiles().size() == 2; }));
  settle();
  QStringList shownSteps;
  // Only visible labels are counted, so that a hidden leftover of an earlier state can't pass for
  // a shown step.
  for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("createTicketStepText")))
    if (label->isVisibleTo(dialog)) shownSteps << label->text();
  EXPECT_EQ(shownSteps, (QStringList{"Open the report", "Press export"}));
  screenshot(QStringLiteral("tickets_new_bug_report_light"));
  dialog->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR", QStringLiteral("/dev/null")) +
                      QStringLiteral("/tickets_new_bug_report_dialog.png"));

  // A QPointer turns null when its object is destroyed, so the wait below ends when the dialog is
  // really gone. The plain dialog pointer must not be used after that.
  QPointer<CreateTicketDialog> open(dialog);
  QTest::keyClick(dialog->titleField(), Qt::Key_Return);
  // The lambda that lists the requests runs only if the wait fails, and then shows how far the
  // submission got.
  ASSERT_TRUE(waitUntil([&] { return !open; })) << [&] {
    std::string seen;
    for (const auto& r : standin().requests()) seen += r.method + " " + r.path + "\n";
    return seen;
  }();
  const auto created = standin().requests("POST", "/go-api/tickets");
  ASSERT_EQ(created.size(), before + 1);
  // The typed description is trimmed, and the bug details follow it as JSON inside an HTML
  // comment. The list view strips that block again before showing the text.
  EXPECT_EQ(brenk::Json::parse(created.back().body),
            (brenk::Json{{"name", "Export hangs"},
                         {"lineItemType", "BUG"},
                         {"description", "The export never ends.\n<!-- vorta-meta\n{\"severity\":\"high\",\"reproSteps\":"
                                         "[\"Open the report\",\"Press export\"],\"expectedBehavior\":\"A PDF\"}\n"
                                         "vorta-meta -->"},
                         {"relatedAssessment", {{"id", "demo-photos"}}}}));
  std::vector<std::string> registered;
  // Collects the names from the attachment requests in the order they arrived, which must be the
  // order in which the files were picked.
  for (const auto& request : standin().requests()) {
    if (request.method == "POST" && request.path.find("/attachments") != std::string::npos)
      registered.push_back(brenk::Json::parse(request.body)["name"].get<std::string>());
  }
  EXPECT_EQ(registered, (std::vector<std::string>{"screen.png", "app.log"}));
  ASSERT_TRUE(waitUntil([&] { return groupTitles().value(0) == QStringLiteral("OPEN 2"); }));
  QStringList openRows;
  for (auto* row : window().findChild<QWidget*>(QStringLiteral("ticketGroup_Open"))->findChildren<TicketListItem*>())
    openRows << row->ticket()->name.value_or(QString());
  EXPECT_EQ(openRows.last(), QStringLiteral("Export hangs"));
}

// Enter in the step field adds the step and in a blank title does nothing: neither presses
// "Attach files" (no button of the form answers Enter by itself).
TEST_F(TicketsScreenTest, EnterInTheStepFieldAddsAStepAndOpensNothing) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  // The picker is kept so that its counter can show afterwards whether Enter opened the file
  // dialog.
  const std::shared_ptr<ScriptedPicker> picker = scriptPicks({pickedFile("screen.png", QByteArray("\x89PNG", 4))});
  const std::size_t before = standin().requests("POST", "/go-api/tickets").size();
  // Held in a QPointer so that the check after the key presses notices a dialog that Enter closed
  // and destroyed.
  QPointer<CreateTicketDialog> dialog = screen->openCreateDialog();
  // Focus and key presses need a window that is on screen, so the test waits for its exposure
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->stepField()->setFocus();
  QTest::keyClicks(dialog->stepField(), QStringLiteral("Open the report"));
  QTest::keyClick(dialog->stepField(), Qt::Key_Return);
  dialog->titleField()->setFocus();
  QTest::keyClick(dialog->titleField(), Qt::Key_Return);
  settle();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->steps(), (QStringList{"Open the report"}));
  EXPECT_TRUE(dialog->stepField()->text().isEmpty());
  EXPECT_EQ(picker->asked, 0) << "the file dialog was opened";
  EXPECT_TRUE(dialog->pendingFiles().isEmpty());
  EXPECT_EQ(standin().requests("POST", "/go-api/tickets").size(), before);
  // Qt makes push buttons in a QDialog auto-default unless told otherwise, and Enter then presses
  // one of them. A button added to the form has to opt out too.
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault()) << button->text().toStdString() << " answers Enter";
  }
}

TEST_F(TicketsScreenTest, AFailedCreateKeepsTheFormAndShowsTheError) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  QStringList errors;
  // Connected before the click, so the toast can't be missed. Other kinds of toast are ignored.
  QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, screen, [&](ToastKind kind, const QString& text) {
    if (kind == ToastKind::error) errors << text;
  });
  standin().injectStatus("POST", "/go-api/tickets", 500, R"({"message":"database down"})", 1);
  CreateTicketDialog* dialog = screen->openCreateDialog();
  dialog->titleField()->setText(QStringLiteral("Crash on save"));
  dialog->chooseSeverity(QStringLiteral("critical"));
  dialog->createButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
  EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Failed to create ticket: "))) << errors.first().toStdString();
  // After the failure the form must be ready for another try: still open, no longer submitting,
  // and with the input as it was.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isSubmitting());
  EXPECT_TRUE(dialog->createButton()->isEnabled());
  EXPECT_EQ(dialog->titleField()->text(), QStringLiteral("Crash on save"));
  EXPECT_EQ(dialog->severity(), QStringLiteral("critical"));
  EXPECT_EQ(groupTitles().value(0), QStringLiteral("OPEN 1"));
}

TEST_F(TicketsScreenTest, APullPastTheTopReloadsTheTickets) {
  TicketsScreen* screen = openTickets();
  ASSERT_TRUE(screen);
  auto* list = window().findChild<TicketGroupedList*>();
  ASSERT_TRUE(list);
  const std::size_t before = standin().requests("GET", "/go-api/tickets").size();
  // A ticket raised elsewhere shows after the reload.
  brenk::Json extra{{"id", "t-extra"},
                    {"name", "Raised on the phone"},
                    {"lineItemType", "TASK"},
                    {"status", "NOT_STARTED"},
                    {"createdBy", {{"id", "u-ann"}}}};
  // Put straight into the server's store, so the page can learn of it only by asking again. Its
  // status NOT_STARTED places it in the Open group, which grows from 1 to 2.
  standin().store().put("tickets", "t-extra", extra);
  const QPointF at(list->viewport()->width() / 2.0, 20);
  const auto wheelUp = [&] {
    // One turn upwards by 60 pixels, or 180 in angle units. The first must not reload; the second
    // brings the pull to 120 pixels in all, which does.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(0, 60), QPoint(0, 180), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
  };
  wheelUp();  // not yet far enough
  EXPECT_EQ(standin().requests("GET", "/go-api/tickets").size(), before);
  wheelUp();
  // Exactly one more request is expected, so a pull that reloaded twice would not pass unnoticed
  // if both had been sent by then.
  ASSERT_TRUE(waitUntil([&] { return standin().requests("GET", "/go-api/tickets").size() == before + 1; }));
  ASSERT_TRUE(waitUntil([&] { return groupTitles().value(0) == QStringLiteral("OPEN 2"); }));
  EXPECT_TRUE(rowTitles().contains(QStringLiteral("Raised on the phone")));
}

TEST_F(TicketsScreenTest, TheListTheFilterSheetAndTheBugReportFollowTheDarkTheme) {
  TicketsScreen* screen = openTickets(1200);
  ASSERT_TRUE(screen);
  testsupport::runSync(container().notifier(themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
  settle();
  // The rows are built again in the dark colours.
  ASSERT_EQ(groupTitles().size(), 4);
  screenshot(QStringLiteral("tickets_1200_dark"));
  CreateTicketDialog* dialog = screen->openCreateDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
  settle();
  dialog->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR", QStringLiteral("/dev/null")) +
                      QStringLiteral("/tickets_new_bug_report_dialog_dark.png"));
  // The dialog is closed before the window shrinks, so that the filter button is used with no form
  // in front of it.
  dialog->reject();
  settle();
  // The filter button belongs to the compact bar, hence a width just below the breakpoint.
  resizeTo(767);
  screen->filterBar()->filterButton()->click();
  auto* sheet = window().findChild<TicketFilterSheet*>();
  ASSERT_TRUE(waitUntil([&] { return sheet && sheet->isVisible(); }));
  sheet->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR", QStringLiteral("/dev/null")) +
                     QStringLiteral("/tickets_filter_sheet_dark.png"));
}
