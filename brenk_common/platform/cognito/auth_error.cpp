/*
 * Maps the exception names of the sign-in service to the kinds the program tells apart.
 */
#include "brenk_common/platform/cognito/auth_error.h"

namespace brenk {

AuthErrorKind AuthError::kindOfServiceType(const QString& type) {
  struct Entry {
    const char* name;
    AuthErrorKind kind;
  };
  // No name leads to WrongPassword: CognitoAuth makes that kind out of NotAuthorized when a
  // password was being checked.
  static const Entry kEntries[] = {
      {"NotAuthorizedException", AuthErrorKind::NotAuthorized},
      {"UserNotConfirmedException", AuthErrorKind::UserNotConfirmed},
      {"UserNotFoundException", AuthErrorKind::UserNotFound},
      {"UsernameExistsException", AuthErrorKind::UsernameExists},
      {"AliasExistsException", AuthErrorKind::UsernameExists},
      {"CodeMismatchException", AuthErrorKind::CodeMismatch},
      {"ExpiredCodeException", AuthErrorKind::ExpiredCode},
      {"InvalidPasswordException", AuthErrorKind::InvalidPassword},
      {"InvalidParameterException", AuthErrorKind::InvalidParameter},
      {"LimitExceededException", AuthErrorKind::TooManyRequests},
      {"TooManyRequestsException", AuthErrorKind::TooManyRequests},
      {"TooManyFailedAttemptsException", AuthErrorKind::TooManyRequests},
  };
  for (const Entry& e : kEntries) {
    // The match is exact, so callCognitoApi strips any prefix from the name first.
    if (type == QLatin1String(e.name)) return e.kind;
  }
  // Unknown and empty names end here.
  return AuthErrorKind::Service;
}

}  // namespace brenk
