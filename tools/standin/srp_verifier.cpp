/*
 * Provides the hash, encoding and random helpers and the server's half of an SRP password login.
 * SrpVerifier::create turns a password into a salt and a verifier; SrpChallenge joins that
 * verifier with the client's A to get B and a shared key, and expectedSignature uses the key to
 * make the answer the client must give. Both sides have to hash identical bytes, so numbers pass
 * through padded before they are hashed. The group constants are built once and shared by all
 * logins.
 */
#include "tools/standin/srp_verifier.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace standin {

namespace {

// Wipes the number's memory before freeing it, since passwords' exponents, private values and
// shared secrets are held in these.
struct BnFree {
  void operator()(BIGNUM* bn) const { BN_clear_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;

Bn bn() { return Bn(BN_new()); }

void ok(int result) {
  if (result != 1) throw std::runtime_error("big-number arithmetic failed");
}

Bn fromBytes(const std::string& b) {
  return Bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()), nullptr));
}

// The whole text is checked first because BN_hex2bn accepts a minus sign and stops quietly at the
// first character that is not a digit. With raw null it allocates the number, which the returned
// Bn then owns.
Bn fromHexText(const std::string& hex) {
  if (hex.empty() || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    throw std::invalid_argument("not hexadecimal");
  }
  BIGNUM* raw = nullptr;
  if (!BN_hex2bn(&raw, hex.c_str())) throw std::invalid_argument("not hexadecimal");
  return Bn(raw);
}

// BN_bn2hex writes capitals and whole bytes; this gives one spelling per number, so that texts can
// be compared: "0A3F" becomes "a3f", and zero is "0".
std::string hexOf(const BIGNUM* n) {
  char* text = BN_bn2hex(n);
  std::string out(text);
  OPENSSL_free(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto first = out.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : out.substr(first);
}

// Big-endian bytes, with a leading zero byte when the top bit is set.
std::string padded(const BIGNUM* n) {
  std::string bytes(BN_num_bytes(n), '\0');
  BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
  // The extra byte keeps the number from reading as negative: 0x80 becomes 00 80, while 0x7f stays
  // one byte. Zero has no bytes of its own and becomes a single 00.
  if (bytes.empty() || (static_cast<unsigned char>(bytes[0]) & 0x80)) bytes.insert(bytes.begin(), '\0');
  return bytes;
}

// The multiplier k is the hash of N and g, so it can be set only after both. N has its top bit
// set, so its 384 bytes are hashed as 385.
struct Group {
  Bn n = bn();
  Bn g = bn();
  Bn k;
  Group() {
    BN_get_rfc3526_prime_3072(n.get());
    BN_set_word(g.get(), 2);
    k = fromBytes(sha256(padded(n.get()) + padded(g.get())));
  }
};

// Built on first use; the language makes that first call safe between threads, and afterwards the
// group is only read.
const Group& group() {
  static const Group g;
  return g;
}

// The salt is hashed as a number, not as its text: leading zero bytes drop out and padded may add
// one. The inner hash joins pool, user and password with just the one colon, and a client must do
// exactly the same.
Bn passwordExponent(const std::string& saltHex, const std::string& poolName, const std::string& userId,
                    const std::string& password) {
  Bn salt = fromHexText(saltHex);
  return fromBytes(sha256(padded(salt.get()) + sha256(poolName + userId + ":" + password)));
}

std::string hkdf(const std::string& ikm, const std::string& salt, const std::string& info, size_t length) {
  // Extract, then the first block of expand (the key is shorter than one block).
  const std::string prk = hmacSha256(salt, ikm);
  // The closing byte 1 is HKDF's block counter. One block has 32 bytes, so a greater length would
  // come back cut to 32.
  return hmacSha256(prk, info + '\x01').substr(0, length);
}

}  // namespace

