/*
 * Sorts share references by prefix into a destination with its id, and shortens them for log
 * lines. Both functions work on the text alone and keep no state.
 */
#include "kestrova/services/utils/share_ref.h"

#include <QStringList>

namespace kestrova {

namespace {

constexpr int kLoggedIdCharacters = 4;

}  // namespace

ShareRefTarget parseShareRef(const QString& ref) {
  using Kind = ShareRefTarget::Kind;
  if (ref.startsWith(QLatin1String("recordpub_")) || ref.startsWith(QLatin1String("reportpub_"))) {
    // The result carries no id, so a caller learns only that the reference is a public link.
    return {Kind::publicLink, QString(), QString()};
  }
  const std::pair<const char*, Kind> kinds[] = {{"record_", Kind::record}, {"report_", Kind::report}};
  for (const auto& [prefix, kind] : kinds) {
    const QLatin1String start(prefix);
    if (!ref.startsWith(start)) continue;
    const QString id = ref.mid(start.size());
    if (id.isEmpty()) {
      // Chopping the underscore turns "record_" into the message "record ref has empty id".
      return {Kind::invalid, QString(), QString::fromLatin1(prefix).chopped(1) + QStringLiteral(" ref has empty id")};
    }
    return {kind, id, QString()};
  }
  return {Kind::invalid, QString(), QStringLiteral("unrecognised ref prefix")};
}

QString shareRefForLog(const QString& ref) {
  if (ref.isEmpty()) return QStringLiteral("(empty)");
  const qsizetype underscore = ref.indexOf(QLatin1Char('_'));
  // Without a prefix the whole text is the secret part.
  const qsizetype prefixLength = underscore < 0 ? 0 : underscore + 1;
  // Only the first underscore ends the prefix: "record_abcdef" has a prefix of 7 characters and is
  // logged as "record_abcd…".
  const QString rest = ref.mid(prefixLength);
  const QString shown = rest.left(kLoggedIdCharacters);
  return ref.left(prefixLength) + shown + (rest.size() > shown.size() ? QStringLiteral("…") : QString());
}

}  // namespace kestrova
