#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTest>
#include <QToolButton>

#include "kestrova/screens/tickets/ticket_description_dialog.h"
#include "kestrova/screens/tickets/ticket_detail_body.h"
#include "kestrova/screens/tickets/ticket_detail_parts.h"
#include "kestrova/screens/tickets/ticket_detail_screen.h"
#include "kestrova/screens/tickets/ticket_grouped_list.h"
#include "kestrova/screens/tickets/ticket_text_field.h"
#include "kestrova/services/providers/theme_provider.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/screens/tickets/tickets_test_support.h"
#include "tools/standin/ticket_records.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

const char* const kDemoBug = "Photos upload twice on a slow connection";
const char* const kDemoTask = "Add the company logo to quote PDFs";

// Adds to the tickets shell the lookups and gestures these tests share, and a record of the error
// toasts shown while a test runs.
class TicketDetailScreenTest : public testsupport::TicketsShellTest {
 protected:
  void SetUp() override {
    // The base class goes first, since standin() is used right after it. The user's record is
    // changed here, before openTicket() signs in, so that the session starts with the new name.
    TicketsShellTest::SetUp();
    // Comments are signed with the signed-in user's name.
    brenk::Json ann = *standin().store().get("users", "u-ann");
    ann["firstName"] = "Demo";
    ann["lastName"] = "Assessor";
    standin().store().put("users", "u-ann", ann);
    // toastWatch_ is the connection's context object, so the connection ends with the fixture,
    // whereas ToastCenter is a single instance shared by the tests. Toasts of other kinds are
    // ignored.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &toastWatch_,
                     [this](ToastKind kind, const QString& text) {
                       if (kind == ToastKind::error) errors_ << text;
                     });
  }

  // Gives the id of the first ticket with exactly this name. Without a match it records a failure
  // and returns an empty string, and the caller carries on with that.
  QString ticketIdNamed(const char* name) {
    for (const brenk::Json& ticket : standin().store().list(standin::kTicketCollection)) {
      // A record without a name counts as having an empty one instead of raising an error.
      if (ticket.value("name", std::string()) == name) return QString::fromStdString(ticket["id"].get<std::string>());
    }
    ADD_FAILURE() << "no ticket " << name;
    return QString();
  }
  // Null while the current page is of another type, so the polling conditions test it before going
  // on to the body.
  TicketDetailScreen* screen() { return qobject_cast<TicketDetailScreen*>(window().routerView()->currentPage()); }
  // Opens the ticket's page and waits for its body.
  TicketDetailBody* openTicket(const char* name, int width = 1280) {
    // The size is set before navigating, so the page is built in the layout for that width and not
    // rearranged after it opens.
    signInToDashboard();
    resizeTo(width);
    router().go(QStringLiteral("/tickets/") + ticketIdNamed(name));
    TicketDetailBody* body = nullptr;
    // The condition also assigns `body`, which keeps the last one seen. After a timeout it can
    // still be null, which is why callers assert it first.
    EXPECT_TRUE(waitUntil([&] { return screen() && (body = screen()->body()) && body->isVisibleTo(&window()); }));
    settle();
    return body;
  }
  // Gives every PUT recorded for the ticket so far, not just the new ones. A test that writes
  // twice therefore waits for size 1, then for size 2, and reads the second at index 1.
  std::vector<standin::RecordedRequest> ticketPuts(const QString& id) {
    return standin().requests("PUT", "/go-api/tickets/" + id.toStdString());
  }
  // Gives the comments as "sender: content" after the page has settled. Tiles that exist but are
  // hidden are left out, since findChildren() returns those as well.
  QStringList shownComments() {
    settle();
    QStringList comments;
    for (auto* tile : window().findChildren<TicketCommentTile*>()) {
      if (!tile->isVisibleTo(&window())) continue;
      comments << tile->findChild<QLabel*>(QStringLiteral("ticketCommentSender"))->text() + QStringLiteral(": ") +
                      tile->findChild<QLabel*>(QStringLiteral("ticketCommentContent"))->text();
    }
    return comments;
  }
  // True only for a visible label with exactly this text. It doesn't wait, so the page must have
  // settled before the call.
  bool placeholderShown(const QString& text) {
    for (auto* label : window().findChildren<QLabel*>(QStringLiteral("ticketPlaceholder"))) {
      if (label->isVisibleTo(&window()) && label->text() == text) return true;
    }
    return false;
  }
  // Drags the split's divider so that the list would be `listWidth` wide.
  void dragDivider(TicketSplitView* split, int listWidth) {
    // Handle 0 of a QSplitter is always hidden; handle 1 is the divider between the first and the
    // second widget.
    QSplitterHandle* handle = split->handle(1);
    const QPoint start(handle->width() / 2, handle->height() / 2);
    // Sends the event straight to the handle. `buttons` is the state after the event: the left
    // button is held during the press and the move, and no button is held on release.
    const auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
      QMouseEvent event(type, local, handle->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The handle is gripped at its centre, so half its width is added to the wanted list width;
    // for 450 the pointer goes to 450 plus half the handle, which puts the handle's left edge at
    // 450.
    const QPoint to = handle->mapFromGlobal(split->mapToGlobal(QPoint(listWidth + handle->width() / 2, start.y())));
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    settle();
  }

  // Holds no data; its lifetime bounds the toast connection made in SetUp().
  QObject toastWatch_;
  // The texts of the error toasts in the order shown. Nothing clears them during a test, so their
  // number is the count of errors so far.
  QStringList errors_;
};

}  // namespace

