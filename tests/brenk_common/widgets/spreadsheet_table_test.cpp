// The spreadsheet table as drawn: the first row stays in view as the header, the grid lines are
// the divider as seen on the surface, cells drawn again from their kept lines give the same
// picture, and a theme change repaints them in the new theme's colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHoverEvent>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "brenk_common/documents/csv_reader.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/color_utils.h"
#include "brenk_common/widgets/spreadsheet_table.h"
#include "brenk_common/widgets/theme_manager.h"

namespace {

brenk::ThemeData sheetTestTheme(brenk::Brightness brightness) {
  return brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material);
}

brenk::documents::SheetRows sheetTestRows(int bodyRows) {
  brenk::documents::SheetRows rows{{QStringLiteral("Item"), QStringLiteral("Quantity")}};
  for (int r = 1; r <= bodyRows; ++r) rows.append({QStringLiteral("Line item %1").arg(r), QString::number(r * 3)});
  return rows;
}

// The theme the tests started with comes back when each ends.
class SpreadsheetTableTest : public ::testing::Test {
 protected:
  SpreadsheetTableTest() : before_(brenk::ThemeManager::instance().theme()) { brenk::ThemeManager::instance().apply(sheetTestTheme(brenk::Brightness::light)); }
  ~SpreadsheetTableTest() override { brenk::ThemeManager::instance().apply(before_); }

  static std::unique_ptr<brenk::SpreadsheetTableView> shownTable(brenk::documents::SheetRows rows) {
    auto table = std::make_unique<brenk::SpreadsheetTableView>();
    table->resize(420, 300);
    table->setRows(std::move(rows));
    table->show();
    QApplication::processEvents();
    return table;
  }

  // The number of pixels of `image` inside `area` that have exactly `color`.
  static int pixelsOf(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    }
    return count;
  }

 private:
  brenk::ThemeData before_;
};

TEST_F(SpreadsheetTableTest, TheFirstRowStaysInViewAsTheHeaderOverOpaqueGridLines) {
  const brenk::ThemeData& theme = brenk::ThemeManager::instance().theme();
  auto table = shownTable(sheetTestRows(300));
  QHeaderView* header = table->horizontalHeader();
  ASSERT_TRUE(header->isVisible());
  EXPECT_TRUE(table->isRowHidden(0));
  EXPECT_EQ(header->height(), QFontMetrics(table->sheetModel()->headerFont()).lineSpacing() + 2 * table->verticalInset() + 1);
  EXPECT_EQ(table->rowHeight(5), QFontMetrics(table->sheetModel()->bodyFont()).lineSpacing() + 2 * table->verticalInset() + 1)
      << "the application style's own row height does not replace the sheet's";
  table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
  const QImage picture = table->grab().toImage();
  EXPECT_GT(table->rowAt(0), 250) << "scrolled to the end";
  const QRect headerArea(header->mapTo(table.get(), QPoint(0, 0)), QSize(table->columnWidth(0) + table->columnWidth(1), header->height()));
  EXPECT_GT(pixelsOf(picture, headerArea, theme.colorScheme.surfaceContainerHighest), headerArea.width() * headerArea.height() / 2)
      << "the header's fill is still in view";
  // The line between the two columns, in the body.
  const QPoint body = table->viewport()->mapTo(table.get(), QPoint(table->columnWidth(0) - 1, table->viewport()->height() / 2));
  const QColor grid = brenk::theme::blendOver(theme.dividerColor, theme.colorScheme.surface);
  EXPECT_EQ(grid.alpha(), 255);
  EXPECT_EQ(picture.pixelColor(body).rgb(), grid.rgb());
}

TEST_F(SpreadsheetTableTest, CellsDrawnAgainGiveTheSamePictureAndAThemeChangeRepaintsThem) {
  auto table = shownTable(sheetTestRows(300));
  const QImage first = table->viewport()->grab().toImage();
  table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
  QApplication::processEvents();
  table->verticalScrollBar()->setValue(0);
  EXPECT_EQ(table->viewport()->grab().toImage(), first) << "the kept lines draw what the first paint drew";

  const brenk::ThemeData dark = sheetTestTheme(brenk::Brightness::dark);
  brenk::ThemeManager::instance().apply(dark);
  const QImage darkPicture = table->grab().toImage();
  const QHeaderView* header = table->horizontalHeader();
  const QRect headerArea(header->mapTo(table.get(), QPoint(0, 0)), QSize(table->columnWidth(0) + table->columnWidth(1), header->height()));
  EXPECT_GT(pixelsOf(darkPicture, headerArea, dark.colorScheme.surfaceContainerHighest), headerArea.width() * headerArea.height() / 2);
  const QRect firstCell(table->viewport()->mapTo(table.get(), QPoint(0, 0)), QSize(table->columnWidth(0), table->rowHeight(1)));
  EXPECT_GT(pixelsOf(darkPicture, firstCell, dark.colorScheme.onSurface), 0) << "the text in the dark theme's colour";
  EXPECT_EQ(pixelsOf(darkPicture, firstCell, sheetTestTheme(brenk::Brightness::light).colorScheme.onSurface), 0);
}

