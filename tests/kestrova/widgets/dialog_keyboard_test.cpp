// The program's dialogs from the keyboard, in both themes: Tab visits every control in the order
// of the layout (top to bottom, left to right within a row) and comes back round, every control
// it reaches shows that it has the focus, and Enter in a field presses the dialog's main button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <memory>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/add_code_compliance_dialog.h"
#include "kestrova/screens/assessments/line_items/add_line_item_dialog.h"
#include "kestrova/screens/assessments/line_items/edit_text_dialog.h"
#include "kestrova/screens/assessments/line_items/link_annotation_dialog.h"
#include "kestrova/screens/assessments/line_items/move_line_items_dialog.h"
#include "kestrova/screens/assessments/widgets/damage_item_input_dialog.h"
#include "kestrova/screens/assessments/widgets/delete_damage_item_dialog.h"
#include "kestrova/screens/assessments/widgets/report_generation_options_dialog.h"
#include "kestrova/screens/assessments/widgets/workspace_error_dialog.h"
#include "kestrova/widgets/damage_details_dialog.h"
#include "kestrova/widgets/image_authenticity_dialog.h"
#include "kestrova/widgets/shared/basic_assessment_image_limit_dialog.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/unsaved_changes_dialog.h"
#include "tests/support/run_sync.h"

namespace {

using namespace kestrova;
using namespace kestrova::lineitems;

struct DialogCase {
  const char* name;
  std::function<QDialog*(QWidget* parent)> make;
  // The text of the button Enter presses from a field (or from the dialog when it has none);
  // none where the dialog's choice is made in its list and no button may answer Enter.
  const char* enterPresses;
};

std::shared_ptr<brenk::LineItem> lineItem(const char* id, const char* name) {
  auto item = std::make_shared<brenk::LineItem>(QString::fromLatin1(id));
  item->name = QString::fromLatin1(name);
  return item;
}

std::vector<DialogCase> dialogCases() {
  return {
      {"confirmation",
       [](QWidget* parent) {
         return new ConfirmationDialog(QStringLiteral("Delete assessment?"), QStringLiteral("This cannot be undone."),
                                       QStringLiteral("Delete"), QStringLiteral("Cancel"), 0xE872, parent);
       },
       nullptr},  // no default: Enter presses only the focused button, never "Delete" from afar
      {"unsaved changes",
       [](QWidget* parent) { return new UnsavedChangesDialog(QStringLiteral("The report has unsaved changes."), parent); },
       "Save"},
      {"workspace error",
       [](QWidget* parent) { return new WorkspaceErrorDialog(QStringLiteral("Upload failed"), QStringLiteral("Try again."), parent); },
       nullptr},
      {"basic image limit", [](QWidget* parent) { return new BasicAssessmentImageLimitDialog(parent); }, "OK"},
      {"report options", [](QWidget* parent) { return new ReportGenerationOptionsDialog(parent); }, "Generate"},
      {"add code compliance", [](QWidget* parent) { return new AddCodeComplianceDialog([](const auto&) {}, parent); }, "Add"},
      {"edit text",
       [](QWidget* parent) {
         return new EditTextDialog(QStringLiteral("Edit description"), QStringLiteral("Roof sheets"), [](const QString&) {},
                                   {}, parent);
       },
       "Save Changes"},
      {"add line item", [](QWidget* parent) { return new AddLineItemDialog([](auto) {}, std::nullopt, {}, parent); }, "Add"},
      {"move line items",
       [](QWidget* parent) {
         return new MoveLineItemsDialog({{lineItem("a", "Roof"), 0}, {lineItem("b", "Gutters"), 1}}, 2, parent);
       },
       nullptr},
      {"link annotation",
       [](QWidget* parent) {
         return new LinkAnnotationDialog({lineItem("a", "Roof"), lineItem("b", "Gutters")}, {}, parent);
       },
       nullptr},
      {"damage item",
       [](QWidget* parent) {
         return new DamageItemInputDialog(QList<double>{10, 20, 35, 60}, nullptr, [] {}, [](DamageItemData) {}, {}, 0, parent);
       },
       "Create Issue"},
      {"delete damage item",
       [](QWidget* parent) {
         DamageTag tag;
         tag.id = QStringLiteral("d-1");
         tag.name = QStringLiteral("Dent");
         return new DeleteDamageItemDialog(tag, [] {}, [] {}, 0, parent);
       },
       "Delete"},
      {"damage details",
       [](QWidget* parent) {
         return new DamageDetailsDialog(QStringLiteral("Dent"), QStringLiteral("impact"), QStringLiteral("medium"), 0.85,
                                        QStringLiteral("A dent in the door"), {{0, QStringLiteral("Panel beating"), 120}},
                                        parent);
       },
       nullptr},
      {"image authenticity",
       [](QWidget* parent) {
         return new ImageAuthenticityDialog(0.42, false, QStringLiteral("demo@kestrova.test"), QStringLiteral("2026-12-01"),
                                            [] {}, [] {}, parent);
       },
       "Verify as Authentic"},
  };
}

// The share of pixels of `area` that differ clearly between the two pictures.
int differingPixels(const QImage& a, const QImage& b, const QRect& area) {
  int off = 0;
  const QRect inside = area.intersected(a.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb pa = a.pixel(x, y);
      const QRgb pb = b.pixel(x, y);
      if (std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) + std::abs(qBlue(pa) - qBlue(pb)) > 60) ++off;
    }
  }
  return off;
}

bool reachableByTab(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() && !widget->focusProxy() &&
         widget->width() > 0 && widget->height() > 0;
}

