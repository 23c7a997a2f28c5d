#pragma once

#include <QString>
#include <exception>

namespace kestrova {

// The part of a failure's text a person can read: the "detail" of a JSON object in it, the
// cause after "Failed to …: " of an exception text (or that cause's "detail"), the text after
// "ClientException: ", else the text unchanged.
QString readableErrorMessage(const QString& text);
QString readableErrorMessage(std::exception_ptr error);

}  // namespace kestrova
