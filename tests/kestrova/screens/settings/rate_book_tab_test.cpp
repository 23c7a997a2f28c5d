#include "kestrova/screens/settings/tabs/rate_book_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHash>
#include <QPaintEvent>
#include <QRegion>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <functional>

#include "brenk_common/widgets/app_card.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/settings/tabs/rate_book_paging_text.h"
#include "kestrova/services/providers/change_counters.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "kestrova/widgets/page_parts.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// The children of `root` named `name` that are shown: a list the tab has rebuilt leaves the view
// at once but is deleted by the event loop, which these tests run outside of.
template <typename T>
QList<T*> shownChildren(QWidget* root, const QString& name = QString()) {
  QList<T*> shown;
  for (T* child : root->findChildren<T*>(name)) {
    if (child->isVisibleTo(root)) shown << child;
  }
  return shown;
}

// A left click at a point of the tab's table, as the pointer gives it.
void clickInTable(RateBookTab* tab, const QPoint& at) {
  ASSERT_TRUE(tab->table());
  QTest::mouseClick(tab->table(), Qt::LeftButton, {}, at);
}

// Whether some cell of the shown table shows `text`.
bool tableShows(RateBookTab* tab, const QString& text) {
  RateBookTable* table = tab->table();
  for (int row = 0; table && row < table->rowCount(); ++row) {
    for (int c = int(RateBookColumn::name); c <= int(RateBookColumn::country); ++c) {
      if (table->cellText(row, RateBookColumn(c)) == text) return true;
    }
  }
  return false;
}

// The pointer moving onto a point of the table, and leaving it.
void movePointerInTable(RateBookTable* table, const QPoint& at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(table->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(table, &move);
}
void movePointerOutOfTable(RateBookTable* table) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(table, &leave);
}

TEST(RateBookTexts, PagingAndPrices) {
  EXPECT_EQ(rateBookShowingText(0, 50, 120), QStringLiteral("Showing 1\u201350 of 120"));
  EXPECT_EQ(rateBookShowingText(2, 20, 120), QStringLiteral("Showing 101\u2013120 of 120"));
  EXPECT_EQ(rateBookShowingText(0, 0, 0), QStringLiteral("Showing 1\u20131 of 0"));
  const std::pair<qint64, int> pages[] = {{0, 1}, {50, 1}, {51, 2}, {120, 3}, {49950, 999}, {60000, 999}};
  for (const auto& [total, count] : pages) EXPECT_EQ(rateBookPageCount(total), count) << total;
  EXPECT_EQ(rateBookPrice(12.5), QStringLiteral("$12.50"));
  EXPECT_EQ(rateBookPrice(std::nullopt), QStringLiteral("\u2014"));
}

class RateBookTabTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    signInToDashboard();
  }
  void TearDown() override {
    tab_.reset();
    SettingsTest::TearDown();
  }
  void putProducts(int count, const std::string& owner = "user:u-ann", const std::string& prefix = "p") {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Item %03d", i + 1);
      Json p{{"id", prefix + std::to_string(i + 1)}, {"name", name}, {"price", 10 + i * 0.5}, {"category", "Roofing"},
             {"owner", owner}};
      if (i % 2 == 0) p["brand"] = "Stramit";
      standin().store().put("user-products", p["id"].get<std::string>(), p);
    }
  }
  std::vector<standin::RecordedRequest> loads() { return standin().requests("GET", "/go-api/user-products"); }
  RateBookTab* open(int width = 1280, const QString& scope = QStringLiteral("user"), bool canWrite = true) {
    tab_ = std::make_unique<RateBookTab>(container(), scope, canWrite, nullptr);
    tab_->resize(width, 900);
    tab_->show();
    EXPECT_TRUE(waitUntil([&] { return !tab_->isLoading(); }));
    settle();
    return tab_.get();
  }
  // Waits for the next load to end and gives its query.
  std::string nextQuery(std::size_t before) {
    EXPECT_TRUE(waitUntil([&] { return loads().size() > before && !tab_->isLoading(); }));
    settle();
    return loads().empty() ? std::string() : loads().back().query;
  }
  // 70 products, the second page shown and its first row selected.
  RateBookTab* openOnPageTwoWithARowSelected() {
    putProducts(70);
    RateBookTab* tab = open();
    shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->click();
    nextQuery(loads().size() - 1);
    clickInTable(tab, tab->table()->checkBoxRect(0).center());
    return tab;
  }
  QString label(const QString& name) {
    auto* l = shownChild<QLabel>(tab_.get(), name);
    return l ? l->text() : QString();
  }
  std::unique_ptr<RateBookTab> tab_;
};

TEST_F(RateBookTabTest, PagesOfFiftyWithTheirRangeAndTheLastPageStopsTheNextButton) {
  putProducts(120);
  RateBookTab* tab = open();
  EXPECT_EQ(loads().front().query, "offset=0&limit=50&sort_by=name&sort_dir=asc&scope=user");
  ASSERT_TRUE(tab->table());
  EXPECT_EQ(tab->table()->rowCount(), 50);
  EXPECT_EQ(label(QStringLiteral("rateBookShowing")), QStringLiteral("Showing 1\u201350 of 120"));
  EXPECT_EQ(label(QStringLiteral("rateBookPage")), QStringLiteral("Page 1 of 3"));
  EXPECT_FALSE(shownChild<QToolButton>(tab, QStringLiteral("rateBookPrevious"))->isEnabled());
  // A missing brand shows a dash, the price two decimals.
  EXPECT_TRUE(tableShows(tab, QStringLiteral("\u2014")));
  EXPECT_TRUE(tableShows(tab, QStringLiteral("$10.50")));
  if (!qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR").isEmpty()) {
    tab->grab().save(qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR") + QStringLiteral("/rate_book_1280_light.png"));
  }
  for (int page = 2; page <= 3; ++page) {
    const std::size_t before = loads().size();
    shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->click();
    nextQuery(before);
  }
  EXPECT_EQ(loads().back().query, "offset=100&limit=50&sort_by=name&sort_dir=asc&scope=user");
  EXPECT_EQ(label(QStringLiteral("rateBookShowing")), QStringLiteral("Showing 101\u2013120 of 120"));
  EXPECT_EQ(label(QStringLiteral("rateBookPage")), QStringLiteral("Page 3 of 3"));
  EXPECT_FALSE(shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->isEnabled());

  // The change counter reloads the same page.
  const std::size_t before = loads().size();
  raiseChangeCounter(container(), userProductsVersionProvider);
  EXPECT_EQ(nextQuery(before), "offset=100&limit=50&sort_by=name&sort_dir=asc&scope=user");

  // A failed refresh keeps the rows under the error banner.
  standin().injectStatus("GET", "/go-api/user-products", 500, R"({"message":"down"})", -1);
  const std::size_t failing = loads().size();
  shownChild<QToolButton>(tab, QStringLiteral("rateBookRefresh"))->click();
  ASSERT_TRUE(waitUntil([&] { return loads().size() > failing && !tab->isLoading() && tab->errorMessage(); }));
  settle();
  EXPECT_TRUE(tab->errorMessage()->startsWith(QStringLiteral("Failed to load products: ")));
  EXPECT_TRUE(shownChild<QLabel>(tab, QStringLiteral("rateBookError")));
  ASSERT_TRUE(tab->table());
  EXPECT_EQ(tab->table()->rowCount(), 20);
  standin().clearFaults();
}

TEST_F(RateBookTabTest, HeaderClicksSortFromPageOneAndTheSearchWaitsForThePause) {
  putProducts(60);
  RateBookTab* tab = open();
  shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"))->click();
  nextQuery(loads().size() - 1);
  struct Click {
    RateBookColumn column;
    const char* query;
    const char* label;  // of the clicked header cell afterwards
  };
  const Click clicks[] = {
      {RateBookColumn::name, "offset=0&limit=50&sort_by=name&sort_dir=desc&scope=user", "Name \u2193"},
      {RateBookColumn::price, "offset=0&limit=50&sort_by=price&sort_dir=asc&scope=user", "Price \u2191"},
      {RateBookColumn::price, "offset=0&limit=50&sort_by=price&sort_dir=desc&scope=user", "Price \u2193"},
  };
  for (const Click& c : clicks) {
    const std::size_t before = loads().size();
    clickInTable(tab, tab->table()->cellRect(-1, c.column).center());
    EXPECT_EQ(nextQuery(before), c.query) << c.label;
    ASSERT_TRUE(tab->table());
    EXPECT_EQ(tab->table()->cellText(-1, c.column), QString::fromUtf8(c.label));
    EXPECT_EQ(tab->table()->cellText(-1, RateBookColumn::brand), QStringLiteral("Brand"));
  }
  // The description's header cell sorts nothing.
  const std::size_t unsorted = loads().size();
  clickInTable(tab, tab->table()->cellRect(-1, RateBookColumn::description).center());
  settle();
  EXPECT_EQ(loads().size(), unsorted);

  // Typing quickly: one request after the last key.
  const std::size_t before = loads().size();
  for (const char* text : {"I", "It", "Ite", "Item 00"}) {
    tab->searchField()->setText(QString::fromLatin1(text));
    clock_->advanceMilliseconds(100);
    EXPECT_FALSE(tab->runDueSearch());
  }
  clock_->advanceMilliseconds(200);
  EXPECT_TRUE(tab->runDueSearch());
  EXPECT_EQ(nextQuery(before), "offset=0&limit=50&sort_by=price&sort_dir=desc&q=Item%2000&scope=user");
  EXPECT_EQ(loads().size(), before + 1);
  EXPECT_EQ(tab->totalCount(), 9);
  tab->searchField()->clear();
  clock_->advanceMilliseconds(300);
  EXPECT_TRUE(tab->runDueSearch());
  EXPECT_EQ(nextQuery(before + 1), "offset=0&limit=50&sort_by=price&sort_dir=desc&scope=user");
}

TEST_F(RateBookTabTest, AUserWhoJoinsACompanyWhileShownIsResetAndReloaded) {
  RateBookTab* tab = openOnPageTwoWithARowSelected();
  ASSERT_EQ(tab->currentPage(), 1);
  EXPECT_EQ(tab->selectedIds().size(), 1);
  const std::size_t before = loads().size();
  giveAnnCompany("USER");
  container().invalidate(companyRoleProvider);
  EXPECT_EQ(nextQuery(before), "offset=0&limit=50&sort_by=name&sort_dir=asc&scope=user");
  EXPECT_EQ(tab->currentPage(), 0);
  EXPECT_TRUE(tab->selectedIds().isEmpty());
}

TEST_F(RateBookTabTest, ARoleReloadThatKeepsTheMembershipReloadsNothing) {
  const auto roleIs = [&](const char* role) {
    const auto value = container().read(companyRoleProvider);
    const auto* held = value.isLoading() ? nullptr : value.valueOrNull();
    return held && *held && (*held)->role && brenk::toWire(*(*held)->role) == QString::fromLatin1(role);
  };
  giveAnnCompany("ADMIN");
  const auto roleHold = container().subscribe(companyRoleProvider);
  container().invalidate(companyRoleProvider);
  ASSERT_TRUE(waitUntil([&] { return roleIs("ADMIN"); }));
  RateBookTab* tab = openOnPageTwoWithARowSelected();
  ASSERT_EQ(tab->currentPage(), 1);
  ASSERT_EQ(tab->selectedIds().size(), 1);
  // The same role again, then a change of the owner-or-admin standing alone.
  for (const char* role : {"ADMIN", "USER"}) {
    SCOPED_TRACE(role);
    const std::size_t before = loads().size();
    const std::size_t roleLoads = standin().requests("GET", "/go-api/companies").size();
    putMembership("m-ann", "u-ann", role);
    container().invalidate(companyRoleProvider);
    ASSERT_TRUE(waitUntil([&] { return standin().requests("GET", "/go-api/companies").size() > roleLoads && roleIs(role); }));
    settle();
    EXPECT_FALSE(tab->isLoading());
    EXPECT_EQ(tab->currentPage(), 1);
    EXPECT_EQ(tab->selectedIds().size(), 1);
    EXPECT_EQ(loads().size(), before);
  }
}

// The rows' tints are painted: every second row is shaded, and a row under the pointer takes
// the hover tint and gives it back when the pointer leaves, or moves onto an open editor.
TEST_F(RateBookTabTest, EverySecondRowIsShadedAndARowUnderThePointerIsTinted) {
  putProducts(3);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rowCount(), 3);
  // A point in each row's left margin, before its check box.
  const auto colourOf = [&](int row) {
    const QPoint at(table->rowRect(row).left() + 3, table->rowRect(row).center().y());
    return table->grab().toImage().pixelColor(at);
  };
  const QColor plain = colourOf(0);
  EXPECT_NE(colourOf(1), plain);
  EXPECT_EQ(colourOf(2), plain);
  movePointerInTable(table, table->cellRect(0, RateBookColumn::brand).center());
  EXPECT_EQ(table->hoveredRow(), 0);
  ASSERT_TRUE(waitUntil([&] { return colourOf(0) != plain; }));
  movePointerOutOfTable(table);
  EXPECT_TRUE(waitUntil([&] { return colourOf(0) == plain; }));

  // Onto row 3's editor, from its row.
  clickInTable(tab, table->cellRect(2, RateBookColumn::name).center());
  ASSERT_TRUE(table->editorOf(2));
  movePointerInTable(table, table->cellRect(2, RateBookColumn::name).center());
  ASSERT_TRUE(waitUntil([&] { return colourOf(2) != plain; }));
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(table->editorOf(2), &enter);
  EXPECT_EQ(table->hoveredRow(), -1);
  EXPECT_TRUE(waitUntil([&] { return colourOf(2) == plain; }));
}

