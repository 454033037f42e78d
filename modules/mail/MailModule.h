#pragma once
// The module that reads stored e-mails through GMime (libtessaro_mail.so).
#include <QByteArray>
#include <QString>

struct TMailModule
{
    // The message parsed from the file's bytes, or null when it is none.
    void *(*Parse)(const QByteArray &data);
    void (*Free)(void *message);
    // A header field, decoded (RFC 2047); with a parameter name the value of
    // that parameter of the field. Empty when the field is missing.
    QString (*HeaderValue)(void *message, const QString &name, const QString &parameter);
    // The body shown for the message: its first text part, transfer encoding
    // removed and converted to UTF-8 when the header names the charset, and
    // "html" or "txt" as the extension. Answers a TModuleStatus; done with an
    // empty extension when the message has no text to show.
    int (*ViewableBody)(void *message, QByteArray *body, QString *extension, QString *error);
};

#define TESSARO_MAIL_MODULE "tessaro_mail"
#define TESSARO_MAIL_ENTRY "tessaro_mail_v1"
