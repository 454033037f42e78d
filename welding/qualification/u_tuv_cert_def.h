#pragma once
// The tree a certificate import reads a file into: companies, their welders
// and the welders' certificates, each marked with what the database already
// holds and with the action the user chose for it; the default actions, the
// two-byte summary of the whole tree, and the rules by which a double click
// in the import dialog switches an action.
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <vector>

// State bits (the same for all three node kinds).
enum : quint8 {
    cstFound = 1,      // found in the database
    cstNew = 2,        // not found
    cstInserted = 4,   // inserted by this import
    cstExists = 8,     // exists and may be updated
    cstUpdated = 16,   // updated by this import
    cstNoCompany = 32, // company "ohne Angabe" (companies only)
    cstOtherType = 64, // certificate of another type than the requested one
    cstAmbiguous = 128, // welders only: the file does not tell which welder of the company is meant
};
// Why a welder is ambiguous.
enum : quint8 {
    cwdNone = 0,
    cwdSeveral = 1,     // more than one welder of the company matches
    cwdSurnameOnly = 2, // a welder of the company has the surname, and the file gives nothing more
    cwdNoSurname = 3,   // the file gives no surname: the welder cannot be matched or written
};
// Actions.
enum : quint8 { cacNothing = 0, cacNoCompany = 1, cacInsert = 2, cacUpdate = 4 };
// Root options.
enum : quint8 { ciNoImportIntoNewCompany = 1, ciNoImportBelowNoCompany = 2, ciShowDialogForPrepared = 4 };
// Found flags of the root.
enum : quint8 { cffCompany = 1, cffNoCompany = 2, cffWelder = 4, cffCertificate = 16 };

struct TCardCertificate
{
    quint8 state = 0;
    int zeugnis_id = 0;
    QString testNumber;
    QString standard;
    QString certType;
    QDomElement element;
    quint8 action = cacNothing;
};

struct TCardWelder
{
    quint8 state = 0;
    QString name;
    int schweisser_id = 0;
    QDomElement element;
    std::vector<TCardCertificate> certificates;
    quint8 action = cacNothing;
    // With cstAmbiguous: why, and how many welders of the company match.
    quint8 doubt = cwdNone;
    int candidates = 0;
};

struct TCardFirm
{
    quint8 state = 0;
    QString name;
    int firma_id = 0;
    QDomElement element;
    std::vector<TCardWelder> welders;
    quint8 action = cacNothing;
};

struct TCardXMLImport
{
    quint8 options = 0;
    quint8 found = 0;
    quint8 summary[2] = {0, 0};
    QString requestedType;
    std::vector<TCardFirm> companies;
    QStringList importedTypes;
    bool companyInserted = false;
    bool welderInserted = false;
    // The references of the file to master data that the database does not
    // have, one line each ("P-100 (Maier Jörg): Werkstoff 17"): stored empty.
    QStringList droppedReferences;
};

// Derived states: new and not yet inserted; exists and not yet updated.
inline bool IsToInsert(quint8 state)
{
    return (state & 6) == cstNew;
}
inline bool IsToUpdate(quint8 state)
{
    return (state & 24) == cstExists;
}

void InitImportActions(TCardXMLImport &root);
void GetImportSummary(const TCardXMLImport &root, quint8 summary[2]);
void AddImportedCertType(TCardXMLImport &root, const TCardCertificate &certificate);

// Whether the options let a new welder or certificate under this company be chosen.
bool MayInsertBelow(quint8 options, const TCardFirm &company);
// The double-click rules: switch the node's action; True when the node was
// reached. What is written stays whole: a company or welder that is not to
// be inserted takes the inserts below it along, and a certificate or welder
// chosen below a new one that is not chosen chooses it too. A welder without
// a surname cannot be chosen, nor his certificates.
bool ToggleCompanyAction(quint8 options, TCardFirm &company);
bool ToggleWelderAction(quint8 options, TCardFirm &company, TCardWelder &welder);
bool ToggleCertificateAction(quint8 options, TCardFirm &company, TCardWelder &welder, TCardCertificate &certificate);

// The import button's caption and whether it is enabled, from the summary's
// second byte and whether one of the option boxes is ticked.
QString ImportButtonCaption(quint8 chosen, bool optionTicked);
bool ImportButtonEnabled(quint8 chosen, bool optionTicked);
