/*
 * Checks the client's side of the SRP password proof. The calculation is compared with an
 * independent Python script given the same inputs, so that a mistake in the C++ code cannot
 * confirm itself. Two more tests cover challenges that must be refused before a claim is made and
 * the text form of the timestamp that goes into the signature. The private value is passed to the
 * constructor, which makes the results repeatable.
 */
#include "brenk_common/platform/cognito/cognito_srp.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/json.h"

namespace {

using brenk::CognitoSrp;
using brenk::Json;

// Runs the standard-library reference script on the inputs and gives its answer.
Json reference(const Json& inputs) {
  // The directory and the script copied into it are removed when the function returns, after the
  // process has ended.
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("srp_reference.py"));
  // The script is compiled in as a Qt resource, and a path starting with a colon means nothing to
  // Python, so it needs a real file.
  QFile::copy(QStringLiteral(":/cognito/srp_reference.py"), script);
  // The system's own interpreter comes first; the search path is tried only when /usr/bin has
  // none.
  QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  if (python.isEmpty()) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  EXPECT_FALSE(python.isEmpty()) << "python3 is needed for the reference values";
  QProcess process;
  process.start(python, {script});
  process.write(QByteArray::fromStdString(inputs.dump()));
  // Ends the script's input. A reader that waits for the end of its input would otherwise hang
  // until the 20-second limit.
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return Json::parse(process.readAllStandardOutput().toStdString());
}

// The numbers are hexadecimal text; the password is UTF-8, which the second vector needs for its
// accented letters.
struct Vector {
  const char* a;
  const char* salt;
  const char* serverB;
  const char* password;
};

// The zero byte matters when a number's first byte is 80 or more in hexadecimal, as it would then
// read as negative. The first vector's salt begins with 9f and needs one, while the second's is 01
// and does not; there it is B, beginning with c0, that does.
TEST(CognitoSrp, ClaimMatchesTheIndependentReference) {
  // Fixed values; the salt with its top bit set and a short B exercise the zero-byte padding.
  const Vector vectors[] = {
      {"3c9b1f42aa07d8e1c2b35f6a7d9e0b1c4f5a6b7c8d9e0f1a2b3c4d5e6f708192", "9f2b3c4d5e6f708192a3b4c5d6e7f801",
       "1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f809",
       "Kestrova-demo-1"},
      {"0a", "01", "c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00", "pässwörd with spaces"},
  };
  const QString pool = QStringLiteral("kestrova");
  const QString user = QStringLiteral("4d2f0c1e-7a3b-4c5d-9e8f-0a1b2c3d4e5f");
  const QString secretBlock = QStringLiteral("c2FjkyM3FCVvq3PiFF1oWADfSYKoUNL3tFKi");
  const QString timestamp = QStringLiteral("Tue Dec 15 04:07:05 UTC 2026");
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.a);
    const Json expected = reference(Json{{"a", v.a},
                                         {"salt", v.salt},
                                         {"B", v.serverB},
                                         {"pool", pool.toStdString()},
                                         {"user", user.toStdString()},
                                         {"password", v.password},
                                         {"secretBlock", secretBlock.toStdString()},
                                         {"timestamp", timestamp.toStdString()}});
    CognitoSrp srp(QByteArray::fromHex(v.a));
    // The public value depends on the private one alone, so a difference here points to the
    // group's numbers or the exponentiation, not to the challenge.
    EXPECT_EQ(srp.publicValueHex().toStdString(), expected["A"].get<std::string>());
    // fromUtf8 keeps the accented letters of the password whole; the hexadecimal fields are plain
    // ASCII, for which Latin-1 is enough.
    const auto claim = srp.passwordClaim(pool, user, QString::fromUtf8(v.password), QString::fromLatin1(v.salt),
                                         QString::fromLatin1(v.serverB), secretBlock, timestamp);
    // The key is compared before the signature made with it: if only the signature differs, the
    // fault lies in the signed message and not in the shared secret.
    EXPECT_EQ(claim.key.toHex().toStdString(), expected["key"].get<std::string>());
    EXPECT_EQ(claim.signature.toStdString(), expected["signature"].get<std::string>());
  }
}

TEST(CognitoSrp, RefusesUnsafeOrMalformedChallenges) {
  CognitoSrp srp(QByteArray::fromHex("1234"));
  // The modulus N of the group, written out here so that it can be sent as the server's B.
  const QString n = QStringLiteral(
      "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B"
      "302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE6"
      "49286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB9ED529077096966D"
      "670C354E4ABC9804F1746C08CA18217C32905E462E36CE3BE39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF69558171"
      "83995497CEA956AE515D2261898FA051015728E5A8AAAC42DAD33170D04507A33A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7"
      "DB3970F85A6E1E4C7ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864D87602733EC86A64521F2B18177B200"
      "CBBE117577A615D6C770988C0BAD946E208E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF");
  // B = 0 and B = N are both 0 modulo N, which SRP has the client refuse; the second would slip
  // past a check for plain zero. Each of the other rows spoils one field and keeps the rest well
  // formed, so the refusal can come only from that field.
  struct Case {
    QString serverB;
    QString salt;
    QString secretBlock;
  } cases[] = {
      {QStringLiteral("0"), QStringLiteral("01"), QStringLiteral("AAAA")},  // B = 0
      {n, QStringLiteral("01"), QStringLiteral("AAAA")},                   // B = N
      {QStringLiteral("xyz"), QStringLiteral("01"), QStringLiteral("AAAA")},
      {QStringLiteral("05"), QStringLiteral("not hex"), QStringLiteral("AAAA")},
      {QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("***")},
  };
  for (const Case& c : cases) {
    // The message shows only the first eight digits of B, because N would fill several lines.
    EXPECT_THROW(srp.passwordClaim(QStringLiteral("pool"), QStringLiteral("user"), QStringLiteral("password"), c.salt,
                                   c.serverB, c.secretBlock, QStringLiteral("Tue Dec 15 04:07:05 UTC 2026")),
                 brenk::ArgumentError)
        << c.serverB.left(8).toStdString() << " " << c.salt.toStdString() << " " << c.secretBlock.toStdString();
  }
}

TEST(CognitoSrp, TimestampHasTheServiceForm) {
  // The day has no leading zero but the hour does: 5 December at 4 gives "Dec 5 04:07:05". In the
  // last row, 10:30 at ten hours ahead of UTC becomes 00:30 on the same day.
  struct Case {
    QDateTime moment;
    const char* text;
  } cases[] = {
      {QDateTime(QDate(2026, 12, 5), QTime(4, 7, 5), Qt::UTC), "Sat Dec 5 04:07:05 UTC 2026"},
      {QDateTime(QDate(2027, 1, 1), QTime(23, 59, 59), Qt::UTC), "Fri Jan 1 23:59:59 UTC 2027"},
      {QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0), Qt::OffsetFromUTC, 3600 * 10),
       "Tue Dec 15 00:30:00 UTC 2026"},  // converted to UTC first
  };
  for (const Case& c : cases) EXPECT_EQ(CognitoSrp::timestamp(c.moment).toStdString(), c.text);
}

}  // namespace
