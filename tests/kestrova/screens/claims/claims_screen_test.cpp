#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "brenk_common/widgets/chat/chat_message_views.h"
#include "kestrova/screens/claims/claim_view_rules.h"
#include "kestrova/screens/claims/claims_screen.h"
#include "kestrova/screens/claims/event_detail_screen.h"
#include "kestrova/screens/claims/paginated_claims_list.h"
#include "tests/kestrova/shell/shell_test_support.h"
#include "tools/standin/demo_seed_dashboard.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

class ClaimsScreenTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The claims are stored before a test signs in, so the list's first load already finds them.
    standin::seedDemoClaims(standin(), knowAnnBySignInSubject());
  }

  // Returns null when the router shows some other page, so callers must assert the result before
  // using it. It uses EXPECT because a fatal ASSERT cannot be used in a function that returns a
  // value.
  ClaimsScreen* openClaims() {
    signInToDashboard();
    router().go(QStringLiteral("/claims"));
    settle();
    auto* screen = qobject_cast<ClaimsScreen*>(window().routerView()->currentPage());
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return summary(screen).startsWith(QStringLiteral("Showing")); }));
    return screen;
  }
  // Several widgets can share an object name, such as one button for each row, so this returns the
  // first match that is not hidden within root, or null when there is none.
  template <typename T = QWidget>
  static T* visibleChild(QWidget* root, const QString& name) {
    for (T* child : root->findChildren<T*>(name)) {
      if (child->isVisibleTo(root)) return child;
    }
    return nullptr;
  }
  // Gives an empty string while no summary is shown, so a polling condition stays false until the
  // label appears.
  static QString summary(QWidget* screen) {
    auto* label = visibleChild<QLabel>(screen, QStringLiteral("claimsPageSummary"));
    return label ? label->text() : QString();
  }
  // The row counts from zero among the shown detail buttons. The result is null when there are too
  // few rows or when the page reached is not a claim detail.
  EventDetailScreen* openDetailOf(ClaimsScreen* screen, int row) {
    QList<QToolButton*> views;
    for (auto* b : screen->findChildren<QToolButton*>(QStringLiteral("claimViewDetails"))) {
      if (b->isVisibleTo(screen)) views << b;
    }
    EXPECT_GT(views.size(), row);
    if (views.size() <= row) return nullptr;
    views[row]->click();
    // The slash at the end tells a claim's path from the list's own "/claims".
    EXPECT_TRUE(waitUntil([&] { return router().currentLocation().startsWith(QStringLiteral("/claims/")); }));
    settle();
    return qobject_cast<EventDetailScreen*>(window().routerView()->currentPage());
  }
};

}  // namespace

TEST_F(ClaimsScreenTest, PagesTheDemoClaimsTwentyAtATime) {
  ClaimsScreen* screen = openClaims();
  ASSERT_TRUE(screen);
  // The number before the plus is a lower bound, not a full count: the full first page of 20
  // promises at least one more, giving 21, and the second page raises it to 20 + 5 = 25.
  EXPECT_EQ(summary(screen).toStdString(), "Showing 1-20 of 21+ claims");
  EXPECT_EQ(screen->shownEvents().size(), 20);
  auto* next = visibleChild<QPushButton>(screen, QStringLiteral("claimsNext"));
  ASSERT_TRUE(next);
  EXPECT_FALSE(visibleChild<QPushButton>(screen, QStringLiteral("claimsPrevious"))->isEnabled());
  next->click();
  ASSERT_TRUE(waitUntil([&] { return summary(screen) == QStringLiteral("Showing 21-25 of 25+ claims"); }))
      << summary(screen).toStdString();
  EXPECT_EQ(screen->shownEvents().size(), 5);
  // The buttons are looked up again after paging instead of reusing the earlier pointer, so the
  // check also holds if they were built anew.
  EXPECT_FALSE(visibleChild<QPushButton>(screen, QStringLiteral("claimsNext"))->isEnabled());
  EXPECT_TRUE(visibleChild<QPushButton>(screen, QStringLiteral("claimsPrevious"))->isEnabled());
  screenshot(QStringLiteral("claims_wide_page2"));
}

