/*
 * Drives the damage item views as a user would, by clicking shown widgets and pressing keys, then
 * compares label texts, dialogs and recorded callbacks with what is expected. The fixture builds a
 * details view whose callbacks append to its own members, so a test taps something and then reads
 * those members. The tag strip and UID label tests build their widgets directly, the strip with
 * callbacks of its own, while toasts reach the fixture through a signal. Child widgets are mostly
 * looked up by object name, so renaming one in a view breaks the lookup here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/handlers/data_converter.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/widgets/damage_item_details_view.h"
#include "kestrova/screens/assessments/widgets/damage_tags.h"
#include "kestrova/widgets/toast.h"
#include "kestrova/widgets/uid_label.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using brenk::Json;

namespace {

// The number serves as both the constructor argument and the code suffix: 2 gives "2" and "NCC
// 3.2". Without a description the field stays unset, which differs from an empty text.
brenk::CodeCompliance damageCompliance(int n, std::optional<QString> description = std::nullopt) {
  brenk::CodeCompliance entry(QString::number(n));
  entry.code = QStringLiteral("NCC 3.%1").arg(n);
  entry.description = std::move(description);
  return entry;
}

// Sets just these three fields. A test that needs a severity, payout type, texts or compliances
// writes them through the shared pointer before it builds the view.
DamageItemPtr damageItem(const QString& id, std::optional<QString> name, std::optional<brenk::DamageType> type) {
  auto item = std::make_shared<brenk::DamageItem>(id);
  item->name = std::move(name);
  item->damageType = type;
  return item;
}

// Several passes, because handling one event can post another, such as a layout request after a
// show. It does not wait for timers that are not yet due.
void processEventsBriefly() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

// The view callbacks capture this fixture, so a view must not outlive it; the tests keep their
// views as locals, which are gone before the fixture is destroyed.
class DamageItemViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
    // The toast center is a singleton that outlives the test. With receiver_ as context object the
    // connection ends when the fixture dies; without it, a later toast would call a lambda holding
    // a dangling pointer.
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &receiver_,
                     [this](ToastKind, const QString& text) { toasts_ << text; });
  }

  std::unique_ptr<DamageItemDetailsView> details(DamageItemPtr item, bool readOnly = false) {
    DamageItemDetailsOptions options;
    options.isReadOnly = readOnly;
    options.onUpdate = [this](Json changes) { updates_.push_back(changes); };
    options.onShowCodeCompliance = [this] { ++complianceShown_; };
    auto view = std::make_unique<DamageItemDetailsView>(std::move(item), options);
    // Set before the view is shown, so that dialogs opened by later taps are recorded in opening
    // order.
    view->dialogOpened = [this](QDialog* dialog) { dialogs_.push_back(dialog); };
    view->resize(360, 800);
    view->show();
    processEventsBriefly();
    return view;
  }
  // A missing label yields an empty string, so a comparison with a non-empty title fails instead
  // of crashing.
  static QString titleOf(QWidget& view) {
    auto* title = view.findChild<QLabel*>(QStringLiteral("damage_details_title"));
    return title ? title->text() : QString();
  }
  // The assertion needs a void function and leaves just this helper: a null widget is recorded as
  // a failure, but the calling test runs on. The click point is in the widget's own coordinates,
  // near its top-left corner.
  static void tap(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, 3));
    processEventsBriefly();
  }

  QObject receiver_;
  QStringList toasts_;
  std::vector<Json> updates_;
  int complianceShown_ = 0;
  // A QPointer turns null when its dialog is deleted, but the entry remains, so the size still
  // counts the dialogs opened.
  std::vector<QPointer<QDialog>> dialogs_;  // owned by the view's window
};

TEST_F(DamageItemViewsTest, TitleIsTheTypeThenTheNameAndTheInlineEditSendsItAsTyped) {
  struct Case {
    DamageItemPtr item;
    QString shown;
    QString editorStart;
    QString typed;  // empty: saved unchanged
    Json sent;
  };
  // The first row has a type and a name: the type wins, and saving untouched sends "Fire", not
  // "Scorch". In the second, the placeholder title is not offered as text to edit, so an empty
  // name is sent. The third shows that surrounding spaces are not trimmed.
  const std::vector<Case> cases{
      {damageItem("d-1", QStringLiteral("Scorch"), brenk::DamageType::fire), "Fire", "Fire", {}, Json{{"name", "Fire"}}},
      {damageItem("d-2", std::nullopt, std::nullopt), "Unknown Damage", "", {}, Json{{"name", ""}}},
      {damageItem("d-3", QStringLiteral("Dent"), std::nullopt), "Dent", "Dent", QStringLiteral(" Deep dent "),
       Json{{"name", " Deep dent "}}},
  };
  for (const Case& c : cases) {
    // The rows share the fixture, so updates from the previous row must go, or the count of one
    // below would fail.
    updates_.clear();
    auto view = details(c.item);
    EXPECT_EQ(titleOf(*view), c.shown);
    tap(view->findChild<QWidget*>(QStringLiteral("damage_details_title_block")));
    ASSERT_TRUE(view->isEditingTitle());
    ASSERT_NE(view->titleEditor(), nullptr);
    EXPECT_EQ(view->titleEditor()->text(), c.editorStart);
    if (!c.typed.isEmpty()) view->titleEditor()->setText(c.typed);
    QTest::keyClick(view->titleEditor(), Qt::Key_Return);  // Enter neither saves nor cancels
    EXPECT_TRUE(view->isEditingTitle());
    tap(view->findChild<QToolButton*>(QStringLiteral("damage_details_title_save")));
    EXPECT_FALSE(view->isEditingTitle());
    ASSERT_EQ(updates_.size(), 1u);
    EXPECT_EQ(updates_[0], c.sent);
  }

  // Another item ends the edit and drops its text; the same item keeps it.
  auto view = details(damageItem("d-1", QStringLiteral("Scorch"), std::nullopt));
  view->editDamageType();
  view->titleEditor()->setText(QStringLiteral("half typed"));
  // A new object with the same id and contents counts as the same item, so the view cannot be
  // comparing pointers.
  view->setDamageItem(damageItem("d-1", QStringLiteral("Scorch"), std::nullopt));
  ASSERT_TRUE(view->isEditingTitle());
  EXPECT_EQ(view->titleEditor()->text(), "half typed");
  view->setDamageItem(damageItem("d-7", QStringLiteral("Other"), std::nullopt));
  EXPECT_FALSE(view->isEditingTitle());
  EXPECT_EQ(titleOf(*view), "Other");
}

TEST_F(DamageItemViewsTest, ComplianceCardShowsThreeEntriesThenDetailsOrMoreAndShortensDescriptions) {
  const QString fifty = QString(50, QLatin1Char('a'));
  // One character past the limit: 50 characters are shown whole, while of these 51 the final b is
  // dropped and "..." is added.
  const QString fiftyOne = fifty + QLatin1Char('b');
  struct Case {
    int entries;
    QString chip;  // empty: the "No data" card
  };
  // At most three entries are drawn. The chip counts the rest, so 5 entries give 5 - 3 = 2 and "+2
  // more"; with exactly three nothing is left over and it reads "Details".
  for (const Case& c : std::vector<Case>{{0, {}}, {3, "Details"}, {4, "+1 more"}, {5, "+2 more"}}) {
    auto item = damageItem("d-1", QStringLiteral("Crack"), std::nullopt);
    QList<brenk::CodeCompliance> list;
    for (int i = 0; i < c.entries; ++i) list << damageCompliance(i + 1);
    item->codeCompliances = list;
    auto view = details(item);
    EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("compliance_entry")).size(), std::min(c.entries, 3)) << c.entries;
    auto* chip = view->findChild<QLabel*>(QStringLiteral("damage_details_compliance_more_text"));
    if (c.chip.isEmpty()) {
      EXPECT_EQ(chip, nullptr);
      tap(view->findChild<QWidget*>(QStringLiteral("damage_details_compliance_empty")));
    } else {
      ASSERT_NE(chip, nullptr);
      EXPECT_EQ(chip->text(), c.chip);
      tap(view->findChild<QWidget*>(QStringLiteral("damage_details_compliance_more")));
    }
  }
  // The counter is not reset between rows: one tap in each of the four, on the empty card or on
  // the chip, adds up to 4.
  EXPECT_EQ(complianceShown_, 4);

  auto item = damageItem("d-1", QStringLiteral("Crack"), std::nullopt);
  // The third entry's text is literally "No description", which the view treats like a missing
  // one: no description label appears for it, so two texts are expected from three entries.
  item->codeCompliances = QList<brenk::CodeCompliance>{damageCompliance(1, fifty), damageCompliance(2, fiftyOne),
                                                       damageCompliance(3, QStringLiteral("No description"))};
  auto view = details(item);
  QStringList shown;
  for (QLabel* label : view->findChildren<QLabel*>(QStringLiteral("compliance_description_text"))) {
    // Line breaks in the label text are removed, so the comparison covers the characters and not
    // where the lines were broken.
    shown << label->text().remove(QLatin1Char('\n'));
  }
  EXPECT_EQ(shown, QStringList({fifty, fifty + QStringLiteral("...")}));
}

TEST_F(DamageItemViewsTest, ReadOnlyViewHasNoEditControlsButItsComplianceControlsAct) {
  auto item = damageItem("d-1", QStringLiteral("Crack"), std::nullopt);
  item->description = QStringLiteral("A **long** crack");
  auto view = details(item, true);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("damage_details_title_pencil")), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("damage_details_description_edit")), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("damage_details_explanation_edit")), nullptr);
  tap(view->findChild<QWidget*>(QStringLiteral("damage_details_title_block")));
  EXPECT_FALSE(view->isEditingTitle());
  for (QWidget* box : view->findChildren<QWidget*>(QStringLiteral("damage_details_text_box"))) tap(box);
  EXPECT_TRUE(dialogs_.empty());
  // The item has no compliances, so the empty card is present next to the button; one tap on each
  // gives the count of 2.
  tap(view->findChild<QWidget*>(QStringLiteral("damage_details_compliance_button")));
  tap(view->findChild<QWidget*>(QStringLiteral("damage_details_compliance_empty")));
  EXPECT_EQ(complianceShown_, 2);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("damage_details_close")), nullptr);  // bounded: no footer
  // The description is set and the explanation is not. The search goes through all labels with
  // this object name, since other empty sections may use it too.
  bool emptyExplanation = false;
  for (QLabel* label : view->findChildren<QLabel*>(QStringLiteral("damage_details_empty_text"))) {
    emptyExplanation = emptyExplanation || label->text() == "No explanation available";
  }
  EXPECT_TRUE(emptyExplanation);
}

TEST_F(DamageItemViewsTest, DescriptionAndExplanationOpenTheTextDialogWhoseSaveSendsOneKey) {
  auto item = damageItem("d-1", QStringLiteral("Crack"), std::nullopt);
  item->explanation = QStringLiteral("Settlement");
  auto view = details(item);
  tap(view->findChild<QWidget*>(QStringLiteral("damage_details_description_edit")));
  // Index 1 is the explanation box, as the dialog title below confirms. The second tap works while
  // the first dialog is still open, so opening a dialog must not block.
  tap(view->findChildren<QWidget*>(QStringLiteral("damage_details_text_box")).at(1));
  ASSERT_EQ(dialogs_.size(), 2u);
  auto* description = qobject_cast<lineitems::EditTextDialog*>(dialogs_[0].data());
  auto* explanation = qobject_cast<lineitems::EditTextDialog*>(dialogs_[1].data());
  ASSERT_NE(description, nullptr);
  ASSERT_NE(explanation, nullptr);
  EXPECT_EQ(description->windowTitle(), "Edit Description");
  EXPECT_EQ(description->field()->toPlainText(), "");
  EXPECT_EQ(explanation->windowTitle(), "Edit Explanation");
  EXPECT_EQ(explanation->field()->toPlainText(), "Settlement");
  // Saved in the reverse of the opening order, so the updates arrive as explanation, then
  // description. Each save sends an object with its own key alone, and typed spaces are kept.
  explanation->saveButton()->click();  // unchanged: still sent
  description->field()->setPlainText(QStringLiteral(" new text "));
  description->saveButton()->click();
  EXPECT_EQ(updates_, (std::vector<Json>{Json{{"explanation", "Settlement"}}, Json{{"description", " new text "}}}));
}

TEST_F(DamageItemViewsTest, TagsShowPayoutChipsSelectionByIndexAndOnlyTheGivenActions) {
  QList<DamageItemPtr> items{damageItem("d-1", QStringLiteral("Stain"), brenk::DamageType::moistureWater),
                             damageItem("d-2", QStringLiteral("Crack"), std::nullopt),
                             damageItem("", std::nullopt, std::nullopt)};
  items[0]->policyPayoutType = brenk::PolicyPayoutType::gradual;
  items[1]->policyPayoutType = brenk::PolicyPayoutType::sudden;
  const QList<DamageTag> tags = DataConverter::convertToDamageTagList(items);
  DamageTag selected = tags[1];
  // With a changed name the tag no longer equals tags[1] as a whole, yet card 1 must still be the
  // selected one.
  selected.name = QStringLiteral("other fields differ");
  QStringList calls;
  // The returned callback holds calls by reference, so calls is declared before the strips and
  // outlives them. The prefix is a pointer to a string literal, which lives as long as the
  // program.
  const auto record = [&](const char* what) { return [&calls, what](const DamageTag& t) { calls << QString::fromLatin1(what) + t.id; }; };
  DamageTags strip(tags, selected, record("select:"), record("details:"), record("edit:"), record("delete:"));
  strip.resize(900, 300);
  strip.show();
  const QList<DamageTagCard*> cards = strip.cards();
  ASSERT_EQ(cards.size(), 3);
  const brenk::ThemeData& theme = brenk::currentTheme();
  // Listed in card order, which is not item order: the items go in as gradual, sudden and unset,
  // and the cards come out sudden, gradual, unknown. Card 0 is therefore d-2 in the taps below.
  const std::vector<std::pair<QString, QColor>> chips{{"SUDDEN", theme.colorScheme.error},
                                                      {"GRADUAL", brenk::semanticColors(theme).warning},
                                                      {"UNKNOWN", theme.colorScheme.onSurfaceVariant}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cards[i]->payoutChip()->text(), chips[i].first);
    EXPECT_EQ(policyPayoutTypeColor(theme, cards[i]->tag().policyPayoutType), chips[i].second);
    EXPECT_EQ(cards[i]->isSelected(), i == 1) << i;  // tags[1] is the GRADUAL item
  }
  // The last card belongs to the item with the empty id, for which a dash stands in.
  EXPECT_EQ(cards[2]->uidLabel()->text(), "UID: -");
  tap(cards[0]->editButton());
  tap(cards[0]->deleteButton());
  tap(cards[0]->detailsButton());
  tap(cards[0]);
  // Four taps give exactly four calls: a click on a button does not also select the card beneath
  // it.
  EXPECT_EQ(calls, QStringList({"edit:d-2", "delete:d-2", "details:d-2", "select:d-2"}));

  // Without details, edit and delete: only the details picture, and a tap on it selects.
  calls.clear();
  DamageTags bare(tags, std::nullopt, record("select:"));
  bare.show();
  for (DamageTagCard* card : bare.cards()) {
    EXPECT_FALSE(card->isSelected());
    EXPECT_EQ(card->editButton(), nullptr);
    EXPECT_EQ(card->deleteButton(), nullptr);
    EXPECT_EQ(card->detailsButton(), nullptr);
  }
  tap(bare.cards()[0]->findChild<QLabel*>(QStringLiteral("damage_tag_details_picture")));
  EXPECT_EQ(calls, QStringList({"select:d-2"}));
  // An empty list produces no cards and no labels at all, so there is no placeholder text either.
  DamageTags empty({}, std::nullopt, record("select:"));
  EXPECT_TRUE(empty.cards().isEmpty());
  EXPECT_TRUE(empty.findChildren<QLabel*>().isEmpty());
}

// A card keeps its width; a type longer than its room is cut with "…" before the severity, which
// stays whole, and the whole type is the label's tooltip. A short type shows whole.
TEST_F(DamageItemViewsTest, TagCardCutsALongTypeBeforeTheSeverityAndKeepsAShortOneWhole) {
  QList<DamageItemPtr> items{damageItem("d-1", QStringLiteral("Water stain on ceiling"), brenk::DamageType::moistureWater),
                             damageItem("d-2", QStringLiteral("Crack"), std::nullopt)};
  items[0]->severity = QStringLiteral("Medium");
  items[1]->severity = QStringLiteral("Low");
  // All four callbacks are given, so the cards are measured with their action buttons in place.
  // Neither item has a payout type, and the cards follow item order, which the table below relies
  // on.
  DamageTags strip(DataConverter::convertToDamageTagList(items), std::nullopt, [](const DamageTag&) {},
                   [](const DamageTag&) {}, [](const DamageTag&) {}, [](const DamageTag&) {});
  strip.resize(900, 300);
  strip.show();
  // The layout must have run before any geometry is read.
  processEventsBriefly();
  const QList<DamageTagCard*> cards = strip.cards();
  ASSERT_EQ(cards.size(), 2);
  struct Case {
    const char* type;
    bool cut;
  } cases[] = {{"Type: Moisture & Water", true}, {"Type: Unknown", false}};
  for (int i = 0; i < 2; ++i) {
    DamageTagCard* card = cards[i];
    auto* type = card->findChild<QLabel*>(QStringLiteral("damage_tag_type"));
    ASSERT_TRUE(type) << i;
    // The label's text stays complete even when it is cut on screen, so the cut has to be detected
    // from widths further down.
    EXPECT_EQ(type->text(), QString::fromLatin1(cases[i].type)) << i;
    EXPECT_EQ(type->toolTip(), type->text()) << i;
    QLabel* severity = nullptr;
    for (QLabel* label : card->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("Severity: "))) severity = label;
    }
    ASSERT_TRUE(severity) << i;
    EXPECT_LE(card->width(), 360) << i;
    // Both geometries are relative to the parent widget, so the comparison relies on the two
    // labels having the same parent.
    EXPECT_LE(type->geometry().right(), severity->geometry().left()) << i;
    EXPECT_GE(severity->width(), severity->fontMetrics().horizontalAdvance(severity->text())) << i;
    // Maps the right edge of the severity label into card coordinates, to show that it does not
    // run past the card.
    EXPECT_LE(severity->mapTo(card, QPoint(severity->width(), 0)).x(), card->width()) << i;
    // Cut means the label is narrower than its full text would need on one line.
    EXPECT_EQ(type->width() < type->fontMetrics().horizontalAdvance(type->text()), cases[i].cut) << i;
  }
}

TEST_F(DamageItemViewsTest, UidLabelCopiesItsIdAndAnEmptyOneNothing) {
  // A known clipboard content makes an unwanted copy by the empty label visible.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  // Braces are needed here: with QString() the line would declare a function instead of a label.
  UidLabel none(QString{});
  none.show();
  EXPECT_EQ(none.text(), "UID: -");
  tap(&none);
  EXPECT_TRUE(toasts_.isEmpty());
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  UidLabel some(QStringLiteral("d-123"));
  some.show();
  EXPECT_EQ(some.text(), "UID: d-123");
  tap(&some);
  EXPECT_EQ(toasts_, QStringList({"UID copied: d-123"}));
  // Polled instead of read once, which allows the clipboard to change a little after the tap
  // returns.
  ASSERT_TRUE(testsupport::waitUntil([] { return QApplication::clipboard()->text() == "d-123"; }));
}