TEST_F(TicketDetailScreenTest, EnterRenamesOnceWithTheTrimmedNameAndABlankOrUnchangedNameSendsNothing) {
  TicketDetailBody* body = openTicket(kDemoBug);
  ASSERT_TRUE(body);
  const QString id = body->ticketId();
  TicketTextField* name = body->nameField();
  EXPECT_EQ(name->text(), QString::fromUtf8(kDemoBug));
  // A name of only spaces and the ticket's own name each go through the Return key; the settle()
  // afterwards gives a wrong request time to be recorded before the check.
  for (const QString& typed : {QStringLiteral("   "), QString::fromUtf8(kDemoBug)}) {
    name->setText(typed);
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_TRUE(ticketPuts(id).empty()) << typed.toStdString();
    EXPECT_EQ(name->text(), typed);  // the field keeps what was typed
  }
  name->setText(QStringLiteral("  Photos upload twice  "));
  QTest::keyClick(name, Qt::Key_Return);
  // Checked before any events are processed, so the saving state must be set by the key press
  // itself. Without that, the wait below could pass before the save began.
  EXPECT_TRUE(body->isSavingName());
  ASSERT_TRUE(waitUntil([&] { return !body->isSavingName(); }));
  const auto puts = ticketPuts(id);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].jsonBody(), (brenk::Json{{"set", {{"name", "Photos upload twice"}}}}));
  EXPECT_EQ(name->text(), QStringLiteral("Photos upload twice"));
  // The list beside the ticket shows the new name.
  ASSERT_TRUE(waitUntil([&] {
    // The row is looked up again on each try, because the list may replace its rows when the
    // ticket changes.
    auto* row = window().findChild<TicketListItem*>(QStringLiteral("ticketRow_") + id);
    return row && row->ticket()->name == QStringLiteral("Photos upload twice");
  }));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(TicketDetailScreenTest, ChoosingAStatusSendsItAlsoWhenItIsTheCurrentOne) {
  TicketDetailBody* body = openTicket(kDemoBug);
  ASSERT_TRUE(body);
  const QString id = body->ticketId();
  EXPECT_EQ(body->statusDropdown()->shownStatus(), brenk::ProcessingStatus::notStarted);
  EXPECT_EQ(body->statusDropdown()->count(), 4);
  // The ticket already has this status, yet a request is expected, unlike with an unchanged name.
  body->statusDropdown()->choose(brenk::ProcessingStatus::notStarted);
  ASSERT_TRUE(waitUntil([&] { return ticketPuts(id).size() == 1; }));
  EXPECT_EQ(ticketPuts(id)[0].jsonBody(), (brenk::Json{{"set", {{"status", "NOT_STARTED"}}}}));
  body->statusDropdown()->choose(brenk::ProcessingStatus::inProgress);
  ASSERT_TRUE(waitUntil([&] { return ticketPuts(id).size() == 2; }));
  EXPECT_EQ(ticketPuts(id)[1].jsonBody(), (brenk::Json{{"set", {{"status", "IN_PROGRESS"}}}}));
  ASSERT_TRUE(waitUntil([&] { return body->statusDropdown()->shownStatus() == brenk::ProcessingStatus::inProgress; }));
  // The ticket moves to its new group in the list beside it.
  auto* group = window().findChild<QWidget*>(QStringLiteral("ticketGroup_In Progress"));
  // The group may be missing or rebuilt while the list is regrouped, so it is found anew each
  // time. The row has to be inside that group; finding it elsewhere in the window isn't enough.
  ASSERT_TRUE(waitUntil([&] {
    group = window().findChild<QWidget*>(QStringLiteral("ticketGroup_In Progress"));
    return group && group->findChild<TicketListItem*>(QStringLiteral("ticketRow_") + id);
  }));
}

