/*
 * Builds the shell of a modal dialog once, choosing between a page and a box from the host's width
 * at the time of the call, so a later resize does not switch the form. The content and button
 * layouts are made before that choice and then placed by the chosen branch, which lets a caller
 * fill both forms in the same way. The dialog owns everything built here through Qt parenting, so
 * the pointers returned are good only while it lives.
 */
#include "kestrova/screens/properties/property_dialog_frame.h"

#include <QScrollArea>
#include <QToolButton>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/utils/app_utils.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"

namespace kestrova {

PropertyDialogFrame buildPropertyDialogFrame(QDialog* dialog, const QString& title, int wideWidth) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const QSize host = dialogHostSize(dialog->parentWidget());
  PropertyDialogFrame frame;
  frame.fullPage = isMobileWidth(host.width());
  dialog->setWindowTitle(title);
  dialog->setModal(true);
  auto* column = new QVBoxLayout(dialog);
  auto* body = new QWidget(dialog);
  frame.content = new QVBoxLayout(body);
  frame.content->setContentsMargins(0, 0, 0, 0);
  frame.content->setSpacing(16);
  frame.buttons = new QHBoxLayout;
  frame.buttons->setSpacing(8);
  // The stretch comes first, so buttons added later gather at the right edge.
  frame.buttons->addStretch(1);
  if (frame.fullPage) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(dialog);
    bar->setObjectName(QStringLiteral("propertyDialogBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    QToolButton* close = closeButton(bar);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    row->addWidget(pageText(title, 18, 600, cs.onSurface, bar), 1);
    column->addWidget(bar);
    column->addWidget(pageDivider(Qt::Horizontal, dialog));
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(16, 16, 16, 16);
    inset->setSpacing(16);
    auto* scroll = new QScrollArea(dialog);
    // The body is still empty here; a resizable scroll area lets it grow as the caller fills the
    // content layout.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->setObjectName(QStringLiteral("propertyDialogBody"));
    scroll->setWidget(body);
    inset->addWidget(scroll, 1);
    inset->addLayout(frame.buttons);
    column->addLayout(inset, 1);
    dialog->resize(host);
  } else {
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(20);
    auto* heading = pageText(title, 20, 600, cs.onSurface, dialog);
    heading->setObjectName(QStringLiteral("propertyDialogTitle"));
    column->addWidget(heading);
    column->addWidget(body, 1);
    column->addLayout(frame.buttons);
    // The floor is wideWidth, capped at the host's width less 32 pixels, and that cap never drops
    // under 320. With a host of 800, a wideWidth of 520 stays 520 while 900 becomes 768.
    dialog->setMinimumWidth(std::min(wideWidth, std::max(320, host.width() - 32)));
  }
  return frame;
}

}  // namespace kestrova
