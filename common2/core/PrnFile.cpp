/*
 * Keeps the state of the selected printer and carries out print jobs on a QPrinter. SetPrinter
 * comes first: it fills the device mode that SetNumCopies needs, and it saves or reloads the paper
 * source in the key store. BeginDoc and EndDoc bracket a job, and the global file name redirects
 * just one of them. The printer's former output settings come back through restoreOutput, which
 * several paths call.
 */
#include "common2/core/PrnFile.h"

#include "platform/win/KeyStore.h"

#include <QPainter>
#include <QPrinterInfo>

QString PrnFileName;

namespace {

std::unique_ptr<TkvcPrinter> g_printer;

struct SourcePair
{
    int number;
    QPrinter::PaperSource source;
};
const SourcePair kSources[] = {
    {DMBIN_ONLYONE, QPrinter::OnlyOne},
    {DMBIN_LOWER, QPrinter::Lower},
    {DMBIN_MIDDLE, QPrinter::Middle},
    {DMBIN_MANUAL, QPrinter::Manual},
    {DMBIN_ENVELOPE, QPrinter::Envelope},
    {DMBIN_ENVMANUAL, QPrinter::EnvelopeManual},
    {DMBIN_AUTO, QPrinter::Auto},
    {DMBIN_TRACTOR, QPrinter::Tractor},
    {DMBIN_SMALLFMT, QPrinter::SmallFormat},
    {DMBIN_LARGEFMT, QPrinter::LargeFormat},
    {DMBIN_LARGECAPACITY, QPrinter::LargeCapacity},
    {DMBIN_CASSETTE, QPrinter::Cassette},
    {DMBIN_FORMSOURCE, QPrinter::FormSource},
};

const QString kSource = QStringLiteral("Source");
const QString kCopies = QStringLiteral("Copies");

} // namespace

// Bins missing from the table lose their number here: 260 becomes CustomSource, which
// PaperSourceToNumber turns into 256. SetPrinter therefore keeps the raw number in the device
// mode.
QPrinter::PaperSource PaperSourceFromNumber(int source)
{
    for (const SourcePair &p : kSources)
        if (p.number == source)
            return p.source;
    return QPrinter::CustomSource;
}

int PaperSourceToNumber(QPrinter::PaperSource source)
{
    for (const SourcePair &p : kSources)
        if (p.source == source)
            return p.number;
    return DMBIN_USER;
}

QString PrinterKeyName(const QString &deviceName)
{
    // A backslash would split the name into nested keys. Names that agree in their first 31
    // characters share one key.
    return deviceName.left(31).replace(QLatin1Char('\\'), QLatin1Char('_'));
}

QString PrinterSettingsKey(const QString &deviceName)
{
    return QStringLiteral("Software\\KVC\\Printer\\") + PrinterKeyName(deviceName);
}

TkvcPrinter::TkvcPrinter(QPrinter *printer)
{
    // A printer passed in must outlive this object, since the destructor may still restore its
    // output settings.
    if (!printer) {
        m_own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = m_own.get();
    }
    m_printer = printer;
    m_deviceName = printer->printerName();
}

TkvcPrinter::~TkvcPrinter()
{
    restoreOutput();
}

bool TkvcPrinter::applySource(int source)
{
    const QPrinter::PaperSource wanted = PaperSourceFromNumber(source);
    m_printer->setPaperSource(wanted);
    // The setter returns nothing, so reading the value back shows whether the printer took the
    // source.
    return m_printer->paperSource() == wanted;
}

void TkvcPrinter::SetPrinter(const QString &deviceName, const QString &, const QString &, const TDeviceMode *deviceMode)
{
    // The source chosen in the printer setup is remembered for its printer.
    if (deviceMode && (deviceMode->fields & DM_DEFAULTSOURCE))
        KeyStore::WriteString(TRegRoot::CurrentUser, PrinterSettingsKey(deviceMode->deviceName), kSource,
                              QString::number(deviceMode->defaultSource));

    m_deviceName = deviceName;
    if (!QPrinterInfo::printerInfo(deviceName).isNull())
        m_printer->setPrinterName(deviceName);

    if (deviceMode) {
        m_deviceMode = *deviceMode;
        if (deviceMode->fields & DM_DEFAULTSOURCE)
            applySource(deviceMode->defaultSource);
        if (deviceMode->fields & DM_COPIES)
            m_printer->setCopyCount(deviceMode->copies);
        return;
    }

    // A new device mode for the printer, with its remembered source.
    TDeviceMode mode;
    mode.deviceName = deviceName;
    mode.fields = DM_DEFAULTSOURCE | DM_COPIES;
    mode.defaultSource = PaperSourceToNumber(m_printer->paperSource());
    mode.copies = m_printer->copyCount();
    m_deviceMode = mode;
    QString text;
    int saved = 0;
    // Without a stored, numeric and different source, the mode built above stands. With 7 current
    // and 2 stored, Lower is tried.
    if (KeyStore::ReadString(TRegRoot::CurrentUser, PrinterSettingsKey(deviceName), kSource, text)
        && TryStrToInt(text, saved) && saved != mode.defaultSource) {
        mode.defaultSource = saved;
        mode.fields |= DM_DEFAULTSOURCE;
        if (applySource(saved))
            m_deviceMode = mode;
        else
            m_deviceMode.reset();
    }
}

void TkvcPrinter::SetNumCopies(int copies)
{
    if (!m_deviceMode)
        throw EPrinter(QStringLiteral("Operation auf ausgewähltem Drucker nicht verfügbar"));
    m_deviceMode->copies = copies;
    m_deviceMode->fields |= DM_COPIES;
    m_printer->setCopyCount(copies);
    KeyStore::WriteString(TRegRoot::CurrentUser, PrinterSettingsKey(m_deviceName), kCopies, QString::number(copies));
}

void TkvcPrinter::restoreOutput()
{
    if (!m_outputRedirected)
        return;
    // Clearing the flag makes repeated calls harmless.
    m_outputRedirected = false;
    m_printer->setOutputFileName(m_savedOutputFileName);
    // The format comes after the name because setOutputFileName can change it, for example to PDF
    // for a name ending in ".pdf".
    if (m_printer->outputFormat() != m_savedOutputFormat)
        m_printer->setOutputFormat(m_savedOutputFormat);
}

bool TkvcPrinter::BeginDoc(QPainter &painter)
{
    // If the last job never reached EndDoc, its file name would otherwise be saved below as the
    // printer's own.
    restoreOutput();
    const bool toFile = !PrnFileName.isEmpty();
    if (toFile) {
        m_savedOutputFileName = m_printer->outputFileName();
        m_savedOutputFormat = m_printer->outputFormat();
        m_outputRedirected = true;
        m_printer->setOutputFileName(PrnFileName);
    }
    const bool started = painter.begin(m_printer);
    // The name belongs to this one job, whether or not it could start.
    if (toFile)
        PrnFileName.clear();
    if (!started)
        restoreOutput();
    return started;
}

bool TkvcPrinter::EndDoc(QPainter &painter)
{
    // An inactive painter counts as success. The job ends before the output settings change, as Qt
    // expects them to stay fixed while printing.
    const bool ok = !painter.isActive() || painter.end();
    restoreOutput();
    return ok;
}

TkvcPrinter &Printer()
{
    if (!g_printer)
        g_printer = std::make_unique<TkvcPrinter>();
    return *g_printer;
}

void InitializePrnFile()
{
    PrnFileName.clear();
}

void FinalizePrnFile()
{
    PrnFileName.clear();
    // References obtained from Printer() dangle after this; a later call would create a new
    // object.
    g_printer.reset();
}
