/*
 * Makes the painted parts of line item rows and trees available to assistive technology as if they
 * were child widgets. accessibleRowParts turns named layout pieces into parts,
 * PaintedRowsAccessible lists them after the widget's real children, and RowPartAccessible stands
 * for one of them. A part object stores just an index and asks for the current list on each query,
 * so it follows repaints without being rebuilt. installLineItemRowAccessibility registers the
 * factory that creates these interfaces for the two view classes.
 */
#include "kestrova/screens/assessments/line_items/line_item_row_accessible.h"

#include <QAccessibleActionInterface>
#include <QPointer>

#include "kestrova/screens/assessments/line_items/line_item_card.h"
#include "kestrova/screens/assessments/line_items/line_item_tree_view.h"

namespace kestrova::lineitems {

namespace {

// One part as a child of its row's interface; what it says is read from the row each time.
class RowPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  RowPartAccessible(const PaintedRowsAccessible* row, QWidget* widget, int index)
      : row_(row), widget_(widget), index_(index) {}

  // Turns false when the widget is gone or when the list has become too short for this index, and
  // true again if the list grows back.
  bool isValid() const override { return widget_ && current().has_value(); }
  // No QObject stands behind a painted part, which is why the row has to register this interface
  // explicitly.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return row_->window(); }
  QAccessibleInterface* parent() const override { return const_cast<PaintedRowsAccessible*>(row_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text kind) const override {
    const auto part = current();
    if (!part) return {};
    if (kind == QAccessible::Name) return part->name;
    if (kind == QAccessible::Description) return part->hint;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const auto part = current();
    if (!part || !widget_) return {};
    // Part rectangles are in widget coordinates and accessibility wants screen ones: a part at
    // (10, 4) in a widget placed at (200, 300) is reported at (210, 304).
    return QRect(widget_->mapToGlobal(part->rect.topLeft()), part->rect.size());
  }
  QAccessible::Role role() const override {
    const auto part = current();
    // The same test as in actionNames, so a part is announced as a button exactly when it offers
    // the press action.
    return part && part->press ? QAccessible::Button : QAccessible::StaticText;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    const auto part = current();
    if (!part) state.invalid = true;
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override {
    const auto part = current();
    return part && part->press ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    // The part is a local copy, so its function stays alive even if pressing it rebuilds the row's
    // layout.
    if (const auto part = current(); part && part->press) part->press();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  std::optional<AccessibleRowPart> current() const { return widget_ ? row_->part(index_) : std::nullopt; }

  // Not owned. The row's interface deletes its parts in its destructor.
  const PaintedRowsAccessible* row_;
  QPointer<QWidget> widget_;
  int index_;
};

// Decides by the object's type and ignores the class name. Null leaves other objects to the
// remaining factories.
QAccessibleInterface* lineItemRowsAccessibleFactory(const QString&, QObject* object) {
  if (auto* row = qobject_cast<LineItemRowView*>(object)) {
    // An interface can be queried after its view is destroyed; the parts function then returns an
    // empty list.
    QPointer<LineItemRowView> guard(row);
    return new PaintedRowsAccessible(row, [guard] { return guard ? guard->accessibleParts() : QList<AccessibleRowPart>{}; });
  }
  if (auto* tree = qobject_cast<LineItemTreeView*>(object)) {
    QPointer<LineItemTreeView> guard(tree);
    return new PaintedRowsAccessible(tree, [guard] { return guard ? guard->accessibleParts() : QList<AccessibleRowPart>{}; });
  }
  return nullptr;
}

}  // namespace

QList<AccessibleRowPart> accessibleRowParts(const RowLayout& layout, QPoint offset,
                                            const std::function<void(const RowPiece&)>& press) {
  QList<AccessibleRowPart> parts;
  for (const RowPiece& piece : layout.pieces) {
    // Pieces without a name are left out, so part and piece indices differ: of the pieces "A",
    // unnamed, "B", the last is piece 2 but part 1.
    if (piece.accessibleName.isEmpty()) continue;
    AccessibleRowPart part;
    part.name = piece.accessibleName;
    part.hint = piece.accessibleHint;
    // Rounds outwards to whole pixels before shifting: x 1.5 with width 10 becomes x 1 with width
    // 11.
    part.rect = piece.rect.toAlignedRect().translated(offset);
    if (piece.action != RowAction::none && press) {
      // Copied because the layout is only borrowed and the press may come long after it has
      // changed.
      const RowPiece pressed = piece;
      part.press = [press, pressed] { press(pressed); };
    }
    parts.append(std::move(part));
  }
  return parts;
}

PaintedRowsAccessible::PaintedRowsAccessible(QWidget* widget, PartsFunction parts)
    : QAccessibleWidget(widget), parts_(std::move(parts)) {}

PaintedRowsAccessible::~PaintedRowsAccessible() {
  // Registered interfaces stay in Qt's cache until deleted by id, and these hold a raw pointer to
  // this object.
  for (const QAccessible::Id id : partChildren_) QAccessible::deleteAccessibleInterface(id);
}

// Names the base class explicitly, since the override would add the painted parts to the count.
int PaintedRowsAccessible::widgetChildCount() const { return QAccessibleWidget::childCount(); }

int PaintedRowsAccessible::childCount() const { return widgetChildCount() + static_cast<int>(parts_().size()); }

std::optional<AccessibleRowPart> PaintedRowsAccessible::part(int index) const {
  const QList<AccessibleRowPart> all = parts_();
  if (index < 0 || index >= all.size()) return std::nullopt;
  return all[index];
}

// Real widgets come first, then parts. With 2 widgets, index 4 means part 2, and parts 0 to 2 are
// created if missing. The id list grows in order and never shrinks, so position i keeps standing
// for part i and a client gets the same object again.
QAccessibleInterface* PaintedRowsAccessible::child(int index) const {
  const int widgets = widgetChildCount();
  if (index < widgets) return QAccessibleWidget::child(index);
  const int partIndex = index - widgets;
  if (partIndex >= parts_().size()) return nullptr;
  while (partChildren_.size() <= partIndex) {
    auto* made = new RowPartAccessible(this, widget(), static_cast<int>(partChildren_.size()));
    partChildren_.append(QAccessible::registerAccessibleInterface(made));
  }
  return QAccessible::accessibleInterface(partChildren_[partIndex]);
}

int PaintedRowsAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < partChildren_.size(); ++i) {
    if (QAccessible::accessibleInterface(partChildren_[i]) == child) {
      // A part object outlives its entry when the list gets shorter; it then has no place among
      // the children.
      return i < parts_().size() ? widgetChildCount() + i : -1;
    }
  }
  return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* PaintedRowsAccessible::childAt(int x, int y) const {
  const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
  const QList<AccessibleRowPart> all = parts_();
  for (int i = 0; i < all.size(); ++i) {
    // The first part in list order wins where parts overlap, and parts are tried before real child
    // widgets.
    if (all[i].rect.contains(local)) return child(widgetChildCount() + i);
  }
  return QAccessibleWidget::childAt(x, y);
}

void installLineItemRowAccessibility() {
  // The static initialiser runs once, so repeated calls do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(&lineItemRowsAccessibleFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kestrova::lineitems
