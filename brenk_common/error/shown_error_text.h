#pragma once

#include <QString>
#include <exception>

namespace brenk {

// A failure's text as the screens show it to a person: the first "Exception: " that begins a
// word (the plain kind's prefix, also after a phrase such as "Failed to save: ") is left out;
// named kinds ("SocketException: ...") keep theirs.
QString shownErrorText(const QString& text);
QString shownErrorText(std::exception_ptr e);

}  // namespace brenk
