#pragma once

#include <QString>

#include "brenk_common/error/errors.h"

namespace brenk::documents {

// A document that cannot be read (not a container, a part missing or too large, malformed XML).
// Its text form is the message alone, so a viewer can put it after its own phrase.
class DocumentError : public Error {
 public:
  using Error::Error;
  QString toString() const override { return message(); }
};

}  // namespace brenk::documents
