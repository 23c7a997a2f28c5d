/*
 * Proves knowledge of a password to the user pool without sending it. Construction fixes the
 * private value a and computes A = g^a mod N; publicValueHex gives A for the first request, and
 * passwordClaim combines a, the password and the service's challenge into a shared secret, a key
 * derived from it and a signature. Both steps must use the same object, since the claim matches
 * only the A that was sent. The text from timestamp is part of the signed message, so the answer
 * must carry exactly the string that was signed. Failures in the arithmetic or in hashing raise
 * StateError, bad input ArgumentError.
 */
#include "brenk_common/platform/cognito/cognito_srp.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

// Clears the number's memory before freeing it, since a, x and S are held in such pointers.
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

Bn newBn() {
  Bn bn(BN_new());
  if (!bn) throw std::bad_alloc();
  return bn;
}

// For OpenSSL calls that return 1 on success; every big-number step goes through it so that a
// failed one cannot leave a stale value in the result.
void check(int ok) {
  if (ok != 1) throw StateError(QStringLiteral("big-number arithmetic failed"));
}

// Big-endian bytes with a leading zero byte when the top bit is set (and one zero byte for 0),
// as the protocol hashes numbers.
QByteArray paddedBytes(const BIGNUM* n) {
  QByteArray bytes(BN_num_bytes(n), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
  if (bytes.isEmpty() || (static_cast<unsigned char>(bytes[0]) & 0x80)) bytes.prepend('\0');
  return bytes;
}

QByteArray sha256(const QByteArray& data) {
  QByteArray out(32, '\0');
  unsigned int len = 0;
  if (EVP_Digest(data.constData(), data.size(), reinterpret_cast<unsigned char*>(out.data()), &len, EVP_sha256(),
                 nullptr) != 1) {
    throw StateError(QStringLiteral("SHA-256 failed"));
  }
  return out;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  QByteArray out(32, '\0');
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(data.constData()),
            data.size(), reinterpret_cast<unsigned char*>(out.data()), &len)) {
    throw StateError(QStringLiteral("HMAC-SHA256 failed"));
  }
  return out;
}

// Runs HKDF's extract and expand steps in one derivation. The chain stops at the first failure,
// and its order matters: the context must be initialised before the digest, salt, key and info are
// set, and all of them before deriving.
QByteArray hkdfSha256(const QByteArray& ikm, const QByteArray& salt, const QByteArray& info, int length) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                  &EVP_PKEY_CTX_free);
  QByteArray out(length, '\0');
  size_t outLen = out.size();
  auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), u(salt), salt.size()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), u(ikm), ikm.size()) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), u(info), info.size()) <= 0 ||
      EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLen) <= 0) {
    throw StateError(QStringLiteral("HKDF failed"));
  }
  return out;
}

Bn fromBytes(const QByteArray& bytes) {
  Bn bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), nullptr));
  if (!bn) throw std::bad_alloc();
  return bn;
}

// The digits are checked first because BN_hex2bn accepts a leading minus sign and stops quietly at
// the first other character: "12xy" would be read as 0x12. `what` names the field in the error.
Bn fromHex(const QString& hex, const char* what) {
  const QByteArray text = hex.toLatin1();
  static const QByteArray digits = "0123456789abcdefABCDEF";
  bool ok = !text.isEmpty();
  for (char c : text) ok = ok && digits.contains(c);
  if (!ok) throw ArgumentError(QStringLiteral("%1 is not hexadecimal").arg(QLatin1String(what)));
  BIGNUM* raw = nullptr;
  if (BN_hex2bn(&raw, text.constData()) == 0) throw ArgumentError(QStringLiteral("%1 is not hexadecimal").arg(QLatin1String(what)));
  return Bn(raw);
}

}  // namespace

// The group constants and the client's key pair, computed once per object. Members are declared so
// that ctx exists before the constructor body does its arithmetic.
struct CognitoSrp::Numbers {
  std::unique_ptr<BN_CTX, CtxFree> ctx{BN_CTX_new()};
  Bn n = newBn();
  Bn g = newBn();
  Bn k;
  Bn a;
  Bn bigA = newBn();

  explicit Numbers(Bn privateValue) : a(std::move(privateValue)) {
    if (!ctx) throw std::bad_alloc();
    if (!BN_get_rfc3526_prime_3072(n.get())) throw StateError(QStringLiteral("no 3072-bit group"));
    check(BN_set_word(g.get(), 2));
    // k = H(N | g) over padded bytes: N fills 384 bytes with its top bit set, so it gains a zero
    // byte, and with the single byte of g the hash covers 386 bytes.
    k = fromBytes(sha256(paddedBytes(n.get()) + paddedBytes(g.get())));
    // Changes nothing for the 1024-bit random value, which is below N; a longer fixed private
    // value is reduced here.
    check(BN_mod(a.get(), a.get(), n.get(), ctx.get()));
    check(BN_mod_exp(bigA.get(), g.get(), a.get(), n.get(), ctx.get()));
    if (BN_is_zero(bigA.get())) throw ArgumentError(QStringLiteral("the private value gives A = 0"));
  }
};

