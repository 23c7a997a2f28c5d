#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/dashboard/assessment_card.h"
#include "kestrova/screens/dashboard/assessment_card_rules.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/brenk_common/widgets/theme_restorer.h"
#include "tests/kestrova/shell/shell_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

TEST(AssessmentCardRules, DateTextsAndPaths) {
  const brenk::DateTime now = brenk::DateTime::parse(QStringLiteral("2025-03-12T12:00:00Z"));
  const auto hoursAgo = [&](double h) {
    return brenk::DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() - qint64(h * 3600e6), true);
  };
  EXPECT_EQ(cardDateText(hoursAgo(23), now), QStringLiteral("Today"));
  EXPECT_EQ(cardDateText(hoursAgo(-12), now), QStringLiteral("Today"));
  EXPECT_EQ(cardDateText(hoursAgo(25), now), QStringLiteral("Yesterday"));
  EXPECT_EQ(cardDateText(hoursAgo(6.9 * 24), now), QStringLiteral("6d ago"));
  EXPECT_EQ(cardDateText(hoursAgo(7 * 24), now), QStringLiteral("5/3/2025"));

  brenk::Assessment a(QStringLiteral("a-9"));
  EXPECT_EQ(assessmentDisplayName(a), QStringLiteral("Unnamed Assessment"));
  a.category = QStringLiteral("tenderassessment");
  EXPECT_EQ(assessmentPath(a), QStringLiteral("/assessments/a-9"));
  a.category = QStringLiteral("TENDERASSESSMENT");
  EXPECT_EQ(assessmentPath(a), QStringLiteral("/assessments/tender/a-9"));
  const brenk::ThemeData& theme = brenk::currentTheme();
  EXPECT_EQ(statusPillLook(brenk::ProcessingStatus::published, theme).label, QStringLiteral("Published"));
  EXPECT_EQ(statusPillLook(std::nullopt, theme).label, QStringLiteral("Not Started"));
  EXPECT_EQ(statusPillLook(brenk::ProcessingStatus::todayActive, theme).label, QStringLiteral("Not Started"));
}

