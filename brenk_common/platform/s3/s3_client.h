#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/s3/sig_v4.h"
#include "brenk_common/utils/clock.h"

namespace brenk {

class CognitoAuth;

// A storage request the service refused or that never got an answer. `status` is 0 when no
// HTTP answer arrived; `code` is the service's error code ("NoSuchKey", "AccessDenied", ...).
class S3Error : public Error {
 public:
  S3Error(QString message, int status, QString code)
      : Error(std::move(message)), status_(status), code_(std::move(code)) {}
  int status() const { return status_; }
  const QString& code() const { return code_; }

 private:
  int status_;
  QString code_;
};

// Supplies the storage credentials to sign with (the signed-in identity's temporary ones).
using S3CredentialsFunction = std::function<QCoro::Task<sigv4::Credentials>()>;
// Names whose storage rights those credentials carry, the same through every renewal of them
// (the identity-pool identity of the signed-in user).
using S3IdentityFunction = std::function<QCoro::Task<QString>()>;

// Our own small S3 client: path-style object requests ("<endpoint>/<bucket>/<key>") signed
// with Signature Version 4 in the Authorization header, and pre-signed GET addresses. Keys and
// secrets are never logged.
class S3Client {
 public:
  struct Settings {
    QString endpoint;  // e.g. "https://s3.ap-southeast-2.amazonaws.com" or a stand-in's "/s3" address
    QString region;
    QString bucket;    // the bucket used when a call names none
    std::chrono::milliseconds timeout = std::chrono::seconds(120);
    // From the configuration: S3 endpoint, region and bucket.
    static Settings fromConfig();
  };

  // Without an identity function the access key id the requests are signed with names the signer.
  S3Client(Settings settings, S3CredentialsFunction credentials, const Clock* clock = nullptr,
           S3IdentityFunction identity = {});
  ~S3Client();
  S3Client(const S3Client&) = delete;
  S3Client& operator=(const S3Client&) = delete;

  const Settings& settings() const { return settings_; }

  // Stores the bytes under the key (no content type or other option on the object).
  QCoro::Task<> putObject(QString key, QByteArray bytes, std::optional<QString> bucket = {});
  // All bytes of the key. Under a content key ("content/sha256/" and 64 hex digits) bytes whose
  // SHA-256 differs raise S3Error "BadDigest".
  QCoro::Task<QByteArray> getObject(QString key, std::optional<QString> bucket = {});
  // False only for a content key whose digest the bytes do not have.
  static bool matchesContentKey(const QString& key, const QByteArray& bytes);
  // Whether an object is stored under the key (404 gives false; other refusals raise).
  QCoro::Task<bool> headObject(QString key, std::optional<QString> bucket = {});
  // A GET address for the key signed in its query, valid for `expiresSeconds` from now.
  QCoro::Task<QString> presignedGetUrl(QString key, qint64 expiresSeconds = 86400, std::optional<QString> bucket = {});

  // The address of an object (path-style, each key segment percent-encoded). A "." or ".."
  // segment in the bucket or key raises ArgumentError.
  QUrl objectUrl(const QString& bucket, const QString& key) const;

  // Whose rights the storage checks on this client's requests: the identity function's answer,
  // else the access key id of the credentials. What is kept of the storage's answers on the
  // device is kept under this name, so another signer never reads it. Raises what the
  // credentials raise.
  QCoro::Task<QString> signerIdentity();

  // Credentials of the signed-in identity (cached by the sign-in client until shortly before
  // they expire). `auth` must outlive the storage client.
  static S3CredentialsFunction credentialsFrom(CognitoAuth* auth);
  // The identity-pool identity those credentials are for.
  static S3IdentityFunction identityFrom(CognitoAuth* auth);

  // The program's storage client, set at start-up (and by tests). `storage()` raises a
  // StateError while none is set.
  static void setShared(std::shared_ptr<S3Client> client);
  static std::shared_ptr<S3Client> shared();
  static S3Client& storage();

 private:
  QCoro::Task<QByteArray> send(QByteArray method, QString bucket, QString key, QByteArray body, int* status);
  sigv4::Scope scope() const { return {settings_.region, QStringLiteral("s3")}; }
  QByteArray hostHeader(const QUrl& url) const;
  const Clock& clock() const { return clock_ ? *clock_ : Clock::global(); }

  Settings settings_;
  S3CredentialsFunction credentials_;
  const Clock* clock_;
  S3IdentityFunction identity_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace brenk