// Over the card's colour a row fills its line once, with its shade or tint blended over that
// colour: the table looks as it does drawn into an image it cannot blend a sample of (one of
// unpremultiplied alpha), where each tint is filled over the card's colour. The shaded rows, a row
// fading in under the pointer, light and dark.
TEST_F(RateBookTabTest, ARowsOneFillLooksAsItsTintOverTheCardsColour) {
  putProducts(6);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  ASSERT_TRUE(table->testAttribute(Qt::WA_OpaquePaintEvent));
  const auto drawnInto = [&](QImage::Format format) {
    QImage image(table->size(), format);
    image.fill(Qt::transparent);
    table->render(&image);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  const auto expectTheSameLook = [&] {
    const QImage filledOver = drawnInto(QImage::Format_ARGB32);
    EXPECT_EQ(drawnInto(QImage::Format_ARGB32_Premultiplied), filledOver);
    EXPECT_EQ(drawnInto(QImage::Format_RGB32), filledOver);
    EXPECT_EQ(table->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), filledOver);
  };
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) useDarkTheme();
    settle();
    table = tab->table();
    ASSERT_TRUE(table);
    expectTheSameLook();
    // A row under the pointer, its tint fading in, then at rest.
    const QPoint margin(table->rowRect(3).left() + 3, table->rowRect(3).center().y());
    const QColor before = drawnInto(QImage::Format_ARGB32).pixelColor(margin);
    movePointerInTable(table, table->cellRect(3, RateBookColumn::brand).center());
    ASSERT_TRUE(waitUntil([&] { return drawnInto(QImage::Format_ARGB32).pixelColor(margin) != before; }));
    for (int frame = 0; frame < 2; ++frame) {
      expectTheSameLook();
      settle();
    }
    movePointerOutOfTable(table);
    settle();
  }
}

// On a phone-wide window the heading's actions wrap under one another's line instead of making
// the tab wider than the window.
TEST_F(RateBookTabTest, TheActionsWrapInsideANarrowTab) {
  putProducts(3);
  RateBookTab* tab = open(400);
  EXPECT_LE(tab->minimumSizeHint().width(), 400);
  for (const char* name : {"rateBookAddProduct", "rateBookActions", "rateBookFromFiles"}) {
    auto* button = tab->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_TRUE(button) << name;
    const QPoint left = button->mapTo(tab, QPoint(0, 0));
    EXPECT_GE(left.x(), 0) << name;
    EXPECT_LE(left.x() + button->width(), tab->width()) << name;
    EXPECT_GE(button->width(), button->sizeHint().width()) << name;
  }
}

TEST_F(RateBookTabTest, CardsBelowTabletWidthAndAnEmptyBook) {
  putProducts(3);
  useDarkTheme();
  RateBookTab* tab = open(500);
  resizeTo(500);
  tab->resize(500, 900);
  settle();
  EXPECT_TRUE(tab->showsCards());
  EXPECT_EQ(shownChildren<QWidget>(tab, QStringLiteral("rateBookCard")).size(), 3);
  EXPECT_FALSE(tab->table());
  const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) tab->grab().save(dir + QStringLiteral("/rate_book_cards_500_dark.png"));

  giveAnnCompany("USER");  // a company without products
  auto empty = std::make_unique<RateBookTab>(container(), QStringLiteral("company"), false, nullptr);
  empty->resize(900, 600);
  empty->show();
  ASSERT_TRUE(waitUntil([&] { return !empty->isLoading(); }));
  settle();
  EXPECT_TRUE(showsText(empty.get(), QStringLiteral("No products found")));
  EXPECT_TRUE(showsText(empty.get(), QStringLiteral("Only company owners and admins can modify company rates.")));
  EXPECT_FALSE(shownChild<QLabel>(empty.get(), QStringLiteral("rateBookShowing")));
}



// A page of 50 is one table widget with no widget of a row or cell of its own: a click on a row's
// check box selects the row, anywhere else on the row opens its editor under it (in place, the
// rows below moving down) and closes it again; the header's check box shows a part of the page
// selected, then takes the whole page and gives it back.
TEST_F(RateBookTabTest, APageOfFiftyIsOneWidgetAndAClickActsOnWhatItLandsOn) {
  putProducts(60);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->rowCount(), 50);
  EXPECT_TRUE(table->findChildren<QWidget*>().isEmpty());
  // The list: the paging bar's few widgets beside the table.
  EXPECT_LT(shownChildren<QWidget>(table->parentWidget()).size(), 10);

  const auto boxInk = [&](int row) {
    const QRect box = table->checkBoxRect(row);
    return table->grab().toImage().pixelColor(box.left() + box.width() / 2, box.top() + 4);
  };
  const QColor emptyBox = boxInk(4);
  clickInTable(tab, table->checkBoxRect(4).center());
  EXPECT_EQ(tab->selectedIds(), QSet<QString>{QStringLiteral("p5")});
  EXPECT_TRUE(tab->expandedIds().isEmpty());
  EXPECT_NE(boxInk(4), emptyBox);
  EXPECT_EQ(boxInk(6), emptyBox);  // a row of the same shade
  EXPECT_EQ(table->headerCheckState(), Qt::PartiallyChecked);
  EXPECT_EQ(label(QStringLiteral("rateBookSelectionCount")), QStringLiteral("1 selected"));

  const QRect fourth = table->rowRect(3);
  for (const QPoint at : {table->cellRect(3, RateBookColumn::name).center(), QPoint(fourth.right() - 2, fourth.center().y())}) {
    SCOPED_TRACE(at.x());
    const int below = table->rowRect(4).top();
    clickInTable(tab, at);
    EXPECT_EQ(tab->expandedIds(), QSet<QString>{QStringLiteral("p4")});
    EXPECT_EQ(tab->table(), table);
    QWidget* editor = table->editorOf(3);
    ASSERT_TRUE(editor);
    settle();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_GT(editor->height(), 100);
    EXPECT_EQ(editor->geometry().top(), fourth.bottom() + 1);
    EXPECT_EQ(table->rowRect(4).top(), editor->geometry().bottom() + 2);  // under the divider
    clickInTable(tab, at);
    EXPECT_TRUE(tab->expandedIds().isEmpty());
    EXPECT_FALSE(table->editorOf(3));
    settle();
    EXPECT_EQ(table->rowRect(4).top(), below);
  }
  EXPECT_EQ(tab->selectedIds().size(), 1);

  clickInTable(tab, table->checkBoxRect(-1).center());
  EXPECT_EQ(tab->selectedIds().size(), 50);
  EXPECT_EQ(table->headerCheckState(), Qt::Checked);
  EXPECT_EQ(label(QStringLiteral("rateBookSelectionCount")), QStringLiteral("50 selected"));
  clickInTable(tab, table->checkBoxRect(-1).center());
  EXPECT_TRUE(tab->selectedIds().isEmpty());
  EXPECT_EQ(table->headerCheckState(), Qt::Unchecked);
  EXPECT_FALSE(shownChild<QWidget>(tab, QStringLiteral("rateBookSelectionBar")));
}

