#pragma once

#include <QPointer>
#include <QWidget>

namespace vorta {

// Shows `body` in `host`'s layout in place of the view `current` held (hidden at once, deleted
// later, so a signal of it may still be running) and makes `current` hold `body`.
void switchTabBody(QWidget& host, QPointer<QWidget>& current, QWidget* body);

}  // namespace vorta
