// The e-mail reader fed with damaged forms of small messages: it must
// neither crash nor hang, whatever the parts, charsets and encodings claim.
#include "common/Tf_com_viewer_frame.h"
#include "common/utlDocViewHandler.h"
#include "common/utlEmlViewHandler.h"
#include "support/MutationFuzz.h"

#include <QFile>
#include <gtest/gtest.h>

// The callback checks no results: the test passes when each input is worked through without a
// crash or hang. The first seed nests parts inside parts with several charsets, encodings and an
// attached message; the second is a single encoded HTML body without any boundary.
TEST(EmlFuzz, MessagesOfEveryShape)
{
    const QList<QByteArray> seeds = {
        "From: =?ISO-8859-1?Q?J=F6rg?= <j@example.org>\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?=\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"a\"\r\n\r\n--a\r\nContent-Type: image/png\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n--a\r\nContent-Type: multipart/alternative; "
        "boundary=b\r\n\r\n--b\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n\r\nGr=FC=DFe, a long line that is bro=\r\nken\r\n--b\r\nContent-Type: text/html; "
        "charset=windows-1252\r\n\r\n<p>Preis \x80</p>\r\n--b--\r\n--a\r\nContent-Type: message/rfc822\r\n\r\n"
        "Subject: inner\r\nContent-Type: text/plain\r\n\r\ninner body\r\n--a--\r\n",
        "Content-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "PGh0bWw+PGJvZHk+PGI+SGFsbG88L2I+PC9ib2R5PjwvaHRtbD4=\r\n",
    };
    // The handler is registered before the run and taken out after it, since both calls in the
    // callback look for a handler.
    utlEmlViewHandler_Initialize();
    const int inputs = fuzz::Run(
        seeds, QStringLiteral("eml"),
        [](const QString &file) {
            QString viewable, ext = QStringLiteral("eml");
            if (ViewHandlerGetKnownTypeFile(file, 2, viewable, ext) && !viewable.isEmpty()) {
                QFile f(viewable);
                if (f.open(QIODevice::ReadOnly))
                    DecodeTextFile(f.readAll());
                // Each input may produce a viewable file of its own, so it is removed at once;
                // otherwise they would pile up over the run.
                QFile::remove(viewable);
            }
            // The second way into the reader, taken even when the first one yielded nothing. The
            // handler is released before the next input.
            std::unique_ptr<TkvcDocViewHandler> handler;
            if (CreateViewHandler(file, handler)) {
                QString caption, value;
                handler->GetCaption(caption);
                handler->GetDescription(QStringLiteral("Content-Type"), QStringLiteral("boundary"), value);
            }
        },
        {}, true);
    utlEmlViewHandler_Finalize();
    // More inputs than the two seeds means that damaged forms were really tried.
    EXPECT_GT(inputs, int(seeds.size()));
}