// The table takes the focus: the arrows move the current row (drawn with the focus ring), Space
// turns its check box and Enter opens and closes its editor, the focus staying on the table.
TEST_F(RateBookTabTest, TheKeyboardMovesTheCurrentRowSelectsItAndOpensItsEditor) {
  putProducts(3);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  const auto picture = [&](int row) { return table->grab(table->rowRect(row)).toImage(); };
  const QImage plainSecond = picture(1);
  QApplication::setActiveWindow(tab);
  ASSERT_TRUE(QTest::qWaitForWindowActive(tab));
  table->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(table->hasFocus());
  EXPECT_EQ(table->currentRow(), 0);

  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_EQ(table->currentRow(), 1);
  EXPECT_NE(picture(1), plainSecond);
  QTest::keyClick(table, Qt::Key_Down);
  QTest::keyClick(table, Qt::Key_Down);
  EXPECT_EQ(table->currentRow(), 2);
  EXPECT_EQ(picture(1), plainSecond);

  QTest::keyClick(table, Qt::Key_Space);
  EXPECT_EQ(tab->selectedIds(), QSet<QString>{QStringLiteral("p3")});
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(tab->expandedIds(), QSet<QString>{QStringLiteral("p3")});
  EXPECT_TRUE(table->editorOf(2));
  EXPECT_TRUE(table->hasFocus());
  QTest::keyClick(table, Qt::Key_Enter);
  EXPECT_TRUE(tab->expandedIds().isEmpty());
  QTest::keyClick(table, Qt::Key_Space);
  EXPECT_TRUE(tab->selectedIds().isEmpty());
  for (int i = 0; i < 4; ++i) QTest::keyClick(table, Qt::Key_Up);
  EXPECT_EQ(table->currentRow(), 0);
  EXPECT_TRUE(tab->selectedIds().isEmpty());
}

// The next page comes into the table that shows the page: while it is on its way the rows take
// no click or key and the paging buttons are off; an answer that has not come within a moment
// veils the rows under a turning ring. Then the same table holds the new rows, an open row's
// editor goes with its row and the paging texts follow.
TEST_F(RateBookTabTest, AnotherPageComesIntoTheSameTableWhichIsVeiledWhileItLoads) {
  putProducts(120);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  clickInTable(tab, table->cellRect(1, RateBookColumn::name).center());
  ASSERT_TRUE(table->editorOf(1));
  settle();
  const QImage shown = table->grab().toImage();

  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/user-products", 1);
  const std::size_t before = loads().size();
  auto* previous = shownChild<QToolButton>(tab, QStringLiteral("rateBookPrevious"));
  auto* next = shownChild<QToolButton>(tab, QStringLiteral("rateBookNext"));
  next->click();
  // At once: no input and no paging, the heading's ring turning, the rows as they were.
  EXPECT_TRUE(table->isBusy());
  EXPECT_FALSE(table->isVeiled());
  EXPECT_FALSE(previous->isEnabled() || next->isEnabled());
  EXPECT_TRUE(shownChild<QToolButton>(tab, QStringLiteral("rateBookRefresh")) == nullptr);
  EXPECT_EQ(table->grab().toImage(), shown);
  EXPECT_FALSE(table->findChild<brenk::ProgressRing*>());
  // The answer held: the veil comes.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1 && table->isVeiled(); }));
  settle();
  EXPECT_TRUE(tab->isLoading());
  EXPECT_EQ(tab->table(), table);
  EXPECT_TRUE(table->isBusy());
  EXPECT_NE(table->grab().toImage(), shown);
  auto* ring = table->findChild<brenk::ProgressRing*>();
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible() && ring->isTurning());
  clickInTable(tab, table->checkBoxRect(3).center());
  clickInTable(tab, table->cellRect(4, RateBookColumn::name).center());
  table->setFocus(Qt::TabFocusReason);
  QTest::keyClick(table, Qt::Key_Space);
  EXPECT_TRUE(tab->selectedIds().isEmpty());
  EXPECT_EQ(tab->expandedIds(), QSet<QString>{QStringLiteral("p2")});

  standin().releaseHeld();
  nextQuery(before);
  EXPECT_EQ(tab->table(), table);
  EXPECT_FALSE(table->isBusy());
  ASSERT_EQ(table->rowCount(), 50);
  EXPECT_EQ(table->cellText(0, RateBookColumn::name), QStringLiteral("Item 051"));
  EXPECT_FALSE(table->editorOf(1));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The editors went with their rows; the veil's ring is kept for the next load, hidden and still.
  EXPECT_EQ(table->findChildren<QWidget*>(), QList<QWidget*>{ring});
  EXPECT_FALSE(ring->isVisible() || ring->isTurning());
  EXPECT_EQ(label(QStringLiteral("rateBookShowing")), QStringLiteral("Showing 51\u2013100 of 120"));
  EXPECT_EQ(label(QStringLiteral("rateBookPage")), QStringLiteral("Page 2 of 3"));
  EXPECT_TRUE(previous->isEnabled() && next->isEnabled());
  // The rows take clicks again.
  clickInTable(tab, table->checkBoxRect(0).center());
  EXPECT_EQ(tab->selectedIds(), QSet<QString>{QStringLiteral("p51")});

  // The next load veils the rows under the same ring.
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/user-products", 1);
  next->click();
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1 && table->isVeiled(); }));
  EXPECT_EQ(table->findChild<brenk::ProgressRing*>(), ring);
  EXPECT_TRUE(ring->isVisible());
  standin().releaseHeld();
  nextQuery(before + 1);
  EXPECT_EQ(label(QStringLiteral("rateBookShowing")), QStringLiteral("Showing 101\u2013120 of 120"));
  EXPECT_FALSE(ring->isVisible());
}

// A paging text, laid out once per text, measures and paints as a plain label of the same text
// held at its size does, light and dark: a longer text widens it, a shorter one keeps the room.
TEST_F(RateBookTabTest, APagingTextMeasuresAndPaintsAsAPlainLabel) {
  const QStringList texts{QStringLiteral("Page 1 of 3"), QStringLiteral("Showing 51\u2013100 of 120"),
                          QStringLiteral("Page 10 of 200"), QStringLiteral("Page 9 of 200"), QStringLiteral("Wg")};
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) useDarkTheme();
    const auto& cs = brenk::currentTheme().colorScheme;
    for (const auto& [pixels, weight, colour] : {std::tuple{12, 400, cs.onSurfaceVariant}, std::tuple{12, 500, cs.onSurface}}) {
      QWidget holder;
      auto* painted = new RateBookPagingText(&holder);
      stylePageText(painted, pixels, weight, colour);
      QLabel* plain = pageText(QString(), pixels, weight, colour, &holder);
      holder.show();
      for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        painted->showText(text);
        plain->setText(text);
        plain->setFixedSize(plain->sizeHint());
        EXPECT_EQ(painted->size(), plain->size());
        EXPECT_EQ(painted->sizeHint(), plain->sizeHint());
        EXPECT_EQ(painted->text(), text);
        EXPECT_EQ(painted->grab().toImage(), plain->grab().toImage());
      }
    }
  }
}

// What each widget painted, in its own coordinates, since it was last cleared.
class PaintedRegions : public QObject {
 public:
  PaintedRegions() { qApp->installEventFilter(this); }
  ~PaintedRegions() override { qApp->removeEventFilter(this); }
  QRegion of(const QObject* widget) const { return painted_.value(widget); }
  bool painted(const QObject* widget) const { return painted_.contains(widget); }
  // How many paint events it had.
  int times(const QObject* widget) const { return times_.value(widget); }
  void clear() {
    painted_.clear();
    times_.clear();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted_[watched] += static_cast<QPaintEvent*>(event)->region();
      ++times_[watched];
    }
    return false;
  }

 private:
  QHash<const QObject*, QRegion> painted_;
  QHash<const QObject*, int> times_;
};

// A refresh started from the keyboard: while its page loads the ring takes the refresh button's
// place and the keyboard's focus, then gives both back to the button, which the frame after the
// load paints once.
TEST_F(RateBookTabTest, TheRingHoldsTheRefreshButtonsFocusWhileItsLoadRuns) {
  putProducts(70);
  RateBookTab* tab = open();
  auto* refresh = shownChild<QToolButton>(tab, QStringLiteral("rateBookRefresh"));
  ASSERT_TRUE(refresh);
  auto* ring = refresh->parentWidget()->findChild<brenk::ProgressRing*>();
  ASSERT_TRUE(ring);
  EXPECT_FALSE(ring->isVisible());
  QApplication::setActiveWindow(tab);
  ASSERT_TRUE(QTest::qWaitForWindowActive(tab));
  refresh->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(refresh->hasFocus());

  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/user-products", 1);
  const std::size_t before = loads().size();
  QTest::keyClick(refresh, Qt::Key_Space);
  ASSERT_TRUE(tab->isLoading());
  EXPECT_TRUE(ring->isVisible() && ring->isTurning());
  EXPECT_FALSE(refresh->isVisible());
  EXPECT_TRUE(ring->hasFocus());
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  settle();

  PaintedRegions paints;
  standin().releaseHeld();
  nextQuery(before);
  EXPECT_TRUE(refresh->isVisible());
  EXPECT_FALSE(ring->isVisible() || ring->isTurning());
  EXPECT_TRUE(refresh->hasFocus());
  EXPECT_EQ(paints.times(refresh), 1);
}