TEST_F(TicketDetailScreenTest, AnEditedDescriptionKeepsTheBugDetailsWrittenAfterTheNewText) {
  TicketDetailBody* body = openTicket(kDemoBug);
  ASSERT_TRUE(body);
  const QString id = body->ticketId();
  // Collects the texts of the visible steps, in the order findChildren() returns them, after
  // letting the page settle.
  auto stepTexts = [&] {
    settle();
    QStringList steps;
    for (auto* label : body->findChildren<QLabel*>(QStringLiteral("ticketStepText")))
      if (label->isVisibleTo(body)) steps << label->text();
    return steps;
  };
  EXPECT_EQ(stepTexts(), (QStringList{"Open the kitchen assessment", "Add three photos on a slow connection"}));
  TicketDescriptionDialog* dialog = body->editDescription();
  ASSERT_TRUE(dialog);
  // The dialog offers only the readable part of the description; the block with the bug's details
  // is not in its text.
  EXPECT_EQ(dialog->text(),
            QStringLiteral("Uploading the kitchen photos over the site's mobile connection stores each photo twice."));
  dialog->field()->setPlainText(QStringLiteral("  Every photo is stored twice.  "));
  dialog->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return ticketPuts(id).size() == 1; }));
  // The stored description is compared as one string, so the order of the keys counts as well as
  // their values: the trimmed text, a line break, then the block with severity, reproSteps,
  // expectedBehavior and actualBehavior.
  EXPECT_EQ(ticketPuts(id)[0].jsonBody()["set"]["description"].get<std::string>(),
            "Every photo is stored twice.\n<!-- vorta-meta\n{\"severity\":\"high\",\"reproSteps\":[\"Open the kitchen "
            "assessment\",\"Add three photos on a slow connection\"],\"expectedBehavior\":\"Each photo is stored "
            "once\",\"actualBehavior\":\"Every photo shows up twice in the gallery\"}\nvorta-meta -->");
  ASSERT_TRUE(waitUntil([&] {
    auto* text = body->findChild<QLabel*>(QStringLiteral("ticketDescriptionText"));
    return text && text->isVisibleTo(body) && text->text() == QStringLiteral("Every photo is stored twice.");
  }));
  // The page still reads both steps from the description that was just written.
  EXPECT_EQ(stepTexts().size(), 2);

  // "Cancel" writes nothing.
  dialog = body->editDescription();
  dialog->field()->setPlainText(QStringLiteral("Something else"));
  dialog->cancelButton()->click();
  settle();
  // The count is still the one from the first save, so cancelling added no request.
  EXPECT_EQ(ticketPuts(id).size(), 1u);
}

