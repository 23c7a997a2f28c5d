/*
 * Turns mind-map text into placed, coloured chips and paints them. parseMindmap builds a tree of
 * labels; computeLayout has a LayoutEngine measure that tree into LayoutNodes, sets y from subtree
 * heights and x from column widths, and returns a flat list whose nodes still link to their
 * children. MindmapPainter draws from that list. Measuring and painting both go through
 * layoutLabel, so the painter needs the same base font and text scale as the layout, or the text
 * won't fit its chips.
 */
#include "kestrova/widgets/mermaid_mindmap_layout.h"

#include <QPainterPath>
#include <QRegularExpression>
#include <QTextOption>
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "brenk_common/logging/logging.h"

namespace kestrova::mindmap {

namespace {

const QRegularExpression& iconOnlyLine() {
  static const QRegularExpression re(QStringLiteral("^\\s*::icon\\([^)]*\\)\\s*$"));
  return re;
}
const QRegularExpression& iconMarker() {
  static const QRegularExpression re(QStringLiteral("\\s*::icon\\([^)]*\\)"));
  return re;
}
// The lookahead demands an opening bracket but leaves it in place: "root((Plan))" becomes
// "((Plan))", while a plain "root" or "Root cause" keeps its text.
const QRegularExpression& rootPrefix() {
  static const QRegularExpression re(QStringLiteral("^root\\s*(?=\\(|\\[|\\{)"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Strips the right end only, because the leading white space is the indentation that gives a line
// its depth.
QString trimEnd(const QString& s) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1).isSpace()) --end;
  return s.left(end);
}

struct StackEntry {
  int indent;
  MindmapNode* node;
};

// Nests by comparing indents, not by a fixed step: a node becomes the child of the nearest earlier
// line with a smaller indent. Indents 0, 2, 4, 2 make the fourth node the second child of the
// first. Throws std::invalid_argument without a header or without nodes, which parseMindmap turns
// into an empty result.
MindmapNode doParse(const QString& text) {
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList kept;
  for (const QString& raw : normalised.split(QLatin1Char('\n'))) {
    const QString line = trimEnd(raw);
    if (line.trimmed().isEmpty()) continue;
    if (line.trimmed().startsWith(QStringLiteral("%%"))) continue;
    // Dropped before nesting, since a line holding just an icon would otherwise become a node with
    // an empty label.
    if (iconOnlyLine().match(line).hasMatch()) continue;
    kept << line;
  }
  // Blank and comment lines are gone by now, so they may stand above the header. Whatever follows
  // "mindmap" on the header line is ignored.
  if (kept.isEmpty() || !kept.first().trimmed().toLower().startsWith(QStringLiteral("mindmap"))) {
    throw std::invalid_argument("no mindmap header");
  }
  if (kept.size() == 1) throw std::invalid_argument("no nodes");

  // The stack holds only the ancestors of the line being read. Appending to the top entry's
  // children moves those children (none of them is on the stack, they were popped), never the
  // entries themselves, so the stored addresses stay valid.
  std::vector<MindmapNode> topLevel;
  topLevel.reserve(static_cast<size_t>(kept.size()));
  std::vector<StackEntry> stack;
  for (qsizetype i = 1; i < kept.size(); ++i) {
    const QString& line = kept.at(i);
    const int indent = indentOf(line);
    QString content = line.trimmed();
    content.remove(iconMarker());
    content = content.trimmed();
    MindmapNode node = parseNodeText(content);
    while (!stack.empty() && stack.back().indent >= indent) stack.pop_back();
    MindmapNode* placed = nullptr;
    if (!stack.empty()) {
      stack.back().node->children.push_back(std::move(node));
      placed = &stack.back().node->children.back();
    } else {
      topLevel.push_back(std::move(node));
      placed = &topLevel.back();
    }
    stack.push_back({indent, placed});
  }
  if (topLevel.empty()) throw std::invalid_argument("no top-level node");
  MindmapNode root = std::move(topLevel.front());
  // A map has one root, so further top-level nodes become children of the first, after those it
  // already has. With indents 0, 2, 0 the third node ends up as a sibling of the second.
  for (size_t i = 1; i < topLevel.size(); ++i) root.children.push_back(std::move(topLevel[i]));
  return root;
}

}  // namespace

int indentOf(const QString& line) {
  int indent = 0;
  for (const QChar c : line) {
    if (c == QLatin1Char('\t')) {
      indent += 2;
    } else if (c == QLatin1Char(' ')) {
      indent += 1;
    } else {
      break;
    }
  }
  return indent;
}

MindmapNode parseNodeText(const QString& text) {
  QString rest = text;
  rest.remove(rootPrefix());
  // The first match wins, so double brackets must come before single ones: the rounded pattern
  // also matches "((Plan))" and would leave "(Plan)". Each pattern needs at least one character
  // inside, so "()" stays as the label.
  static const QRegularExpression shapes[] = {
      QRegularExpression(QStringLiteral("^\\(\\((.+)\\)\\)$")),  // circle
      QRegularExpression(QStringLiteral("^\\)\\)(.+)\\(\\($")),  // bang
      QRegularExpression(QStringLiteral("^\\)(.+)\\($")),        // cloud
      QRegularExpression(QStringLiteral("^\\{\\{(.+)\\}\\}$")),  // hexagon
      QRegularExpression(QStringLiteral("^\\[(.+)\\]$")),        // square
      QRegularExpression(QStringLiteral("^\\((.+)\\)$")),        // rounded
  };
  for (const QRegularExpression& shape : shapes) {
    const QRegularExpressionMatch m = shape.match(rest);
    if (m.hasMatch()) return MindmapNode{m.captured(1), {}};
  }
  return MindmapNode{rest.isEmpty() ? text : rest, {}};
}

// Text that is no mind map gives none without a log entry. Its handler has to come before the one
// for std::exception, the base class, or such text would be logged as a failure.
std::optional<MindmapNode> parseMindmap(const QString& text) {
  try {
    return doParse(text);
  } catch (const std::invalid_argument&) {
    return std::nullopt;  // not a mind map: shown as it is
  } catch (const std::exception& e) {
    brenk::logWarning(QStringLiteral("MermaidMindmap: parse failed: ") + QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

// The order decides which branch gets which colour. buildLayoutNode takes the index modulo 8, so
// the number of colours here and that 8 must change together.
QList<QColor> branchPalette(const brenk::AppSemanticColors& c) {
  return {c.info, c.statusToday, c.success, c.statusReview, c.categoryGeneral, c.statusFailed, c.categoryTender, c.warning};
}

void layoutLabel(QTextLayout& layout, const QString& label, bool isRoot, const QFont& base, double textScale) {
  QFont font = base;
  // A pixel size must be above zero, hence the floor of 1. Sizes are rounded: 13 at scale 1.5 is
  // 19.5 and becomes 20.
  font.setPixelSize(std::max(1, qRound((isRoot ? 14.0 : 13.0) * textScale)));
  font.setWeight(isRoot ? QFont::Bold : QFont::Normal);
  layout.setText(label);
  layout.setFont(font);
  QTextOption option(Qt::AlignLeft);
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The wrap width isn't multiplied by the text scale, so larger text wraps into more lines
    // instead of widening the columns without limit.
    line.setLineWidth(kMaxLabelWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
}

namespace {
// Takes the widest line's real text width, not the wrap width, so short labels get narrow chips.
// Rounding up keeps the chip from being smaller than its text.
QSizeF laidOutSize(const QTextLayout& layout) {
  double width = 0;
  double height = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    width = std::max(width, line.naturalTextWidth());
    height = line.y() + line.height();
  }
  return {std::ceil(width), std::ceil(height)};
}
}  // namespace

LayoutEngine::LayoutEngine(double textScale, QList<QColor> palette, QColor textColor, QFont base)
    : textScale_(textScale), palette_(std::move(palette)), textColor_(std::move(textColor)), base_(std::move(base)) {}

// The padding is 12 at the sides and 8 above and below, for the root 16 and 12. drawChip uses the
// same numbers as text offsets, so change them together. Text of 50 by 17 gives a chip of 74 by
// 33, or 82 by 41 as the root.
QSizeF LayoutEngine::measureChip(const QString& label, bool isRoot) const {
  QTextLayout layout;
  layoutLabel(layout, label, isRoot, base_, textScale_);
  const QSizeF text = laidOutSize(layout);
  const double extra = isRoot ? 8 : 0;
  return {text.width() + 24 + extra, text.height() + 16 + extra};
}

std::shared_ptr<LayoutNode> LayoutEngine::buildLayoutNode(const MindmapNode& node, const QColor& color, bool isRoot,
                                                          int depth) {
  auto out = std::make_shared<LayoutNode>();
  out->label = node.label;
  const QSizeF chip = measureChip(node.label, isRoot);
  out->width = chip.width();
  out->height = chip.height();
  out->color = color;
  out->isRoot = isRoot;
  out->depth = depth;
  for (size_t i = 0; i < node.children.size(); ++i) {
    // The root's children take the palette colours in turn and deeper nodes inherit their
    // parent's, so a branch has one colour. The ninth branch (i = 8) starts again at colour 0.
    const QColor childColor = isRoot ? palette_.at(static_cast<int>(i % 8)) : color;
    out->children.push_back(buildLayoutNode(node.children[i], childColor, false, depth + 1));
  }
  return out;
}

void LayoutEngine::collectDepthWidths(const LayoutNode& node, std::vector<double>& widths) const {
  if (widths.size() <= static_cast<size_t>(node.depth)) widths.resize(static_cast<size_t>(node.depth) + 1, 0);
  widths[static_cast<size_t>(node.depth)] = std::max(widths[static_cast<size_t>(node.depth)], node.width);
  for (const auto& child : node.children) collectDepthWidths(*child, widths);
}

double LayoutEngine::subtreeHeight(const LayoutNode& node) const {
  // Leaves must return here, since size() - 1 is unsigned and would wrap round for no children.
  // Three leaves 33 high need 3 * 33 + 2 * 12 = 123.
  if (node.children.empty()) return node.height;
  double sum = 0;
  for (const auto& child : node.children) sum += subtreeHeight(*child);
  sum += kSiblingGap * static_cast<double>(node.children.size() - 1);
  return std::max(node.height, sum);
}

// `top` is the upper edge of the room for the whole subtree; the parent and its block of children
// are each centred in the taller of the two. A parent of 33 with three leaves of 33 has a block of
// 123: the parent lands at 45, the leaves at 0, 45 and 90. A parent of 60 with one leaf of 33
// stays at 0 and the leaf starts at 13.5.
void LayoutEngine::assignY(LayoutNode& node, int depth, double top) const {
  if (node.children.empty()) {
    node.y = top;
    return;
  }
  double childrenBlock = 0;
  for (const auto& child : node.children) childrenBlock += subtreeHeight(*child);
  childrenBlock += kSiblingGap * static_cast<double>(node.children.size() - 1);
  const double block = std::max(childrenBlock, node.height);
  node.y = top + (block - node.height) / 2;
  double childTop = top + (block - childrenBlock) / 2;
  for (const auto& child : node.children) {
    assignY(*child, depth + 1, childTop);
    childTop += subtreeHeight(*child) + kSiblingGap;
  }
}

// Shares the nodes instead of copying them, so the x values computeLayout writes through the list
// are also seen through the children links.
void LayoutEngine::flatten(const std::shared_ptr<LayoutNode>& node, std::vector<std::shared_ptr<LayoutNode>>& out) const {
  out.push_back(node);
  for (const auto& child : node->children) flatten(child, out);
}

MindmapLayout computeLayout(const MindmapNode& root, double textScale, const brenk::AppSemanticColors& colors,
                            const QColor& textColor, const QFont& base) {
  const QList<QColor> palette = branchPalette(colors);
  LayoutEngine engine(textScale, palette, textColor, base);
  std::shared_ptr<LayoutNode> tree = engine.buildLayoutNode(root, palette.at(0), true);
  std::vector<double> widths;
  engine.collectDepthWidths(*tree, widths);
  std::vector<double> columns(widths.size(), 0);
  // Widest chips of 100, 80 and 120 put the columns at 0, 132 and 244.
  for (size_t d = 1; d < widths.size(); ++d) columns[d] = columns[d - 1] + widths[d - 1] + kColumnGap;
  engine.assignY(*tree, 0, 0);
  MindmapLayout layout;
  engine.flatten(tree, layout.nodes);
  double right = 0;
  double bottom = 0;
  for (const auto& node : layout.nodes) {
    node->x = columns[static_cast<size_t>(node->depth)];
    right = std::max(right, node->right());
    bottom = std::max(bottom, node->y + node->height);
  }
  layout.size = QSizeF(right, bottom);
  return layout;
}

MindmapPainter::MindmapPainter(std::vector<std::shared_ptr<LayoutNode>> nodes, QColor rootFill, QColor rootText,
                               QColor text, double textScale, QFont base)
    : nodes_(std::move(nodes)),
      rootFill_(std::move(rootFill)),
      rootText_(std::move(rootText)),
      text_(std::move(text)),
      textScale_(textScale),
      base_(std::move(base)) {}

// The nodes compare by pointer, so a newly computed layout counts as changed even when its content
// is equal, and a node altered in place goes unnoticed.
bool MindmapPainter::shouldRepaint(const MindmapPainter& old) const {
  return !(nodes_ == old.nodes_ && rootFill_ == old.rootFill_ && rootText_ == old.rootText_ && text_ == old.text_ &&
           textScale_ == old.textScale_);
}

void MindmapPainter::paint(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  std::unordered_map<const LayoutNode*, const LayoutNode*> parents;
  for (const auto& node : nodes_) {
    for (const auto& child : node->children) parents[child.get()] = node.get();
  }
  for (const auto& node : nodes_) {
    const auto it = parents.find(node.get());
    if (it == parents.end()) continue;
    const LayoutNode& parent = *it->second;
    const QPointF from(parent.right(), parent.middleY());
    const QPointF to(node->x, node->middleY());
    // Both control points sit halfway across, each at the height of its own end, so the edge
    // leaves the parent and reaches the child horizontally. A parent ending at 100 and a child at
    // 132 put them at 116.
    const double midX = (from.x() + to.x()) / 2;
    QPainterPath path(from);
    path.cubicTo(QPointF(midX, from.y()), QPointF(midX, to.y()), to);
    QPen pen(node->color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  for (const auto& node : nodes_) drawChip(painter, *node);
  painter.restore();
}

void MindmapPainter::drawChip(QPainter& painter, const LayoutNode& node) const {
  const QRectF box(node.x, node.y, node.width, node.height);
  QTextLayout layout;
  layoutLabel(layout, node.label, node.isRoot, base_, textScale_);
  if (node.isRoot) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(rootFill_);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(rootText_);
    layout.draw(&painter, QPointF(node.x + 16, node.y + 12));
    return;
  }
  QColor tint = node.color;
  tint.setAlphaF(0.12f);
  painter.setPen(Qt::NoPen);
  painter.setBrush(tint);
  painter.drawRoundedRect(box, 8, 8);
  painter.setPen(QPen(node.color, 1));
  painter.setBrush(Qt::NoBrush);
  // Half a unit inside, so the outline of width 1 stays within the box.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.setPen(text_);
  layout.draw(&painter, QPointF(node.x + 12, node.y + 8));
}

}  // namespace kestrova::mindmap
