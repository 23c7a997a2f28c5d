/*
 * Sets the text through Qt's application clipboard; being a coroutine, it delivers its exception
 * to the caller that awaits the task.
 */
#include "kestrova/services/utils/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "brenk_common/error/errors.h"

namespace kestrova {

QCoro::Task<> copyToClipboard(QString text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw brenk::StateError(QStringLiteral("No clipboard is available"));
  clipboard->setText(text);
  co_return;
}

}  // namespace kestrova