TEST_F(TicketDetailScreenTest, FailedWritesKeepWhatWasTypedAndShowTheirErrors) {
  TicketDetailBody* body = openTicket(kDemoBug);
  ASSERT_TRUE(body);
  // With -1 the fault stays until clearFaults(), since both the rename and the status change below
  // have to fail; the comment test passes 1 for its single request.
  standin().injectStatus("PUT", "/go-api/tickets/.*", 500, R"({"message":"database down"})", -1);
  body->nameField()->setText(QStringLiteral("Renamed"));
  QTest::keyClick(body->nameField(), Qt::Key_Return);
  // Waits for the toast and for the end of the save, because the field's text is checked after
  // both.
  ASSERT_TRUE(waitUntil([&] { return errors_.size() == 1 && !body->isSavingName(); }));
  EXPECT_TRUE(errors_[0].startsWith(QStringLiteral("Failed to update name: "))) << errors_[0].toStdString();
  // The prefix alone isn't enough: something must follow it.
  EXPECT_GT(errors_[0].size(), QStringLiteral("Failed to update name: ").size());  // with the error's text
  EXPECT_EQ(body->nameField()->text(), QStringLiteral("Renamed"));
  body->statusDropdown()->choose(brenk::ProcessingStatus::cancelled);
  ASSERT_TRUE(waitUntil([&] { return errors_.size() == 2; }));
  EXPECT_TRUE(errors_[1].startsWith(QStringLiteral("Failed to update status: "))) << errors_[1].toStdString();
  // A failed status falls back to the ticket's old one, whereas a failed name stays in the field
  // as typed, so that it can be sent again.
  ASSERT_TRUE(waitUntil([&] { return body->statusDropdown()->shownStatus() == brenk::ProcessingStatus::notStarted; }));
  standin().clearFaults();
}

TEST_F(TicketDetailScreenTest, ACommentIsSentWithTheUsersNameReplacesThePlaceholderAndStaysAfterGoingBack) {
  TicketDetailBody* body = openTicket(kDemoTask);
  ASSERT_TRUE(body);
  const std::string comments = "/go-api/pm/issues/" + body->ticketId().toStdString() + "/comments";
  EXPECT_TRUE(placeholderShown(QStringLiteral("No comments yet")));
  body->commentField()->setText(QStringLiteral("   "));
  body->sendButton()->click();
  settle();
  // A comment of only spaces sends nothing; this has to be checked before the real comment adds a
  // request to the same path.
  EXPECT_TRUE(standin().requests("POST", comments).empty());

  body->commentField()->setText(QStringLiteral("  Looks fixed "));
  body->sendButton()->click();
  EXPECT_TRUE(body->isPostingComment());
  ASSERT_TRUE(waitUntil([&] { return !body->isPostingComment(); }));
  const auto posted = standin().requests("POST", comments);
  ASSERT_EQ(posted.size(), 1u);
  // The text goes out trimmed, and the sender is made of the first and last name that SetUp()
  // stored.
  EXPECT_EQ(posted[0].jsonBody(), (brenk::Json{{"content", "Looks fixed"}, {"sender", "Demo Assessor"}}));
  EXPECT_EQ(shownComments(), QStringList{QStringLiteral("Demo Assessor: Looks fixed")});
  EXPECT_FALSE(placeholderShown(QStringLiteral("No comments yet")));
  EXPECT_TRUE(body->commentField()->text().isEmpty());

  // Back on the list and into the ticket again, the comment is still there.
  window().findChild<QToolButton*>(QStringLiteral("ticketDetailBack"))->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/tickets"); }));
  const QString id = body->ticketId();
  router().go(QStringLiteral("/tickets/") + id);
  ASSERT_TRUE(waitUntil([&] { return screen() && screen()->body() && screen()->body()->isVisibleTo(&window()); }));
  EXPECT_EQ(shownComments(), QStringList{QStringLiteral("Demo Assessor: Looks fixed")});
}

TEST_F(TicketDetailScreenTest, AFailedCommentKeepsTheTypedTextAndShowsTheError) {
  TicketDetailBody* body = openTicket(kDemoTask);
  ASSERT_TRUE(body);
  // Only one request fails, and the fault is in place before the button is clicked.
  standin().injectStatus("POST", "/go-api/pm/issues/.*/comments", 500, R"({"message":"comments are down"})", 1);
  body->commentField()->setText(QStringLiteral("Looks fixed"));
  body->sendButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !errors_.isEmpty() && !body->isPostingComment(); }));
  EXPECT_TRUE(errors_[0].startsWith(QStringLiteral("Failed to add comment: "))) << errors_[0].toStdString();
  EXPECT_GT(errors_[0].size(), QStringLiteral("Failed to add comment: ").size());  // with the error's text
  // A successful comment empties the field; after a failure the text stays, the send button is
  // back and the placeholder still stands because no comment was added.
  EXPECT_EQ(body->commentField()->text(), QStringLiteral("Looks fixed"));
  EXPECT_TRUE(body->sendButton()->isVisibleTo(body));
  EXPECT_TRUE(placeholderShown(QStringLiteral("No comments yet")));
}

