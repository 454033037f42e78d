#pragma once
// Password hashes for the user table.
//
// Stored form of new and changed passwords: "$a2$" followed by the salt and
// the digest of Argon2id (16 bytes each, base64 without padding), 48
// characters, so that it fits the 50-character column beside older rows.
// Older rows hold the 40-digit upper-case hex SHA-1 of password, user name and
// the deployment's salt; they still verify and are replaced after the next
// successful login (see NeedsPasswordRehash).
#include <QString>

// The older hash: SHA-1 over password + user name + salt (one byte per
// character), 40 upper-case hex digits. Filled into EncodePasswordProc.
void HashLoginPassword(const QString &password, const QString &userName, const QString &salt, QString &result);

// The deployment's salt of the older hash, read from the settings store
// (key "\Security", value "LoginPasswordSalt"); empty when not set.
QString LoginPasswordSalt();

// A new stored hash with a fresh random salt. Throws Exception when the
// hashing library cannot run (never falls back to the text itself).
QString MakeLoginPasswordHash(const QString &password);
// True when `stored` is the hash of the password for that user, in either form.
bool VerifyLoginPassword(const QString &password, const QString &userName, const QString &stored);
// True when `stored` is in the older form and should be replaced.
bool NeedsPasswordRehash(const QString &stored);

void utlTpLockBoxCrypt_Initialize();
void utlTpLockBoxCrypt_Finalize();
