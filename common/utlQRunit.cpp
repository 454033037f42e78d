/*
 * A report window looks up its report on first use, translates its components from the language it
 * shows into another, and passes its images to the logo loader. The language last set is kept as
 * the source of the next translation, so switches can follow one another.
 */
#include "common/utlQRunit.h"

#include "common/utlStdReport.h"
#include "common/utlTranslReport.h"
#include "common2/core/utlLocalize.h"
#include "platform/qr/QRControls.h"
#include "platform/qr/QRReport.h"
#include "platform/vcl/Classes.h"

TkvcForm4QReport::TkvcForm4QReport(QWidget *parent) : TForm(parent) {}

TQuickRep *TkvcForm4QReport::MainReport()
{
    if (!m_mainReport) {
        TQuickRep *rep = nullptr;
        if (FindQuickRep(this, rep))
            m_mainReport = rep;
    }
    return m_mainReport;
}

void TkvcForm4QReport::SetReportLanguage(quint16 language)
{
    if (language == m_language)
        return;
    // A stored 0 counts as 7 here: going from 0 to 9 translates from 7 to 9.
    const quint16 old = m_language == 0 ? 7 : m_language;
    IKvcTranslator *translator = nullptr;
    if (GetTranslator(translator) && translator)
        translator->TranslateComponent(this, language, old, 0);
    if (language == 9)
        SwitchReportLabels(this, {}, 0);
    m_language = language;
}

void TkvcForm4QReport::AssignLogos(TQRImage *image, const QString &reportName, int whichLogo)
{
    // The name falls back from the argument to the object name, then to the class name.
    QString name = reportName;
    if (name.isEmpty())
        name = objectName();
    if (name.isEmpty())
        name = ClassNameOf(this);
    if (image) {
        m_logo = image;
        SetReportLogo(image, name, whichLogo);
        return;
    }
    for (TQRImage *each : findChildren<TQRImage *>())
        SetReportLogo(each, name, 1);
}
