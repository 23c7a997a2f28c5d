#pragma once

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "kestrova/screens/assessments/line_items/line_item_row_layout.h"

namespace kestrova::lineitems {

// The owner's actions of one row; an action without its callback is not offered.
struct LineItemRowCallbacks {
  std::function<void()> onTap;
  std::function<void(LineItemPtr)> onEdit;
  std::function<void(LineItemPtr)> onAddChild;
  std::function<void()> onDetails;
  std::function<void(LineItemPtr)> onDelete;
  std::function<void(bool)> onSelectionChanged;
  std::function<void(bool)> onApprovalChanged;
  std::function<void(const brenk::LineItemCitation&)> onCitationTap;
  std::function<void()> onShowAllCitations;
  std::function<void()> onToggleDependencies;
};

// Sets the inputs' offer flags from the callbacks given.
void applyRowCallbackFlags(RowInputs& inputs, const LineItemRowCallbacks& callbacks);

// The overflow menu's entries as (value, label): "copy_uid" (only for a non-empty uid), "edit",
// "create_child", "details", "delete", on the conditions of the action icons.
QList<QPair<QString, QString>> rowOverflowMenuEntries(const RowInputs& inputs);
// Runs the menu entry's action ("copy_uid" copies without a message).
void runRowMenuValue(const QString& value, const RowInputs& inputs, const LineItemRowCallbacks& callbacks);

// Runs what a press on the piece does; the menu opens at `globalPos` in `context`.
void activateRowPiece(const RowPiece& piece, const RowInputs& inputs, const LineItemRowCallbacks& callbacks,
                      QWidget* context, const QPoint& globalPos);

// Copies the uid and, when the view still shows and the uid is not empty, says so.
void copyLineItemUid(QWidget* context, const QString& uid, bool withToast);

}  // namespace kestrova::lineitems
