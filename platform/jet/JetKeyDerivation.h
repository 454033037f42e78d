#pragma once
// The key of an encrypted database file as the codec derives it from the
// passphrase: PBKDF2-HMAC-SHA1 over the file's salt (its first bytes) with
// the rounds the files are made with. That derivation is the slow part of an
// open. The 32 bytes of the key are two blocks of the function that do not
// depend on each other, so they are computed side by side on two threads,
// each round from the padded key's digest state kept once, and the codec is
// given the derived key itself, from which it derives its HMAC key as it
// would have: the same file opens with the same keys in a fraction of the
// wait.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The cipher settings the files are made with.
inline constexpr int JetKdfIterations = 64000;
inline constexpr int JetKeyBytes = 32;
inline constexpr int JetSaltBytes = 16;

// PBKDF2 with HMAC-SHA1; its blocks computed side by side. Empty on a
// failure of the library.
QByteArray JetPbkdf2HmacSha1(QByteArrayView password, QByteArrayView salt, int iterations, int length);

// What the codec is given for `passphrase` on the existing file `path`: the
// derived key as the codec's raw key text ("x'<hex>'"). The passphrase itself
// where the codec is to derive the key: a file without its salt yet (new or
// empty), a file that cannot be read here, or a passphrase that is a raw key
// already. The caller clears the answer after use.
QByteArray JetCodecKey(const QString &path, const QString &passphrase);
