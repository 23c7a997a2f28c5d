/*
 * Carries bug details inside a ticket's description text. Reading takes the first metadata block
 * and decodes it, falling back to empty metadata on any error; writing builds an object from the
 * keys that have a value and appends it as a block.
 */
#include "kestrova/services/models/bug_metadata.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/text/metadata_fence.h"

namespace kestrova {

namespace json = brenk::json;
using brenk::Json;

BugMetadata BugMetadata::parse(const std::optional<QString>& description) {
  const std::optional<QString> captured = brenk::metadata_fence::firstBlock(description);
  // Having no block is normal and gives empty metadata without a warning.
  if (!captured) return {};
  try {
    const Json decoded = json::parse(captured->toUtf8());
    const Json& map = json::requireObject(decoded, "metadata block");
    BugMetadata meta;
    meta.severity = json::optionalString(map, "severity");
    if (const Json* steps = json::find(map, "reproSteps")) {
      if (!steps->is_array()) {
        // Caught below like any other error, so a severity already read is lost too.
        throw brenk::TypeError(QStringLiteral("\"reproSteps\" is %1, not a List").arg(json::kindName(*steps)));
      }
      for (const Json& step : *steps) {
        if (step.is_string()) meta.reproSteps.append(json::toQString(step.get<std::string>()));
      }
    }
    meta.expectedBehavior = json::optionalString(map, "expectedBehavior");
    meta.actualBehavior = json::optionalString(map, "actualBehavior");
    return meta;
  } catch (const std::exception& e) {
    brenk::logWarning(QStringLiteral("BugMetadata.parse failed: ") + brenk::errorText(e));
    // A fresh value is returned, so a half-filled one never gets out.
    return {};
  }
}

QString BugMetadata::stripMeta(const std::optional<QString>& description) {
  return brenk::metadata_fence::strip(description);
}

Json BugMetadata::toJson() const {
  Json out = Json::object();
  json::putString(out, "severity", severity);
  // An empty list is left out, which parse reads back as the same empty list.
  if (!reproSteps.isEmpty()) out["reproSteps"] = json::fromStringList(reproSteps);
  json::putString(out, "expectedBehavior", expectedBehavior);
  json::putString(out, "actualBehavior", actualBehavior);
  return out;
}

QString BugMetadata::embed(const QString& text) const {
  if (isEmpty()) return text;
  return brenk::metadata_fence::append(text, toJson());
}

}  // namespace kestrova
