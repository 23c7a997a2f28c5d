#pragma once

#include <QString>

#include "brenk_common/error/errors.h"
#include "method_channel/encodable_value.h"

namespace kestrova {

// A failure answer of a plugin: its code, message and details.
class PlatformException : public brenk::Error {
 public:
  PlatformException(QString code, QString message, brenk::channel::EncodableValue details)
      : brenk::Error(std::move(message)), code_(std::move(code)), details_(std::move(details)) {}
  const QString& code() const { return code_; }
  const brenk::channel::EncodableValue& details() const { return details_; }
  QString toString() const override;

 private:
  QString code_;
  brenk::channel::EncodableValue details_;
};

// A method that no plugin handles on the channel.
class MissingPluginException : public brenk::Error {
 public:
  using brenk::Error::Error;
  QString toString() const override { return QStringLiteral("MissingPluginException(") + message() + QLatin1Char(')'); }
};

}  // namespace kestrova
