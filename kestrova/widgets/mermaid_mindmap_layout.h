#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

#include "brenk_common/theme/tokens/app_semantic_colors.h"

// The parts of the mind-map view that need no window: the reader of the mind-map text format
// (a "mindmap" header, nodes nested by indentation, bracketed node shapes), the column layout
// (root at the left) and the painter.
namespace kestrova::mindmap {

// One node of a mind map: its label and its children in order. Node shapes are read but not
// kept.
struct MindmapNode {
  QString label;
  std::vector<MindmapNode> children;
  friend bool operator==(const MindmapNode&, const MindmapNode&) = default;
};

// The tree of a mind-map text, or none when the text is not a readable mind map. Never fails: a
// failure inside the reader is logged as a warning and gives none.
std::optional<MindmapNode> parseMindmap(const QString& text);
// One node from the text of one line (shape brackets and a leading "root" id removed).
MindmapNode parseNodeText(const QString& text);
// Leading white space of a line: each tab counts 2, each space 1.
int indentOf(const QString& line);

// One placed node, in layout units.
struct LayoutNode {
  QString label;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  QColor color;
  bool isRoot = false;
  int depth = 0;
  std::vector<std::shared_ptr<LayoutNode>> children;

  double right() const { return x + width; }
  double middleY() const { return y + height / 2; }
};

struct MindmapLayout {
  QSizeF size;
  // Every node, each before its children, children in order.
  std::vector<std::shared_ptr<LayoutNode>> nodes;
};

// The eight branch colours, from the semantic colours.
QList<QColor> branchPalette(const brenk::AppSemanticColors& colors);

// The text of one chip, laid out as painting draws it: size 14 bold for the root, 13 otherwise,
// times the text scale, wrapped at 180 units.
void layoutLabel(QTextLayout& layout, const QString& label, bool isRoot, const QFont& base, double textScale);
inline constexpr double kMaxLabelWidth = 180;
inline constexpr double kColumnGap = 32;
inline constexpr double kSiblingGap = 12;

// Measures and places the nodes of a tree.
class LayoutEngine {
 public:
  LayoutEngine(double textScale, QList<QColor> palette, QColor textColor, QFont base = QFont());

  std::shared_ptr<LayoutNode> buildLayoutNode(const MindmapNode& node, const QColor& color, bool isRoot, int depth = 0);
  // The chip of a label: laid-out text plus 24 by 16, the root 8 more each way.
  QSizeF measureChip(const QString& label, bool isRoot) const;
  // The widest chip at each depth (root = 0).
  void collectDepthWidths(const LayoutNode& node, std::vector<double>& widths) const;
  double subtreeHeight(const LayoutNode& node) const;
  void assignY(LayoutNode& node, int depth, double top) const;
  void flatten(const std::shared_ptr<LayoutNode>& node, std::vector<std::shared_ptr<LayoutNode>>& out) const;

  const QColor& textColor() const { return textColor_; }

 private:
  double textScale_;
  QList<QColor> palette_;
  QColor textColor_;
  QFont base_;
};

// The layout of a whole tree: columns by depth 32 apart, subtrees stacked 12 apart, each parent
// centred on its children.
MindmapLayout computeLayout(const MindmapNode& root, double textScale, const brenk::AppSemanticColors& colors,
                            const QColor& textColor, const QFont& base = QFont());

// Paints a laid-out mind map: the curved edges first, then the chips over them.
class MindmapPainter {
 public:
  MindmapPainter(std::vector<std::shared_ptr<LayoutNode>> nodes, QColor rootFill, QColor rootText, QColor text,
                 double textScale, QFont base = QFont());
  void paint(QPainter& painter) const;
  // Unless the node list is the same list and the colours and text scale are equal.
  bool shouldRepaint(const MindmapPainter& old) const;

 private:
  void drawChip(QPainter& painter, const LayoutNode& node) const;

  std::vector<std::shared_ptr<LayoutNode>> nodes_;
  QColor rootFill_;
  QColor rootText_;
  QColor text_;
  double textScale_;
  QFont base_;
};

}  // namespace kestrova::mindmap
