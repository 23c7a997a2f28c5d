#pragma once

#include "brenk_common/error/errors.h"

namespace drawing {

// An operation that the receiver does not support.
class UnimplementedError : public brenk::Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("UnimplementedError: ") + message(); }
};

}  // namespace drawing
