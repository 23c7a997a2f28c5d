#pragma once

#include <QString>
#include <exception>

namespace brenk {

// A failure's text as the screens show it to a person: the first "Exception: " that begins a
// word (the plain kind's prefix, also after a phrase such as "Failed to save: ") is left out, and
// so is the state error's "Bad state: "; named kinds ("SocketException: ...") keep theirs.
QString shownErrorText(const QString& text);
QString shownErrorText(std::exception_ptr e);

// A message with the state error's kind ("Bad state: ") left out where it begins a word: what a
// notification that may carry a failure's text shows.
QString withoutStateErrorKind(const QString& text);

}  // namespace brenk
