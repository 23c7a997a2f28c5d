#pragma once

#include <QList>
#include <QString>

#include "brenk_common/services/chat/agent_records.h"

namespace brenk {

// The input is a command word being typed: after any leading white space it starts with "/" and
// holds no white space (a space after the word ends it).
bool isSlashCommandWord(const QString& text);

// The catalogue's commands that the typed command word can still become, by name: not hidden,
// and the name or an alias starts with the lower-cased word without its "/" ("/" alone: every
// command). Empty for any other input, and when the word already names the one command left.
QList<AgentSlashCommandSpec> slashCommandMatches(const QString& text, const QList<AgentSlashCommandSpec>& catalogue);

}  // namespace brenk
