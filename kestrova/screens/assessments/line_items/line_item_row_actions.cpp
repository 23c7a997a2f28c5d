/*
 * Turns a press on a painted row piece, or a choice in the row's menu, into a call of the owner's
 * callbacks. The callbacks present decide the offer flags, the flags decide which icons and menu
 * entries a row gets, and a press comes back through activateRowPiece. The menu adds a second
 * step: its entries carry a short value as data, and runRowMenuValue maps that value to the
 * callback when the entry is chosen. Copying the uid runs as a coroutine and may finish after the
 * widget is gone.
 */
#include "kestrova/screens/assessments/line_items/line_item_row_actions.h"

#include <QFont>
#include <QMenu>
#include <QPointer>

#include "brenk_common/utils/spawn.h"
#include "kestrova/services/utils/clipboard.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

// A flag is true exactly when its callback is set. A row is in selection mode as soon as its owner
// listens for selection changes; there is no separate switch for it here.
void applyRowCallbackFlags(RowInputs& inputs, const LineItemRowCallbacks& callbacks) {
  inputs.hasEdit = static_cast<bool>(callbacks.onEdit);
  inputs.hasAddChild = static_cast<bool>(callbacks.onAddChild);
  inputs.hasDelete = static_cast<bool>(callbacks.onDelete);
  inputs.selectionMode = static_cast<bool>(callbacks.onSelectionChanged);
  inputs.hasApprovalAction = static_cast<bool>(callbacks.onApprovalChanged);
  inputs.citationsTappable = static_cast<bool>(callbacks.onCitationTap);
  inputs.hasShowAllCitations = static_cast<bool>(callbacks.onShowAllCitations);
}

QList<QPair<QString, QString>> rowOverflowMenuEntries(const RowInputs& in) {
  QList<QPair<QString, QString>> entries;
  // The showEdit and showDelete switches bind cards only: a group with onEdit gets "edit" even
  // when showEdit is off. "details" has no condition, so the menu has at least one entry.
  const bool card = !in.isGroup;
  if (in.item && !in.item->id.isEmpty()) entries.append({QStringLiteral("copy_uid"), QStringLiteral("UID: ") + in.item->id});
  if (in.hasEdit && (!card || in.config.showEdit)) entries.append({QStringLiteral("edit"), QStringLiteral("Edit")});
  if (in.hasAddChild) entries.append({QStringLiteral("create_child"), QStringLiteral("Add subline")});
  entries.append({QStringLiteral("details"), QStringLiteral("Details")});
  if (in.hasDelete && (!card || in.config.showDelete)) entries.append({QStringLiteral("delete"), QStringLiteral("Delete")});
  return entries;
}

void copyLineItemUid(QWidget* context, const QString& uid, bool withToast) {
  QPointer<QWidget> view(context);
  // The values go in as parameters and not as captures: a coroutine keeps its parameters in its
  // own frame, while captures would die with this temporary lambda at the first suspension.
  brenk::spawn([](QPointer<QWidget> view, QString uid, bool withToast) -> QCoro::Task<> {
    co_await copyToClipboard(uid);
    // The QPointer turns null if the widget is destroyed during the copy, so it is tested again
    // after the wait.
    if (withToast && view && view->isVisible() && !uid.isEmpty()) showInfoToast(view, QStringLiteral("UID copied: ") + uid);
  }(view, uid, withToast));
}

void runRowMenuValue(const QString& value, const RowInputs& in, const LineItemRowCallbacks& cb) {
  if (value == QLatin1String("copy_uid")) {
    // A null context is enough here, as it is used for the toast alone and none is asked for.
    copyLineItemUid(nullptr, in.item->id, false);
  } else if (value == QLatin1String("edit") && cb.onEdit) {
    cb.onEdit(in.item);
  } else if (value == QLatin1String("create_child") && cb.onAddChild) {
    cb.onAddChild(in.item);
  } else if (value == QLatin1String("details") && cb.onDetails) {
    cb.onDetails();
  } else if (value == QLatin1String("delete") && cb.onDelete) {
    cb.onDelete(in.item);
  }
}

void activateRowPiece(const RowPiece& piece, const RowInputs& in, const LineItemRowCallbacks& cb, QWidget* context,
                      const QPoint& globalPos) {
  switch (piece.action) {
    case RowAction::tap:
      if (cb.onTap) cb.onTap();
      break;
    case RowAction::select:
      // The owner gets the state wanted after the press, the opposite of the one painted.
      if (cb.onSelectionChanged) cb.onSelectionChanged(!piece.checked);
      break;
    case RowAction::edit:
      if (cb.onEdit) cb.onEdit(in.item);
      break;
    case RowAction::addChild:
      if (cb.onAddChild) cb.onAddChild(in.item);
      break;
    case RowAction::details:
      if (cb.onDetails) cb.onDetails();
      break;
    case RowAction::remove:
      if (cb.onDelete) cb.onDelete(in.item);
      break;
    case RowAction::copyUid:
      copyLineItemUid(context, in.item->id, true);
      break;
    case RowAction::approve:
      if (cb.onApprovalChanged) cb.onApprovalChanged(true);
      break;
    case RowAction::unapprove:
      if (cb.onApprovalChanged) cb.onApprovalChanged(false);
      break;
    case RowAction::citation:
      // The index was set when the row was laid out; the range test covers citations that have
      // become fewer since.
      if (cb.onCitationTap && piece.index >= 0 && piece.index < in.citations.size()) cb.onCitationTap(in.citations[piece.index]);
      break;
    case RowAction::showAllCitations:
      if (cb.onShowAllCitations) cb.onShowAllCitations();
      break;
    case RowAction::toggleDependencies:
      if (cb.onToggleDependencies) cb.onToggleDependencies();
      break;
    case RowAction::menu: {
      QMenu* menu = new QMenu(context);
      menu->setObjectName(QStringLiteral("line_item_menu"));
      // popup returns at once and nothing here keeps the pointer, so the menu must delete itself
      // when it closes.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      for (const auto& [value, label] : rowOverflowMenuEntries(in)) {
        QAction* action = menu->addAction(label);
        action->setData(value);
        if (value == QLatin1String("copy_uid")) {
          QFont mono(QStringLiteral("monospace"));
          mono.setStyleHint(QFont::Monospace);
          action->setFont(mono);
        }
      }
      // The lambda runs after this function has returned, when the referenced inputs and callbacks
      // may be gone, so it holds its own copies.
      const RowInputs inputs = in;
      const LineItemRowCallbacks callbacks = cb;
      QObject::connect(menu, &QMenu::triggered, menu, [inputs, callbacks](QAction* action) {
        runRowMenuValue(action->data().toString(), inputs, callbacks);
      });
      menu->popup(globalPos);
      break;
    }
    case RowAction::none:
    case RowAction::dragHandle:
      break;
  }
}

}  // namespace kestrova::lineitems
