/*
 * Keeps one process-wide set of settings, filled from the build settings on first use. Overrides
 * from a JSON object are matched by key against a table of member pointers, collected in a copy
 * and then put in place in one assignment; a file goes the same way once it is parsed. Readers get
 * a reference to the live object, so a reference kept across an override or a reset shows the new
 * values.
 */
#include "brenk_common/config.h"

#include <QFile>

#include "build_settings.h"

namespace brenk {

namespace {

ConfigValues& current() {
  // Created on the first call, so a static initialiser elsewhere that asks for a setting still
  // finds this object constructed.
  static ConfigValues values = Config::buildSettings();
  return values;
}

struct Field {
  const char* key;
  QString ConfigValues::*member;
};

// The keys an override may use. appVersion has no row, so naming it is refused as an unknown key.
// A new setting needs a row here to be overridable and a line in buildSettings() to get its
// default.
const Field kFields[] = {
    {"apiBaseUrl", &ConfigValues::apiBaseUrl},
    {"webAppUrl", &ConfigValues::webAppUrl},
    {"websiteUrl", &ConfigValues::websiteUrl},
    {"awsRegion", &ConfigValues::awsRegion},
    {"userPoolId", &ConfigValues::userPoolId},
    {"userPoolClientId", &ConfigValues::userPoolClientId},
    {"identityPoolId", &ConfigValues::identityPoolId},
    {"userPoolEndpoint", &ConfigValues::userPoolEndpoint},
    {"identityEndpoint", &ConfigValues::identityEndpoint},
    {"hostedUiDomain", &ConfigValues::hostedUiDomain},
    {"redirectSignIn", &ConfigValues::redirectSignIn},
    {"redirectSignOut", &ConfigValues::redirectSignOut},
    {"s3Endpoint", &ConfigValues::s3Endpoint},
    {"bucket", &ConfigValues::bucket},
    {"speechModelDir", &ConfigValues::speechModelDir},
};

}  // namespace

ConfigValues Config::buildSettings() {
  namespace b = build_settings;
  ConfigValues v;
  v.appVersion = QString::fromLatin1(b::kAppVersion);
  v.apiBaseUrl = QString::fromUtf8(b::kApiBaseUrl);
  v.webAppUrl = QString::fromUtf8(b::kWebAppUrl);
  v.websiteUrl = QString::fromUtf8(b::kWebsiteUrl);
  v.awsRegion = QString::fromUtf8(b::kAwsRegion);
  v.userPoolId = QString::fromUtf8(b::kUserPoolId);
  v.userPoolClientId = QString::fromUtf8(b::kUserPoolClientId);
  v.identityPoolId = QString::fromUtf8(b::kIdentityPoolId);
  v.userPoolEndpoint = QString::fromUtf8(b::kUserPoolEndpoint);
  v.identityEndpoint = QString::fromUtf8(b::kIdentityEndpoint);
  v.hostedUiDomain = QString::fromUtf8(b::kHostedUiDomain);
  v.redirectSignIn = QString::fromUtf8(b::kRedirectSignIn);
  v.redirectSignOut = QString::fromUtf8(b::kRedirectSignOut);
  v.s3Endpoint = QString::fromUtf8(b::kS3Endpoint);
  v.bucket = QString::fromUtf8(b::kS3Bucket);
  v.speechModelDir = QString::fromUtf8(b::kSpeechModelDir);
  return v;
}

const ConfigValues& Config::values() { return current(); }

void Config::applyOverrides(const Json& overrides) {
  json::requireObject(overrides, "configuration");
  // All changes go into a copy: if the first key is good and the second unknown, the throw leaves
  // the live values untouched.
  ConfigValues next = current();
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    const Field* field = nullptr;
    for (const Field& f : kFields) {
      if (it.key() == f.key) field = &f;
    }
    if (!field) {
      throw ArgumentError(QStringLiteral("Unknown configuration key \"%1\"").arg(QString::fromStdString(it.key())));
    }
    next.*(field->member) = json::requireString(overrides, it.key());
  }
  current() = next;
}

void Config::loadOverrideFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw ArgumentError(QStringLiteral("Cannot read configuration file %1: %2").arg(path, file.errorString()));
  }
  // The failed open above already names the path, so it stays outside this block; an Error from
  // parsing or applying is raised again as an ArgumentError that names the file.
  try {
    applyOverrides(json::parse(file.readAll()));
  } catch (const Error& e) {
    throw ArgumentError(QStringLiteral("Configuration file %1: %2").arg(path, e.toString()));
  }
}

void Config::resetToBuildSettings() { current() = buildSettings(); }

}  // namespace brenk