CognitoSrp::CognitoSrp() {
  QByteArray random(128, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), random.size()) != 1) {
    throw StateError(QStringLiteral("no random bytes"));
  }
  numbers_ = new Numbers(fromBytes(random));
  // Numbers has its own copy by now, so the local bytes of the private value are overwritten.
  random.fill('\0');
}

CognitoSrp::CognitoSrp(const QByteArray& privateValue) : numbers_(new Numbers(fromBytes(privateValue))) {}

CognitoSrp::~CognitoSrp() { delete numbers_; }

// BN_bn2hex writes whole bytes in upper case, so "0A3F" has to become "a3f". Its buffer comes from
// OpenSSL's allocator and must go back through OPENSSL_free.
QString CognitoSrp::publicValueHex() const {
  char* hex = BN_bn2hex(numbers_->bigA.get());
  QString text = QString::fromLatin1(hex).toLower();
  OPENSSL_free(hex);
  while (text.size() > 1 && text.startsWith(QLatin1Char('0'))) text.remove(0, 1);
  return text;
}

CognitoSrp::Claim CognitoSrp::passwordClaim(const QString& poolName, const QString& userIdForSrp,
                                            const QString& password, const QString& saltHex,
                                            const QString& serverBHex, const QString& secretBlockBase64,
                                            const QString& timestamp) const {
  Numbers& m = *numbers_;
  BN_CTX* ctx = m.ctx.get();
  Bn b = fromHex(serverBHex, "SRP_B");
  Bn salt = fromHex(saltHex, "SALT");
  Bn bModN = newBn();
  // B = 0 and any multiple of N give zero here, and the shared secret would then hold nothing of
  // the service's value.
  check(BN_mod(bModN.get(), b.get(), m.n.get(), ctx));
  if (BN_is_zero(bModN.get())) throw ArgumentError(QStringLiteral("the service sent an unsafe SRP_B"));

  // u hashes B as it was received, not bModN, because the service hashes the number it sent. A
  // zero u would drop x from the exponent a + u * x.
  Bn u = fromBytes(sha256(paddedBytes(m.bigA.get()) + paddedBytes(b.get())));
  if (BN_is_zero(u.get())) throw ArgumentError(QStringLiteral("the scrambling value is zero"));

  // Pool name and user id are joined without a separator: pool "AbC", user "u1" and password "pw"
  // give "AbCu1:pw". The inner hash of this text is hashed again with the salt to form x.
  QByteArray identity = (poolName + userIdForSrp + QLatin1Char(':') + password).toUtf8();
  Bn x = fromBytes(sha256(paddedBytes(salt.get()) + sha256(identity)));
  identity.fill('\0');

  // S = (B - k * g^x) ^ (a + u * x) mod N
  Bn gx = newBn(), kgx = newBn(), base = newBn(), ux = newBn(), exponent = newBn(), s = newBn();
  check(BN_mod_exp(gx.get(), m.g.get(), x.get(), m.n.get(), ctx));
  check(BN_mod_mul(kgx.get(), m.k.get(), gx.get(), m.n.get(), ctx));
  // BN_mod_sub keeps the result in 0..N-1 even when k * g^x is the larger; with N = 23, 3 - 5
  // gives 21.
  check(BN_mod_sub(base.get(), bModN.get(), kgx.get(), m.n.get(), ctx));
  // The exponent is left unreduced: exponents do not wrap at N, so taking it mod N would change S.
  check(BN_mul(ux.get(), u.get(), x.get(), ctx));
  check(BN_add(exponent.get(), m.a.get(), ux.get()));
  check(BN_mod_exp(s.get(), base.get(), exponent.get(), m.n.get(), ctx));

  Claim claim;
  claim.key = hkdfSha256(paddedBytes(s.get()), paddedBytes(u.get()), QByteArrayLiteral("Caldera Derived Key"), 16);

  const auto secretBlock =
      QByteArray::fromBase64Encoding(secretBlockBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!secretBlock) throw ArgumentError(QStringLiteral("SECRET_BLOCK is not base64"));
  // The signed message is raw bytes in this fixed order, with the secret block decoded from base64
  // first; any other order or form gives a different signature.
  const QByteArray message = poolName.toUtf8() + userIdForSrp.toUtf8() + secretBlock.decoded + timestamp.toUtf8();
  claim.signature = QString::fromLatin1(hmacSha256(claim.key, message).toBase64());
  return claim;
}

// Day and month names come from fixed English tables, so the user's locale cannot alter the text.
// dayOfWeek runs from 1 (Monday) to 7 and month from 1 to 12, hence the - 1. 5 March 2024,
// 04:07:05 UTC gives "Tue Mar 5 04:07:05 UTC 2024".
QString CognitoSrp::timestamp(const QDateTime& moment) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDateTime utc = moment.toUTC();
  const QDate d = utc.date();
  const QTime t = utc.time();
  return QStringLiteral("%1 %2 %3 %4:%5:%6 UTC %7")
      .arg(QLatin1String(kDays[d.dayOfWeek() - 1]), QLatin1String(kMonths[d.month() - 1]))
      .arg(d.day())
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'))
      .arg(t.second(), 2, 10, QLatin1Char('0'))
      .arg(d.year());
}

}  // namespace brenk
