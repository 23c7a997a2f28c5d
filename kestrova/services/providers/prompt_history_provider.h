#pragma once

#include <QList>

#include "brenk_common/models/prompt_history.h"
#include "brenk_common/providers/providers.h"

namespace kestrova {

// The signed-in user's recent custom prompts (at most 20, in the service's order), for the prompt
// dialog of an analysis run. Never an error: empty with nobody signed in (nothing is sent) and
// when the history cannot be loaded (logged). Rebuilt when the session changes; dropped when
// unwatched, so each opening of the dialog loads it afresh.
extern const brenk::FutureProvider<QList<brenk::PromptHistory>> promptHistoryProvider;

}  // namespace kestrova
