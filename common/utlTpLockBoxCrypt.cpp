/*
 * Makes and checks the password hashes of the user table. New hashes come from Argon2id with a
 * random salt carried inside the stored text. Checking looks at the leading tag: tagged text is
 * hashed again with its own salt, and untagged text of 40 characters is compared with the older
 * SHA-1 hash. Between Initialize and Finalize the older hash function is also reachable through
 * AbstractProcedures.
 */
#include "common/utlTpLockBoxCrypt.h"

#include "common2/core/utlAbstractProcedures.h"
#include "common2/core/utlPrgState.h"
#include "platform/vcl/AnsiCodePage.h"
#include "platform/vcl/SysUtils.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

namespace {
const QString kTag = QStringLiteral("$a2$");
constexpr int kSaltBytes = crypto_pwhash_SALTBYTES; // 16
constexpr int kDigestBytes = 16;
constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

static_assert(crypto_pwhash_SALTBYTES == 16, "the stored form assumes a 16-byte salt");

void ensureSodium()
{
    // A repeated call returns 1, not an error, so each entry point may call this without tracking
    // whether it ran before.
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("The password hashing library cannot be initialised"));
}

QByteArray argon2id(const QByteArray &password, const QByteArray &salt)
{
    ensureSodium();
    QByteArray digest(kDigestBytes, '\0');
    // The cost limits are not part of the stored text. Changing them, or the digest length, makes
    // existing tagged hashes stop matching.
    if (crypto_pwhash(reinterpret_cast<unsigned char *>(digest.data()), kDigestBytes, password.constData(),
                      quint64(password.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw Exception(QStringLiteral("Out of memory while hashing a password"));
    return digest;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // sodium_memcmp takes one length for both buffers, so the sizes must agree first. Its running
    // time does not depend on where the bytes differ.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
}

void HashLoginPassword(const QString &password, const QString &userName, const QString &salt, QString &result)
{
    // The older program hashed its Windows ANSI text: "€", "„" or "–" have no
    // Latin-1 byte, and a migrated user whose password holds one must still match.
    const QByteArray bytes = ToAnsi1252(password + userName + salt);
    result = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toUpper());
}

QString LoginPasswordSalt()
{
    QString salt;
    if (!ReadPrgStateStr(QStringLiteral("\\Security"), QStringLiteral("LoginPasswordSalt"), salt))
        salt.clear();
    return salt;
}

QString MakeLoginPasswordHash(const QString &password)
{
    ensureSodium();
    QByteArray salt(kSaltBytes, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    const QByteArray digest = argon2id(password.toUtf8(), salt);
    return kTag + QString::fromLatin1(salt.toBase64(kBase64)) + QString::fromLatin1(digest.toBase64(kBase64));
}

bool VerifyLoginPassword(const QString &password, const QString &userName, const QString &stored)
{
    if (stored.startsWith(kTag)) {
        const QString body = stored.mid(kTag.size());
        // 16 bytes take (16 * 4 + 2) / 3 = 22 characters without padding, so the salt ends at a
        // fixed place and needs no separator.
        constexpr int saltChars = (kSaltBytes * 4 + 2) / 3;
        if (body.size() <= saltChars)
            return false;
        const auto salt = QByteArray::fromBase64Encoding(body.left(saltChars).toLatin1(), kBase64);
        const auto digest = QByteArray::fromBase64Encoding(body.mid(saltChars).toLatin1(), kBase64);
        // crypto_pwhash gets no salt length and reads 16 bytes, so a shorter salt must not reach
        // it.
        if (!salt || !digest || salt.decoded.size() != kSaltBytes || digest.decoded.size() != kDigestBytes)
            return false;
        return sameBytes(argon2id(password.toUtf8(), salt.decoded), digest.decoded);
    }
    if (stored.size() != 40)
        return false;
    QString legacy;
    HashLoginPassword(password, userName, LoginPasswordSalt(), legacy);
    // The computed hash is upper case, so a row stored in lower case is raised before comparing.
    return sameBytes(legacy.toLatin1(), stored.toUpper().toLatin1());
}

bool NeedsPasswordRehash(const QString &stored)
{
    return !stored.startsWith(kTag);
}

void utlTpLockBoxCrypt_Initialize()
{
    ensureSodium();
    AbstractProcedures.EncodePasswordProc = HashLoginPassword;
}

void utlTpLockBoxCrypt_Finalize()
{
    AbstractProcedures.EncodePasswordProc = nullptr;
}
