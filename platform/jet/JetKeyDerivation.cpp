#include "platform/jet/JetKeyDerivation.h"

#include <QFile>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kSha1Bytes = 20;

// T_i = U_1 ^ ... ^ U_c with U_1 = HMAC(P, S || INT(i)), U_j = HMAC(P, U_j-1).
bool pbkdf2Block(QByteArrayView password, QByteArrayView salt, int iterations, quint32 index, unsigned char *out)
{
    EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX *ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    bool ok = ctx != nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    const unsigned char number[4] = {static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
                                     static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    unsigned char u[kSha1Bytes];
    size_t size = 0;
    ok = ok
         && EVP_MAC_init(ctx, reinterpret_cast<const unsigned char *>(password.data()), size_t(password.size()), params)
         && EVP_MAC_update(ctx, reinterpret_cast<const unsigned char *>(salt.data()), size_t(salt.size()))
         && EVP_MAC_update(ctx, number, sizeof number) && EVP_MAC_final(ctx, u, &size, sizeof u) && size == sizeof u;
    if (ok)
        std::copy(u, u + kSha1Bytes, out);
    // Each round after the first starts again from the key set above.
    for (int round = 1; ok && round < iterations; ++round) {
        ok = EVP_MAC_init(ctx, nullptr, 0, nullptr) && EVP_MAC_update(ctx, u, sizeof u)
             && EVP_MAC_final(ctx, u, &size, sizeof u);
        for (int k = 0; k < kSha1Bytes; ++k)
            out[k] ^= u[k];
    }
    OPENSSL_cleanse(u, sizeof u);
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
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
