#pragma once

#include <QString>

#include "brenk_common/utils/json.h"

namespace brenk {

// Addresses and identifiers the program talks to. Defaults are the build settings; a JSON file
// (--config FILE or KESTROVA_CONFIG) may override any of them at start.
struct ConfigValues {
  QString appVersion;
  QString apiBaseUrl;        // host of /go-api/, /go-api/agent and /v1
  QString webAppUrl;
  QString websiteUrl;        // product web site (privacy pages)
  QString awsRegion;
  QString userPoolId;
  QString userPoolClientId;
  QString identityPoolId;
  QString userPoolEndpoint;  // Cognito user-pool JSON API
  QString identityEndpoint;  // Cognito identity JSON API
  QString hostedUiDomain;
  QString redirectSignIn;
  QString redirectSignOut;
  QString s3Endpoint;        // path-style S3
  QString bucket;            // bucket of the program's stored files
  QString speechModelDir;    // the on-device recogniser's en-us model folder
};

class Config {
 public:
  static const ConfigValues& values();
  static const QString& apiBaseUrl() { return values().apiBaseUrl; }
  static const QString& webAppUrl() { return values().webAppUrl; }
  static const QString& websiteUrl() { return values().websiteUrl; }
  static const QString& bucket() { return values().bucket; }

  // Applies the keys of a JSON object over the current values. An unknown key or a value that
  // is not a text raises ArgumentError / TypeError and changes nothing.
  static void applyOverrides(const Json& overrides);
  // Reads a JSON file and applies it; raises FormatError / ArgumentError with the file's name.
  static void loadOverrideFile(const QString& path);
  // Back to the build settings.
  static void resetToBuildSettings();

  static ConfigValues buildSettings();
};

}  // namespace brenk
