#pragma once
// Export filters: write generated pages into other file formats. A filter
// component registers itself with the filter library while it exists, so the
// preview's save dialog offers what the program has created.
//
// The text formats (text, CSV, HTML, RTF, XML, spreadsheet) rebuild lines from
// the page: texts whose tops lie on one line, ordered from left to right.
#include "platform/qr/QRPages.h"
#include "platform/vcl/SysUtils.h"

#include <QFont>
#include <QObject>
#include <QStringList>

class TQRExportFilter : public QObject
{
    Q_OBJECT
public:
    explicit TQRExportFilter(QObject *owner = nullptr);
    ~TQRExportFilter() override;

    // The entry of the save dialog ("CSV Files") and the file ending without a dot.
    virtual QString Description() const = 0;
    virtual QString Extension() const = 0;
    // Writes the pages; throws EInOutError when the file cannot be written.
    virtual void Export(const TQRPageList &pages, const QString &fileName, const QString &title) = 0;
    // "Description (*.ext)".
    QString FilterText() const;
};

// The filters that exist, in the order they were created.
QList<TQRExportFilter *> QRExportFilterLibrary();
// A filter leaves and re-enters the library (the output routes offer PDF filters by choice).
void UnregisterQRExportFilter(TQRExportFilter *filter);
void RegisterQRExportFilter(TQRExportFilter *filter);

class TQRTextFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    QString Description() const override { return QStringLiteral("Text Files"); }
    QString Extension() const override { return QStringLiteral("txt"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

class TQRCSVFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    QChar Separator = QLatin1Char(',');
    QString Description() const override { return QStringLiteral("CSV Files"); }
    QString Extension() const override { return QStringLiteral("csv"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

// One HTML file; each page a box of the paper's size with its texts, lines and pictures.
class TQRHTMLFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    // Set up by the program as the options of the filter; the file always
    // holds all pages, without links between them.
    bool OnePagePerFile = false;
    bool PageLinks = false;
    int FinalPage = 0;
    bool FirstLastLinks = false;
    bool Concatenate = false;
    int ConcatCount = 1;
    QFont LinkFont = QFont(QStringLiteral("Arial"), 12);
    QString Description() const override { return QStringLiteral("HTML Files"); }
    QString Extension() const override { return QStringLiteral("html"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

class TQRRTFFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    QString Description() const override { return QStringLiteral("RTF Files"); }
    QString Extension() const override { return QStringLiteral("rtf"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

// The pages' texts with their positions as XML.
class TQRXMLSFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    QString Description() const override { return QStringLiteral("XML Files"); }
    QString Extension() const override { return QStringLiteral("xml"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

// An Excel workbook (.xlsx): one row per line, one cell per text. Texts that
// are numbers or dates in the report's format go in as numbers and dates with
// a matching number format; bold texts are bold.
class TQRExcelFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    TFormatSettings FormatSettings; // how the report wrote its numbers and dates
    QString Description() const override { return QStringLiteral("Excel Files"); }
    QString Extension() const override { return QStringLiteral("xlsx"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

// Windows metafiles, one per page (base name + "_P" + page number when there
// are several): texts, lines and shapes; pictures are left out.
class TQRWMFFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    bool Enhanced = false; // only the classic format is written
    QString Description() const override { return QStringLiteral("Windows Metafiles"); }
    QString Extension() const override { return QStringLiteral("wmf"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
    // The metafile of one page.
    static QByteArray PageMetafile(const TQRPage &page);
};

class TQRPDFFilter : public TQRExportFilter
{
    Q_OBJECT
public:
    using TQRExportFilter::TQRExportFilter;
    bool CompressionOn = false; // PDF streams are always compressed here
    QString Description() const override { return QStringLiteral("PDF Files"); }
    QString Extension() const override { return QStringLiteral("pdf"); }
    void Export(const TQRPageList &pages, const QString &fileName, const QString &title) override;
};

// The PDF filter of the printable-controls pack: the same PDF output.
class TPsQRPDFFilter : public TQRPDFFilter
{
    Q_OBJECT
public:
    using TQRPDFFilter::TQRPDFFilter;
    QString Description() const override { return QStringLiteral("Adobe PDF Files"); }
};

// One text line of a page, rebuilt from its text items.
struct TQRTextLine
{
    double top = 0;
    QList<const TQRPageItem *> items; // left to right
};
QList<TQRTextLine> QRPageTextLines(const TQRPage &page);
