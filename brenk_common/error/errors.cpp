/*
 * Gives failures a text form: what() renders the virtual toString() to UTF-8, and errorText()
 * reduces a caught exception of unknown type to one string.
 */
#include "brenk_common/error/errors.h"

namespace brenk {

const char* Error::what() const noexcept {
  try {
    // Stored in the object because the returned pointer must stay valid after this call; the next
    // what() rewrites it.
    what_ = toString().toStdString();
  } catch (...) {
    return "Error";
  }
  return what_.c_str();
}

QString errorText(const std::exception& e) {
  if (auto* own = dynamic_cast<const Error*>(&e)) return own->toString();
  return QString::fromUtf8(e.what());
}

QString errorText(std::exception_ptr e) {
  if (!e) return QString();
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return errorText(ex);
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

}  // namespace brenk