TEST_F(ClaimsScreenTest, StatusAndSearchNarrowThePageAndClearFiltersRestoresIt) {
  ClaimsScreen* screen = openClaims();
  ASSERT_TRUE(screen);
  screen->statusBox()->setCurrentIndex(screen->statusBox()->findData(QStringLiteral("closed")));
  settle();
  const auto closed = screen->shownEvents();
  // An empty result would let the loop below pass without checking a single claim.
  ASSERT_FALSE(closed.isEmpty());
  for (const auto& e : closed) EXPECT_TRUE(claims::statusMatches(*e, QStringLiteral("closed")));
  // The total still comes from the whole page.
  EXPECT_EQ(summary(screen).toStdString(), QStringLiteral("Showing 1-%1 of 21+ claims").arg(closed.size()).toStdString());

  // Types real key events into the field while the status is still "closed", so the clear button
  // later has two filters to undo.
  QTest::keyClicks(screen->searchField(), QStringLiteral("no such claim"));
  settle();
  ASSERT_TRUE(visibleChild(screen, QStringLiteral("claimsNoResults")));
  visibleChild<QPushButton>(screen, QStringLiteral("claimsClearFilters"))->click();
  settle();
  EXPECT_TRUE(screen->searchField()->text().isEmpty());
  EXPECT_EQ(screen->statusBox()->currentText(), QStringLiteral("All Status"));
  EXPECT_EQ(screen->shownEvents().size(), 20);

  resizeTo(500);
  EXPECT_TRUE(screen->isNarrow());
  // Twenty cards show that the narrow layout lists the whole page again after the filters were
  // cleared.
  EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("claimCardMobile")).size(), 20);
  screenshot(QStringLiteral("claims_narrow"));
}

// From the card list's width up, every row's actions lie inside the table, the row of a claim
// without a number included: its id is cut to the column with the whole id as its tooltip.
TEST_F(ClaimsScreenTest, EveryRowKeepsItsActionsInsideTheTableAtEveryWidthOfTheTable) {
  ClaimsScreen* screen = openClaims();
  ASSERT_TRUE(screen);
  // An id is longer than the demo claim numbers, so the longest text leads to the claim without a
  // number.
  QLabel* longest = nullptr;
  for (auto* number : screen->findChildren<QLabel*>(QStringLiteral("claimNumber"))) {
    if (!longest || number->text().size() > longest->text().size()) longest = number;
  }
  ASSERT_TRUE(longest);
  // The demo claims include one without a number, shown by its id.
  ASSERT_FALSE(longest->text().startsWith(QStringLiteral("CLM-"))) << longest->text().toStdString();
  // The label's own text stays the whole id. Shortening it by replacing the text would make it
  // differ from the tooltip and fail here.
  EXPECT_EQ(longest->toolTip(), longest->text());
  for (int width : {768, 800, 900, 1000, 1024, 1280}) {
    resizeTo(width);
    ASSERT_FALSE(screen->isNarrow()) << width;
    // Looked up again at each width, since a resize may replace the list.
    auto* list = visibleChild<PaginatedClaimsList>(screen, QStringLiteral("paginatedClaimsList"));
    ASSERT_TRUE(list) << width;
    auto* scroll = list->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll) << width;
    // Buttons are measured against the visible part of the table, so one that could be reached
    // just by scrolling sideways fails.
    QWidget* viewport = scroll->viewport();
    EXPECT_LE(viewport->mapTo(&window(), QPoint(viewport->width(), 0)).x(), window().width()) << width;
    int checked = 0;
    for (QAbstractButton* button : list->findChildren<QAbstractButton*>()) {
      const QString name = button->objectName();
      if (name != QLatin1String("claimCreateAssessment") && name != QLatin1String("claimViewDetails")) continue;
      const QPoint left = button->mapTo(viewport, QPoint(0, 0));
      EXPECT_GE(left.x(), 0) << width << " " << name.toStdString();
      EXPECT_LE(left.x() + button->width(), viewport->width()) << width << " " << name.toStdString();
      ++checked;
    }
    // Each row has two actions, so 20 claims need 40 checked buttons; a renamed or missing button
    // shows up here instead of being skipped unnoticed.
    EXPECT_EQ(checked, 2 * static_cast<int>(screen->shownEvents().size())) << width;
    screenshot(QStringLiteral("claims_table_%1").arg(width));
  }
}

TEST_F(ClaimsScreenTest, CreateAssessmentMakesADamageAssessmentForTheClaimAndOpensIt) {
  ClaimsScreen* screen = openClaims();
  ASSERT_TRUE(screen);
  // Kept from before the click, because the screen moves on to the assessment while the expected
  // name is still built from this claim. The claim must have a name, as it is read without a
  // check.
  const auto first = screen->shownEvents().front();
  visibleChild<QPushButton>(screen, QStringLiteral("claimCreateAssessment"))->click();
  ASSERT_TRUE(waitUntil([&] { return !requests("POST", "/go-api/assessments/create").empty(); }));
  const auto body = brenk::Json::parse(requests("POST", "/go-api/assessments/create").front().body);
  // The empty default turns a missing key into a failed comparison instead of an exception.
  EXPECT_EQ(body.value("category", ""), "DAMAGEASSESSMENT");
  EXPECT_EQ(QString::fromStdString(body.value("name", "")),
            claims::displayAddress(*first) + QStringLiteral(" Assessment - ") + *first->name);
  EXPECT_TRUE(waitUntil([&] { return router().currentLocation().startsWith(QStringLiteral("/assessments/")); }))
      << router().currentLocation().toStdString();
  // The photo copy and the summary go on in the background until they end.
  EXPECT_TRUE(waitUntil([&] { return screen->runningCreations() == 0; }, std::chrono::seconds(20)));
}