// The table paints the card's colour under itself, its corners too: another page repaints the
// table's rows (not its unchanged header) and not the card and its shadows behind it, nor the card
// under the paging bar and the refresh button, and the table looks as it did over the card, light
// and dark.
TEST_F(RateBookTabTest, AnotherPageRepaintsTheTableAloneOverTheCardsOwnColour) {
  putProducts(120);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  QWidget* card = table->parentWidget();
  while (card && !qobject_cast<brenk::AppCard*>(card)) card = card->parentWidget();
  ASSERT_TRUE(card);
  EXPECT_TRUE(table->testAttribute(Qt::WA_OpaquePaintEvent));
  PaintedRegions paints;
  for (const int page : {1, 0}) {
    SCOPED_TRACE(page);
    paints.clear();
    shownChild<QToolButton>(tab, page == 1 ? QStringLiteral("rateBookNext") : QStringLiteral("rateBookPrevious"))->click();
    ASSERT_TRUE(waitUntil([&] { return !tab->isLoading() && tab->currentPage() == page && paints.painted(table); }));
    settle();
    EXPECT_EQ(tab->table(), table);
    const QRect under(table->mapTo(card, QPoint(0, 0)), table->size());
    EXPECT_FALSE(paints.of(card).intersects(under)) << paints.of(card).boundingRect().x() << "," << paints.of(card).boundingRect().y();
    // Nor under the paging bar's new texts and buttons, nor under the heading's refresh button
    // and ring: the card paints nothing at all.
    EXPECT_TRUE(paints.of(card).isEmpty()) << paints.of(card).boundingRect().x() << "," << paints.of(card).boundingRect().y();
    // The header looks the same on both pages: only the rows are painted again.
    EXPECT_FALSE(paints.of(table).intersects(table->rowRect(-1)));
    EXPECT_TRUE(paints.of(table).contains(table->rowRect(0).center()));
  }
  // The corners outside the table's rounded border are the card beside them.
  const QImage shown = tab->grab().toImage();
  const QPoint corner = table->mapTo(tab, QPoint(0, 0));
  const QColor beside = shown.pixelColor(corner - QPoint(2, 0));
  EXPECT_EQ(shown.pixelColor(corner), beside);
  EXPECT_EQ(shown.pixelColor(table->mapTo(tab, QPoint(table->width() - 1, table->height() - 1))), beside);
  // Under a theme switch the table takes the card's new colour.
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    if (dark) useDarkTheme();
    const QColor cardColour = qobject_cast<brenk::AppCard*>(card)->decoration().color;
    EXPECT_EQ(table->grab().toImage().pixelColor(0, 0), cardColour);
  }
}

// The values of the columns that repeat (brand, category, unit, country) are laid out once for
// all rows; each paints as the same text does in a column of the row's own texts, the
// description: the same pixels from its cell's left, on a plain row and on a shaded one.
TEST_F(RateBookTabTest, ARepeatedValuePaintsAsTheSameTextAmongTheRowsOwnTexts) {
  for (const char* id : {"p1", "p2"}) {
    standin().store().put("user-products", id,
                          Json{{"id", id}, {"name", std::string("Item ") + id}, {"description", "Stramit"}, {"brand", "Stramit"},
                               {"category", "Stramit"}, {"unit", "Stramit"}, {"country", "Stramit"}, {"owner", "user:u-ann"}});
  }
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table && table->rowCount() == 2);
  const QImage shown = table->grab().toImage();
  for (int row = 0; row < 2; ++row) {
    const QRect line = table->rowRect(row);
    const QRect own = table->cellRect(row, RateBookColumn::description);
    for (const RateBookColumn column : {RateBookColumn::brand, RateBookColumn::category, RateBookColumn::unit, RateBookColumn::country}) {
      const QRect cell = table->cellRect(row, column);
      const int width = std::min(own.width(), cell.width());
      ASSERT_GT(width, 40);
      const QImage expected = shown.copy(QRect(own.left(), line.top(), width, line.height()));
      EXPECT_EQ(shown.copy(QRect(cell.left(), line.top(), width, line.height())), expected) << "row " << row << ", column " << int(column);
    }
  }
}

// Over the card's colour the values that repeat are pictures of their texts kept from row to
// row and page to page: the table looks as it does drawn into an image where every text is drawn
// in place (one of unpremultiplied alpha), with a value shown in columns of other widths, on
// shaded and plain rows, and on the next page.
TEST_F(RateBookTabTest, RepeatedValuesKeptAsPicturesPaintAsTheirTextsDrawnInPlace) {
  putProducts(6);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table && table->rowCount() == 6);
  const auto drawnInto = [&](QImage::Format format) {
    QImage image(table->size(), format);
    image.fill(Qt::transparent);
    table->render(&image);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  const char* const values[] = {"Stramit", "Lysaght", "m2", "AU"};
  QList<brenk::Product> page = tab->products();
  for (int row = 0; row < 6; ++row) {
    // Each value in every column in turn, and in rows of both shades.
    page[row].brand = QString::fromLatin1(values[row % 4]);
    page[row].category = QString::fromLatin1(values[(row + 1) % 4]);
    page[row].unit = QString::fromLatin1(values[(row + 2) % 4]);
    page[row].country = QString::fromLatin1(values[(row + 3) % 4]);
  }
  for (const bool nextPage : {false, true}) {
    SCOPED_TRACE(nextPage ? "the next page" : "the first page");
    if (nextPage) std::rotate(page.begin(), page.begin() + 1, page.end());
    table->setPage(page, tab->sortBy(), tab->sortAscending());
    EXPECT_EQ(drawnInto(QImage::Format_RGB32), drawnInto(QImage::Format_ARGB32));
  }
}

// A description too long for its column shows as the font's elision cuts it, one that fits (but
// for the spaces it ends with) shows whole, whatever the rows above it showed: each row's cell
// paints as that text's own line drawn over the row's colour.
TEST_F(RateBookTabTest, ACutTextShowsWhatTheFontsElisionGivesWhateverTheRowsAboveShowed) {
  putProducts(8);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table && table->rowCount() == 8);
  QFont font = table->font();
  font.setPixelSize(13);
  font.setWeight(QFont::Normal);
  const QFontMetrics metrics(font);
  const int width = table->cellRect(0, RateBookColumn::description).width();
  const QString longText = QStringLiteral("Colorbond box gutter, 150 mm, supplied and fixed with brackets at 900 centres");
  ASSERT_GT(metrics.horizontalAdvance(longText), width);
  // A text that fits its column only without the spaces it ends with, and one whose line (which
  // stops at its line break) just fits though the whole text would be cut before the break.
  QString spaced;
  while (metrics.horizontalAdvance(spaced + QLatin1Char('m')) <= width) spaced += QLatin1Char('m');
  QString broken = spaced;
  while (metrics.horizontalAdvance(spaced) <= width) spaced += QLatin1Char(' ');
  while (metrics.horizontalAdvance(broken + QLatin1Char('i')) <= width) broken += QLatin1Char('i');
  broken += QChar(QChar::LineSeparator) + QStringLiteral("and the rest");
  const QString descriptions[] = {longText, longText + QStringLiteral(" two"), QStringLiteral("Short"), longText + QStringLiteral(" three"),
                                  broken, spaced, QStringLiteral("\u2014"), longText};
  QList<brenk::Product> page = tab->products();
  for (int row = 0; row < 8; ++row) page[row].description = descriptions[row];
  table->setPage(page, tab->sortBy(), tab->sortAscending());
  const QImage shown = table->grab().toImage();
  const QColor pen = brenk::themeFor(table).colorScheme.onSurface;
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    const QRect cell = table->cellRect(row, RateBookColumn::description);
    const QRect band(cell.left(), table->rowRect(row).top(), cell.width(), table->rowRect(row).height());
    // The text's line, whole where it fits and cut where it does not.
    QTextLayout layout(descriptions[row], font);
    const auto layOut = [&] {
      layout.beginLayout();
      QTextLine line = layout.createLine();
      line.setLineWidth(1e6);
      layout.endLayout();
      return line.naturalTextWidth();
    };
    if (layOut() > width) {
      layout.setText(metrics.elidedText(descriptions[row], Qt::ElideRight, width));
      layOut();
    }
    QImage expected(shown.size(), shown.format());
    expected.fill(shown.pixelColor(band.topLeft()));
    {
      QPainter painter(&expected);
      painter.setClipRect(cell);
      painter.setPen(pen);
      const QFontMetricsF line(font);
      layout.lineAt(0).draw(&painter, QPointF(cell.left(), cell.top() + (cell.height() - (line.ascent() + line.descent())) / 2));
    }
    EXPECT_EQ(shown.copy(band), expected.copy(band));
  }
}

// A cell's text is laid out once and kept: after a saved edit, a narrower table and a theme
// switch, the table paints as a table made afresh in the same state does.
// A table squeezed until its cut columns are narrower than one character still paints: a text the
// font cannot cut any shorter (the dash of an empty value) is shown as it is.
TEST_F(RateBookTabTest, ATableWithColumnsNarrowerThanACharacterStillPaints) {
  putProducts(3);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  ASSERT_TRUE(tableShows(tab, QStringLiteral("\u2014")));
  table->resize(160, table->height());
  const QImage shown = table->grab().toImage();
  EXPECT_EQ(shown.width(), 160);
  EXPECT_LT(table->cellRect(0, RateBookColumn::description).width(), QFontMetrics(table->font()).horizontalAdvance(QChar(0x2014)));
}

TEST_F(RateBookTabTest, KeptCellTextsFollowAnEditTheColumnWidthAndTheTheme) {
  putProducts(3);
  RateBookTab* tab = open();
  RateBookTable* table = tab->table();
  ASSERT_TRUE(table);
  const auto paintsAsAFreshTable = [&] {
    RateBookTable fresh(tab->products(), tab->selectedIds(), tab->expandedIds(), tab->sortBy(), tab->sortAscending(), {},
                        nullptr, table->parentWidget());
    fresh.setGeometry(table->geometry());
    return table->grab().toImage() == fresh.grab().toImage();
  };
  EXPECT_TRUE(paintsAsAFreshTable());
  const QString longName = QStringLiteral("Colorbond box gutter, 150 mm, supplied and fixed with brackets at 900 centres");
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a saved edit",
       [&] {
         clickInTable(tab, table->cellRect(0, RateBookColumn::name).center());
         QWidget* editor = table->editorOf(0);
         ASSERT_TRUE(editor);
         settle();
         auto* name = editor->findChild<QLineEdit*>(QStringLiteral("rateBookField_name"));
         ASSERT_TRUE(name);
         name->setText(longName);
         editor->findChild<QPushButton*>(QStringLiteral("rateBookSave"))->click();
         ASSERT_TRUE(waitUntil([&] { return tab->products().front().name == longName; }));
         clickInTable(tab, table->cellRect(0, RateBookColumn::name).center());
         settle();
         EXPECT_EQ(table->cellText(0, RateBookColumn::name), longName);
       }},
      {"a narrower table",
       [&] {
         const int before = table->cellRect(0, RateBookColumn::name).width();
         tab->resize(900, 900);
         settle();
         EXPECT_LT(table->cellRect(0, RateBookColumn::name).width(), before);
       }},
      {"the dark theme",
       [&] {
         const QImage light = table->grab().toImage();
         useDarkTheme();
         EXPECT_NE(table->grab().toImage(), light);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.make();
    EXPECT_TRUE(paintsAsAFreshTable());
  }
}

}  // namespace

