/*
 * Drives the address field as a user would: text goes in, time passes, a list of suggestions opens
 * and one is chosen. Time comes from a fake clock that the tests move by hand, so the delay before
 * a search is exact and costs no real waiting. The search function answers from a list in the
 * fixture and logs its queries, and the change callback logs its reports, so tests can check how
 * often each ran as well as the outcome. Focus matters too, so the field sits in a shown, active
 * window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "kestrova/widgets/shared/address_text_field.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"

using namespace kestrova;

namespace {

brenk::Address suggestion(const char* id, std::optional<QString> display, std::optional<QString> full) {
  brenk::Address a;
  a.id = QString::fromLatin1(id);
  a.displayAddress = std::move(display);
  a.fullAddress = std::move(full);
  return a;
}

// A field in a shown window whose searches answer from a list and are counted.
class AddressFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window_.get());
    field_ = new AddressTextField(QStringLiteral("Address"), QStringLiteral("Search for address"), true, window_.get(),
                                  Debouncer::Options{std::chrono::milliseconds(500), &clock_, false});
    column->addWidget(field_);
    column->addStretch(1);
    window_->resize(500, 400);
    window_->show();
    window_->activateWindow();
    QApplication::setActiveWindow(window_.get());
    field_->lineEdit()->setFocus();
    // Focus arrives through the event loop, so it is awaited before a test begins to type.
    EXPECT_TRUE(testsupport::waitUntil([this] { return field_->lineEdit()->hasFocus(); }));
    // The query is taken by value because a coroutine must own what it uses: a reference could
    // dangle once the caller has moved on.
    field_->setSearch([this](QString query) -> QCoro::Task<QList<brenk::Address>> {
      queries_ << query;
      co_return QList<brenk::Address>(answer_);  // a copy: the fixture keeps its list
    });
    field_->setOnAddressChanged([this](const std::optional<brenk::Address>& a) { reports_ << a; });
  }
  // The window goes first, and the field with it, while the lists that its callbacks write to
  // still exist.
  void TearDown() override { window_.reset(); }
  // Replaces the whole text at once, so one call counts as one edit however long the text is.
  void type(const QString& text) { field_->lineEdit()->setText(text); }
  // Moves the fake clock, runs a search that has fallen due, then lets the event loop deliver what
  // it set off.
  void wait(int ms) {
    clock_.advanceMilliseconds(ms);
    field_->runDueSearch();
    QApplication::processEvents();
  }

  // Declared before the window, and so destroyed after it, because the field holds a pointer to
  // this clock.
  testsupport::FakeClock clock_{brenk::DateTime::now().toUtc()};
  std::unique_ptr<QWidget> window_;
  // Owned by the window as its child; it must not be used after TearDown.
  AddressTextField* field_ = nullptr;
  QList<brenk::Address> answer_;
  QStringList queries_;
  QList<std::optional<brenk::Address>> reports_;
};

}  // namespace

TEST_F(AddressFieldTest, SearchesFromThreeCharactersFiveHundredMillisecondsAfterTheLastEdit) {
  answer_ = {suggestion("a1", QStringLiteral("12 Harbour St"), QStringLiteral("12 Harbour St, Sydney NSW 2000"))};
  type(QStringLiteral("12"));
  wait(600);
  EXPECT_TRUE(queries_.isEmpty());
  type(QStringLiteral("12 "));  // trimmed: still two characters
  wait(600);
  EXPECT_TRUE(queries_.isEmpty());
  type(QStringLiteral("12 H"));
  wait(400);
  type(QStringLiteral("12 Ha"));
  // Counted from "12 H", 800 ms have now passed, but only 400 since the last edit. The next 100
  // make it 500 and release a single search, for the latest text.
  wait(400);
  EXPECT_TRUE(queries_.isEmpty());  // the wait started again
  wait(100);
  EXPECT_EQ(queries_, QStringList{QStringLiteral("12 Ha")});
  ASSERT_TRUE(testsupport::waitUntil([&] { return field_->isListOpen(); }));
  ASSERT_TRUE(field_->suggestionsPopup());
  EXPECT_TRUE(field_->suggestionsPopup()->isVisible());
  // 8 under the input, as wide as it.
  const QPoint below = field_->lineEdit()->mapToGlobal(QPoint(0, field_->lineEdit()->height() + 8));
  EXPECT_EQ(field_->suggestionsPopup()->pos(), below);
  EXPECT_EQ(field_->suggestionsPopup()->width(), field_->lineEdit()->width());
  EXPECT_LE(field_->suggestionsPopup()->height(), 200);

  // Clearing closes at once and searches nothing.
  type(QString());
  EXPECT_FALSE(field_->isListOpen());
  EXPECT_TRUE(field_->suggestions().isEmpty());
  // Waits longer than the delay to show that the earlier edit left no search pending.
  wait(600);
  EXPECT_EQ(queries_.size(), 1);

  // No result closes the list.
  answer_.clear();
  type(QStringLiteral("nowhere"));
  wait(500);
  // The search did run; it is the empty answer that keeps the list closed.
  EXPECT_EQ(queries_.size(), 2);
  EXPECT_FALSE(field_->isListOpen());
}

TEST_F(AddressFieldTest, AChoiceFillsTheTextAndEditingAwayReportsNoneOnce) {
  answer_ = {suggestion("a1", QStringLiteral("12 Harbour St"), QStringLiteral("12 Harbour St, Sydney NSW 2000")),
             suggestion("a2", QStringLiteral("7 Quay St"), std::nullopt)};
  type(QStringLiteral("Harbour"));
  wait(500);
  ASSERT_TRUE(testsupport::waitUntil([&] { return field_->isListOpen(); }));
  field_->pick(0);
  QApplication::processEvents();
  EXPECT_FALSE(field_->isListOpen());
  // The full address is preferred over the shorter display address when a suggestion has both.
  EXPECT_EQ(field_->lineEdit()->text(), QStringLiteral("12 Harbour St, Sydney NSW 2000"));
  EXPECT_FALSE(field_->lineEdit()->hasFocus());
  ASSERT_EQ(reports_.size(), 1);
  EXPECT_EQ(reports_[0]->id, QStringLiteral("a1"));
  EXPECT_TRUE(field_->picked());

  // The first edit drops the choice and reports none; the second has nothing left to drop, so the
  // count goes from one to two and stays there.
  type(field_->lineEdit()->text() + QStringLiteral("x"));
  type(field_->lineEdit()->text() + QStringLiteral("y"));
  ASSERT_EQ(reports_.size(), 2);
  EXPECT_FALSE(reports_[1].has_value());
  // Typing the address back by hand brings no choice back.
  type(QStringLiteral("12 Harbour St, Sydney NSW 2000"));
  EXPECT_FALSE(field_->picked());
  EXPECT_EQ(reports_.size(), 2);

  // A suggestion with only a display address fills that.
  QApplication::setActiveWindow(window_.get());
  // The choice above took the focus away, so it is given back before the next search, as in SetUp.
  field_->lineEdit()->setFocus();
  ASSERT_TRUE(testsupport::waitUntil([this] { return field_->lineEdit()->hasFocus(); }));
  type(QStringLiteral("Quay"));
  wait(500);
  ASSERT_TRUE(testsupport::waitUntil([&] { return field_->isListOpen(); }, std::chrono::seconds(1)))
      << queries_.join('|').toStdString() << " focus " << field_->lineEdit()->hasFocus() << " "
      << field_->suggestions().size();
  field_->pick(1);
  EXPECT_EQ(field_->lineEdit()->text(), QStringLiteral("7 Quay St"));
}

TEST_F(AddressFieldTest, AFailedSearchEmptiesTheListWithoutAMessage) {
  // Even a suggestion without any address text opens the list, which gives the failing search
  // something to empty.
  answer_ = {suggestion("a1", std::nullopt, std::nullopt)};
  type(QStringLiteral("Harbour"));
  wait(500);
  ASSERT_TRUE(testsupport::waitUntil([&] { return field_->isListOpen(); }));
  field_->setSearch([](QString) -> QCoro::Task<QList<brenk::Address>> {
    throw std::runtime_error("search down");
    // Never reached, but it makes the lambda a coroutine: the exception then travels inside the
    // task and surfaces when the field awaits it, not at the call.
    co_return QList<brenk::Address>();
  });
  type(QStringLiteral("Harbours"));
  wait(500);
  ASSERT_TRUE(testsupport::waitUntil([&] { return !field_->isListOpen(); }));
  EXPECT_TRUE(field_->suggestions().isEmpty());
  // The loading mark has to be cleared on the failure path too, or the field would look busy for
  // good.
  EXPECT_FALSE(field_->isLoading());
}
