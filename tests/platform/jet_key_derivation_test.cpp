// The key of an encrypted file derived by the engine: the same bytes as the
// cryptography library's own PBKDF2, the raw key the codec is given for a
// file that has its salt, and the passphrase itself where the codec derives.
#include "platform/jet/JetEngine.h"
#include "platform/jet/JetKeyDerivation.h"
#include "support/TempFolder.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <openssl/evp.h>

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QByteArray libraryPbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    EXPECT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, length, reinterpret_cast<unsigned char *>(out.data())),
              1);
    return out;
}

TEST(JetKeyDerivation, GivesTheBytesOfTheLibrarysPbkdf2)
{
    const struct
    {
        QByteArray password, salt;
        int iterations, length;
        QByteArray published; // hex; empty where only the library's answer is compared
    } cases[] = {
        // The published test vectors of PBKDF2-HMAC-SHA1.
        {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        // The files' setting: two blocks, the second cut to 12 bytes.
        {"Bq4tW8nLz2e", QByteArray::fromHex("00112233445566778899aabbccddeeff"), JetKdfIterations, JetKeyBytes, {}},
        {QStringLiteral("geh'eim\"Übung").toUtf8(), QByteArray(JetSaltBytes, '\0'), JetKdfIterations, JetKeyBytes, {}},
        {"", "salt", 2, 64, {}},
        // A passphrase longer than the digest's block is hashed to make the key.
        {QByteArray(100, 'p'), "salt", 1000, JetKeyBytes, {}},
    };
    for (const auto &c : cases) {
        const QByteArray derived = JetPbkdf2HmacSha1(c.password, c.salt, c.iterations, c.length);
        EXPECT_EQ(derived.toHex(), libraryPbkdf2(c.password, c.salt, c.iterations, c.length).toHex())
            << c.password.toStdString() << " " << c.iterations;
        if (!c.published.isEmpty()) {
            EXPECT_EQ(derived.toHex(), c.published);
        }
    }
}

// A file the engine made with the passphrase "s3cret", holding one row.
class KeyedFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        JetDatabase db;
        db.open(file, QStringLiteral("s3cret"), true);
        db.executeNative(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (7)"));
    }

    TempFolder tmp;
    const QString file = tmp.file(QStringLiteral("keyed.mdb"));
};

TEST_F(KeyedFile, GetsTheKeyDerivedOverItsSalt)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray salt = f.read(JetSaltBytes);
    f.close();
    const QByteArray expected = "x'" + libraryPbkdf2("s3cret", salt, JetKdfIterations, JetKeyBytes).toHex() + "'";
    EXPECT_EQ(JetCodecKey(file, QStringLiteral("s3cret")), expected);

    // That key opens the file with the library alone, as the passphrase does.
    for (const QByteArray &key : {expected, QByteArray("s3cret")}) {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_key(h, key.constData(), int(key.size()));
        EXPECT_EQ(sqlite3_exec(h, "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; SELECT a FROM t", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK)
            << key.toStdString();
        sqlite3_close(h);
    }
}

TEST(JetKeyDerivation, TheCodecDerivesWhereTheFileHasNoSaltOrTheKeyIsRawAlready)
{
    TempFolder tmp;
    const QString empty = tmp.file(QStringLiteral("empty.mdb"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString raw = QStringLiteral("x'") + QString(64, QLatin1Char('a')) + QLatin1Char('\'');
    const struct
    {
        const char *what;
        QString path, passphrase;
    } cases[] = {
        {"missing file", tmp.file(QStringLiteral("new.mdb")), QStringLiteral("s3cret")},
        {"empty file", empty, QStringLiteral("s3cret")},
        {"raw key", empty, raw},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JetCodecKey(c.path, c.passphrase), c.passphrase.toUtf8()) << c.what;
}

// Pages written with the key derived here carry the codec's own HMAC: the
// library reads them back with the passphrase alone.
TEST_F(KeyedFile, WhatIsWrittenWithTheDerivedKeyReadsBackWithThePassphrase)
{
    {
        JetDatabase db;
        db.open(file, QStringLiteral("s3cret"), false);
        db.executeNative(QStringLiteral("INSERT INTO t VALUES (8)"));
    }
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    sqlite3_key(h, "s3cret", 6);
    int sum = 0;
    ASSERT_EQ(sqlite3_exec(
                  h, "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; SELECT sum(a) FROM t",
                  [](void *out, int, char **values, char **) {
                      *static_cast<int *>(out) = std::atoi(values[0]);
                      return 0;
                  },
                  &sum, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    EXPECT_EQ(sum, 15);
}

} // namespace
