/*
 * Rewrites a PDF held in memory as an encrypted copy through qpdf. The bytes are parsed, the
 * producer is put into the document's information, a throwaway owner password is drawn and the
 * result is written to a memory buffer. Standard exceptions raised on the way become EInOutError
 * inside the ModuleGuard call.
 */
#include "modules/pdfcrypt/PdfCryptModule.h"

#include "modules/ModuleGuard.h"

#include <QRandomGenerator>
#include <algorithm>
#include <iterator>
#include <memory>

// The current pointer API of qpdf, without its transition warnings.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

QString randomPassword()
{
    // Eight words of 32 bits give 256 random bits, written as 64 hex digits.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    QByteArray raw(reinterpret_cast<const char *>(words), sizeof words);
    const QString password = QString::fromLatin1(raw.toHex());
    raw.fill('\0');
    std::fill(std::begin(words), std::end(words), 0u);
    return password;
}

QByteArray encrypt(const QByteArray &pdf, const QString &producer)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        // qpdf reads from these bytes without copying them, so pdf must outlive doc.
        doc.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = doc.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // A file without an information dictionary gets a new one, made indirect as the trailer
        // entry requires.
        if (!info.isDictionary()) {
            info = doc.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        if (!producer.isEmpty())
            info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(producer.toStdString()));
        QString owner = randomPassword();
        QByteArray ownerBytes = owner.toLatin1();
        QPDFWriter writer(doc);
        writer.setOutputMemory();
        writer.setStaticID(false);
        // Of the six flags only the first, access for accessibility tools, is granted; extracting,
        // assembling, annotating, form filling and other changes are refused. Printing is allowed
        // in full quality, and metadata is encrypted too.
        writer.setR6EncryptionParameters("", ownerBytes.constData(), true, false, false, false, false, false,
                                         qpdf_r3p_full, true);
        writer.write();
        ownerBytes.fill('\0');
        owner.fill(QLatin1Char('\0'));
        // Available only after write(), and owned by the caller from then on.
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception &e) {
        throw EInOutError(QStringLiteral("Cannot encrypt the PDF file: %1").arg(QString::fromUtf8(e.what())));
    }
}

int encryptPrintOnly(const QByteArray &pdf, const QString &producer, QByteArray *encrypted, QString *message)
{
    return ModuleGuard(message, [&] { *encrypted = encrypt(pdf, producer); });
}

const TPdfCryptModule kTable{&encryptPrintOnly};

} // namespace

TESSARO_MODULE_ENTRY tessaro_pdfcrypt_v1()
{
    return &kTable;
}
