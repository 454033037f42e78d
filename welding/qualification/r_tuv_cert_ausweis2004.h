#pragma once
// The welder's card: his name, birth and number, the company logo, the
// legend of the standard and a grid of his currently valid test pieces, the
// one running out first at the top, twelve to a card page; a welder with more
// gets further card pages, numbered "page n of m".
#include "platform/widgets/Forms.h"

#include <QStringList>
#include <memory>
#include <optional>

class TDataSet;
class TkvcQRGrid;
class TmmADOQuery;
class TQRBand;
class TQRImage;
class TQRLabel;
class TQuickRep;
class Tw_tuv_cert_personal_form;

class Tcert_ausweis2004_Rep : public TForm
{
    Q_OBJECT
public:
    Tcert_ausweis2004_Rep();
    ~Tcert_ausweis2004_Rep() override;

    // Loads the logo, the welder and his valid test pieces (types: none or
    // empty for every type) on the given day.
    void Fill(int schweisserId, const std::optional<QStringList> &types, const QDate &today);
    // The card pages the rows need (set before the report prints).
    int CardPages() const { return m_cardPages; }

    TQuickRep *cert_ausweis2004_QRep = nullptr;
    TQRBand *DetailBand1 = nullptr;
    TDataSet *mt_pages = nullptr;
    TmmADOQuery *person_QE = nullptr;
    TmmADOQuery *cert_QE = nullptr;
    TkvcQRGrid *rg_ausweis = nullptr;
    TQRImage *QRImage_Logo = nullptr;
    TQRLabel *qrl_name_value = nullptr;
    TQRLabel *qrl_geburtsdatum = nullptr;
    TQRLabel *qrl_geburtsort = nullptr;
    TQRLabel *qrl_schweisser_nr = nullptr;
    TQRLabel *qrl_page = nullptr;
    TQRLabel *qrl_no_cert = nullptr;

private:
    void preparePages();
    void printCell(int x, int y, TkvcQRGrid *grid);

    int m_cardPages = 0;
    int m_highestPage = 0;
    quint8 m_shapeChoice = 0;
};

// The report while it runs (BeginReport to EndReport).
extern QObject *cert_ausweis2004_Rep;

// Previews the card of one welder with his valid certificates of the given
// types (none: every type).
void PrintAusweis2004(Tw_tuv_cert_personal_form *form, int schweisserId, const std::optional<QStringList> &types);