namespace {

class AssessmentCardTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    putAssessment("a-own", "OWNER");
    putAssessment("a-seen", "VIEWER");
    signInToDashboard();
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window(),
                     [this](ToastKind, const QString& message) { toasts << message; });
  }
  void putAssessment(const char* id, const char* role) {
    standin().store().put("assessments", id,
                          Json{{"id", id}, {"name", "Hail damage"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
    standin().store().put("assessment-user-roles", std::string("r-") + id,
                          Json{{"id", std::string("r-") + id},
                               {"role", role},
                               {"userRoleType", "ASSESSMENT"},
                               {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                               {"assessment", {{"id", id}}}});
  }
  AssessmentCard* card(const char* id) {
    auto record = std::make_shared<brenk::Assessment>(brenk::Assessment::fromJson(
        routesFull(id)));
    AssessmentCardActions actions;
    actions.onDelete = [this](std::shared_ptr<brenk::Assessment> a) { deleted << a->id; };
    actions.onDuplicated = [this](std::shared_ptr<brenk::Assessment> a) { duplicated << a->id; };
    actions.onUpdated = [this] { ++updates; };
    auto* c = new AssessmentCard(container(), record, actions, AssessmentsViewMode::grid, {}, &window());
    c->resize(340, 180);
    c->show();
    settle();
    return c;
  }
  // The assessment with its people, as the service answers it.
  Json routesFull(const char* id) {
    Json doc = *standin().store().get("assessments", id);
    Json role = *standin().store().get("assessment-user-roles", std::string("r-") + id);
    role.erase("assessment");
    doc["userRoles"] = Json::array({role});
    return doc;
  }
  // The card's menu as its button opens it, by the space key or by the mouse: the values of its
  // entries and where it showed. The menu runs a loop of its own; it is read and closed in there.
  struct Opened {
    QStringList entries;
    QPoint at;
  };
  Opened press(AssessmentCard* c, bool byKey = false) {
    Opened opened;
    bool looked = false;
    QTimer::singleShot(0, c, [&] {
      looked = true;
      auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!shown) return;
      for (QAction* action : shown->actions()) opened.entries << action->data().toString();
      opened.at = shown->geometry().topLeft();
      shown->hide();
    });
    if (byKey) {
      c->menuButton()->setFocus();
      QTest::keyClick(c->menuButton(), Qt::Key_Space);
    } else {
      QTest::mouseClick(c->menuButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(waitUntil([&] { return looked; }));
    return opened;
  }
  QStringList entries(AssessmentCard* c) { return press(c).entries; }
  template <typename T>
  T* dialogNamed(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == name && w->isVisible()) return qobject_cast<T*>(w);
    }
    return window().findChild<T*>(name);
  }
  QStringList toasts, deleted, duplicated;
  int updates = 0;
};

}  // namespace

TEST_F(AssessmentCardTest, ArchiveSendsTheStatusAndReportsIt) {
  AssessmentCard* c = card("a-own");
  EXPECT_EQ(entries(c), (QStringList{"copy_id", "edit", "duplicate", "archive", "delete"}));
  c->choose(QStringLiteral("archive"));
  settle();
  auto* confirm = dialogNamed<ConfirmationDialog>(QStringLiteral("archiveConfirmation"));
  ASSERT_TRUE(confirm);
  confirm->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  const auto sent = requests("PATCH", "/go-api/assessments/a-own");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"status":"ARCHIVED"})");
  EXPECT_EQ(toasts.front(), QStringLiteral("Assessment archived"));
  EXPECT_EQ(updates, 1);

  toasts.clear();
  standin().injectStatus("PATCH", "/go-api/assessments/a-own", 500, R"({"error":"boom"})");
  c->choose(QStringLiteral("archive"));
  settle();
  dialogNamed<ConfirmationDialog>(QStringLiteral("archiveConfirmation"))->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_TRUE(toasts.front().startsWith(QStringLiteral("Failed to archive: "))) << toasts.front().toStdString();
  EXPECT_EQ(updates, 1);
}

// A page of cards makes no menus; a card makes its menu once, on the first press of its button by
// the keyboard or the mouse, and that press already shows the menu with its entries below the button.
TEST_F(AssessmentCardTest, TheMenuIsMadeOnTheFirstPressAndShowsItsEntries) {
  const QStringList all{"copy_id", "edit", "duplicate", "archive", "delete"};
  AssessmentCard* c = nullptr;
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "space key first" : "mouse first");
    delete c;
    c = card("a-own");
    EXPECT_EQ(c->menu(), nullptr);
    const QPoint below = c->menuButton()->mapToGlobal(QPoint(0, c->menuButton()->height()));
    const Opened first = press(c, byKey);
    EXPECT_EQ(first.entries, all);
    EXPECT_EQ(first.at, below);
    QMenu* made = c->menu();
    ASSERT_NE(made, nullptr);
    const Opened again = press(c, !byKey);
    EXPECT_EQ(again.entries, all);
    EXPECT_EQ(again.at, below);
    EXPECT_EQ(c->menu(), made);
  }
  QAction* copy = c->menu()->actions().front();
  EXPECT_EQ(copy->text(), QStringLiteral("a-own"));
  EXPECT_FALSE(copy->icon().isNull());
  copy->trigger();
  settle();
  EXPECT_EQ(toasts, QStringList{"Assessment ID: #a-own"});
}

