#pragma once

#include <QString>
#include <exception>
#include <string>

namespace brenk {

// Root of the program's own failures. Each kind has a fixed text form ("Kind: message") that
// screens and logs show; what() gives the same text as UTF-8.
class Error : public std::exception {
 public:
  explicit Error(QString message) : message_(std::move(message)) {}
  const QString& message() const { return message_; }
  // The text form of the failure, e.g. "Bad state: no user".
  virtual QString toString() const { return QStringLiteral("Exception: ") + message_; }
  const char* what() const noexcept override;

 private:
  QString message_;
  mutable std::string what_;
};

// An operation called in the wrong state.
class StateError : public Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("Bad state: ") + message(); }
};

// A JSON value of the wrong kind.
class TypeError : public Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("TypeError: ") + message(); }
};

// Text that does not parse.
class FormatError : public Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("FormatException: ") + message(); }
};

// A value out of range or otherwise unacceptable.
class ArgumentError : public Error {
 public:
  using Error::Error;
  QString toString() const override { return QStringLiteral("Invalid argument(s): ") + message(); }
};

// Text form of any exception: the program's own kinds give theirs, other std::exceptions
// their what(), anything else a generic text.
QString errorText(const std::exception& e);
QString errorText(std::exception_ptr e);

}  // namespace brenk
