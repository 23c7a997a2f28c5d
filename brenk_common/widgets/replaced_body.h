#pragma once

#include <QVBoxLayout>
#include <QWidget>

namespace brenk {

// The content of a view that rebuilds itself whole: the previous body is hidden at once (its
// deferred delete can wait a while) and deleted later, and a new body takes its place at the end
// of the host's layout. Gives the new body's column (no margins, `spacing` apart).
QVBoxLayout* replaceBody(QWidget& host, QWidget*& body, int spacing);

}  // namespace brenk
