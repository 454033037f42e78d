#pragma once
// The print of one WPS with its passes on A4 portrait in the layout of
// EN ISO 15609-1 ("Bericht Schweißanweisung"), German or English. The design
// texts are German; for an English print the captions of the labels are
// replaced from a table of English texts keyed by the labels' tags.
//
// The company's own layout (r_tz_wps_kavlin) is this layout with the title
// block set lower, the second material, cladding and second diameter in the
// title and the values of pulsed and weaving welding in the summary; it
// derives from this class and switches those parts on.
//
// The report's query of the WPS gets its condition on the WPS id put in
// place before every run (a print from the preview runs the report again),
// never added to what an earlier run left.
#include "common/utlQRunit.h"

#include <QString>
#include <QVariant>
#include <span>

class QWidget;
class TQuickRep;
class TQRBand;
class TQRImage;
class TQRLabel;
class TQRRichText;
class TmmADOQuery;

// One English caption of a labelled design text.
struct TrecTransl
{
    int Tag;
    const char *Text; // nullptr: the caption becomes empty
};

class Trpt_tz_wps_iso15609_1 : public TkvcForm4QReport
{
    Q_OBJECT
public:
    Trpt_tz_wps_iso15609_1();

    // The WPS to print and the report's language text ("DE" or "EN").
    int WpsId = 0;
    QString LanguageText = QStringLiteral("DE");
    quint16 Language() const { return m_lang; }
    bool OwnLayout() const { return m_own; }

    // English labels for language 9 (from the caption table); any other
    // language keeps the German design.
    void SetReportLanguage(quint16 language) override;
    // The caption table's text of a tag; false when the tag has no entry.
    bool FindTagText(int tag, QString &text) const;
    virtual std::span<const TrecTransl> CaptionTable() const;

    // The statement the WPS query starts every run from.
    static QString BaseWpsSql(bool ownLayout);

    TQuickRep *qrpt_WPS = nullptr;
    TmmADOQuery *qry_wps = nullptr;
    TmmADOQuery *folgen_QE = nullptr;
    TQRBand *TitleBand = nullptr;
    TQRBand *DetailBand = nullptr;
    TQRBand *SummaryBand = nullptr;
    TQRImage *QRImage1 = nullptr;  // the logo
    TQRImage *QRImage_1 = nullptr; // joint design
    TQRImage *QRImage_2 = nullptr; // welding sequences (build-up)

    // A value label of the report by its name (nullptr when there is none).
    TQRLabel *Value(const QString &name) const;

protected:
    explicit Trpt_tz_wps_iso15609_1(bool ownLayout);

private:
    void build();
    void buildTitle();
    void buildDetail();
    void buildSummary();
    void beforePrint();
    void printTitle();
    void printDetail();
    void printSummary();
    QString passesSql(const QString &select, const QString &more = QString()) const;
    QString distinctPassTexts(const QString &column) const;
    QString translated(const QString &term, const char *category) const;

    bool m_own = false;
    quint16 m_lang = 7;
    quint8 m_shapeChoice = 0;
    TQRRichText *m_otherInfo = nullptr;
};

// The report while it runs (BeginReport to EndReport).
extern QObject *rpt_tz_wps_iso15609_1;

// Prints the WPS in the ISO layout: language "EN" English, else German. The
// sketch ids name the joint design (kv.qs_skblb) and the build-up
// (kv.qs_sklageblb) pictures; an id without a picture prints nothing there.
void PrintWpsIso15609_1(QWidget *owner, int wpsId, const QVariant &sketchId, const QVariant &buildUpId,
                        const QString &language);

// The steps both prints share between BeginReport and the output: language
// text, sketch pictures and WPS id.
void FillWpsReport(Trpt_tz_wps_iso15609_1 *report, const QVariant &sketchId, const QVariant &buildUpId,
                   const QString &language, int wpsId);
