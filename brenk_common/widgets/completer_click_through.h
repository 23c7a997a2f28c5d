#pragma once

class QCompleter;

namespace brenk {

// A press outside the completer's open suggestion list closes the list and reaches what it was
// made on (a field takes the focus, a button is pressed), instead of being spent on closing the
// list while the typing stays in the completed field.
void letClicksPassCompleterPopup(QCompleter* completer);

}  // namespace brenk
