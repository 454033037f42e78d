#pragma once
// Imports welders' certificates from files in the `vorlane` XML format: reads
// the companies, welders and certificates of a file into the import tree,
// matches them with the database, lets the user choose in the import dialog
// what is written, and then inserts the chosen new records (companies,
// welders, certificates with their test pieces, ranges and prolongations)
// and updates the chosen existing ones.
//
// What element goes into which column is carried by the persistent fields
// of the description queries below (never opened), read by the generic XML
// import routines. The whole apply step runs in one write transaction: a
// failure anywhere leaves the database as it was and is reported in one plain
// message that says what was refused, where (welder, test number, line), and
// that nothing was imported.
//
// A welder of the file is matched on his surname (which he must have), first
// name and birth date where the file gives them; when more than one welder of
// the company matches, or the file gives only the surname of one, the node is
// ambiguous and waits for the user's choice. References to materials and
// filler metals are stored only where the master data has the row; the
// others are stored empty and listed in the dialog before anything is written.
#include "comXML/utlXMLImport.h"
#include "welding/qualification/u_tuv_cert_def.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <vector>

class TDataSet;
class TField;
class TXMLDocClass;
class QWidget;

class TBoundInserts;
class IKvcProgress;

class Tm_qs_xml_cert_dm : public QObject
{
    Q_OBJECT
public:
    Tm_qs_xml_cert_dm(QObject *owner, TCardXMLImport &root, bool applyOnly);
    ~Tm_qs_xml_cert_dm() override;

    // Asks for a file (the last one used is offered) and imports it.
    void SelectAndImport();
    // Reads the file into the tree, asks the user and applies the choice (or,
    // in apply mode, applies the tree as it stands). False when nothing was
    // applied: no readable file, no companies, Cancel, or a failure.
    bool ImportFile(const QString &fileName);

    // The descriptions: their persistent fields name column, element and role.
    TDataSet *wqry_organization = nullptr;
    TDataSet *wqry_person = nullptr;
    TDataSet *wqry_certificate287 = nullptr;
    TDataSet *wqry_testvalues = nullptr;
    TDataSet *wqry_qualifiedrange = nullptr;
    TDataSet *wqry_prolongationemployer = nullptr;
    TDataSet *wqry_prolongationauthority = nullptr;
    // Master data the format can describe; the reader does not use them.
    TDataSet *wqry_qs_stoff = nullptr;
    TDataSet *wqry_qs_szw = nullptr;
    TDataSet *wqry_qs_gas = nullptr;
    TDataSet *wqry_qs_pulvr = nullptr;
    TDataSet *wqry_qs_blatt = nullptr;

    // The window that owns the dialog (the main window when none is set).
    QWidget *DialogOwner = nullptr;

private:
    void readCompany(const QDomElement &organization);
    void readWelder(TCardFirm &company, const QDomElement &person);
    void readCertificate(TCardWelder &welder, const QDomElement &certificate);
    void apply();
    void applyCompany(TCardFirm &company);
    void applyWelder(TCardFirm &company, TCardWelder &welder);
    void applyCertificate(TCardWelder &welder, TCardCertificate &certificate);
    // A test number no certificate has yet (the file's own, or it with "_1", "_2", ...).
    QString uniqueTestNumber(const QString &number);
    // The next key of a table during the apply step, and the key table brought up to them.
    int nextKey(const QString &table);
    void storeLastKeys();
    // The value source of every insert: widths, dimensions and references to
    // master data are checked; further answers may come from `more`.
    TXMLTypedValueSource checked(const TXMLTypedValueSource &more = {});
    // Whether the master data has the row (table 0 materials, 1 filler metals).
    bool masterRowExists(int table, qint64 key);
    void listDroppedReferences(const TCardWelder &welder, const TCardCertificate &certificate);
    // The message of a refused file: what, where, and that nothing was imported.
    QString failureMessage(const QString &what, const QDomElement &where) const;
    // One certificate read or written: the progress moves on.
    void step();
    void startProgress();
    // The shared lookups that show what the import wrote are read again.
    void refreshLookups();

    TCardXMLImport &m_root;
    bool m_applyOnly;
    QDomDocument m_document;
    std::unique_ptr<TXMLDocClass> m_description;
    QSet<QString> m_testNumbers;
    QHash<QString, int> m_lastKeys;
    // The apply step's inserts while it runs.
    TBoundInserts *m_inserts = nullptr;
    QString m_fileName;
    // Where the import is, for the message of a refused value.
    QString m_atWelder, m_atCertificate;
    QDomElement m_atElement;
    // The keys of the master data (materials, filler metals), read once.
    QSet<qint64> m_masterKeys[2];
    bool m_masterKeysRead[2] = {false, false};
    // The fields that refer to master data, with their place in the list of references.
    QHash<const TField *, int> m_references;
    std::vector<const TField *> m_referenceFields; // the same, in the descriptions' order
    // The columns of a range's bounds.
    const TField *m_rangeBounds[4] = {};
    std::unique_ptr<IKvcProgress> m_progress;
    int m_steps = 0, m_done = 0;
};

// Imports the given file, or one the user chooses when the name is empty.
// Without a prepared tree the file is read and the user asked; a prepared
// tree is applied as it stands unless its options hold 4. True, with the
// distinct types of the certificates imported or marked for update in
// `types`, when there is at least one.
bool ImportCertificatesXML(QWidget *owner, const QString &certType, TCardXMLImport *prepared, quint8 options,
                           const QString &fileName, QStringList &types);
