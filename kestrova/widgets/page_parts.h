#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "brenk_common/theme/theme_data.h"

namespace kestrova {

// Glyphs of the icon font the home, claims, schedule and analytics pages use.
namespace PageGlyph {
inline constexpr char16_t assignment = 0xE85D;
inline constexpr char16_t list = 0xE896;
inline constexpr char16_t photoLibrary = 0xE413;
inline constexpr char16_t robot = 0xE8B8;
inline constexpr char16_t trendingUp = 0xE8E5;
inline constexpr char16_t trendingDown = 0xE8E3;
inline constexpr char16_t arrowUp = 0xE5D8;
inline constexpr char16_t arrowDown = 0xE5DB;
inline constexpr char16_t refresh = 0xE5D5;
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t mic = 0xE029;
inline constexpr char16_t copy = 0xE14D;
inline constexpr char16_t edit = 0xE3C9;
inline constexpr char16_t archive = 0xE149;
inline constexpr char16_t deleteIcon = 0xE872;
inline constexpr char16_t search = 0xE8B6;
inline constexpr char16_t gridView = 0xE8F0;
inline constexpr char16_t viewList = 0xE8EF;
inline constexpr char16_t calendar = 0xE916;
inline constexpr char16_t schedule = 0xE8B5;
inline constexpr char16_t person = 0xE7FD;
inline constexpr char16_t error = 0xE000;
inline constexpr char16_t inbox = 0xE156;
inline constexpr char16_t visibility = 0xE8F4;
inline constexpr char16_t description = 0xE873;
inline constexpr char16_t sparkle = 0xE65F;
inline constexpr char16_t photo = 0xE410;
inline constexpr char16_t forum = 0xE0BF;
inline constexpr char16_t place = 0xE55F;
inline constexpr char16_t moreVert = 0xE5D4;
inline constexpr char16_t moreHoriz = 0xE5D3;
inline constexpr char16_t star = 0xE838;
inline constexpr char16_t checkCircle = 0xE86C;
inline constexpr char16_t cancel = 0xE5C9;
inline constexpr char16_t drafts = 0xE151;
inline constexpr char16_t send = 0xE163;
inline constexpr char16_t rateReview = 0xE560;
inline constexpr char16_t block = 0xE14B;
inline constexpr char16_t hourglass = 0xE88B;
inline constexpr char16_t publish = 0xE255;
inline constexpr char16_t tag = 0xE54E;
inline constexpr char16_t info = 0xE88E;
inline constexpr char16_t filter = 0xE152;
inline constexpr char16_t tune = 0xE429;
inline constexpr char16_t chevronLeft = 0xE5CB;
inline constexpr char16_t chevronRight = 0xE5CC;
inline constexpr char16_t expandMore = 0xE5CF;
inline constexpr char16_t arrowBack = 0xE5C4;
inline constexpr char16_t arrowForward = 0xE5C8;
inline constexpr char16_t close = 0xE5CD;
inline constexpr char16_t book = 0xE865;
inline constexpr char16_t home = 0xE88A;
inline constexpr char16_t event = 0xE878;
inline constexpr char16_t assessment = 0xE85C;
inline constexpr char16_t barChart = 0xE26B;
inline constexpr char16_t speed = 0xE9E4;
inline constexpr char16_t verified = 0xE8E8;
inline constexpr char16_t thumbUp = 0xE8DC;
inline constexpr char16_t gavel = 0xE90E;
inline constexpr char16_t pieChart = 0xE6C4;
inline constexpr char16_t workspace = 0xE7EF;
inline constexpr char16_t rocket = 0xE80E;
}  // namespace PageGlyph

// Gives a label made by the caller the look of `pageText`: plain text in the given size, weight
// and, when valid, colour.
QLabel* stylePageText(QLabel* label, int pixelSize, int weight = 400, const QColor& color = QColor());
// A label of plain text in the given size and weight and, when valid, colour.
QLabel* pageText(const QString& text, int pixelSize, int weight = 400, const QColor& color = QColor(),
                 QWidget* parent = nullptr);
// The same on one line that cuts itself with "…" where it is given less than its width; the
// whole text is its tooltip.
QLabel* pageElidedText(const QString& text, int pixelSize, int weight = 400, const QColor& color = QColor(),
                       QWidget* parent = nullptr);
// A label of plain text wrapped at word breaks, keeping its measured heights until it changes
// (`brenk::WrappedLabel`): for paragraphs that layouts ask for their height on every pass.
QLabel* pageWrappedText(const QString& text, int pixelSize, int weight = 400, const QColor& color = QColor(),
                        QWidget* parent = nullptr);
// A square label showing one glyph; in a colour of the theme it follows a theme switch.
QLabel* pageIcon(char16_t glyph, const QColor& color, int size, QWidget* parent = nullptr);
// An icon-only tool button with a tooltip.
QToolButton* pageIconButton(char16_t glyph, const QString& tooltip, const QColor& color, int size = 20,
                            QWidget* parent = nullptr);
// A push button of a kind ("filled", "text", ...), with an optional leading glyph.
QPushButton* pageButton(const QString& text, const char* kind, char16_t glyph = 0, QWidget* parent = nullptr);
// A thin line in the divider colour.
QWidget* pageDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
// A centred block: an icon, a title, an optional line and an optional button.
QWidget* pageMessage(char16_t glyph, const QColor& iconColor, const QString& title, const QString& line = QString(),
                     QPushButton* button = nullptr, QWidget* parent = nullptr);
// A centred progress ring filling its place.
QWidget* pageSpinner(QWidget* parent = nullptr, int size = 36);
// A small count on a filled pill in the primary-container colour.
QLabel* countPill(int count, QWidget* parent = nullptr);

}  // namespace kestrova
