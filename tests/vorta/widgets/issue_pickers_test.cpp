/*
 * Checks the priority, status, type and user pickers: which rows they offer, which row is selected
 * and what comes back when the user chooses, clears or dismisses. Pickers that return a result are
 * opened from an anchor button as tasks, and a callback stores the answer while the test clicks
 * rows; simpler checks build the picker's content directly. Closed popovers are deleted through
 * the event loop, so those deletions are flushed before the next lookup.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "brenk_common/utils/spawn_for.h"
#include "tests/support/run_sync.h"
#include "tests/vorta/widgets/vorta_view_support.h"
#include "vorta/providers/company_providers.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/popover.h"

namespace {

using brenk::LineItemType;
using brenk::ProcessingStatus;
using testsupport::waitUntil;
using vorta::PickerRow;

// Null parts leave their fields untouched. The id is given outright here because the user picker
// names its rows after it.
brenk::User personWithId(const char* id, const char* first, const char* last, const char* email) {
  brenk::User user{QString::fromLatin1(id)};
  if (first) user.firstName = QString::fromLatin1(first);
  if (last) user.lastName = QString::fromLatin1(last);
  if (email) user.email = QString::fromLatin1(email);
  return user;
}

// Gives the labels of the selected rows, not their keys, so a preset stored as "medium" shows up
// as "Medium".
QStringList selectedRows(QWidget* content) {
  QStringList out;
  for (PickerRow* row : content->findChildren<PickerRow*>()) {
    if (row->isSelected()) out << row->text();
  }
  return out;
}

// Strips the prefix from the object names, leaving the key of each offered row in the order the
// rows are found.
QStringList rowKeys(QWidget* content, const QString& prefix) {
  QStringList out;
  for (PickerRow* row : content->findChildren<PickerRow*>()) {
    // Asks isHidden and not isVisible because several pickers here are built without being shown,
    // and a row inside an unshown parent is never visible.
    if (!row->isHidden() && row->objectName().startsWith(prefix)) out << row->objectName().mid(prefix.size());
  }
  return out;
}

class IssuePickersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vortatest::applyTheme(brenk::Brightness::light);
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 700);
    auto* column = new QVBoxLayout(window_.get());
    anchor_ = new QPushButton(QStringLiteral("Open"), window_.get());
    // The anchor sits in the top left corner, which leaves the far corner of the window free for a
    // click outside the popover.
    column->addWidget(anchor_, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    window_->show();
    QApplication::processEvents();
  }
  void TearDown() override { window_.reset(); }
  template <typename Content>
  Content* shown() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return window_->findChild<Content*>();
  }

  std::unique_ptr<QWidget> window_;
  // Owned by the window, so it dangles after TearDown until SetUp makes a new one.
  QPushButton* anchor_ = nullptr;
};

TEST_F(IssuePickersTest, PriorityPresetsCustomModeAndClear) {
  // Three outcomes are kept apart. An empty outer optional means no answer yet, an empty inner one
  // means the picker was dismissed, and a result without a priority means the user chose to clear
  // it.
  std::optional<std::optional<vorta::PriorityPickerResult>> result;
  auto run = [&](std::optional<QString> current) {
    result.reset();
    brenk::spawnFor(window_.get(), vorta::showPriorityPicker(anchor_, current),
                    [&](std::optional<vorta::PriorityPickerResult> r) { result = r; }, [](std::exception_ptr) {});
    return shown<vorta::PriorityPickerContent>();
  };

  vorta::PriorityPickerContent* picker = run(QStringLiteral("medium"));
  ASSERT_TRUE(picker);
  EXPECT_EQ(selectedRows(picker), QStringList{"Medium"});
  EXPECT_FALSE(picker->customMode());
  // "medium" matches a preset, so the custom field stays empty. "P1" further down matches none: no
  // row is selected and the field is filled with it instead.
  EXPECT_TRUE(picker->customField()->text().isEmpty());
  EXPECT_TRUE(picker->findChild<PickerRow*>(QStringLiteral("priority_option_clear")));
  QTest::mouseClick(picker->findChild<PickerRow*>(QStringLiteral("priority_option_HIGH")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  EXPECT_EQ((*result)->priority, QStringLiteral("HIGH"));

  picker = run(QStringLiteral("P1"));
  EXPECT_TRUE(selectedRows(picker).isEmpty());
  QTest::mouseClick(picker->findChild<PickerRow*>(QStringLiteral("priority_option_custom")), Qt::LeftButton);
  EXPECT_TRUE(picker->customMode());
  EXPECT_EQ(picker->customField()->text(), QStringLiteral("P1"));
  picker->customField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(picker->saveButton()->isEnabled());
  // Enter is tried as well as the button, since disabling the button does not by itself stop the
  // field's return key.
  QTest::keyClick(picker->customField(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_FALSE(result.has_value()) << "Enter on blank text does nothing";
  // Surrounding spaces are trimmed from the saved value, and after trimming the blank text above
  // had nothing left to save.
  picker->customField()->setText(QStringLiteral("  Critical "));
  QTest::keyClick(picker->customField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ((*result)->priority, QStringLiteral("Critical"));

  picker = run(std::nullopt);
  EXPECT_FALSE(picker->findChild<PickerRow*>(QStringLiteral("priority_option_clear")));
  // A click outside gives no result at all.
  QTest::mouseClick(window_->findChild<vorta::PopoverHost*>(), Qt::LeftButton, {}, QPoint(880, 680));
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);

  picker = run(QStringLiteral("LOW"));
  QTest::mouseClick(picker->findChild<PickerRow*>(QStringLiteral("priority_option_clear")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  EXPECT_FALSE((*result)->priority) << "Clear asks to remove the priority";
}

TEST_F(IssuePickersTest, StatusPickerOffersNineStatusesAndSelectsOnlyOneOfThem) {
  // Lives on the stack with the window as parent. It is destroyed at the end of the test body,
  // before TearDown, and so leaves the parent's children in time.
  vorta::StatusPickerContent approved(ProcessingStatus::approved, [](auto) {}, window_.get());
  EXPECT_EQ(rowKeys(&approved, QStringLiteral("status_option_")),
            (QStringList{"BACKLOG", "NOT_STARTED", "TODAY_ACTIVE", "IN_PROGRESS", "UNDER_REVIEW", "SUCCEEDED", "CANCELLED",
                         "REJECTED", "ARCHIVED"}));
  // Approved is not among the nine offered statuses, so no row is selected and none is added for
  // it.
  EXPECT_TRUE(selectedRows(&approved).isEmpty());
  vorta::StatusPickerContent done(ProcessingStatus::succeeded, [](auto) {}, window_.get());
  EXPECT_EQ(selectedRows(&done), QStringList{"Done"});
}

TEST_F(IssuePickersTest, TypePickerFollowsTheParentAndKeepsTheCurrentType) {
  struct Case {
    LineItemType current;
    std::optional<LineItemType> parent;
    QStringList offered;
  } cases[] = {
      {LineItemType::task, LineItemType::story, {"TASK", "BUG"}},
      {LineItemType::feature, LineItemType::story, {"TASK", "BUG", "FEATURE"}},
      {LineItemType::bug, std::nullopt, {"SPRINT", "EPIC", "FEATURE", "STORY", "TASK", "BUG"}},
  };
  for (const Case& c : cases) {
    vorta::TypePickerContent picker(c.current, c.parent, [](auto) {}, window_.get());
    EXPECT_EQ(rowKeys(&picker, QStringLiteral("type_picker_option_")), c.offered);
    EXPECT_EQ(selectedRows(&picker), QStringList{brenk::lineItemTypeLabel(c.current)});
  }
}

TEST_F(IssuePickersTest, UserPickerKeepsUnofferedSelectionsAndTellsEmptyFromCancel) {
  const brenk::User ann = personWithId("u1", "Ann", "Archer", "ann@example.test");
  const brenk::User bob = personWithId("u2", "Bob", nullptr, nullptr);
  const brenk::User gone = personWithId("u9", "Gone", "Away", "gone@example.test");
  std::optional<std::optional<vorta::PickedUsers>> result;
  brenk::ProviderContainer container;
  auto run = [&](QList<brenk::User> selected) {
    result.reset();
    // Gives the picker its list of users, so it has no reason to load the company's own; the
    // isAlive check below confirms that.
    brenk::spawnFor(window_.get(), vorta::showUserPicker(anchor_, container, selected, QList<brenk::User>{ann, bob}),
                    [&](std::optional<vorta::PickedUsers> r) { result = r; }, [](std::exception_ptr) {});
    return shown<vorta::UserPickerContent>();
  };
  vorta::UserPickerContent* picker = run({gone, ann});
  ASSERT_TRUE(picker);
  EXPECT_FALSE(container.isAlive(vorta::companyUsersProvider)) << "a given list loads no company users";
  EXPECT_EQ(rowKeys(picker, QStringLiteral("user_option_")), (QStringList{"u1", "u2"}));
  // Starting from u9 and u1, the first click adds u2 and the second takes u1 away, which leaves u9
  // and u2. u9 has no row, so nothing but the clear button could remove it.
  QTest::mouseClick(picker->findChild<PickerRow*>(QStringLiteral("user_option_u2")), Qt::LeftButton);
  QTest::mouseClick(picker->findChild<PickerRow*>(QStringLiteral("user_option_u1")), Qt::LeftButton);
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("user_picker_done")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  QStringList ids;
  for (const brenk::User& user : (*result)->picked) ids << user.id;
  EXPECT_EQ(ids, (QStringList{"u9", "u2"})) << "the one who left stays selected, order of selection kept";

  picker = run({ann});
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("user_picker_clear")), Qt::LeftButton);
  // The button is hidden and not deleted, so it can still be found here.
  EXPECT_FALSE(picker->findChild<QPushButton*>(QStringLiteral("user_picker_clear"))->isVisible());
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("user_picker_done")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  // Done with nobody selected gives an answer holding an empty list, which a caller can act on by
  // removing everyone. Cancel, next, gives no answer at all.
  EXPECT_TRUE((*result)->picked.isEmpty());

  picker = run({ann});
  QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("user_picker_cancel")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);

  EXPECT_EQ(vorta::UserPickerContent::displayName(personWithId("x", nullptr, nullptr, nullptr)),
            QStringLiteral("Unnamed user"));
  vorta::UserPickerContent empty({}, [](auto) {}, window_.get());
  // An empty list that has finished loading shows a message in place of rows.
  empty.setOffered(brenk::AsyncValue<QList<brenk::User>>::data({}));
  EXPECT_TRUE(empty.findChild<QLabel*>(QStringLiteral("user_picker_empty")));
}

TEST_F(IssuePickersTest, Screenshots) {
  const QList<brenk::User> company{personWithId("u1", "Ann", "Archer", "ann@example.test"),
                                   personWithId("u2", "Bob", "Baker", "bob@example.test"),
                                   personWithId("u3", "Cy", "Cole", "cy@example.test")};
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    // Replaces the window the framework has already made. It also sets the light theme, so the
    // theme of this pass must be applied after it.
    SetUp();
    vortatest::applyTheme(brightness);
    const QString suffix = QString::fromLatin1(vortatest::brightnessName(brightness));
    window_->setAutoFillBackground(true);
    // Opens one picker, saves a picture, dismisses it and waits for its task to end. The
    // assertions return from this lambda alone, so the remaining pictures are still attempted
    // after a failure.
    auto shoot = [&](const QString& name, auto open) {
      bool finished = false;
      // Both callbacks write to a local by reference, and an error counts as finished too, so the
      // wait below ends either way before the local goes away.
      brenk::spawnFor(window_.get(), open(), [&](auto) { finished = true; }, [&](std::exception_ptr) { finished = true; });
      QApplication::processEvents();
      vortatest::saveShot(window_.get(), name + QLatin1Char('_') + suffix);
      auto* host = window_->findChild<vorta::PopoverHost*>();
      ASSERT_TRUE(host) << name.toStdString();
      emit host->dismissed();
      ASSERT_TRUE(waitUntil([&] { return finished; }));
      // Without this flush the next lookup could find the old host and dismiss that one instead of
      // the new.
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    shoot(QStringLiteral("vorta_picker_priority"), [&] { return vorta::showPriorityPicker(anchor_, QStringLiteral("HIGH")); });
    {
      // Written out because the picker has to be switched to its custom field between opening and
      // taking the picture, which shoot leaves no room for.
      bool finished = false;
      brenk::spawnFor(window_.get(), vorta::showPriorityPicker(anchor_, QStringLiteral("P1")), [&](auto) { finished = true; },
                      [&](std::exception_ptr) { finished = true; });
      auto* picker = shown<vorta::PriorityPickerContent>();
      ASSERT_TRUE(picker);
      picker->showCustom(true);
      vortatest::saveShot(window_.get(), QStringLiteral("vorta_picker_priority_custom_") + suffix);
      emit window_->findChild<vorta::PopoverHost*>()->dismissed();
      ASSERT_TRUE(waitUntil([&] { return finished; }));
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    shoot(QStringLiteral("vorta_picker_status"),
          [&] { return vorta::showStatusPicker(anchor_, ProcessingStatus::inProgress); });
    shoot(QStringLiteral("vorta_picker_type"),
          [&] { return vorta::showTypePicker(anchor_, LineItemType::task, LineItemType::story); });
    brenk::ProviderContainer container;
    shoot(QStringLiteral("vorta_picker_assignees"), [&] {
      // One of the two selected users is missing from the company list, so the picture shows a
      // selection that has no row to match.
      return vorta::showUserPicker(anchor_, container, {personWithId("u9", "Gone", "Away", nullptr), company[1]},
                                   company);
    });
    // The framework calls this once more after the test. By then the window pointer is empty, and
    // resetting it does nothing.
    TearDown();
  }
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
