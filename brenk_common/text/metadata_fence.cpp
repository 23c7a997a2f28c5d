/*
 * Writes and reads a JSON block embedded in a description. Reading and stripping share one
 * compiled pattern, while writing joins the fence constants, so the two spellings must stay in
 * step.
 */
#include "brenk_common/text/metadata_fence.h"

namespace brenk::metadata_fence {

const QRegularExpression& pattern() {
  // [\s\S] also matches line feeds, which a plain dot would not; the lazy *? ends at the first
  // closing fence, keeping two blocks separate.
  static const QRegularExpression kFencePattern(QStringLiteral("<!-- vorta-meta\\n([\\s\\S]*?)\\nvorta-meta -->"));
  return kFencePattern;
}

std::optional<QString> firstBlock(const std::optional<QString>& description) {
  if (!description) return std::nullopt;
  const QRegularExpressionMatch match = pattern().match(*description);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

QString strip(const std::optional<QString>& description) {
  if (!description) return {};
  QString text = *description;
  text.remove(pattern());
  return text.trimmed();
}

QString block(const Json& object) {
  return QLatin1String(kOpen) + QLatin1Char('\n') + QString::fromUtf8(json::dump(object)) + QLatin1Char('\n') +
         QLatin1String(kClose);
}

QString append(const QString& description, const Json& object) {
  const QString fenced = block(object);
  if (description.isEmpty()) return fenced;
  return description + QLatin1Char('\n') + fenced;
}

}  // namespace brenk::metadata_fence
