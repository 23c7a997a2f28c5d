// The viewers' error view gives its text the room of the view (up to a reading width) rather than
// the narrow column a wrapping label guesses for itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>

#include "brenk_common/widgets/viewer_states.h"

namespace {

TEST(ViewerErrorStateText, RunsAsWideAsTheViewAllowsUpToItsReadingWidth) {
  const QString error = QStringLiteral("Failed to load spreadsheet: Invalid ZIP container: Not a zip archive");
  struct Case {
    int viewWidth;
    int textWidth;
  };
  for (const Case& size : {Case{1000, brenk::ViewerErrorState::kTextWidth}, Case{300, 300 - 48}}) {
    brenk::ViewerErrorState state([] {}, nullptr);
    state.setText(error);
    state.resize(size.viewWidth, 500);
    state.show();
    QApplication::processEvents();
    const QLabel* text = nullptr;
    for (QLabel* label : state.findChildren<QLabel*>()) {
      if (label->text() == error) text = label;
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(text->width(), size.textWidth) << size.viewWidth;
    const int lines = text->height() / QFontMetrics(text->font()).lineSpacing();
    const int needed = QFontMetrics(text->font()).horizontalAdvance(error) / size.textWidth + 1;
    EXPECT_LE(lines, needed + 1) << "wrapped only where the text runs out of room, at " << size.viewWidth;
  }
}

}  // namespace
