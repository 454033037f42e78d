#include "platform/jet/JetKeyDerivation.h"

#include <QFile>

// The digest's own calls: a round of the derivation is two SHA-1 blocks
// over a state that is the same for every round (the padded key), which the
// digest's context type lets us copy as a plain value, and each of them one
// compression of a block padded the same way every round. Through the generic
// MAC or digest objects each round costs two to three times as much, as they
// set up and copy their provider state per call; the key derivation is the
// longest step of opening a file. The calls are deprecated, not gone.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kSha1Bytes = 20;
constexpr int kSha1BlockBytes = 64;

// T_i = U_1 ^ ... ^ U_c with U_1 = HMAC(P, S || INT(i)), U_j = HMAC(P, U_j-1).
bool pbkdf2Block(QByteArrayView password, QByteArrayView salt, int iterations, quint32 index, unsigned char *out)
{
    unsigned char key[kSha1BlockBytes] = {};
    if (password.size() > kSha1BlockBytes)
        SHA1(reinterpret_cast<const unsigned char *>(password.data()), size_t(password.size()), key);
    else if (!password.isEmpty())
        std::memcpy(key, password.data(), size_t(password.size()));
    unsigned char pad[kSha1BlockBytes];
    SHA_CTX inner, outer, ctx;
    bool ok = true;
    for (int k = 0; k < kSha1BlockBytes; ++k)
        pad[k] = key[k] ^ 0x36;
    ok = ok && SHA1_Init(&inner) && SHA1_Update(&inner, pad, sizeof pad);
    for (int k = 0; k < kSha1BlockBytes; ++k)
        pad[k] = key[k] ^ 0x5c;
    ok = ok && SHA1_Init(&outer) && SHA1_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    const unsigned char number[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                     static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    unsigned char u[kSha1Bytes];
    ctx = inner;
    ok = ok && SHA1_Update(&ctx, salt.data(), size_t(salt.size())) && SHA1_Update(&ctx, number, sizeof number)
         && SHA1_Final(u, &ctx);
    ctx = outer;
    ok = ok && SHA1_Update(&ctx, u, sizeof u) && SHA1_Final(u, &ctx);
    if (ok)
        std::memcpy(out, u, kSha1Bytes);
    // Every later message is a digest after a padded key, 84 bytes: one
    // block of the digest with the same padding each round, so each hash of
    // a round is the kept state and one compression of that block.
    unsigned char block[kSha1BlockBytes] = {};
    std::memcpy(block, u, kSha1Bytes);
    block[kSha1Bytes] = 0x80;
    constexpr unsigned bits = (kSha1BlockBytes + kSha1Bytes) * 8;
    block[kSha1BlockBytes - 2] = static_cast<unsigned char>(bits >> 8);
    block[kSha1BlockBytes - 1] = static_cast<unsigned char>(bits);
    const auto digestInto = [&block](const SHA_CTX &c) {
        const SHA_LONG h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
        for (int w = 0; w < 5; ++w) {
            block[4 * w] = static_cast<unsigned char>(h[w] >> 24);
            block[4 * w + 1] = static_cast<unsigned char>(h[w] >> 16);
            block[4 * w + 2] = static_cast<unsigned char>(h[w] >> 8);
            block[4 * w + 3] = static_cast<unsigned char>(h[w]);
        }
    };
    for (int round = 1; ok && round < iterations; ++round) {
        ctx = inner;
        SHA1_Transform(&ctx, block);
        digestInto(ctx);
        ctx = outer;
        SHA1_Transform(&ctx, block);
        digestInto(ctx);
        for (int k = 0; k < kSha1Bytes; ++k)
            out[k] ^= block[k];
    }
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&ctx, sizeof ctx);
    return ok;
}

bool isRawKeyText(const QByteArray &passphrase)
{
    return passphrase.size() > 2 && (passphrase[0] == 'x' || passphrase[0] == 'X') && passphrase[1] == '\'';
}

} // namespace

QByteArray JetPbkdf2HmacSha1(QByteArrayView password, QByteArrayView salt, int iterations, int length)
{
    if (length <= 0 || iterations <= 0)
        return QByteArray();
    const int blocks = (length + kSha1Bytes - 1) / kSha1Bytes;
    QByteArray derived(blocks * kSha1Bytes, '\0');
    auto *out = reinterpret_cast<unsigned char *>(derived.data());
    std::vector<char> done(size_t(blocks), 0);
    std::vector<std::thread> others;
    // The first block in this thread, each other one on a thread of its own
    // (in this thread too when no thread is to be had).
    for (int b = 1; b < blocks; ++b) {
        const auto run = [&, b] {
            done[size_t(b)] = pbkdf2Block(password, salt, iterations, quint32(b + 1), out + b * kSha1Bytes);
        };
        try {
            others.emplace_back(run);
        } catch (const std::system_error &) {
            run();
        }
    }
    done[0] = pbkdf2Block(password, salt, iterations, 1, out);
    for (std::thread &t : others)
        t.join();
    for (const char ok : done)
        if (!ok) {
            OPENSSL_cleanse(derived.data(), size_t(derived.size()));
            return QByteArray();
        }
    OPENSSL_cleanse(derived.data() + length, size_t(derived.size() - length));
    derived.truncate(length);
    return derived;
}

QByteArray JetCodecKey(const QString &path, const QString &passphrase)
{
    QByteArray pass = passphrase.toUtf8();
    if (isRawKeyText(pass))
        return pass;
    QByteArray salt;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            salt = file.read(JetSaltBytes);
    }
    if (salt.size() < JetSaltBytes)
        return pass;
    QByteArray key = JetPbkdf2HmacSha1(pass, salt, JetKdfIterations, JetKeyBytes);
    if (key.size() != JetKeyBytes) {
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        return pass;
    }
    OPENSSL_cleanse(pass.data(), size_t(pass.size()));
    QByteArray hex = key.toHex();
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    QByteArray raw;
    raw.reserve(hex.size() + 3);
    raw.append("x'").append(hex).append('\'');
    OPENSSL_cleanse(hex.data(), size_t(hex.size()));
    return raw;
}
