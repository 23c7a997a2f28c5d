#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item_citation.h"
#include "brenk_common/theme/extensions/app_decorations.h"
#include "brenk_common/theme/theme_data.h"
#include "kestrova/services/line_items/line_item_card_config.h"
#include "kestrova/services/line_items/line_item_tree.h"

namespace kestrova::lineitems {

// What a press on a part of a row does.
enum class RowAction {
  none,
  tap,
  select,
  edit,
  addChild,
  details,
  remove,
  menu,
  copyUid,
  approve,
  unapprove,
  citation,
  showAllCitations,
  toggleDependencies,
  dragHandle,
};

// A text of a row in one font: its advance on one line (as QFontMetricsF::horizontalAdvance
// gives it) and its glyphs, shaped when first drawn and kept for the next draws.
struct PreparedRowText {
  QStaticText glyphs;
  double width = 0;
};

// One drawn part of a row: a text, a pill, an icon, a check box, a spinner, a bar, a cost text,
// a button, the tree connector or the drag grip.
struct RowPiece {
  enum class Kind { text, pill, icon, checkbox, spinner, confidenceBar, costText, button, connector, grip };
  Kind kind = Kind::text;
  QRectF rect;
  QString text;
  // The width of `text` on one line in `font`, measured when the piece is laid out (negative when
  // unknown): painting draws a text that fits as it is, without measuring it again.
  double textWidth = -1;
  // `text` in `font` as it was measured, ready to draw (none: drawn from the text itself).
  std::shared_ptr<const PreparedRowText> prepared;
  QString secondText;  // cost text decimals
  std::shared_ptr<const PreparedRowText> secondPrepared;
  QFont font;
  QFont secondFont;
  QColor foreground;
  QColor background;
  QColor border;
  char16_t glyph = 0;
  // `glyph` in its icon font as it was measured, ready to draw centred (none: drawn from the
  // character itself).
  std::shared_ptr<const PreparedRowText> preparedGlyph;
  int maxLines = 1;
  bool underline = false;
  bool checked = false;
  bool filled = false;  // buttons: filled rather than outlined; grip: active
  double fraction = 0;  // confidence bar
  RowAction action = RowAction::none;
  int index = -1;  // citation index
  QString tooltip;
  QString name;  // "edit", "details", "review_item_<uid>", ...
  // Parts assistive technology sees on their own (citation chips): their name and press hint.
  QString accessibleName;
  QString accessibleHint;
};

}  // namespace kestrova::lineitems

// Every member moves as its bytes: a list of pieces grows without copying them one by one.
Q_DECLARE_TYPEINFO(kestrova::lineitems::RowPiece, Q_RELOCATABLE_TYPE);

namespace kestrova::lineitems {

// Everything a row is drawn from; the editor and the stand-alone card and header fill it.
struct RowInputs {
  LineItemPtr item;
  bool isGroup = false;
  LineItemCardConfig config;
  bool expanded = false;
  std::optional<double> taxRate;
  QString taxName = QStringLiteral("GST");
  bool showMarkup = false;
  bool showCostBeforeMargin = true;
  bool highlighted = false;
  std::optional<QColor> highlightColor;
  QColor preferenceAccent;  // invalid: the primary colour
  std::optional<brenk::ProcessingStatus> processingStatus;
  bool selectionMode = false;
  bool selected = false;
  bool hasEdit = false;
  bool hasAddChild = false;
  bool hasDelete = false;
  std::optional<bool> isApproved;
  bool hasApprovalAction = false;
  std::optional<QString> approvalSummary;  // group header
  QList<brenk::LineItemCitation> citations;
  bool citationsTappable = false;
  // Measurement chips open the item's measurement links (when the host has no citation action).
  bool measurementLinksTappable = false;
  bool hasShowAllCitations = false;
  // The drag grip: none, the desktop column before the content, or the compact grip inside it.
  enum class Handle { none, column, compact } handle = Handle::none;
  bool handleActive = false;
  bool dependencyRow = false;
};

struct RowLayout {
  QList<RowPiece> pieces;
  QRectF frame;
  brenk::BoxDecoration frameDecoration;
  int height = 0;
  bool wide = false;
  bool classic = false;

  const RowPiece* pieceAt(const QPointF& point) const;
  const RowPiece* pieceNamed(const QString& name) const;
};

// Lays a card or group header out for `width` (the whole row, handle column included).
RowLayout layoutLineItemRow(const RowInputs& inputs, int width, const brenk::ThemeData& theme);
void paintLineItemRow(QPainter& painter, const RowLayout& layout, const brenk::ThemeData& theme);

// Colours of the row pieces.
QColor lineItemTypeColor(brenk::LineItemType type, const brenk::ThemeData& theme);
QColor lineItemDepthAccent(int depth, const brenk::ThemeData& theme);

inline constexpr int kHierarchyIndentPerLevel = 16;
inline constexpr int kWideRowThreshold = 800;
inline constexpr int kDragHandleColumn = 24;

}  // namespace kestrova::lineitems