// ---- The writing side: editing, deletions, rate files, export and the template.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidgetAction>

#include "brenk_common/documents/zip_archive.h"
#include "kestrova/screens/assessments/tender/widgets/file_picker_dialog.h"
#include "kestrova/screens/settings/tabs/rate_book_create_dialog.h"
#include "kestrova/screens/settings/tabs/rate_book_editor.h"
#include "kestrova/screens/settings/tabs/rate_book_editor_slot.h"
#include "kestrova/screens/settings/tabs/rate_book_files.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
#include "kestrova/services/rate_book/rate_book_rules.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "tests/kestrova/screens/files/files_test_support.h"
#include "tools/standin/rate_sheet_reader.h"
#include "tools/standin/rate_sheet_writer.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

TEST(RateBookRules, TheChangeMapOfASaveHoldsOnlyWhatDiffers) {
  const brenk::Product full = brenk::Product::fromJson(Json{{"id", "p"},
                                                            {"name", "Sheet"},
                                                            {"brand", "Lysaght"},
                                                            {"category", "Roofing"},
                                                            {"price", 12},
                                                            {"unit", "m2"},
                                                            {"country", "AU"},
                                                            {"description", "d"},
                                                            {"specifications", "s"},
                                                            {"citation", "c"},
                                                            {"reason", "r"}});
  const brenk::Product sparse = brenk::Product::fromJson(Json{{"id", "q"}, {"name", "Gutter"}, {"price", 0.5}});
  struct Case {
    const char* what;
    const brenk::Product* product;
    std::vector<std::pair<const char*, const char*>> edits;
    const char* body;
  } cases[] = {
      {"untouched", &full, {}, "{}"},
      {"name edited, brand missing", &sparse, {{"_name", " Box gutter "}},
       R"({"name":"Box gutter","brand":null,"category":null,"unit":null,"country":"NZ","description":null,"specifications":null,"citation":null,"reason":null})"},
      {"country cleared", &full, {{"_country", "  "}}, R"({"country":"NZ"})"},
      {"brand cleared", &full, {{"_brand", ""}}, R"({"brand":null})"},
      {"price 12 as typed", &full, {{"_price", "12"}}, R"({"price":12.0})"},
      {"price that does not parse", &full, {{"_price", "abc"}}, "{}"},
  };
  for (const Case& c : cases) {
    QHash<QString, QString> texts = rate_book::editorTexts(*c.product);
    for (const auto& [suffix, text] : c.edits) texts.insert(c.product->id + QString::fromLatin1(suffix), QString::fromUtf8(text));
    EXPECT_EQ(rate_book::changesOf(*c.product, texts).dump(), c.body) << c.what;
  }
  // The editor starts with "12.0" for a price of 12 and "NZ" for a missing country.
  const auto texts = rate_book::editorTexts(full);
  EXPECT_EQ(texts.value(QStringLiteral("p_price")), QStringLiteral("12.0"));
  EXPECT_EQ(rate_book::editorTexts(sparse).value(QStringLiteral("q_country")), QStringLiteral("NZ"));
  // A product without a country sends "NZ" on its first save of anything.
  QHash<QString, QString> noCountry = rate_book::editorTexts(sparse);
  EXPECT_EQ(rate_book::changesOf(sparse, noCountry).value("country", Json()), "NZ");
  EXPECT_TRUE(RateBookEditor::acceptsPriceText(QStringLiteral("12.50")));
  EXPECT_FALSE(RateBookEditor::acceptsPriceText(QStringLiteral("1.2.3")));
  EXPECT_FALSE(RateBookEditor::acceptsPriceText(QStringLiteral("-4")));
}

