#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/theme_data.h"

namespace brenk {
class AssessmentFile;
class AssessmentImage;
}  // namespace brenk

namespace kestrova {

class FileViewerItem;

// Glyphs of the quote screens (the outline icon font).
namespace QuoteGlyph {
inline constexpr char16_t image = 0xE3F4;
inline constexpr char16_t file = 0xE24D;
inline constexpr char16_t copy = 0xE14D;
inline constexpr char16_t mail = 0xE0BE;
inline constexpr char16_t send = 0xE163;
inline constexpr char16_t refresh = 0xE5D5;
inline constexpr char16_t bin = 0xE872;
inline constexpr char16_t person = 0xE7FD;
inline constexpr char16_t expandLess = 0xE5CE;
inline constexpr char16_t expandMore = 0xE5CF;
inline constexpr char16_t link = 0xE157;
inline constexpr char16_t alert = 0xE001;
inline constexpr char16_t attach = 0xE226;
inline constexpr char16_t calendar = 0xE916;
inline constexpr char16_t history = 0xE889;
inline constexpr char16_t money = 0xE227;
inline constexpr char16_t work = 0xE8F9;
inline constexpr char16_t openInNew = 0xE89E;
inline constexpr char16_t cancel = 0xE5C9;
inline constexpr char16_t list = 0xE896;
inline constexpr char16_t compare = 0xE8EF;
inline constexpr char16_t check = 0xE86C;
inline constexpr char16_t back = 0xE5C4;
inline constexpr char16_t more = 0xE5D4;
inline constexpr char16_t add = 0xE145;
inline constexpr char16_t edit = 0xE3C9;
}  // namespace QuoteGlyph

// A box drawn with a decoration of the current theme (the decoration is asked again on every
// paint, so a theme change shows at once); content goes in its layout.
class QuoteDecoratedBox : public QFrame {
  Q_OBJECT

 public:
  using DecorationOf = std::function<brenk::BoxDecoration(const brenk::ThemeData&)>;
  explicit QuoteDecoratedBox(DecorationOf decoration, QWidget* parent = nullptr);
  QVBoxLayout* contentLayout() const { return layout_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DecorationOf decoration_;
  QVBoxLayout* layout_;
};

// The theme's plain card and a tinted surface of a colour with the fill and border alphas of
// the quote screens' notice cards (0.25 and 0.4).
brenk::BoxDecoration quoteFlatCard(const brenk::ThemeData& theme);
QuoteDecoratedBox* quoteCard(QWidget* parent = nullptr);
QuoteDecoratedBox* quoteTintedCard(std::function<QColor(const brenk::ThemeData&)> color, QWidget* parent = nullptr);

// A small pill of text in a colour on the same colour at `fillAlpha`.
QLabel* quotePill(const QString& text, const QColor& color, double fillAlpha, QWidget* parent = nullptr,
                  int pixelSize = 11);

// A chip of a shared image or file: the icon and the name cut with an ellipsis.
QPushButton* quoteAttachmentChip(char16_t glyph, const QString& name, QWidget* parent = nullptr);

// The chips of a quote's shared photos and files, in a flowing row named "sharedFileChips" (photos
// first); a chip opens its preview through `open`. Missing names read "Unnamed image" / "Unnamed file".
QWidget* quoteSharedFileChips(const QList<std::shared_ptr<brenk::AssessmentImage>>& images,
                              const QList<std::shared_ptr<brenk::AssessmentFile>>& files,
                              const std::function<void(const FileViewerItem&)>& open, QWidget* parent);

// One line of text cut with an ellipsis to the width it is given.
class QuoteElidedLabel : public QLabel {
  Q_OBJECT

 public:
  QuoteElidedLabel(const QString& text, int pixelSize, int weight, const QColor& color, QWidget* parent = nullptr);
  QString fullText() const { return full_; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  QString full_;
};

// An icon-and-text push button of a kind ("filled", "tonal", "outlined", "text").
QPushButton* quoteButton(const QString& text, char16_t glyph, const QString& kind, QWidget* parent = nullptr,
                         const QColor& color = QColor());

// Puts a 12-pixel progress ring where the button's icon stands (the icon is removed).
void addButtonSpinner(QPushButton* button);

}  // namespace kestrova