std::string sha256(const std::string& data) {
  unsigned char out[32];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out, &len, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string hmacSha256(const std::string& key, const std::string& data) {
  unsigned char out[32];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string toHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// One bad pair or an odd length discards the whole result, and empty input gives the same empty
// answer.
std::string fromHex(const std::string& hex) {
  if (hex.size() % 2) return {};
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return {};
    out += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return out;
}

std::string base64Encode(const std::string& bytes, bool url) {
  // EVP_EncodeBlock also writes a terminating zero, hence the extra byte: 16 bytes of input need
  // 24 characters and a buffer of 25, cut back to 24 below.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n);
  if (url) {
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    while (!out.empty() && out.back() == '=') out.pop_back();
  }
  return out;
}

std::string base64Decode(const std::string& text, bool url) {
  std::string in = text;
  if (url) {
    for (char& c : in) c = c == '-' ? '+' : c == '_' ? '/' : c;
  }
  while (in.size() % 4) in += '=';
  if (in.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos) {
    return {};
  }
  std::string out(in.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) return {};
  size_t pad = 0;
  for (size_t i = in.size(); i > 0 && in[i - 1] == '='; --i) ++pad;
  // EVP_DecodeBlock counts padding as decoded bytes: "TQ==" reports 3, and taking off its 2
  // padding signs leaves the single byte.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

std::string randomBytes(size_t count) {
  std::string out(count, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count));
  return out;
}

// The time taken does not depend on where two texts of equal length differ.
bool constantTimeEquals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// A new salt each time gives the same password a different verifier. The pool and user names go
// into x too, so a renamed user no longer matches.
SrpVerifier SrpVerifier::create(const std::string& poolName, const std::string& userIdForSrp,
                                const std::string& password) {
  SrpVerifier v;
  v.saltHex = toHex(randomBytes(16));
  const Group& grp = group();
  Ctx ctx(BN_CTX_new());
  Bn x = passwordExponent(v.saltHex, poolName, userIdForSrp, password);
  Bn verifier = bn();
  ok(BN_mod_exp(verifier.get(), grp.g.get(), x.get(), grp.n.get(), ctx.get()));
  v.verifierHex = hexOf(verifier.get());
  return v;
}

bool SrpVerifier::matches(const std::string& poolName, const std::string& userIdForSrp,
                          const std::string& password) const {
  const Group& grp = group();
  Ctx ctx(BN_CTX_new());
  Bn x = passwordExponent(saltHex, poolName, userIdForSrp, password);
  Bn candidate = bn();
  ok(BN_mod_exp(candidate.get(), grp.g.get(), x.get(), grp.n.get(), ctx.get()));
  // Both texts come from hexOf, so equal numbers are equal texts.
  return constantTimeEquals(hexOf(candidate.get()), verifierHex);
}

SrpChallenge::SrpChallenge(const SrpVerifier& verifier, const std::string& clientAHex) {
  const Group& grp = group();
  Ctx ctx(BN_CTX_new());
  Bn a = fromHexText(clientAHex);
  Bn aModN = bn();
  ok(BN_mod(aModN.get(), a.get(), grp.n.get(), ctx.get()));
  // With A a multiple of N, S below would be zero whatever the password, and anyone could work out
  // the key.
  if (BN_is_zero(aModN.get())) throw std::invalid_argument("SRP_A is not acceptable");
  Bn v = fromHexText(verifier.verifierHex);
  // b lives only inside this constructor; afterwards just the derived key and B remain.
  Bn b = fromBytes(randomBytes(32));
  // B = k*v + g^b mod N
  Bn kv = bn(), gb = bn(), bigB = bn();
  ok(BN_mod_mul(kv.get(), grp.k.get(), v.get(), grp.n.get(), ctx.get()));
  ok(BN_mod_exp(gb.get(), grp.g.get(), b.get(), grp.n.get(), ctx.get()));
  ok(BN_mod_add(bigB.get(), kv.get(), gb.get(), grp.n.get(), ctx.get()));
  serverBHex_ = hexOf(bigB.get());
  // u = H(A | B); S = (A * v^u)^b mod N
  Bn u = fromBytes(sha256(padded(a.get()) + padded(bigB.get())));
  Bn vu = bn(), avu = bn(), s = bn();
  // With A = g^a and v = g^x this gives g^(b(a + ux)), the value the client reaches from its
  // password without v being sent.
  ok(BN_mod_exp(vu.get(), v.get(), u.get(), grp.n.get(), ctx.get()));
  ok(BN_mod_mul(avu.get(), aModN.get(), vu.get(), grp.n.get(), ctx.get()));
  ok(BN_mod_exp(s.get(), avu.get(), b.get(), grp.n.get(), ctx.get()));
  key_ = hkdf(padded(s.get()), padded(u.get()), "Caldera Derived Key", 16);
}

std::string SrpChallenge::expectedSignature(const std::string& poolName, const std::string& userIdForSrp,
                                            const std::string& secretBlock, const std::string& timestamp) const {
  // The parts are joined without separators and in this order, then written in standard Base64
  // with padding; the client must build the same text.
  return base64Encode(hmacSha256(key_, poolName + userIdForSrp + secretBlock + timestamp));
}

}  // namespace standin
