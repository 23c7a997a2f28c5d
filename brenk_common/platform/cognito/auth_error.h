#pragma once

#include <QString>

#include "brenk_common/error/errors.h"

namespace brenk {

// What went wrong in a sign-in operation, as far as the program needs to tell.
enum class AuthErrorKind {
  WrongPassword,     // incorrect user name or password
  NotAuthorized,     // a token or an operation the service does not accept
  UserNotConfirmed,  // the account exists but its e-mail was not confirmed
  UserNotFound,
  SignedOut,         // nobody is signed in, or the refresh token expired or was revoked
  UsernameExists,
  CodeMismatch,      // a confirmation or reset code that does not match
  ExpiredCode,
  InvalidPassword,   // a new password the pool's policy refuses
  InvalidParameter,
  TooManyRequests,
  Refused,           // the hosted sign-in was cancelled, refused or did not match its request
  Network,           // no answer, or an answer that is not the service's
  Service,           // any other failure reported by the service
};

// A failure of the sign-in service or of the way to it. Its text form is the message alone
// (the service's own wording where it gave one), as the sign-in screens show it.
class AuthError : public Error {
 public:
  AuthError(AuthErrorKind kind, QString message, QString serviceType = {})
      : Error(std::move(message)), kind_(kind), serviceType_(std::move(serviceType)) {}
  AuthErrorKind kind() const { return kind_; }
  // The service's exception name ("NotAuthorizedException"), or empty.
  const QString& serviceType() const { return serviceType_; }
  QString toString() const override { return message(); }

  // The kind of a service exception name.
  static AuthErrorKind kindOfServiceType(const QString& type);

 private:
  AuthErrorKind kind_;
  QString serviceType_;
};

}  // namespace brenk