TEST_F(TicketDetailScreenTest, AnAddedAttachmentIsUploadedAndListed) {
  TicketDetailBody* body = openTicket(kDemoTask);
  ASSERT_TRUE(body);
  // The storage and the file the picker will return are both set up before the button is clicked,
  // as the click starts the pick.
  useStandinStorage();
  scriptPicks({pickedFile("report.PDF", QByteArray("%PDF-1.4 tiny"))});
  EXPECT_TRUE(placeholderShown(QStringLiteral("No attachments")));
  auto* add = body->findChild<QPushButton*>(QStringLiteral("ticketAddAttachment"));
  ASSERT_TRUE(add);
  add->click();
  // Waits first for the upload to start and then for it to end. The second wait alone could pass
  // before the upload had begun.
  ASSERT_TRUE(waitUntil([&] { return body->isUploading(); }));
  ASSERT_TRUE(waitUntil([&] { return !body->isUploading(); }));
  settle();
  QList<TicketAttachmentTile*> tiles;
  for (auto* tile : body->findChildren<TicketAttachmentTile*>())
    if (tile->isVisibleTo(body)) tiles << tile;
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles[0]->findChild<QLabel*>(QStringLiteral("ticketAttachmentName"))->text(), QStringLiteral("report.PDF"));
  EXPECT_EQ(tiles[0]->glyph(), 0xE415);  // the PDF icon
  EXPECT_FALSE(placeholderShown(QStringLiteral("No attachments")));
  // Besides uploading the bytes, the page registers the attachment with the ticket, and does so
  // once.
  EXPECT_EQ(standin().requests("POST", "/go-api/pm/issues/" + body->ticketId().toStdString() + "/attachments").size(), 1u);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QStringLiteral(" | ")).toStdString();
}

// Covers two limits of the window's width: from 1000 px the list stands beside the ticket, and
// from 900 px the ticket's sidebar stands beside its text.
TEST_F(TicketDetailScreenTest, FromAThousandPixelsTheListStandsBesideTheTicketAndTheDividerKeepsItsPlace) {
  TicketDetailBody* body = openTicket(kDemoBug, 1000);
  ASSERT_TRUE(body);
  TicketSplitView* split = screen()->splitView();
  ASSERT_TRUE(split && split->isVisibleTo(&window()));
  EXPECT_EQ(split->sizes().value(0), 380);
  auto* selected = window().findChild<TicketListItem*>(QStringLiteral("ticketRow_") + body->ticketId());
  ASSERT_TRUE(selected);
  EXPECT_TRUE(selected->isSelected());
  EXPECT_TRUE(body->sidebarBeside());

  // Both ends are dragged past their limits: 100 stops at the list's minimum and 900 at its
  // maximum, with the detail side keeping at least its own minimum. 450 lies between them and is
  // taken as it is.
  dragDivider(split, 100);
  EXPECT_EQ(split->sizes().value(0), TicketSplitView::kListMinimum);
  dragDivider(split, 900);
  EXPECT_EQ(split->sizes().value(0), TicketSplitView::kListMaximum);
  EXPECT_GE(split->sizes().value(1), TicketSplitView::kDetailMinimum);
  dragDivider(split, 450);
  EXPECT_EQ(split->sizes().value(0), 450);

  // Another ticket from the list opens with the divider where it was left.
  auto* taskRow = window().findChild<TicketListItem*>(QStringLiteral("ticketRow_") + ticketIdNamed(kDemoTask));
  ASSERT_TRUE(taskRow);
  emit taskRow->tapped();
  // The id is part of the condition because the page left behind also has a split view and would
  // satisfy the rest at once.
  ASSERT_TRUE(waitUntil([&] { return screen() && screen()->ticketId() == ticketIdNamed(kDemoTask) && screen()->splitView(); }));
  settle();
  EXPECT_EQ(screen()->splitView()->sizes().value(0), 450);

  // Each limit is tried on both sides: 1000 above has the split and 999 has none; 900 keeps the
  // sidebar beside the text and 899 doesn't.
  resizeTo(999);
  EXPECT_FALSE(screen()->splitView());
  ASSERT_TRUE(screen()->body());
  EXPECT_TRUE(screen()->body()->isVisibleTo(&window()));
  EXPECT_TRUE(screen()->body()->sidebarBeside());
  resizeTo(900);
  EXPECT_TRUE(screen()->body()->sidebarBeside());
  resizeTo(899);
  EXPECT_FALSE(screen()->body()->sidebarBeside());
}

