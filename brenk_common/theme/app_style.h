#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The visual style of the themes: shapes, borders, shadows and dividers.
enum class AppStyle { material, cupertino, neumorphic };

// The stored name ("material", "cupertino", "neumorphic").
QString appStyleName(AppStyle style);
// The text form, "AppStyle." followed by the name.
QString appStyleText(AppStyle style);
// A stored name read back; any other text (the older "apple" among them) and none give cupertino.
AppStyle appStyleFromName(const std::optional<QString>& name);

enum class Brightness { light, dark };

}  // namespace brenk
