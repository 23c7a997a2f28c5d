#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace brenk {

// The client side of the user pool's password verifier: SRP-6a over the 3072-bit MODP group
// (generator 2, SHA-256), the session key derived with HKDF-SHA256 and the claim signed with
// HMAC-SHA256. The password never leaves this object; only A and the signature do.
class CognitoSrp {
 public:
  // A fresh random private value a.
  CognitoSrp();
  // A fixed private value (big-endian bytes), for reproducible results.
  explicit CognitoSrp(const QByteArray& privateValue);
  ~CognitoSrp();
  CognitoSrp(const CognitoSrp&) = delete;
  CognitoSrp& operator=(const CognitoSrp&) = delete;

  // SRP_A as lower-case hexadecimal without leading zeros.
  QString publicValueHex() const;

  struct Claim {
    QByteArray key;        // the 16-byte derived key
    QString signature;     // PASSWORD_CLAIM_SIGNATURE, base64
  };
  // Computes the claim for the service's challenge. `poolName` is the part of the user-pool id
  // after the underscore. Raises ArgumentError for a malformed or unsafe B (B mod N = 0), a
  // scrambling value of 0 or a secret block that is not base64.
  Claim passwordClaim(const QString& poolName, const QString& userIdForSrp, const QString& password,
                      const QString& saltHex, const QString& serverBHex, const QString& secretBlockBase64,
                      const QString& timestamp) const;

  // The service's timestamp form, in UTC: "Tue Dec 5 04:07:05 UTC 2026" (day without padding).
  static QString timestamp(const QDateTime& moment);

 private:
  struct Numbers;
  Numbers* numbers_;
};

}  // namespace brenk
