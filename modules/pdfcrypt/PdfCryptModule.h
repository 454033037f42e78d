#pragma once
// The module that encrypts the program's PDF files (libtessaro_pdfcrypt.so).
#include <QByteArray>
#include <QString>

struct TPdfCryptModule
{
    // The PDF re-written encrypted (AES-256) with an empty user password and a
    // random owner password never kept, so that it opens without a password
    // and may be printed but not changed; the producer is written into its
    // information when not empty. Answers a TModuleStatus.
    int (*EncryptPrintOnly)(const QByteArray &pdf, const QString &producer, QByteArray *encrypted, QString *message);
};

#define TESSARO_PDFCRYPT_MODULE "tessaro_pdfcrypt"
#define TESSARO_PDFCRYPT_ENTRY "tessaro_pdfcrypt_v1"