// Whether `b` comes before `a` in reading order: on a row above it, or on the same row to its left.
bool readsBefore(const QRect& b, const QRect& a) {
  const bool sameRow = b.top() < a.bottom() - 2 && a.top() < b.bottom() - 2;
  if (!sameRow) return b.center().y() < a.center().y();
  return b.center().x() < a.center().x();
}

QString describe(const QWidget* widget) {
  QString text;
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  if (text.isEmpty()) text = widget->toolTip();
  if (text.isEmpty()) text = widget->objectName();
  return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), text);
}

class DialogKeyboardTest : public ::testing::TestWithParam<brenk::Brightness> {
 protected:
  void SetUp() override {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, GetParam(), brenk::AppStyle::material));
    window_.resize(1280, 800);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  QWidget window_;
};

TEST_P(DialogKeyboardTest, TabFollowsTheLayoutShowsFocusAndEnterPressesTheMainButton) {
  for (const DialogCase& c : dialogCases()) {
    SCOPED_TRACE(c.name);
    QPointer<QDialog> dialog = c.make(&window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_TRUE(testsupport::waitUntil([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus && (focus == dialog || dialog->isAncestorOf(focus));
    })) << "no control has the focus when the dialog opens";

    // Tab round: one Tab (the focus the dialog opens with is no keyboard focus), then from there
    // until the focus comes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    QList<QWidget*> round;
    QList<QImage> pictures;
    QList<QRect> places;  // where each control was when its picture was taken (a form may scroll)
    for (QWidget* current = first; round.size() < 60;) {
      round << current;
      pictures << dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
      places << QRect(current->mapTo(dialog, QPoint(0, 0)), current->size());
      QTest::keyClick(current, Qt::Key_Tab);
      QWidget* next = QApplication::focusWidget();
      ASSERT_NE(next, nullptr);
      if (next == first) break;
      if (round.contains(next)) {
        QStringList names;
        for (QWidget* w : round) names << describe(w);
        FAIL() << "Tab goes round without " << describe(first).toStdString() << ": " << names.join(", ").toStdString()
               << " then " << describe(next).toStdString();
      }
      current = next;
    }
    pictures << dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR"); !dir.isEmpty()) {
      for (int i = 0; i < pictures.size(); ++i) {
        pictures[i].save(QStringLiteral("%1/dialog_keyboard_%2_%3.png").arg(dir, QString::fromLatin1(c.name).replace(' ', '_')).arg(i));
      }
    }

    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
      if (reachableByTab(widget)) {
        EXPECT_TRUE(round.contains(widget)) << describe(widget).toStdString() << " is not on the round";
      }
    }
    // The round read from the control that comes first on the dialog. A scrolling form reads as
    // one block where it stands, its fields in their order within it.
    const auto formOf = [&](QWidget* w) {
      QScrollArea* form = nullptr;
      for (QWidget* up = w->parentWidget(); up && up != dialog; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget()) form = area;
      }
      return form;
    };
    const auto readsFirst = [&](QWidget* b, QWidget* a) {
      QScrollArea* formA = formOf(a);
      QScrollArea* formB = formOf(b);
      if (formA && formA == formB) {
        return readsBefore(QRect(b->mapTo(formA->widget(), QPoint(0, 0)), b->size()),
                           QRect(a->mapTo(formA->widget(), QPoint(0, 0)), a->size()));
      }
      QWidget* placeA = formA ? formA : a;
      QWidget* placeB = formB ? formB : b;
      return readsBefore(QRect(placeB->mapTo(dialog, QPoint(0, 0)), placeB->size()),
                         QRect(placeA->mapTo(dialog, QPoint(0, 0)), placeA->size()));
    };
    QList<QWidget*> ordered = round;
    const auto start =
        std::min_element(ordered.begin(), ordered.end(), [&](QWidget* a, QWidget* b) { return readsFirst(a, b); });
    std::rotate(ordered.begin(), start, ordered.end());
    for (int i = 1; i < ordered.size(); ++i) {
      EXPECT_FALSE(readsFirst(ordered[i], ordered[i - 1]))
          << describe(ordered[i]).toStdString() << " comes after " << describe(ordered[i - 1]).toStdString();
    }
    // Each control looks different while it has the focus from the picture after the focus left it
    // (a lone control keeps it).
    for (int i = 0; round.size() > 1 && i < round.size(); ++i) {
      const QRect area = places[i].adjusted(-4, -4, 4, 4);
      EXPECT_GE(differingPixels(pictures[i], pictures[i + 1], area), 12)
          << describe(round[i]).toStdString() << " shows no focus";
    }

    // Enter in the first field (or on the dialog when it has none) presses the main button.
    if (!c.enterPresses) {
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << describe(button).toStdString() << " would answer Enter";
      }
      delete dialog.data();
      continue;
    }
    QPushButton* main = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->isVisible() && button->text() == QString::fromLatin1(c.enterPresses)) main = button;
    }
    ASSERT_NE(main, nullptr) << "no button " << c.enterPresses;
    QWidget* field = dialog;
    for (QWidget* widget : round) {
      if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QCheckBox*>(widget)) {
        field = widget;
        break;
      }
    }
    QSignalSpy pressed(main, &QPushButton::clicked);
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pressed.size(), 1) << "Enter in " << describe(field).toStdString();
    if (dialog) delete dialog.data();
  }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, DialogKeyboardTest, ::testing::Values(brenk::Brightness::light, brenk::Brightness::dark),
                         [](const auto& info) { return info.param == brenk::Brightness::dark ? "dark" : "light"; });

}  // namespace
