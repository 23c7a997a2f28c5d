#pragma once

#include <string>

namespace standin {

// Byte helpers of the identity routes (std::string holds raw bytes).
std::string sha256(const std::string& data);
std::string hmacSha256(const std::string& key, const std::string& data);
std::string toHex(const std::string& bytes);
std::string fromHex(const std::string& hex);  // empty on malformed text
std::string base64Encode(const std::string& bytes, bool url = false);
// Empty on malformed text (padding optional).
std::string base64Decode(const std::string& text, bool url = false);
std::string randomBytes(size_t count);
bool constantTimeEquals(const std::string& a, const std::string& b);

// The service's side of the password verifier: SRP-6a over the 3072-bit MODP group with
// SHA-256, the key derived with HKDF-SHA256, the claim an HMAC-SHA256 signature. Only the
// verifier v = g^x is kept; the password is used once, to make it.
struct SrpVerifier {
  std::string saltHex;
  std::string verifierHex;

  // A new salt and the verifier for the password.
  static SrpVerifier create(const std::string& poolName, const std::string& userIdForSrp, const std::string& password);
  // Whether `password` is the one the verifier was made from.
  bool matches(const std::string& poolName, const std::string& userIdForSrp, const std::string& password) const;
};

// One challenge: the private b and public B, kept until the client's answer.
class SrpChallenge {
 public:
  // Raises std::invalid_argument when A is malformed or A mod N = 0.
  SrpChallenge(const SrpVerifier& verifier, const std::string& clientAHex);
  const std::string& serverBHex() const { return serverBHex_; }
  // The signature the client must send for this secret block and timestamp.
  std::string expectedSignature(const std::string& poolName, const std::string& userIdForSrp,
                                const std::string& secretBlock, const std::string& timestamp) const;

 private:
  std::string key_;  // 16-byte derived key
  std::string serverBHex_;
};

}  // namespace standin
