/*
 * Converts the style enum to its stored name and back, with cupertino as the fallback in both
 * directions.
 */
#include "brenk_common/theme/app_style.h"

namespace brenk {

QString appStyleName(AppStyle style) {
  switch (style) {
    case AppStyle::material:
      return QStringLiteral("material");
    case AppStyle::neumorphic:
      return QStringLiteral("neumorphic");
    case AppStyle::cupertino:
      break;
  }
  return QStringLiteral("cupertino");
}

QString appStyleText(AppStyle style) { return QStringLiteral("AppStyle.") + appStyleName(style); }

AppStyle appStyleFromName(const std::optional<QString>& name) {
  // An empty optional equals no string, and the comparison is case-sensitive, so "Material" also
  // falls through to cupertino.
  if (name == QStringLiteral("material")) return AppStyle::material;
  if (name == QStringLiteral("neumorphic")) return AppStyle::neumorphic;
  return AppStyle::cupertino;
}

}  // namespace brenk