TEST_F(SpreadsheetTableTest, ACellUnderThePointerIsNotHighlighted) {
  const brenk::ThemeData& theme = brenk::ThemeManager::instance().theme();
  auto table = shownTable(sheetTestRows(20));
  const QRect cell = table->visualRect(table->model()->index(3, 1));
  QHoverEvent enter(QEvent::HoverEnter, cell.center(), QPointF(), QPointF(-1, -1));
  QApplication::sendEvent(table->viewport(), &enter);
  QHoverEvent move(QEvent::HoverMove, cell.center(), QPointF(), cell.center() - QPointF(1, 1));
  QApplication::sendEvent(table->viewport(), &move);
  const QImage picture = table->viewport()->grab().toImage();
  // The inset above the text: only the surface.
  const QRect inset(cell.left() + 1, cell.top() + 1, cell.width() - 3, table->verticalInset() - 1);
  EXPECT_EQ(pixelsOf(picture, inset, theme.colorScheme.surface), inset.width() * inset.height());
}

TEST_F(SpreadsheetTableTest, TheInsetsSizeTheColumnsAndTheRows) {
  const QString mid = QStringLiteral("Concrete slab");
  const QString longText = QString(200, QLatin1Char('w')) + QStringLiteral(" end");
  struct Case {
    int horizontal;
    int vertical;
  };
  for (const Case& inset : {Case{8, 4}, Case{12, 8}}) {
    brenk::SpreadsheetTableView table;
    table.setCellInsets(inset.horizontal, inset.vertical);
    table.setRows({{QStringLiteral("A"), QStringLiteral("B")}, {mid, longText}, {QStringLiteral("x"), QStringLiteral("y")}});
    const QFontMetrics body(table.sheetModel()->bodyFont());
    EXPECT_EQ(table.columnWidth(0), std::max(brenk::SpreadsheetTableView::kMinColumnWidth, body.horizontalAdvance(mid) + 2 * inset.horizontal + 1))
        << inset.horizontal;
    EXPECT_EQ(table.columnWidth(1), brenk::SpreadsheetTableView::kMaxColumnWidth);
    EXPECT_EQ(table.rowHeight(1), 3 * body.lineSpacing() + 2 * inset.vertical + 1) << "a long cell takes three lines at most";
    EXPECT_EQ(table.rowHeight(2), body.lineSpacing() + 2 * inset.vertical + 1);
  }
}

// A CSV table shown as it was read lays out and draws as its rows do, and the lines kept for its
// cells stay right after the table they were drawn from has gone.
TEST_F(SpreadsheetTableTest, ACsvTableIsShownAsItsRowsAre) {
  const QByteArray csv =
      "Item,Quantity,Note\n\"Line \"\"one\"\"\",3,\"two\nlines\"\nLine two,,\"a long note that will not fit on one line of the column, nor on three of them\"\n"
      "\"Line three\",12\n";
  const auto picture = [](brenk::SpreadsheetTableView& table) { return table.viewport()->grab().toImage(); };
  auto fromRows = shownTable(brenk::documents::readCsv(csv).toRows());
  brenk::SpreadsheetTableView fromTable;
  fromTable.resize(420, 300);
  fromTable.setTable(brenk::documents::readCsv(csv));
  fromTable.show();
  QApplication::processEvents();
  ASSERT_EQ(fromTable.model()->columnCount(), 3);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(fromTable.columnWidth(c), fromRows->columnWidth(c)) << c;
  for (int r = 0; r < 4; ++r) EXPECT_EQ(fromTable.rowHeight(r), fromRows->rowHeight(r)) << r;
  EXPECT_GT(fromTable.rowHeight(2), fromTable.rowHeight(3)) << "the row of the long note is taller";
  EXPECT_EQ(fromTable.model()->data(fromTable.model()->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Line \"one\""));
  const QImage shown = picture(fromTable);
  EXPECT_EQ(shown, picture(*fromRows));
  // Another table in its place, then the first one read afresh: the cells are drawn from kept
  // lines that must not point into a table that is gone.
  fromTable.setTable(brenk::documents::readCsv("Other,Cells\nx,y\n"));
  EXPECT_NE(picture(fromTable), shown);
  fromTable.setTable(brenk::documents::readCsv(csv));
  EXPECT_EQ(picture(fromTable), shown);
}

// A cell's own line breaks start its next lines: each line is drawn as the same text alone in a
// cell of one line would be.
TEST_F(SpreadsheetTableTest, ACellsLineBreaksStartNewLines) {
  for (const QString& broken : {QStringLiteral("two\nlines"), QStringLiteral("two\r\nlines")}) {
    auto table = shownTable({{QStringLiteral("Note")}, {broken}, {QStringLiteral("two")}, {QStringLiteral("lines")}});
    const QFontMetrics body(table->sheetModel()->bodyFont());
    const int inset = table->verticalInset();
    ASSERT_EQ(table->rowHeight(1), 2 * body.lineSpacing() + 2 * inset + 1);
    const QImage shown = table->viewport()->grab().toImage();
    const auto lineOf = [&](int row, int line) {
      const QRect cell = table->visualRect(table->model()->index(row, 0));
      return shown.copy(cell.left(), cell.top() + inset + line * body.lineSpacing(), cell.width() - 1, body.lineSpacing());
    };
    EXPECT_EQ(lineOf(1, 0), lineOf(2, 0)) << broken.toStdString();
    EXPECT_EQ(lineOf(1, 1), lineOf(3, 0)) << broken.toStdString();
  }
}

}  // namespace