TEST(RateBookRules, TheCreateBodyAndTheCsvFields) {
  QHash<QString, QString> texts{{"name", " Nails "},  {"brand", ""},       {"category", " Fixings"}, {"country", ""},
                                {"price", "x"},       {"unit", "box"},    {"description", ""},     {"specifications", "50 mm"}};
  EXPECT_EQ(rate_book::createBody(texts).dump(),
            R"({"name":"Nails","category":"Fixings","price":null,"unit":"box","specifications":"50 mm","country":""})");
  texts.insert(QStringLiteral("price"), QStringLiteral("4.5"));
  texts.insert(QStringLiteral("country"), QStringLiteral(" AU "));
  EXPECT_EQ(rate_book::createBody(texts).dump(),
            R"({"name":"Nails","category":"Fixings","price":4.5,"unit":"box","specifications":"50 mm","country":" AU "})");
  const std::pair<const char*, const char*> fields[] = {
      {"plain", "plain"},          {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""}, {"lone\rreturn", "\"lone\rreturn\""}, {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},               {"-x", "'-x"},              {"@cmd", "'@cmd"},
      {"\tTab", "'\tTab"},         {"=a,b", "\"'=a,b\""},     {"-5", "-5"},
      {"-1.25", "-1.25"},          {"-1+1", "'-1+1"},         {"-", "'-"},
  };
  for (const auto& [in, out] : fields) EXPECT_EQ(rate_book::escapeCsv(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  EXPECT_EQ(rate_book::extractButtonText(1), QStringLiteral("Extract Rates (1 file)"));
  EXPECT_EQ(rate_book::extractButtonText(2), QStringLiteral("Extract Rates (2 files)"));
}

class RateBookWritingTest : public testsupport::FilesTest {
 protected:
  void TearDown() override {
    tab_.reset();
    FilesTest::TearDown();
  }
  void putProduct(const Json& product) {
    Json p = product;
    p["owner"] = "user:u-ann";
    standin().store().put("user-products", p["id"].get<std::string>(), p);
  }
  void putProducts(int count) {
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Item %03d", i + 1);
      putProduct(Json{{"id", "p" + std::to_string(i + 1)}, {"name", name}, {"price", 10 + i}});
    }
  }
  RateBookTab* open(int width = 1280, ExtractRatesAction extract = nullptr) {
    if (!signedIn_) signInToDashboard();
    signedIn_ = true;
    tab_ = std::make_unique<RateBookTab>(container(), QStringLiteral("user"), true, std::move(extract));
    tab_->resize(width, 900);
    tab_->show();
    EXPECT_TRUE(waitUntil([&] { return !tab_->isLoading(); }));
    settle();
    return tab_.get();
  }
  // Waits for the load count to pass `before` and the tab to be idle.
  void waitForLoad(std::size_t before) {
    EXPECT_TRUE(waitUntil([&] { return loads().size() > before && !tab_->isLoading(); }));
    settle();
  }
  std::vector<standin::RecordedRequest> loads() { return standin().requests("GET", "/go-api/user-products"); }
  bool answerConfirmation(QString* message = nullptr, bool yes = true) {
    ConfirmationDialog* dialog = nullptr;
    if (!waitUntil([&] {
          for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<ConfirmationDialog*>(w); d && d->isVisible()) dialog = d;
          }
          return dialog != nullptr;
        })) {
      return false;
    }
    if (message) *message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text();
    (yes ? dialog->confirmButton() : dialog->cancelButton())->click();
    settle();
    return true;
  }
  int rowOf(const QString& id) {
    RateBookTable* table = tab_->table();
    for (int row = 0; table && row < table->rowCount(); ++row) {
      if (table->product(row).id == id) return row;
    }
    return -1;
  }
  void clickRow(const QString& id) {
    const int row = rowOf(id);
    ASSERT_GE(row, 0);
    clickInTable(tab_.get(), tab_->table()->rowRect(row).center());
    settle();
  }
  void triggerMenuItem(const QString& value) {
    QMenu* menu = tab_->buildActionsMenu();
    for (QAction* action : menu->actions()) {
      if (action->objectName() == value) action->trigger();
    }
    menu->deleteLater();
  }
  void drop(QWidget* target, QMimeData* data) {
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
  }
  QWidget* dropZone() { return shownChild<QWidget>(tab_.get(), QStringLiteral("rateBookDropZone")); }
  QStringList fileNamesUnder(const QString& tileName) {
    QStringList names;
    for (QWidget* tile : tab_->findChildren<QWidget*>(tileName)) {
      if (tile->isVisibleTo(tab_.get())) names << tile->findChild<QLabel*>(QStringLiteral("rateBookFileName"))->text();
    }
    return names;
  }
  QString savedText(const QString& name) {
    QFile f(saveDir_.path() + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  std::unique_ptr<RateBookTab> tab_;
  bool signedIn_ = false;
};

TEST_F(RateBookWritingTest, SavingAnOpenRowSendsItsChangesAndShowsTheMergedValues) {
  putProduct(Json{{"id", "p1"}, {"name", "Gutter"}, {"price", 12}, {"country", "AU"}, {"unit", "m"}, {"category", "c"},
                  {"brand", "b"}, {"description", "d"}, {"specifications", "s"}, {"citation", "ci"}, {"reason", "r"}});
  RateBookTab* tab = open();
  clickRow(QStringLiteral("p1"));
  auto* editor = shownChild<RateBookEditor>(tab, QStringLiteral("rateBookEditor"));
  ASSERT_TRUE(editor);
  auto* price = shownChild<QLineEdit>(editor, QStringLiteral("rateBookField_price"));
  EXPECT_EQ(price->text(), QStringLiteral("12.0"));
  EXPECT_TRUE(shownChild<QPlainTextEdit>(editor, QStringLiteral("rateBookField_citation"))->isReadOnly());
  // Untouched: nothing is sent and nothing is said.
  shownChild<QPushButton>(editor, QStringLiteral("rateBookSave"))->click();
  settle();
  EXPECT_TRUE(standin().requests("PUT", "/go-api/user-products/p1").empty());
  EXPECT_TRUE(toasts_.isEmpty());

  price->setText(QStringLiteral("12"));
  shownChild<QLineEdit>(editor, QStringLiteral("rateBookField_name"))->setText(QStringLiteral("Box gutter"));
  shownChild<QPushButton>(editor, QStringLiteral("rateBookSave"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product updated successfully")); }));
  const auto puts = standin().requests("PUT", "/go-api/user-products/p1");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].body, R"({"name":"Box gutter","price":12.0})");
  EXPECT_EQ(puts[0].query, "scope=user");
  EXPECT_EQ(tab->products().front().name, QStringLiteral("Box gutter"));
}

// On the narrow window's cards a saved edit shows on its card at once, in the card's place and
// with its editor still open; the other cards stay as they were.
TEST_F(RateBookWritingTest, ASavedEditShowsOnItsCardAtOnce) {
  putProduct(Json{{"id", "p1"}, {"name", "Gutter"}, {"price", 12}, {"brand", "Stramit"}, {"unit", "m"}});
  putProduct(Json{{"id", "p2"}, {"name", "Hopper"}, {"price", 30}});
  RateBookTab* tab = open(700);
  ASSERT_TRUE(tab->showsCards());
  const auto cards = [&] { return shownChildren<QWidget>(tab, QStringLiteral("rateBookCard")); };
  const auto cardOf = [&](const char* id) -> QWidget* {
    for (QWidget* card : cards()) {
      if (card->property("productId").toString() == QLatin1String(id)) return card;
    }
    return nullptr;
  };
  ASSERT_EQ(cards().size(), 2);
  QTest::mouseClick(cardOf("p1"), Qt::LeftButton, {}, QPoint(20, 20));
  settle();
  auto* editor = shownChild<RateBookEditor>(cardOf("p1"), QStringLiteral("rateBookEditor"));
  ASSERT_TRUE(editor);
  shownChild<QLineEdit>(editor, QStringLiteral("rateBookField_name"))->setText(QStringLiteral("Box gutter"));
  shownChild<QLineEdit>(editor, QStringLiteral("rateBookField_price"))->setText(QStringLiteral("14.5"));
  shownChild<QLineEdit>(editor, QStringLiteral("rateBookField_unit"))->setText(QString());
  const std::size_t before = loads().size();
  shownChild<QPushButton>(editor, QStringLiteral("rateBookSave"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product updated successfully")); }));
  settle();
  EXPECT_EQ(loads().size(), before);  // shown without a reload
  ASSERT_EQ(cards().size(), 2);
  QWidget* saved = cardOf("p1");
  ASSERT_TRUE(saved);
  EXPECT_TRUE(showsText(saved, QStringLiteral("Box gutter")));
  EXPECT_FALSE(showsText(saved, QStringLiteral("Gutter")));
  EXPECT_TRUE(showsText(saved, QStringLiteral("$14.50")));
  EXPECT_TRUE(showsText(saved, QStringLiteral("Stramit")));
  EXPECT_FALSE(showsText(saved, QStringLiteral("m")));
  auto* open = shownChild<RateBookEditor>(saved, QStringLiteral("rateBookEditor"));
  ASSERT_TRUE(open);
  EXPECT_EQ(shownChild<QLineEdit>(open, QStringLiteral("rateBookField_name"))->text(), QStringLiteral("Box gutter"));
  // In its place, above the other card, which is as it was.
  ASSERT_TRUE(cardOf("p2"));
  EXPECT_LT(saved->y(), cardOf("p2")->y());
  EXPECT_TRUE(showsText(cardOf("p2"), QStringLiteral("Hopper")));
}

// A page whose rows are all open, in the settings page's scrolled area: only the editors near
// what is shown are made, each place shown has its editor before anything paints (at the page's
// end, and back in the middle it jumped over), the page's height never changes when one is made,
// and an editor made late saves what is typed into it.
TEST_F(RateBookWritingTest, OpenEditorsAreMadeAsTheirPlacesComeIntoViewAndSaveAsAnyOther) {
  constexpr int kRows = 20;  // a page of about a dozen screens: at its top, most editors are far off
  putProducts(kRows);
  if (!signedIn_) signInToDashboard();
  signedIn_ = true;
  QScrollArea page;
  page.setWidgetResizable(true);
  page.resize(1280, 800);
  auto* tab = new RateBookTab(container(), QStringLiteral("user"), true, nullptr);
  page.setWidget(tab);
  page.show();
  ASSERT_TRUE(waitUntil([&] { return !tab->isLoading() && tab->products().size() == kRows; }));
  for (const brenk::Product& p : tab->products()) tab->toggleExpanded(p.id);
  settle();
  const auto places = [&] { return shownChildren<RateBookEditorSlot>(tab); };
  ASSERT_EQ(places().size(), kRows);
  const auto made = [&] { return shownChildren<RateBookEditor>(tab).size(); };
  EXPECT_LT(made(), kRows / 2);
  // Only the editors made have their texts (ten fields each).
  EXPECT_EQ(tab->writer().editTexts().size(), 10 * made());
  QScrollBar* bar = page.verticalScrollBar();
  const int range = bar->maximum();
  ASSERT_GT(range, 6 * bar->pageStep());
  // A jump to the end, then back to the middle it passed over, then a step on from there.
  for (const int value : {range, range / 2, range / 2 + bar->pageStep()}) {
    bar->setValue(value);
    for (RateBookEditorSlot* slot : places()) {
      const QRect place(slot->mapTo(page.viewport(), QPoint(0, 0)), slot->size());
      if (place.intersects(page.viewport()->rect())) {
        ASSERT_TRUE(slot->isBuilt()) << "at " << value;
      }
    }
    settle();
    ASSERT_EQ(bar->maximum(), range) << "at " << value << ": a place changed its height when its editor was made";
  }
  RateBookEditorSlot* last = places().back();
  ASSERT_TRUE(last->isBuilt());
  const QString id = last->editor()->property("productId").toString();
  last->editor()->findChild<QLineEdit*>(QStringLiteral("rateBookField_name"))->setText(QStringLiteral("Late editor"));
  last->editor()->findChild<QPushButton*>(QStringLiteral("rateBookSave"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product updated successfully")); }));
  const auto puts = standin().requests("PUT", "/go-api/user-products/" + id.toStdString());
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(Json::parse(puts[0].body).value("name", std::string()), "Late editor");
}

// Another page of open rows shows them in the editors of the page before, as many as there are:
// each shows its new product's texts, writes what is typed into that product's texts and saves
// that product; the editors no row takes go, and a page with more open rows makes the rest.
TEST_F(RateBookWritingTest, AnotherPageOfOpenRowsShowsItsProductsInTheEditorsOfThePageBefore) {
  putProducts(60);
  RateBookTab* tab = open();
  for (const char* id : {"p1", "p2", "p3", "p51", "p52"}) tab->toggleExpanded(QString::fromLatin1(id));
  settle();
  RateBookTable* table = tab->table();
  const auto editorOfRow = [&](int row) {
    auto* place = qobject_cast<RateBookEditorSlot*>(table->editorOf(row));
    return place ? place->editor() : nullptr;
  };
  const auto shownName = [&](int row) {
    return editorOfRow(row)->findChild<QLineEdit*>(QStringLiteral("rateBookField_name"))->text();
  };
  ASSERT_TRUE(editorOfRow(0) && editorOfRow(1) && editorOfRow(2));
  const QWidget* places[2] = {table->editorOf(0), table->editorOf(1)};
  const RateBookEditor* editors[2] = {editorOfRow(0), editorOfRow(1)};
  tab->goToPage(1);
  waitForLoad(loads().size() - 1);
  ASSERT_EQ(tab->table(), table);
  ASSERT_EQ(shownChildren<RateBookEditorSlot>(tab).size(), 2u);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(table->editorOf(row), places[row]) << row;
    ASSERT_EQ(editorOfRow(row), editors[row]) << row;
    EXPECT_EQ(editorOfRow(row)->property("productId").toString(), table->product(row).id);
    EXPECT_EQ(shownName(row), table->product(row).name);
  }
  EXPECT_EQ(editorOfRow(0)->findChild<QLineEdit*>(QStringLiteral("rateBookField_price"))->text(), QStringLiteral("60.0"));
  // Only the shown products have texts: none of the page before, none written back.
  QStringList keys = tab->writer().editTexts().keys();
  keys.sort();
  EXPECT_EQ(keys.size(), 20);
  EXPECT_TRUE(keys.front().startsWith(QStringLiteral("p51_"))) << keys.front().toStdString();
  EXPECT_TRUE(keys.back().startsWith(QStringLiteral("p52_"))) << keys.back().toStdString();

  editorOfRow(1)->findChild<QLineEdit*>(QStringLiteral("rateBookField_name"))->setText(QStringLiteral("Valley gutter"));
  EXPECT_EQ(tab->writer().editTexts().value(QStringLiteral("p52_name")), QStringLiteral("Valley gutter"));
  editorOfRow(1)->findChild<QPushButton*>(QStringLiteral("rateBookSave"))->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product updated successfully")); }));
  const auto puts = standin().requests("PUT", "/go-api/user-products/p52");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(Json::parse(puts[0].body).value("name", std::string()), "Valley gutter");
  EXPECT_TRUE(standin().requests("PUT", "/go-api/user-products/p2").empty());

  // Back on the first page its three open rows take the two editors and make a third.
  tab->goToPage(0);
  waitForLoad(loads().size() - 1);
  ASSERT_EQ(shownChildren<RateBookEditorSlot>(tab).size(), 3u);
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(editorOfRow(row)) << row;
    EXPECT_EQ(shownName(row), table->product(row).name) << row;
  }
}

TEST_F(RateBookWritingTest, TheCreateDialogSendsItsBodyInOrderAndABlankNameSendsNothing) {
  putProducts(60);
  RateBookTab* tab = open();
  tab->goToPage(1);
  waitForLoad(1);
  const auto fill = [&](const QHash<QString, QString>& texts) {
    brenk::spawn(tab->writer().showCreateProductDialog());
    RateBookCreateDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = tab->window()->findChild<RateBookCreateDialog*>()) && dialog->isVisible(); }));
    EXPECT_EQ(dialog->width(), 500);
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      if (auto* line = qobject_cast<QLineEdit*>(dialog->fieldFor(it.key()))) line->setText(it.value());
      if (auto* block = qobject_cast<QPlainTextEdit*>(dialog->fieldFor(it.key()))) block->setPlainText(it.value());
    }
    dialog->createButton()->click();
    settle();
  };
  fill({{"name", "  "}});
  EXPECT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product name is required")); }));
  EXPECT_TRUE(standin().requests("POST", "/go-api/user-products").empty());

  const std::size_t before = loads().size();
  fill({{"name", "Ridge cap"}, {"price", "38.5"}, {"country", ""}, {"description", "Two\nlines"}});
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product created successfully")); }));
  const auto posts = standin().requests("POST", "/go-api/user-products");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, R"({"name":"Ridge cap","price":38.5,"description":"Two\nlines","country":""})");
  EXPECT_GT(loads().size(), before);
  EXPECT_EQ(tab->currentPage(), 0);
}

