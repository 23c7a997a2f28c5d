#include "vorta/screens/project/tabs/tab_body.h"

#include <QLayout>

namespace vorta {

void switchTabBody(QWidget& host, QPointer<QWidget>& current, QWidget* body) {
  if (current && current != body) {
    current->hide();
    current->deleteLater();
  }
  current = body;
  host.layout()->addWidget(body);
  body->show();
}

}  // namespace vorta