// The stripe and the type pill are painted by the card: in their places, in the theme shown.
TEST_F(AssessmentCardTest, PaintsItsStripeAndTypePillInTheThemeItIsShownIn) {
  testsupport::ThemeRestorer restorer;
  AssessmentCard* c = card("a-own");
  auto* title = c->findChild<QLabel*>(QStringLiteral("assessmentName"));
  ASSERT_TRUE(title);
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    SCOPED_TRACE(brightness == brenk::Brightness::light ? "light" : "dark");
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    settle();
    const brenk::ThemeData& theme = brenk::currentTheme();
    const QImage picture = c->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Four pixels wide, twelve before the text column, down the card's height.
    const int stripeX = title->mapTo(c, QPoint(0, 0)).x() - 12 - 2;
    const QColor stripe = typeColor(brenk::AssessmentType::damageAssessment, theme);
    EXPECT_EQ(picture.pixelColor(stripeX, c->height() / 2).rgb(), stripe.rgb());
    EXPECT_NE(picture.pixelColor(stripeX + 4, c->height() / 2).rgb(), stripe.rgb());
    // The type pill's text, in the type colour, at the bottom left beside the stripe.
    bool pillText = false;
    for (int y = c->height() / 2; y < c->height() && !pillText; ++y) {
      for (int x = stripeX + 4; x < c->width() / 2 && !pillText; ++x) pillText = picture.pixelColor(x, y).rgb() == stripe.rgb();
    }
    EXPECT_TRUE(pillText);
  }
}

// A grid card paints its date itself, where and as its label was: at the top of the title's row
// just before the menu button, 11 pixels high in the theme's muted text colour. A card without a
// date with such a label laid over it looks the same, in either theme.
TEST_F(AssessmentCardTest, TheGridDateIsDrawnAsALabelOfItWas) {
  testsupport::ThemeRestorer restorer;
  const auto make = [&](bool dated) {
    Json doc = routesFull("a-own");
    if (dated) doc["updatedAt"] = "2025-01-05T08:00:00Z";
    auto* c = new AssessmentCard(container(), std::make_shared<brenk::Assessment>(brenk::Assessment::fromJson(doc)), {},
                                 AssessmentsViewMode::grid, {}, &window());
    c->resize(340, 180);
    c->show();
    settle();
    return std::unique_ptr<AssessmentCard>(c);
  };
  const auto picture = [](QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    SCOPED_TRACE(brightness == brenk::Brightness::light ? "light" : "dark");
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    // Neither card under the pointer (a hovered card is tinted).
    QTest::mouseMove(&window(), QPoint(window().width() - 1, window().height() - 1));
    settle();
    const std::unique_ptr<AssessmentCard> dated = make(true);
    const std::unique_ptr<AssessmentCard> undated = make(false);
    const QString date = cardDateText(*dated->assessment()->updatedAt, brenk::Clock::global().now());
    QWidget* body = undated->menuButton()->parentWidget();
    QLabel* label = pageText(date, 11, 400, brenk::currentTheme().colorScheme.onSurfaceVariant, body);
    const QSize size = label->sizeHint();
    const auto* title = undated->findChild<QLabel*>(QStringLiteral("assessmentName"));
    ASSERT_TRUE(title);
    label->setGeometry(undated->menuButton()->x() - 6 - size.width(), title->y(), size.width(), size.height());
    label->show();
    undated->move(0, 200);
    settle();
    EXPECT_EQ(picture(dated.get()), picture(undated.get()));
  }
}

namespace {

// The card's painted parts are the items of its layouts that are neither widgets, layouts nor spaces.
QList<QSize> paintedPartSizes(const QLayout* layout) {
  QList<QSize> sizes;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget()) {
      if (item->widget()->layout()) sizes += paintedPartSizes(item->widget()->layout());
    } else if (item->layout()) {
      sizes += paintedPartSizes(item->layout());
    } else if (!item->spacerItem()) {
      sizes << item->sizeHint();
    }
  }
  return sizes;
}

}  // namespace