TEST_F(RateBookWritingTest, DeletionsReloadTheRightPageAndCountWhatWasDeleted) {
  putProducts(101);  // page 3 holds one product
  RateBookTab* tab = open();
  tab->goToPage(2);
  waitForLoad(1);
  brenk::spawn(tab->writer().deleteProduct(QStringLiteral("p101")));
  QString asked;
  ASSERT_TRUE(answerConfirmation(&asked));
  EXPECT_EQ(asked, QStringLiteral("Are you sure you want to delete \"Item 101\"? This action cannot be undone."));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Product deleted successfully")); }));
  EXPECT_EQ(tab->currentPage(), 1);
  EXPECT_EQ(loads().back().query.find("offset=50"), 0u);

  // Three selected, one refused by the service.
  for (int i = 0; i < 3; ++i) clickInTable(tab, tab->table()->checkBoxRect(i).center());
  EXPECT_TRUE(shownChild<QWidget>(tab, QStringLiteral("rateBookSelectionBar")));
  EXPECT_EQ(shownChild<QLabel>(tab, QStringLiteral("rateBookSelectionCount"))->text(), QStringLiteral("3 selected"));
  standin().injectStatus("DELETE", "/go-api/user-products/p52", 403, R"({"error":"locked"})", 5);
  shownChild<QPushButton>(tab, QStringLiteral("rateBookDeleteSelected"))->click();
  ASSERT_TRUE(answerConfirmation(&asked));
  EXPECT_EQ(asked, QStringLiteral("Are you sure you want to delete 3 products? This action cannot be undone."));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Deleted 2 of 3 products")); }));
  EXPECT_EQ(toasts_.back().kind, ToastKind::warning);
  EXPECT_EQ(tab->totalCount(), 98);
  standin().clearFaults();

  // Every rate of the scope, after a question that names the scope and the count.
  triggerMenuItem(QStringLiteral("delete_all"));
  ASSERT_TRUE(answerConfirmation(&asked));
  EXPECT_EQ(asked, QStringLiteral("Are you sure you want to delete all 98 personal rates? Only the personal rate book will be "
                                  "affected. This action cannot be undone."));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Deleted 98 rates successfully")); }));
  EXPECT_EQ(tab->currentPage(), 0);
  EXPECT_EQ(tab->totalCount(), 0);
}

TEST_F(RateBookWritingTest, DroppedRateFilesAreUploadedToTheFolderStagedAndExtracted) {
  QTemporaryDir sources;
  QDir(sources.path()).mkpath(QStringLiteral("sub"));
  const QStringList names{QStringLiteral("Rates.PDF"), QStringLiteral("notes.txt"), QStringLiteral("sub/prices.xls")};
  QList<QUrl> urls;
  for (const QString& name : names) {
    QFile f(sources.path() + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 rates");
    urls << QUrl::fromLocalFile(f.fileName());
  }
  QList<bool> answers{false, true};
  QStringList asked;
  RateBookTab* tab = open(1280, [&](QStringList ids) -> QCoro::Task<bool> {
    asked = ids;
    co_return answers.takeFirst();
  });
  auto* data = new QMimeData;
  data->setUrls(urls);
  drop(dropZone(), data);
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Uploaded 2 files successfully")); }));
  delete data;
  std::vector<std::string> registered;
  for (const auto& r : standin().requests("POST", "/go-api/user/files")) {
    const Json body = Json::parse(r.body);
    registered.push_back(body["name"].get<std::string>() + "@" + body["folder"].get<std::string>());
  }
  // Bare names (the dropped file from a folder too), in the rate-book folder.
  EXPECT_EQ(registered, (std::vector<std::string>{"Rates.PDF@rate-book", "prices.xls@rate-book"}));
  ASSERT_TRUE(waitUntil([&] { return fileNamesUnder(QStringLiteral("rateBookPendingFile")).size() == 2; }));
  EXPECT_TRUE(showsText(tab, QStringLiteral("Pending Extraction (2)")));
  auto* extract = shownChild<QPushButton>(tab, QStringLiteral("rateBookExtract"));
  ASSERT_TRUE(extract);
  EXPECT_EQ(extract->text(), QStringLiteral("Extract Rates (2 files)"));

  // A false answer keeps them pending, a true one moves them to the history.
  extract->click();
  ASSERT_TRUE(waitUntil([&] { return !tab->writer().isExtracting() && !asked.isEmpty(); }));
  EXPECT_EQ(asked, tab->writer().stagedFileIds());
  EXPECT_EQ(tab->writer().stagedFileIds().size(), 2);
  shownChild<QPushButton>(tab, QStringLiteral("rateBookExtract"))->click();
  ASSERT_TRUE(waitUntil([&] { return tab->writer().stagedFileIds().isEmpty(); }));
  settle();
  EXPECT_TRUE(showsText(tab, QStringLiteral("History (2)")));
  EXPECT_FALSE(shownChild<QPushButton>(tab, QStringLiteral("rateBookExtract")));

  // A history tile dropped on the zone is staged again.
  const QString again = tab->writer().rateFiles().front().id;
  auto* listed = new QMimeData;
  listed->setData(QString::fromLatin1(kRateFileMimeType), again.toUtf8());
  drop(dropZone(), listed);
  delete listed;
  EXPECT_EQ(tab->writer().stagedFileIds(), QStringList{again});
  ASSERT_TRUE(waitUntil([&] {
    auto* button = shownChild<QPushButton>(tab, QStringLiteral("rateBookExtract"));
    return button && button->text() == QStringLiteral("Extract Rates (1 file)");
  }));
  EXPECT_TRUE(toastStartingWith(QStringLiteral("Added \"")));
}

// "From Files" stages library files of another folder: they count on the extract button but are
// not listed among the rate files.
TEST_F(RateBookWritingTest, FilesChosenFromAnotherLibraryFolderAreStagedWithoutBeingListed) {
  putFile("rb1", "Quote.pdf", "rate-book");
  putFile("s1", "Supplier prices.pdf", "Suppliers");
  putFile("s2", "Old list.csv", "Suppliers");
  RateBookTab* tab = open();
  ASSERT_TRUE(waitUntil([&] { return tab->writer().rateFiles().size() == 1; }));
  tab->writer().restageFile(QStringLiteral("rb1"));

  QTest::mouseClick(shownChild<QPushButton>(tab, QStringLiteral("rateBookFromFiles")), Qt::LeftButton);
  FilePickerDialog* picker = nullptr;
  int suppliers = -1;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<FilePickerDialog*>(w); d && d->isVisible()) picker = d;
    }
    if (!picker || !picker->folderList()->isVisible()) return false;
    const QAbstractItemModel* folders = picker->folderList()->model();
    for (int row = 0; row < folders->rowCount(); ++row) {
      if (folders->index(row, 0).data(Qt::DisplayRole) == QStringLiteral("Suppliers")) suppliers = row;
    }
    return suppliers >= 0;
  }));
  const QRect folderRow = picker->folderList()->visualRect(picker->folderList()->model()->index(suppliers, 0));
  QTest::mouseClick(picker->folderList()->viewport(), Qt::LeftButton, {}, folderRow.center());
  ASSERT_TRUE(waitUntil([&] { return picker->fileList()->isVisible() && picker->fileList()->model()->rowCount() == 2; }));
  for (int row = 0; row < 2; ++row) {
    const QRect fileRow = picker->fileList()->visualRect(picker->fileList()->model()->index(row, 0));
    QTest::mouseClick(picker->fileList()->viewport(), Qt::LeftButton, {}, fileRow.center());
  }
  ASSERT_EQ(picker->selectButton()->text(), QStringLiteral("Select (2)"));
  picker->selectButton()->click();

  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Added 2 files for extraction")); }));
  EXPECT_EQ(tab->writer().stagedFileIds(), (QStringList{QStringLiteral("rb1"), QStringLiteral("s1"), QStringLiteral("s2")}));
  ASSERT_TRUE(waitUntil([&] {
    auto* button = shownChild<QPushButton>(tab, QStringLiteral("rateBookExtract"));
    return button && button->text() == QStringLiteral("Extract Rates (3 files)");
  }));
  EXPECT_EQ(fileNamesUnder(QStringLiteral("rateBookPendingFile")), QStringList{QStringLiteral("Quote.pdf")});
  EXPECT_TRUE(showsText(tab, QStringLiteral("Pending Extraction (1)")));
}

TEST_F(RateBookWritingTest, DeletingAPendingFileNeedsA204) {
  putFile("f1", "Quote.pdf", "rate-book");
  putFile("f2", "Prices.csv", "rate-book");
  RateBookTab* tab = open();
  ASSERT_TRUE(waitUntil([&] { return tab->writer().rateFiles().size() == 2; }));
  tab->writer().restageFile(QStringLiteral("f1"));
  tab->writer().restageFile(QStringLiteral("f2"));
  const auto fileOf = [&](const QString& id) {
    for (const auto& f : tab->writer().rateFiles()) {
      if (f.id == id) return f;
    }
    return brenk::AssessmentFile{};
  };
  const brenk::AssessmentFile first = fileOf(QStringLiteral("f1")), second = fileOf(QStringLiteral("f2"));

  standin().injectStatus("DELETE", "/go-api/user/files/f2", 200, "{}");
  brenk::spawn(tab->writer().deleteRateFile(second));
  ASSERT_TRUE(answerConfirmation());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Failed to delete file: Server returned non-204 status")); }));
  EXPECT_TRUE(tab->writer().stagedFileIds().contains(QStringLiteral("f2")));

  brenk::spawn(tab->writer().deleteRateFile(first));
  ASSERT_TRUE(answerConfirmation());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("File deleted")); }));
  EXPECT_EQ(tab->writer().stagedFileIds(), QStringList{QStringLiteral("f2")});
  EXPECT_FALSE(standin().store().get("assessment-files", "f1"));
  ASSERT_TRUE(waitUntil([&] { return tab->writer().rateFiles().size() == 1; }));
}

