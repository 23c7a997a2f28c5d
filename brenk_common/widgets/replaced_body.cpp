/*
 * Swaps a host's body through the caller's pointer, which must be null or point to a live widget;
 * the host must already have a layout.
 */
#include "brenk_common/widgets/replaced_body.h"

#include <QLayout>

namespace brenk {

QVBoxLayout* replaceBody(QWidget& host, QWidget*& body, int spacing) {
  if (body) {
    body->hide();
    body->deleteLater();
  }
  body = new QWidget(&host);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  host.layout()->addWidget(body);
  return column;
}

}  // namespace brenk