TEST_F(TicketDetailScreenTest, ShowsTheBugInFullLightAndDark) {
  TicketDetailBody* body = openTicket(kDemoBug, 1280);
  ASSERT_TRUE(body);
  // Gives "(hidden)" for a label that is missing or not visible, so a failed comparison shows that
  // as the actual text.
  const auto shownText = [&](const char* name) {
    auto* label = body->findChild<QLabel*>(QString::fromUtf8(name));
    return label && label->isVisibleTo(body) ? label->text() : QStringLiteral("(hidden)");
  };
  EXPECT_EQ(shownText("ticketCreatedBy"), QStringLiteral("Demo Assessor"));
  EXPECT_NE(shownText("ticketDateCreated"), QStringLiteral("—"));
  EXPECT_EQ(shownComments(),
            QStringList{QStringLiteral("Support Team: Thanks, we can see the duplicate uploads in our logs and are on it.")});
  auto* assessment = body->findChild<QPushButton*>(QStringLiteral("ticketRelatedAssessment"));
  ASSERT_TRUE(assessment);
  EXPECT_EQ(assessment->text(), QStringLiteral("Kitchen photos"));
  // Ticket text is never read as rich text.
  int ticketTexts = 0;
  for (auto* label : body->findChildren<QLabel*>()) {
    // Object names of the labels whose text comes from ticket data. A QLabel left on its default
    // format would show markup typed by a user as formatting.
    static const QStringList kTicketTexts{"ticketDescriptionText", "ticketStepText",  "ticketCommentSender",
                                          "ticketCommentContent",  "ticketCreatedBy", "ticketAttachmentName"};
    if (!kTicketTexts.contains(label->objectName()) || !label->isVisibleTo(body)) continue;
    ++ticketTexts;
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
  // Without the count the loop would also pass if it found no labels at all: 1 + 2 + 2 + 1 + 1 =
  // 7.
  EXPECT_EQ(ticketTexts, 7);  // the description, two steps, the comment's sender and text, the author, the log file
  screenshot(QStringLiteral("ticket_detail_1280_light"));
  resizeTo(800);
  screenshot(QStringLiteral("ticket_detail_800_light"));
  // The theme changes only after both light pictures are taken. Staying at 800 px for the first
  // dark one means the window is resized just once more.
  testsupport::runSync(container().notifier(themeControllerProvider).setThemeMode(brenk::ThemeMode::dark));
  settle();
  screenshot(QStringLiteral("ticket_detail_800_dark"));
  resizeTo(1280);
  screenshot(QStringLiteral("ticket_detail_1280_dark"));

  // The button is looked up again, because the resizes and the new theme may have rebuilt the
  // body. The click comes last since it leaves the ticket page.
  assessment = body->findChild<QPushButton*>(QStringLiteral("ticketRelatedAssessment"));
  ASSERT_TRUE(assessment);
  assessment->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/assessments/demo-photos"); }))
      << router().currentLocation().toStdString();
}

TEST_F(TicketDetailScreenTest, ATicketMissingFromTheListIsNotFoundAndLeadsBackToTheList) {
  signInToDashboard();
  router().go(QStringLiteral("/tickets/no-such-ticket"));
  QPushButton* back = nullptr;
  // The condition also stores the button it finds, so `back` is set once the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (back = find<QPushButton>(QStringLiteral("ticketBackToTickets"))); }));
  // The page itself is there for an unknown id, but it has no body.
  EXPECT_FALSE(screen()->body());
  back->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/tickets"); }));
}
