#include <gtest/gtest.h>

#include "brenk_common/services/chat/slash_command_matching.h"

using namespace brenk;

namespace {

AgentSlashCommandSpec command(const char* name, QStringList aliases = {}, bool hidden = false) {
  AgentSlashCommandSpec made;
  made.name = QString::fromLatin1(name);
  made.aliases = std::move(aliases);
  made.hidden = hidden;
  return made;
}

QStringList namesOf(const QList<AgentSlashCommandSpec>& commands) {
  QStringList out;
  for (const AgentSlashCommandSpec& c : commands) out.append(c.name);
  return out;
}

TEST(SlashCommandMatching, TheCommandWordListsWhatItCanStillBecome) {
  const QList<AgentSlashCommandSpec> catalogue{
      command("status"), command("compact"), command("context", {QStringLiteral("ctx")}),
      command("loop", {QStringLiteral("cron"), QStringLiteral("Copy")}), command("debug", {}, true),
      command("Zeta")};
  const QList<AgentSlashCommandSpec> twins{command("compact-all"), command("compact")};
  struct Case {
    const char* text;
    QList<AgentSlashCommandSpec> catalogue;
    QStringList names;
  };
  const Case cases[] = {
      {"/", catalogue, {"Zeta", "compact", "context", "loop", "status"}},  // code-unit order, hidden left out
      {"  /co", catalogue, {"compact", "context", "loop"}},                  // an alias counts, in any case
      {"/CT", catalogue, {"context"}},
      {"/compact", catalogue, {}},      // complete: the list closes
      {"/Compact", catalogue, {}},      // lower-cased before it is compared
      {"/zeta", catalogue, {"Zeta"}},   // the name itself is not lower-cased for the comparison
      {"/compact", twins, {"compact", "compact-all"}},
      {"/debug", catalogue, {}},
      {"/x", catalogue, {}},
      {"/compact now", catalogue, {}},  // white space ends the command word
      {"/co ", catalogue, {}},  // a space after the word closes the list
      {"/co\n", catalogue, {}},
      {"hello", catalogue, {}},
      {"", catalogue, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesOf(slashCommandMatches(QString::fromLatin1(c.text), c.catalogue)), c.names) << c.text;
  }
  EXPECT_TRUE(isSlashCommandWord(QStringLiteral(" /comp")));
  EXPECT_FALSE(isSlashCommandWord(QStringLiteral("/comp ")));
  EXPECT_FALSE(isSlashCommandWord(QStringLiteral("/comp now")));
  EXPECT_FALSE(isSlashCommandWord(QStringLiteral("comp")));
}

}  // namespace