TEST_F(RateBookWritingTest, TheExportPagesThroughTheBookAndWritesSafeCells) {
  putProduct(Json{{"id", "a"}, {"name", "Nails, \"50 mm\""}, {"brand", "Paslode"}, {"price", 0.5}, {"country", "NZ"},
                  {"description", "Box\nof 100"}});
  putProduct(Json{{"id", "b"}, {"name", "Sheet"}, {"price", 12}, {"description", "lone\rreturn"}});
  putProduct(Json{{"id", "c"}, {"name", "=HYPERLINK(\"x\")"}, {"brand", "-"}, {"unit", "@m"}});
  RateBookTab* tab = open();
  brenk::spawn(tab->writer().exportAllRatesToCsv());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Exported 3 rates to CSV")); }));
  EXPECT_EQ(saver_->suggested, QStringList{QStringLiteral("rate_book_export.csv")});
  const QString csv = savedText(QStringLiteral("rate_book_export.csv"));
  EXPECT_EQ(csv.toStdString(),
            "Name,Brand,Category,Price,Unit,Country,Description,Specifications\n"
            "\"'=HYPERLINK(\"\"x\"\")\",'-,,,'@m,,,\n"
            "\"Nails, \"\"50 mm\"\"\",Paslode,,0.5,,NZ,\"Box\nof 100\",\n"
            "Sheet,,,12.0,,,\"lone\rreturn\",\n");
  // The stand-in's reader gives back the same cells, the apostrophes included.
  const auto rows = standin::readRateSheetCsv(csv.toStdString());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].cells[0], "'=HYPERLINK(\"x\")");
  EXPECT_EQ(rows[1].cells[1], "'-");
  EXPECT_EQ(rows[2].cells[0], "Nails, \"50 mm\"");
  EXPECT_EQ(rows[2].cells[6], "Box\nof 100");
  EXPECT_EQ(rows[3].cells[6], "lone\rreturn");
  EXPECT_FALSE(tab->writer().isDownloading());
}

// A book of 333 rates stored out of name order: every page is asked for once (the later ones
// while earlier ones are still read) and the file holds each rate once, in name order.
TEST_F(RateBookWritingTest, ExportsEveryPageSortedByNameAndAnEmptyBookOpensNoDialog) {
  RateBookTab* tab = open();
  brenk::spawn(tab->writer().exportAllRatesToCsv());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("No rates to export")); }));
  EXPECT_TRUE(saver_->suggested.isEmpty());

  constexpr int kRates = 333;
  for (int i = 0; i < kRates; ++i) {
    const int n = (i * 101) % kRates + 1;  // stored in an order other than the names'
    char name[32];
    std::snprintf(name, sizeof name, "Item %03d", n);
    putProduct(Json{{"id", "r" + std::to_string(n)}, {"name", name}, {"price", n}});
  }
  const std::size_t before = loads().size();
  brenk::spawn(tab->writer().exportAllRatesToCsv());
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Exported 333 rates to CSV")); }));
  std::vector<std::string> queries, expectedQueries;
  for (std::size_t i = before; i < loads().size(); ++i) queries.push_back(loads()[i].query);
  for (int offset = 0; offset < kRates; offset += 50) {
    expectedQueries.push_back("offset=" + std::to_string(offset) + "&limit=50&sort_by=name&sort_dir=asc&scope=user");
  }
  std::sort(queries.begin(), queries.end());
  std::sort(expectedQueries.begin(), expectedQueries.end());
  EXPECT_EQ(queries, expectedQueries);
  const QStringList lines = savedText(QStringLiteral("rate_book_export.csv")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList expected{QStringLiteral("Name,Brand,Category,Price,Unit,Country,Description,Specifications")};
  for (int n = 1; n <= kRates; ++n) expected << QStringLiteral("Item %1,,,%2.0,,,,").arg(n, 3, 10, QLatin1Char('0')).arg(n);
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(tab->writer().isDownloading());
}

TEST_F(RateBookWritingTest, TheTemplateDownloadsAndAFilledCopyImportsWhileABadSheetChangesNothing) {
  putProducts(2);
  RateBookTab* tab = open();
  triggerMenuItem(QStringLiteral("download_template"));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Template downloaded successfully")); }));
  EXPECT_EQ(saver_->suggested, QStringList{QStringLiteral("rate_book_template.xlsx")});
  QFile saved(saveDir_.path() + QStringLiteral("/rate_book_template.xlsx"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const auto header = standin::readRateSheetXlsx(saved.readAll().toStdString());
  ASSERT_EQ(header.size(), 1u);
  EXPECT_EQ(header[0].cells.size(), 8u);

  std::vector<std::vector<std::string>> filled{header[0].cells,
                                               {"Alpha sheet", "", "", "42.5", "m2", "AU", "", ""},
                                               {"Alpha gutter", "", "", "", "m", "", "", ""},
                                               {"Alpha paint", "", "", "12", "", "", "", ""}};
  picker_->answers << QList<brenk::PickedFile>{
      brenk::PickedFile{QStringLiteral("filled.xlsx"), 0, std::nullopt,
                        QByteArray::fromStdString(standin::writeRateSheetXlsx(filled))}};
  triggerMenuItem(QStringLiteral("upload_excel"));
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Successfully uploaded 3 products")) && !tab->writer().isImporting(); }));
  ASSERT_TRUE(waitUntil([&] { return tab->totalCount() == 5 && !tab->isLoading(); }));
  EXPECT_EQ(tab->products().front().name, QStringLiteral("Alpha gutter"));

  filled[2][3] = "12,5";
  picker_->answers << QList<brenk::PickedFile>{
      brenk::PickedFile{QStringLiteral("bad.xlsx"), 0, std::nullopt,
                        QByteArray::fromStdString(standin::writeRateSheetXlsx(filled))}};
  triggerMenuItem(QStringLiteral("upload_excel"));
  ASSERT_TRUE(waitUntil([&] { return !toasts_.isEmpty() && toasts_.back().kind == ToastKind::error; }));
  EXPECT_EQ(toasts_.back().message.toStdString(),
            "Failed to upload rate book: Upload failed: Row 3, column Price (D): \"12,5\" is not a number");
  EXPECT_EQ(standin().store().list("user-products").size(), 5u);
}

TEST_F(RateBookWritingTest, ScreenshotsOfTheEditorSelectionDialogDropZoneListsAndMenu) {
  putProducts(6);
  putFile("f1", "Supplier quote.pdf", "rate-book");
  putFile("f2", "Price list 2025.xlsx", "rate-book");
  putFile("f3", "Notes.docx", "rate-book");
  const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) QDir().mkpath(dir);
  const auto save = [&](QWidget* w, const QString& name) {
    if (!dir.isEmpty()) w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  };
  for (const bool dark : {false, true}) {
    if (dark) useDarkTheme();
    for (const int width : {1280, 500}) {
      const QString tag = QStringLiteral("_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
      RateBookTab* tab = open(width);
      ASSERT_TRUE(waitUntil([&] { return tab->writer().rateFiles().size() == 3; }));
      tab->writer().restageFile(QStringLiteral("f1"));
      settle();
      tab->toggleExpanded(QStringLiteral("p1"));
      settle();
      EXPECT_TRUE(shownChild<RateBookEditor>(tab, QStringLiteral("rateBookEditor")));
      if (width == 1280) {
        clickInTable(tab, tab->table()->checkBoxRect(1).center());
        clickInTable(tab, tab->table()->checkBoxRect(2).center());
        EXPECT_TRUE(shownChild<QWidget>(tab, QStringLiteral("rateBookSelectionBar")));
        // Local files held over the zone tint it.
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(saveDir_.path() + QStringLiteral("/x.pdf"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dropZone(), &enter);
        settle();
        EXPECT_TRUE(tab->isDraggingFiles());
        EXPECT_TRUE(dropZone()->property("highlighted").toBool());
        delete data;
      } else {
        EXPECT_FALSE(dropZone());  // no drop zone on a narrow screen
      }
      EXPECT_TRUE(showsText(tab, QStringLiteral("Pending Extraction (1)")));
      EXPECT_TRUE(showsText(tab, QStringLiteral("History (2)")));
      tab->resize(width, std::max(tab->sizeHint().height(), tab->minimumSizeHint().height()) + 400);
      settle();
      save(tab, QStringLiteral("rate_book_writing") + tag);
      if (width == 1280) {
        // The held drag ends as the desktop ends one. The zone that took its enter was rebuilt
        // under it, and the toolkit keeps the widget that took the last enter as the drop target
        // past that widget's life, so the zone shown now takes an enter first, then the leave.
        QMimeData held;
        held.setUrls({QUrl::fromLocalFile(saveDir_.path() + QStringLiteral("/x.pdf"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &held, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dropZone(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragLeaveEvent leave;
        QApplication::sendEvent(dropZone(), &leave);
        settle();
        EXPECT_FALSE(tab->isDraggingFiles());
      }

      QMenu* menu = tab->buildActionsMenu();
      menu->popup(QPoint(0, 0));
      settle();
      save(menu, QStringLiteral("rate_book_actions_menu") + tag);
      menu->close();
      menu->deleteLater();

      {
        RateBookCreateDialog dialog;
        dialog.show();
        settle();
        save(&dialog, QStringLiteral("rate_book_create_dialog") + tag);
      }

      // A history tile's drag picture: the tile raised on a 320 px card.
      RateBookFileTile* tile = nullptr;
      for (auto* t : shownChildren<RateBookFileTile>(tab, QStringLiteral("rateBookHistoryFile"))) tile = t;
      ASSERT_TRUE(tile);
      const QPixmap lifted = tile->dragPixmap();
      EXPECT_GE(lifted.width(), 320);
      if (!dir.isEmpty()) lifted.save(QDir(dir).filePath(QStringLiteral("rate_book_drag") + tag + QStringLiteral(".png")));
      tab_.reset();
      settle();
    }
  }
}

}  // namespace
