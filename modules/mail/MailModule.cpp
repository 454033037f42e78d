// Built with QT_NO_KEYWORDS: glib's headers use "signals" as a member name.
#include "modules/mail/MailModule.h"

#include "modules/ModuleGuard.h"

#include <utility>
#include <vector>

#include <gmime/gmime.h>

namespace {
void ensureGMime()
{
    static bool initialised = false;
    if (!initialised) {
        g_mime_init();
        initialised = true;
    }
}

// The raw text of the first header of that name, unfolded.
QByteArray rawHeader(GMimeObject *object, const QByteArray &name)
{
    GMimeHeaderList *headers = g_mime_object_get_header_list(object);
    if (!headers)
        return {};
    GMimeHeader *header = g_mime_header_list_get_header(headers, name.constData());
    if (!header)
        return {};
    const char *raw = g_mime_header_get_raw_value(header);
    if (!raw)
        return {};
    char *unfolded = g_mime_utils_header_unfold(raw);
    QByteArray result(unfolded ? unfolded : raw);
    g_free(unfolded);
    return result.trimmed();
}

QString decodeText(const QByteArray &text)
{
    char *decoded = g_mime_utils_header_decode_text(nullptr, text.constData());
    const QString result = QString::fromUtf8(decoded ? decoded : text.constData());
    g_free(decoded);
    return result;
}

QString headerValue(GMimeObject *object, const QString &name, const QString &parameter)
{
    QByteArray raw = rawHeader(object, name.toLatin1());
    // The message's "Content-*" fields belong to its body part.
    if (raw.isEmpty() && GMIME_IS_MESSAGE(object))
        if (GMimeObject *body = g_mime_message_get_mime_part(GMIME_MESSAGE(object)))
            raw = rawHeader(body, name.toLatin1());
    const int semicolon = raw.indexOf(';');
    if (parameter.isEmpty())
        return decodeText(semicolon < 0 ? raw : raw.left(semicolon).trimmed());
    if (semicolon < 0)
        return {};
    GMimeParamList *params = g_mime_param_list_parse(nullptr, raw.mid(semicolon + 1).constData());
    if (!params)
        return {};
    QString value;
    if (GMimeParam *param = g_mime_param_list_get_parameter(params, parameter.toLatin1().constData()))
        value = QString::fromUtf8(g_mime_param_get_value(param));
    g_object_unref(params);
    return value;
}

// A text part, also one whose type names no subtype ("text"), which mail
// readers take as plain text.
bool isText(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (type && g_mime_content_type_is_type(type, "text", "*"))
        return true;
    const QByteArray raw = rawHeader(object, "Content-Type");
    const QByteArray media = raw.left(raw.indexOf(';')).trimmed().toLower();
    return media == "text";
}

bool isAttachment(GMimeObject *object)
{
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

// The part whose body is shown: the first text part of the message in
// reading order (nested multiparts and attached messages are entered the
// same way), passing over images and attachments before it; a text part
// marked as attachment only when there is no other.
GMimePart *bodyPart(GMimeObject *root)
{
    GMimePart *attachedText = nullptr;
    std::vector<std::pair<GMimeObject *, int>> stack{{root, 0}};
    int visited = 0;
    while (!stack.empty() && ++visited < 10000) {
        auto [object, depth] = stack.back();
        stack.pop_back();
        if (!object || depth > 32)
            continue;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart *multipart = GMIME_MULTIPART(object);
            for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
                stack.emplace_back(g_mime_multipart_get_part(multipart, i), depth + 1);
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner)
                stack.emplace_back(g_mime_message_get_mime_part(inner), depth + 1);
        } else if (GMIME_IS_PART(object)) {
            if (!isText(object))
                continue;
            if (!isAttachment(object))
                return GMIME_PART(object);
            if (!attachedText)
                attachedText = GMIME_PART(object);
        }
    }
    return attachedText;
}

// The decoded body, converted from the charset its header names to UTF-8
// (HTML too: its header may be the only place the charset is named; a
// declaration of UTF-8 is put first, where the reader looks before the
// document's own, now outdated, one).
bool decodeBody(GMimePart *part, bool toUtf8, QByteArray &bytes)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return false;
    GMimeStream *memory = g_mime_stream_mem_new();
    GMimeStream *filtered = g_mime_stream_filter_new(memory);
    if (toUtf8) {
        const char *charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
        if (charset && g_ascii_strcasecmp(charset, "utf-8") != 0) {
            if (GMimeFilter *filter = g_mime_filter_charset_new(charset, "UTF-8")) {
                g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered), filter);
                g_object_unref(filter);
            }
        }
    }
    const bool ok = g_mime_data_wrapper_write_to_stream(content, filtered) >= 0 && g_mime_stream_flush(filtered) == 0;
    GByteArray *array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    if (ok && array)
        bytes = QByteArray(reinterpret_cast<const char *>(array->data), int(array->len));
    g_object_unref(filtered);
    g_object_unref(memory);
    return ok;
}

void *parse(const QByteArray &data)
{
    ensureGMime();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    return message;
}

void release(void *message)
{
    if (message)
        g_object_unref(static_cast<GMimeMessage *>(message));
}

QString messageHeader(void *message, const QString &name, const QString &parameter)
{
    return headerValue(GMIME_OBJECT(static_cast<GMimeMessage *>(message)), name, parameter);
}

void viewableBody(GMimeMessage *message, QByteArray &body, QString &extension)
{
    GMimePart *part = bodyPart(g_mime_message_get_mime_part(message));
    if (!part)
        return;
    GMimeContentType *type = g_mime_object_get_content_type(GMIME_OBJECT(part));
    if (!isText(GMIME_OBJECT(part)))
        return;
    // Any other kind of text (enriched, calendar, CSV, ...) is shown as text.
    const QString ext =
        type && g_mime_content_type_is_type(type, "text", "html") ? QStringLiteral("html") : QStringLiteral("txt");
    if (!decodeBody(part, true, body))
        return;
    // Converted only when the header names the charset; else the bytes stay
    // as they are for the reader's own guess.
    const bool converted = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset") != nullptr;
    if (converted && ext == QLatin1String("html"))
        body.prepend("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
    else if (converted && !body.startsWith("\xEF\xBB\xBF"))
        body.prepend("\xEF\xBB\xBF"); // read as UTF-8 whatever the reader would guess
    extension = ext;
}

const TMailModule kTable{
    &parse,
    &release,
    &messageHeader,
    [](void *message, QByteArray *body, QString *extension, QString *error) {
        return ModuleGuard(error, [&] {
            body->clear();
            extension->clear();
            viewableBody(static_cast<GMimeMessage *>(message), *body, *extension);
            if (extension->isEmpty())
                body->clear();
        });
    },
};

} // namespace

TESSARO_MODULE_ENTRY tessaro_mail_v1()
{
    return &kTable;
}
