#include "brenk_common/services/chat/slash_command_matching.h"

#include <algorithm>

namespace brenk {

namespace {

// The typed word: the text after its leading white space. White space after the word ends it,
// so a space typed after a command's name closes the list.
QString typedWord(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text[start].isSpace()) ++start;
  return text.mid(start);
}

}  // namespace

bool isSlashCommandWord(const QString& text) {
  const QString word = typedWord(text);
  if (!word.startsWith(QLatin1Char('/'))) return false;
  return std::none_of(word.begin(), word.end(), [](QChar c) { return c.isSpace(); });
}

QList<AgentSlashCommandSpec> slashCommandMatches(const QString& text, const QList<AgentSlashCommandSpec>& catalogue) {
  if (!isSlashCommandWord(text)) return {};
  const QString query = typedWord(text).mid(1).toLower();
  QList<AgentSlashCommandSpec> matches;
  for (const AgentSlashCommandSpec& command : catalogue) {
    if (command.hidden) continue;
    const bool named = command.name.toLower().startsWith(query) ||
                       std::any_of(command.aliases.begin(), command.aliases.end(),
                                   [&](const QString& alias) { return alias.toLower().startsWith(query); });
    if (query.isEmpty() || named) matches.append(command);
  }
  // Code-unit order of the names.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const AgentSlashCommandSpec& a, const AgentSlashCommandSpec& b) { return a.name < b.name; });
  if (matches.size() == 1 && matches.front().name == query) return {};
  return matches;
}

}  // namespace brenk
