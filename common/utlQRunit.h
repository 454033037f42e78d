#pragma once
// The base of the report windows: a window holding a report and its bands,
// created in German and switched to the language of the print.
#include "platform/qr/QRControls.h"
#include "platform/widgets/Forms.h"

#include <QPointer>

class TQuickRep;
class TQRImage;

class TkvcForm4QReport : public TForm
{
    Q_OBJECT
public:
    explicit TkvcForm4QReport(QWidget *parent = nullptr);

    // The first report the window owns (found once the window has its components).
    TQuickRep *MainReport();
    TQRImage *LogoImage() const { return m_logo; }
    quint16 ReportLanguage() const { return m_language; }

    virtual void SetReportLanguage(quint16 language);
    // With an image: loads that logo; without: the company logo into every image of the window.
    void AssignLogos(TQRImage *image, const QString &reportName, int whichLogo);

private:
    QPointer<TQuickRep> m_mainReport;
    QPointer<TQRImage> m_logo;
    quint16 m_language = 7;
};