TEST_F(ClaimsScreenTest, ClaimDetailShowsTheStoredConversationAndTheExtractedDetails) {
  ClaimsScreen* screen = openClaims();
  ASSERT_TRUE(screen);
  // The newest demo claim holds the stored conversation and extracted details.
  EventDetailScreen* detail = openDetailOf(screen, 0);
  ASSERT_TRUE(detail);
  // The messages arrive after the page has opened, so reading them earlier could find an empty
  // list.
  ASSERT_TRUE(waitUntil([&] { return !detail->isLoadingMessages(); }));
  settle();
  ASSERT_EQ(detail->messages().size(), 2);
  EXPECT_EQ(detail->messages()[0].id, QStringLiteral("agent_0"));
  EXPECT_EQ(detail->messages()[1].role, QStringLiteral("assistant"));
  EXPECT_EQ(detail->findChildren<brenk::ChatMessageBubble*>().size(), 2);
  auto* count = visibleChild<QLabel>(detail, QStringLiteral("messageCount"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), QStringLiteral("2"));
  QStringList groups;
  for (auto* label : detail->findChildren<QLabel*>(QStringLiteral("detailGroup"))) groups << label->text();
  // The order matters as well as the names: the comparison fails if a group moves.
  EXPECT_EQ(groups, (QStringList{"INCIDENT", "PROPERTY", "POLICY", "OTHER"}));
  EXPECT_EQ(visibleChild<QLabel>(detail, QStringLiteral("photoCount"))->text(), QStringLiteral("3"));
  screenshot(QStringLiteral("claim_detail_wide"));
  resizeTo(520);
  EXPECT_TRUE(visibleChild(detail, QStringLiteral("inlineMessages")));
  // The count includes hidden bubbles, so it also shows that switching to the inline layout leaves
  // no second set behind.
  EXPECT_EQ(detail->findChildren<brenk::ChatMessageBubble*>().size(), 2);
  screenshot(QStringLiteral("claim_detail_narrow"));
}

TEST_F(ClaimsScreenTest, ClaimWithoutConversationSendsNoMessageRequest) {
  ClaimsScreen* screen = openClaims();
  ASSERT_TRUE(screen);
  EventDetailScreen* detail = openDetailOf(screen, 1);
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitUntil([&] { return !detail->isLoadingMessages(); }));
  settle();
  // The conversation is still looked up with one session request; what must not follow is a
  // request for messages.
  EXPECT_EQ(requests("POST", "/go-api/agent/sessions").size(), 1u);
  for (const auto& r : standin().requests()) EXPECT_EQ(r.path.find("/messages"), std::string::npos) << r.path;
  EXPECT_TRUE(detail->messages().isEmpty());
  auto* note = visibleChild<QLabel>(detail, QStringLiteral("emptyNoteText"));
  ASSERT_TRUE(note);
  QStringList notes;
  // Several empty notes can share this name, so the texts of all are collected and searched
  // instead of relying on the first.
  for (auto* label : detail->findChildren<QLabel*>(QStringLiteral("emptyNoteText"))) notes << label->text();
  EXPECT_TRUE(notes.contains(QStringLiteral("No conversation yet"))) << notes.join(',').toStdString();
}

TEST_F(ClaimsScreenTest, ClaimPathWithoutRecordShowsNotFoundAndGoesBack) {
  signInToDashboard();
  router().go(QStringLiteral("/claims/unknown-claim"));
  settle();
  auto* detail = qobject_cast<EventDetailScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(detail) << router().currentLocation().toStdString() << " "
                      << (window().routerView()->currentPage() ? window().routerView()->currentPage()->metaObject()->className() : "none")
                      << " " << (window().routerView()->currentPage() ? window().routerView()->currentPage()->objectName().toStdString() : "");
  auto* title = visibleChild<QLabel>(detail, QStringLiteral("pageMessageTitle"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), QStringLiteral("Event not found"));
  // With no claim found there is nothing to look up a conversation for, so no session request may
  // be sent.
  EXPECT_TRUE(standin().requests("POST", "/go-api/agent/sessions").empty());
  visibleChild<QPushButton>(detail, QStringLiteral("backToClaims"))->click();
  EXPECT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/claims"); }));
}
