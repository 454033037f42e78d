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
// failure anywhere leaves the database as it was and is reported.
#include "welding/qualification/u_tuv_cert_def.h"

#include <QDomDocument>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class TDataSet;
class TField;
class TXMLDocClass;
class QWidget;

class TBoundInserts;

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

    TCardXMLImport &m_root;
    bool m_applyOnly;
    QDomDocument m_document;
    std::unique_ptr<TXMLDocClass> m_description;
    QSet<QString> m_testNumbers;
    QHash<QString, int> m_lastKeys;
    // The apply step's inserts while it runs.
    TBoundInserts *m_inserts = nullptr;
};

// Imports the given file, or one the user chooses when the name is empty.
// Without a prepared tree the file is read and the user asked; a prepared
// tree is applied as it stands unless its options hold 4. True, with the
// distinct types of the certificates imported or marked for update in
// `types`, when there is at least one.
bool ImportCertificatesXML(QWidget *owner, const QString &certType, TCardXMLImport *prepared, quint8 options,
                           const QString &fileName, QStringList &types);
