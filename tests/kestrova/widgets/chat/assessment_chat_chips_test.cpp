/*
 * Builds an embedded chat panel on an assessment adapter and compares its chip row with the
 * context behind it. The test and the panel share one provider container: the test writes
 * selections into the placement controller and reads dismissals back, both under the assessment id
 * "a-1". The chip row catches up on later event loop turns, so each change is followed by a wait
 * before the chips are read.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QToolButton>

#include "brenk_common/providers/chat/floating_chat_panel_controller.h"
#include "brenk_common/widgets/chat/chat_input_bar.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/chat/assessment_chat_adapter.h"
#include "kestrova/widgets/chat/chat_context_chip_row.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"

namespace {

using kestrova::ChatContextChipRow;

// The assessment adapter's context chips in the panel's input bar, as a user sees them; with
// KESTROVA_SCREENSHOT_DIR set the pictures are written there.
class AssessmentChatChipsTest : public chattest::ChatPanelTest {
 protected:
  void SetUp() override {
    ChatPanelTest::SetUp();
    kestrova::installChatContextChipRow();
  }
  void TearDown() override {
    kestrova::setChatContextChipsView({});
    ChatPanelTest::TearDown();
  }
  void open(kestrova::AssessmentChatAdapterOptions options) {
    host = std::make_unique<QWidget>();
    host->resize(480, 560);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    brenk::FloatingChatPanel::Options panelOptions;
    // The id has to be copied out before the next line moves `options` into the adapter; the other
    // way round the session key would come from a moved-from string.
    panelOptions.sessionKey = options.assessmentId;
    panelOptions.adapter = std::make_shared<kestrova::AssessmentChatAdapter>(std::move(options));
    panelOptions.availableSize = host->size();
    panelOptions.embedded = true;
    // The host's widget tree owns the panel, so this plain pointer is good only as long as `host`
    // lives.
    panel = new brenk::FloatingChatPanel(container(), panelOptions, host.get());
    layout->addWidget(panel);
    host->show();
    settle();
  }
  brenk::FloatingChatPanelController& placement() { return container().notifier(brenk::floatingChatPanelControllerProvider); }
  ChatContextChipRow* row() const { return panel->findChild<ChatContextChipRow*>(); }
  // Needs a row to exist, so wait for `row()` first. Pills that were replaced stay children until
  // their deferred deletion runs; delivering those events here keeps old buttons out of the count
  // and the indexes.
  QList<QToolButton*> removeButtons() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return row()->findChildren<QToolButton*>(QStringLiteral("chatContextChipRemove"));
  }
};

TEST_F(AssessmentChatChipsTest, TheChipsShowTheContextAndFollowRemovalsAndSelections) {
  // Set before the panel exists, so the first row must pick up a selection already made. The
  // repeated li-1 shows up once in the chip.
  placement().setSelectedLineItemUidsForChat(QStringLiteral("a-1"), {"li-1", "li-2", "li-1"});
  kestrova::AssessmentChatAdapterOptions options;
  options.assessmentId = QStringLiteral("a-1");
  options.mode = brenk::ChatPanelMode::document;
  options.assessmentImageId = QStringLiteral("img-1");
  options.assessmentFileId = QStringLiteral("f-1");
  options.pageNumber = 4;
  open(options);
  ASSERT_TRUE(testsupport::waitUntil([&] { return row() && row()->isVisible(); }));
  // Four context values give three chips, because the page number joins the file's chip.
  EXPECT_EQ(row()->chipTexts(),
            (QStringList{"Image UID: img-1", "File UID: f-1 \u2022 Page 4", "Line item UIDs: li-1, li-2"}));
  ASSERT_EQ(removeButtons().size(), 3);
  screenshot(QStringLiteral("assessment_chat_chips_light"));
  // A change of theme redraws the pills in the new colours.
  const auto chipTextColor = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* text = row()->findChild<QLabel*>(QStringLiteral("chatContextChipText"));
    // With no label the invalid colour fails the comparison instead of crashing the test.
    if (!text) return QColor();
    text->ensurePolished();
    return text->palette().color(QPalette::WindowText);
  };
  // The attach button's glyph: the colour of its most opaque pixel.
  const auto attachGlyphColor = [&] {
    const QImage image = panel->inputBar()->attachButton()->icon().pixmap(20, 20).toImage();
    // Starts fully transparent, so any visible pixel replaces it; an edge pixel of alpha 120 then
    // loses to one of 255. Blended edges therefore don't decide the colour, and `rgb()` leaves
    // alpha out of the comparison.
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() > strongest.alpha()) strongest = c;
      }
    }
    return strongest.rgb();
  };
  applyTheme(brenk::Brightness::dark);
  settle();
  EXPECT_EQ(chipTextColor(), brenk::ThemeManager::instance().theme().colorScheme.onSurfaceVariant);
  // The glyph is drawn anew on a later turn than the theme change: wait for it rather than a
  // number of turns.
  testsupport::waitUntil([&] {
    return attachGlyphColor() == brenk::ThemeManager::instance().theme().colorScheme.onSurfaceVariant.rgb();
  });
  EXPECT_EQ(attachGlyphColor(), brenk::ThemeManager::instance().theme().colorScheme.onSurfaceVariant.rgb());
  screenshot(QStringLiteral("assessment_chat_chips_dark"));
  applyTheme(brenk::Brightness::light);
  settle();
  EXPECT_EQ(chipTextColor(), brenk::ThemeManager::instance().theme().colorScheme.onSurfaceVariant);

  // Removing the photo chip dismisses it for this session; the others stay.
  removeButtons()[0]->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return row()->chipTexts().size() == 2; }));
  // The dismissal is kept per session, under the chip's kind and id joined by a colon.
  EXPECT_TRUE(placement().state().isContextDismissed(QStringLiteral("a-1"), QStringLiteral("image:img-1")));
  EXPECT_EQ(row()->chipTexts(), (QStringList{"File UID: f-1 \u2022 Page 4", "Line item UIDs: li-1, li-2"}));

  // A long selection made elsewhere shows cut at 220 px, whole in the tooltip.
  QStringList many;
  for (int i = 0; i < 30; ++i) many << QStringLiteral("line-item-%1").arg(i);
  placement().setSelectedLineItemUidsForChat(QStringLiteral("a-1"), many);
  // With the image chip gone, the line items are at index 1. `value(1)` gives an empty string
  // while there are fewer chips, so polling can't run out of range. `chipTexts()` holds the uncut
  // text, hence the last id, 29, is visible here.
  ASSERT_TRUE(testsupport::waitUntil([&] { return row()->chipTexts().value(1).endsWith("line-item-29"); }));
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the pills of the rows before
  const QList<QLabel*> texts = row()->findChildren<QLabel*>(QStringLiteral("chatContextChipText"));
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[1]->text().endsWith(QChar(0x2026))) << texts[1]->text().toStdString();
  // Measured in the label's own font, so the limit applies to the text and not to the pill around
  // it.
  EXPECT_LE(QFontMetrics(texts[1]->font()).horizontalAdvance(texts[1]->text()), 220);
  EXPECT_EQ(texts[1]->parentWidget()->toolTip(), "Line item UIDs: " + many.join(", "));
  screenshot(QStringLiteral("assessment_chat_chips_long"));

  // Clearing the last ones hides the row.
  removeButtons()[1]->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return row()->chipTexts().size() == 1; }));
  removeButtons()[0]->click();
  ASSERT_TRUE(testsupport::waitUntil([&] { return row()->chipTexts().isEmpty(); }));
  EXPECT_FALSE(row()->isVisible());
}

}  // namespace
