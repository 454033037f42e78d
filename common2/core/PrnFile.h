#pragma once
// The program's printer: the paper source chosen for a printer is remembered
// per printer and restored when that printer is selected again, the number
// of copies is recorded per printer, and one print job can be sent to a file
// whose name another unit has set beforehand (the PostScript route of the
// report output).
//
// Per-printer settings lie in the key store, HKEY_CURRENT_USER,
// "Software\KVC\Printer\" + printer key name, as decimal strings "Source"
// (the paper source number) and "Copies".
#include "platform/vcl/SysUtils.h"

#include <QPrinter>
#include <QString>
#include <memory>
#include <optional>

class QPainter;

TESSARO_EXCEPTION_CLASS(EPrinter, Exception)

// The print-to-file name: consumed by the next print job. Empty at start and
// at finalisation.
extern QString PrnFileName;

// Fields of a device mode that are marked valid.
constexpr quint32 DM_COPIES = 0x00000100;
constexpr quint32 DM_DEFAULTSOURCE = 0x00000200;

// Paper source numbers as they are stored.
enum : int {
    DMBIN_UPPER = 1,
    DMBIN_ONLYONE = 1,
    DMBIN_LOWER = 2,
    DMBIN_MIDDLE = 3,
    DMBIN_MANUAL = 4,
    DMBIN_ENVELOPE = 5,
    DMBIN_ENVMANUAL = 6,
    DMBIN_AUTO = 7,
    DMBIN_TRACTOR = 8,
    DMBIN_SMALLFMT = 9,
    DMBIN_LARGEFMT = 10,
    DMBIN_LARGECAPACITY = 11,
    DMBIN_CASSETTE = 14,
    DMBIN_FORMSOURCE = 15,
    DMBIN_USER = 256
};

// The settings of one printer as the printer setup hands them over.
struct TDeviceMode
{
    QString deviceName;
    quint32 fields = 0;
    int defaultSource = DMBIN_AUTO;
    int copies = 1;
};

// The stored paper source number and Qt's paper source, both ways. Numbers
// Qt has no name for (the printer's own bins) map to its custom source.
QPrinter::PaperSource PaperSourceFromNumber(int source);
int PaperSourceToNumber(QPrinter::PaperSource source);

// The device name cut to 31 characters, every "\" replaced by "_".
QString PrinterKeyName(const QString &deviceName);
QString PrinterSettingsKey(const QString &deviceName);

class TkvcPrinter
{
public:
    // Works on the given printer (not owned), or on one of its own.
    explicit TkvcPrinter(QPrinter *printer = nullptr);
    ~TkvcPrinter();

    QPrinter *Printer() const { return m_printer; }
    QString DeviceName() const { return m_deviceName; }
    // The current device mode; none when the printer could not take one.
    const std::optional<TDeviceMode> &DeviceMode() const { return m_deviceMode; }

    // Selects a printer. A device mode with a valid default source has that
    // source remembered for its printer; without a device mode the printer's
    // remembered source is restored.
    void SetPrinter(const QString &deviceName, const QString &driver, const QString &port,
                    const TDeviceMode *deviceMode);
    // Sets the copies of the current device mode and records them for the
    // printer; EPrinter when the printer has no device mode.
    void SetNumCopies(int copies);
    // Starts a job on the painter; when a print-to-file name is set, the
    // job's output goes to that file and the name is consumed.
    bool BeginDoc(QPainter &painter);
    // Ends the job; the next job prints to the printer again.
    bool EndDoc(QPainter &painter);

private:
    bool applySource(int source);
    void restoreOutput();

    std::unique_ptr<QPrinter> m_own;
    QPrinter *m_printer = nullptr;
    QString m_deviceName;
    std::optional<TDeviceMode> m_deviceMode;
    bool m_outputRedirected = false;
    QString m_savedOutputFileName;
    QPrinter::OutputFormat m_savedOutputFormat = QPrinter::NativeFormat;
};

// The program's one printer object, made at first use.
TkvcPrinter &Printer();

void InitializePrnFile();
void FinalizePrnFile();
