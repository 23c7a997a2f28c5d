/*
 * Builds the common shell of a dialog as one column: title row, scrollable form, button row.
 * addFormScroll and addActions append at the bottom of that column, so they must be called in that
 * order. Whether the dialog covers its host is settled once, at construction, and the later calls
 * branch on that stored answer.
 */
#include "kestrova/screens/assessments/line_items/line_item_dialog_parts.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "kestrova/widgets/dialog_support.h"

namespace kestrova::lineitems {

// host_ has to be declared before fullScreen_, which reads its width during initialisation. A host
// exactly mobileWidth wide does not count as full screen.
LineItemDialogFrame::LineItemDialogFrame(QDialog* dialog, int mobileWidth, const QString& backName)
    : dialog_(dialog),
      host_(dialogHostSize(dialog->parentWidget())),
      fullScreen_(host_.width() < mobileWidth),
      layout_(new QVBoxLayout(dialog)),
      titleRow_(new QHBoxLayout) {
  layout_->addLayout(titleRow_);
  if (fullScreen_) {
    back_ = new QToolButton;
    back_->setObjectName(backName);
    back_->setText(QStringLiteral("←"));
    back_->setAutoRaise(true);
    QObject::connect(back_, &QToolButton::clicked, dialog, &QDialog::reject);
    titleRow_->addWidget(back_);
  }
}

QScrollArea* LineItemDialogFrame::addFormScroll(QWidget* form) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The form's fields take the focus, not the area around them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(form);
  if (!fullScreen_) {
    scroll->setFixedWidth(600 + scroll->verticalScrollBar()->sizeHint().width());
    // With a form hint of 500 and a host 900 high this gives min(504, 700) = 504; a host 400 high
    // caps it at 320.
    scroll->setMinimumHeight(qMin(form->sizeHint().height() + 4, qMax(320, host_.height() - 200)));
  }
  layout_->addWidget(scroll, 1);
  return scroll;
}

void LineItemDialogFrame::addActions(std::initializer_list<QPushButton*> buttons) {
  if (fullScreen_) {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    layout_->addWidget(line);
  }
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  for (QPushButton* button : buttons) actions->addWidget(button);
  layout_->addLayout(actions);
  if (fullScreen_) dialog_->resize(host_);
}

void styleLineItemDialogSubmit(QPushButton* button, const QString& name) {
  button->setObjectName(name);
  button->setProperty("buttonKind", QStringLiteral("filled"));
  button->setDefault(true);
}

void styleLineItemDialogCancel(QPushButton* button, const QString& name) {
  button->setObjectName(name);
  button->setProperty("buttonKind", QStringLiteral("text"));
  // A push button inside a QDialog is auto-default unless told otherwise, and would take Enter
  // from the submit button while focused.
  button->setAutoDefault(false);
}

}  // namespace kestrova::lineitems
