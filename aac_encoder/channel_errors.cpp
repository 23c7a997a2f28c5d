/*
 * Builds a plugin failure's text from its code, message and described details.
 */
#include "aac_encoder/channel_errors.h"

namespace kestrova {

QString PlatformException::toString() const {
  return QStringLiteral("PlatformException(%1, %2, %3, null)")
      .arg(code_, message(), QString::fromStdString(brenk::channel::describe(details_)));
}

}  // namespace kestrova
