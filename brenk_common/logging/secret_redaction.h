#pragma once

#include <QString>

#include "brenk_common/utils/json.h"

namespace brenk {

// The text with every secret it carries replaced by "[redacted]", for anything the program prints
// or logs: signed tokens (JWTs), "Bearer"/"Basic" credentials, the values of secret query and form
// parameters ("token", "access_token", "password", "X-Amz-Signature", "X-Amz-Credential",
// "X-Amz-Security-Token", "api_key", ...), of secret JSON keys ("password", "accessToken",
// "secretAccessKey", "sessionToken", ...) and of secret headers ("Authorization", "Cookie", ...).
// Everything else is kept as it was, so the text still tells what happened.
QString redactSecrets(const QString& text);

// A JSON value with the values under secret keys ("password", "accessToken", "token", ...)
// replaced whole; other texts are kept (the texts of a record are redacted where they are made).
Json redactSecretFields(const Json& value);

}  // namespace brenk
