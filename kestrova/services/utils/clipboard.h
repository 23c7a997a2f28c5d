#pragma once

#include <QCoroTask>
#include <QString>

namespace kestrova {

// Puts the text on the system clipboard; a missing clipboard is a failure.
QCoro::Task<> copyToClipboard(QString text);

}  // namespace kestrova