// The type and status pills, and a grid card's date, are as wide as their texts in the font the
// card is made in: a card made while the program's font spaces its letters wider has wider parts
// than the same card made in the plain font, whichever of them is made first.
TEST_F(AssessmentCardTest, ItsPaintedTextsFitTheFontTheCardIsMadeIn) {
  const QFont plainFont = QApplication::font();
  QFont spacedFont = plainFont;
  spacedFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  Json datedDoc = routesFull("a-own");
  datedDoc["updatedAt"] = "2025-01-05T08:00:00Z";
  const auto undated = std::make_shared<brenk::Assessment>(brenk::Assessment::fromJson(routesFull("a-own")));
  const auto dated = std::make_shared<brenk::Assessment>(brenk::Assessment::fromJson(datedDoc));
  ASSERT_FALSE(undated->updatedAt) << "the undated card's parts are the stripe, the owner line and the pills";
  const QString date = cardDateText(*dated->updatedAt, brenk::Clock::global().now());
  // Three more pixels for each letter of "Damage" and "Draft" at least, and for each letter of
  // the date after its first.
  const struct {
    const char* name;
    std::shared_ptr<brenk::Assessment> record;
    int extra;
  } cases[] = {{"undated", undated, 3 * 10}, {"dated", dated, 3 * 10 + 3 * int(date.size() - 1)}};
  for (const auto& c : cases) {
    const auto widths = [&](const QFont& font) {
      QApplication::setFont(font);
      AssessmentCard card(container(), c.record, {}, AssessmentsViewMode::grid, {}, &window());
      QApplication::setFont(plainFont);
      int sum = 0;
      for (const QSize& size : paintedPartSizes(card.layout())) sum += size.width();
      return sum;
    };
    for (const bool spacedFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (spacedFirst ? ", spaced first" : ", plain first"));
      const int first = widths(spacedFirst ? spacedFont : plainFont);
      const int second = widths(spacedFirst ? plainFont : spacedFont);
      const int plain = spacedFirst ? second : first;
      const int wide = spacedFirst ? first : second;
      EXPECT_GE(wide - plain, c.extra);
    }
  }
}

TEST_F(AssessmentCardTest, DuplicateCopiesThroughTheServiceOnce) {
  AssessmentCard* c = card("a-own");
  c->choose(QStringLiteral("duplicate"));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.front(), QStringLiteral("Assessment duplicated successfully"));
  EXPECT_EQ(requests("POST", "/go-api/dgraph/duplicate-assessment/u-ann/a-own").size(), 1u);
  EXPECT_EQ(duplicated, QStringList{"a-own"});
  // The progress dialog goes on a later turn than the toast.
  EXPECT_TRUE(waitUntil([&] { return !dialogNamed<QDialog>(QStringLiteral("duplicateProgress")); }));

  toasts.clear();
  standin().injectStatus("POST", "/go-api/dgraph/duplicate-assessment/u-ann/a-own", 500, R"({"error":"copy failed"})");
  c->choose(QStringLiteral("duplicate"));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_TRUE(toasts.front().startsWith(QStringLiteral("Error duplicating assessment: "))) << toasts.front().toStdString();
  EXPECT_EQ(duplicated.size(), 1);
  // The failed copy's progress dialog goes too before the test (and its window) ends.
  EXPECT_TRUE(waitUntil([&] { return !dialogNamed<QDialog>(QStringLiteral("duplicateProgress")); }));
}

TEST_F(AssessmentCardTest, DeleteIsConfirmedAndHandedToTheList) {
  AssessmentCard* c = card("a-own");
  c->choose(QStringLiteral("delete"));
  settle();
  auto* confirm = dialogNamed<ConfirmationDialog>(QStringLiteral("deleteConfirmation"));
  ASSERT_TRUE(confirm);
  QStringList texts;
  for (auto* label : confirm->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure you want to delete this assessment?\n\nProperty: Hail damage\n"
                                            "Assessment ID: #a-own\n\nThis action cannot be undone.")))
      << texts.join('|').toStdString();
  EXPECT_TRUE(requests("DELETE", "/go-api/assessments/a-own").empty());
  confirm->confirmButton()->click();
  settle();
  EXPECT_EQ(deleted, QStringList{"a-own"});
}

TEST_F(AssessmentCardTest, WithoutOwnerOrAdminOnlyTheIdIsOffered) {
  AssessmentCard* c = card("a-seen");
  EXPECT_EQ(entries(c), QStringList{"copy_id"});
  c->choose(QStringLiteral("copy_id"));
  settle();
  EXPECT_EQ(toasts, QStringList{"Assessment ID: #a-seen"});
  EXPECT_EQ(c->objectName(), QStringLiteral("assessment_grid_a-seen"));
}
