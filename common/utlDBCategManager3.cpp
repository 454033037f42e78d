/*
 * Supplies category controls with the rows of a category table, finds values and display texts in
 * them, and adds new terms. A control's dataset goes through CreateLookupDataSet,
 * OpenLookupDataSet and ReleaseLookupDataSet in that order; opening it reads category, language
 * and sort field from the control and runs the SELECT made by BuildCategorySelect. The columns of
 * that SELECT determine what DisplayTextOfRow and RowMatches can read, so these must be changed
 * together. AddTerm writes to the table and then has CategoryChanged refresh the attached controls
 * that show the category. The request flags choose between code, term and translated text
 * throughout.
 */
#include "common/utlDBCategManager3.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/kvcDBFramework.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"

QString TDBCategManager3::CategTableOf(QObject *control)
{
    TkvcDBFramework *db = nullptr;
    if (GetKvcDBFramework(db, control) && db)
        return db->CategTableName();
    return QString();
}

QString TDBCategManager3::TableOfCategory(QObject *control, const QString &category)
{
    TkvcCategoryProperties props;
    if (GetCategoryProperties(category, control, props) && !props.TableName.isEmpty())
        return props.TableName;
    return CategTableOf(control);
}

QString TDBCategManager3::DisplayTextOfRow(TDataSet *dataSet, const QString &language)
{
    // A column named uebersetzung decides alone, even when it is empty; the fallbacks below serve
    // the joined SELECT, which lacks that column. For the language "EN" they are tried in the
    // order UEN, Ude, begriff.
    if (TField *f = dataSet->FindField(QStringLiteral("uebersetzung")))
        return f->AsString();
    QString text;
    if (TField *f = dataSet->FindField(QStringLiteral("U") + language))
        text = f->AsString();
    if (text.isEmpty())
        if (TField *f = dataSet->FindField(QStringLiteral("Ude")))
            text = f->AsString();
    if (text.isEmpty())
        if (TField *f = dataSet->FindField(QStringLiteral("begriff")))
            text = f->AsString();
    return text;
}

bool TDBCategManager3::RowMatches(TDataSet *dataSet, const QString &language, const QString &value, quint16 flags)
{
    // The code takes precedence over the translation when both are requested. A row without a code
    // column, or with a null code, does not match, not even an empty value.
    if (flags & (crfShowNumber | crfSearchByCode)) {
        TField *code = dataSet->FindField(QStringLiteral("code"));
        return code && !code->IsNull() && code->AsString() == value;
    }
    if (flags & crfTranslate)
        return DisplayTextOfRow(dataSet, language) == value;
    const QString term = dataSet->FieldByName(QStringLiteral("begriff"))->AsString();
    if (IsGermanLanguage(language))
        return term == value;
    // In other languages the value may be the translated text or the German term, so a stored term
    // is found as well as a displayed one.
    return DisplayTextOfRow(dataSet, language) == value || term == value;
}

bool TDBCategManager3::CreateLookupDataSet(QObject *control, TDataSet *&dataSet)
{
    dataSet = nullptr;
    // A failed creation is recognised by the pointer still being null, and the control is then not
    // attached. After success, ReleaseLookupDataSet has to undo both the attaching and the
    // creation.
    GetStdQuery(dataSet, gqoNew, control, control);
    if (!dataSet)
        return false;
    dataSet->setObjectName(QStringLiteral("dscm4") + (control ? control->objectName() : QString()));
    AttachControl(control);
    return true;
}

void TDBCategManager3::ReleaseLookupDataSet(QObject *control, TDataSet *dataSet)
{
    // The dataset is deleted here, so the caller's pointer is invalid afterwards.
    DetachControl(control);
    delete dataSet;
}

QString TDBCategManager3::BuildCategorySelect(QObject *control, TDataSet *, const QString &category,
                                              const QString &language, const QString &sortField, quint16 flags,
                                              bool withTypedValues)
{
    const QString t = TableOfCategory(control, category);
    const QString cat = SQLStr(category, true, control);
    const QString lang = SQLStr(language, true, control);
    // Decimal requests read the German rows only, whatever the language, and come without an ORDER
    // BY; the sort field is not used.
    if (flags & crfDecimal)
        return QStringLiteral("SELECT begriff,sprache,kategorie,sort_nr FROM ") + t
               + QStringLiteral(" WHERE sprache='DE'") + QStringLiteral(" AND kategorie=") + cat;
    // Each of these four flags needs the code column. In German they also rule out the typed
    // values, which have no code and are looked at only in the other branch.
    const bool withCode = flags & (crfShowNumber | crfCodeFirst | crfCodeAfterSort | crfUseNumbers);
    if (IsGermanLanguage(language)) {
        QString columns;
        if (withCode) {
            columns = QStringLiteral("SELECT code,begriff,sprache,kategorie,uebersetzung,sort_nr");
        } else {
            QStringList typed;
            if (withTypedValues)
                if (auto *tv = dynamic_cast<IKvcTypedValues *>(control))
                    typed = tv->GetTypedValues();
            // Typed values are put in front of the table's rows as one SELECT each, joined by
            // UNION ALL. The column typed tells them apart: 1 for a typed value, 0 for a row of
            // the table.
            if (!typed.isEmpty()) {
                TkvcDBFramework *db = nullptr;
                // Oracle traditionally demands a FROM clause even for constants, which the one-row
                // table DUAL satisfies.
                const bool oracle = GetKvcDBFramework(db, control) && db
                                    && (db->DatabaseVendor() == dvOracle || db->DatabaseVendor() == dvOracle8);
                QString sql;
                for (const QString &line : typed) {
                    // Only the first "=" divides the line: "A=x=y" gives the term "A" and the text
                    // "x=y". Without one the whole line is the term and the text stays empty.
                    const qsizetype eq = line.indexOf(QLatin1Char('='));
                    const QString term = eq < 0 ? line : line.left(eq);
                    const QString text = eq < 0 ? QString() : line.mid(eq + 1);
                    // All four values go into one arg call, which replaces them in a single pass;
                    // with chained calls, a "%2" inside a term would be taken for a placeholder.
                    // The trailing UNION ALL relies on the table's SELECT following the loop.
                    sql += QStringLiteral("SELECT %1 AS begriff,'DE' AS sprache,%2 AS kategorie,%3 AS uebersetzung,"
                                          "1 AS sort_nr,1 AS typed%4\r\nUNION ALL\r\n")
                               .arg(SQLStr(term, true, control), SQLStr(category, true, control),
                                    SQLStr(text, true, control), oracle ? QStringLiteral(" FROM DUAL") : QString());
                }
                sql += QStringLiteral("SELECT begriff,sprache,kategorie,uebersetzung,sort_nr,0 AS typed")
                       + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE sprache=") + lang
                       + QStringLiteral(" AND kategorie=") + cat;
                // The union is sorted by column position, so these numbers must follow any change
                // in the column order above: begriff is 1, uebersetzung 4, sort_nr 5. Another sort
                // field leaves the result unsorted.
                if (sortField.compare(QStringLiteral("uebersetzung"), Qt::CaseInsensitive) == 0)
                    sql += QStringLiteral(" ORDER BY 4");
                else if (sortField.compare(QStringLiteral("begriff"), Qt::CaseInsensitive) == 0)
                    sql += QStringLiteral(" ORDER BY 1");
                else if (sortField.compare(QStringLiteral("sort_nr"), Qt::CaseInsensitive) == 0)
                    sql += QStringLiteral(" ORDER BY 5");
                return sql;
            }
            columns = QStringLiteral("SELECT begriff,sprache,kategorie,uebersetzung,sort_nr");
        }
        // Here sortField goes into the text as it is and has to name a column; unlike in the typed
        // branch, an empty one would leave ORDER BY without its operand.
        return columns + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE sprache=") + lang
               + QStringLiteral(" AND kategorie=") + cat + QStringLiteral(" ORDER BY ") + sortField;
    }
    // The German rows lead and the wanted language is joined to them under the alias EN, whichever
    // language it is. Its condition stands in the ON clause, because in the WHERE clause it would
    // drop the terms without a translation. Such terms come with a null U column, and
    // DisplayTextOfRow falls back to Ude.
    return (withCode ? QStringLiteral("SELECT DE.code,") : QStringLiteral("SELECT "))
           + QStringLiteral("DE.begriff,DE.sprache,DE.kategorie") + QStringLiteral(",EN.uebersetzung AS U") + language
           + QStringLiteral(",DE.uebersetzung AS Ude") + QStringLiteral(",DE.sort_nr") + QStringLiteral(" FROM ") + t
           + QStringLiteral(" DE") + QStringLiteral(" LEFT OUTER JOIN ") + t + QStringLiteral(" EN")
           + QStringLiteral(" ON (DE.kategorie=EN.kategorie AND DE.begriff=EN.begriff AND EN.sprache=") + lang
           + QStringLiteral(")") + QStringLiteral(" WHERE DE.sprache='DE'") + QStringLiteral(" AND DE.kategorie=") + cat
           + QStringLiteral(" ORDER BY DE.") + sortField;
}

bool TDBCategManager3::OpenLookupDataSet(QObject *control, TDataSet *dataSet, quint16 flags)
{
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    if (!c || !dataSet)
        return false;
    if (flags & crfCloseFirst)
        dataSet->Close();
    QString category, language, sortField;
    c->GetCategory(category);
    c->GetLanguage(language);
    c->GetSortField(sortField);
    AssignSQL(dataSet, sqlSelect, BuildCategorySelect(control, dataSet, category, language, sortField, flags, true));
    // With kooReraise, errors of the query are meant for the caller; false only reports a control
    // of the wrong kind or a null dataset.
    OpenDataSet(dataSet, kooReraise);
    return true;
}

bool TDBCategManager3::LocateValue(QObject *, TDataSet *dataSet, const QString &, const QString &language,
                                   const QString &value, quint16 flags)
{
    if (!dataSet || !dataSet->Active())
        return false;
    // The scan starts at the first row and stops on the match, so after true the dataset stands on
    // the row found. After false it stands at the end.
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        if (RowMatches(dataSet, language, value, flags))
            return true;
    return false;
}

bool TDBCategManager3::AddTerm(QObject *control, TDataSet *dataSet, const QString &category, const QString &language,
                               const QString &term)
{
    const QString t = TableOfCategory(control, category);
    const QString cat = SQLStr(category, true, control);
    // The optional columns are taken from the fields of the dataset passed in. Without a dataset
    // just the four basic columns are written.
    const bool hasCode = dataSet && dataSet->FindField(QStringLiteral("code"));
    const bool hasText = dataSet && dataSet->FindField(QStringLiteral("uebersetzung"));
    // A term entered in another language also gets a German row, since the joined SELECT starts
    // from the German rows and would not show the term otherwise.
    QStringList languages{QStringLiteral("DE")};
    if (!IsGermanLanguage(language))
        languages << language;
    TAbstractDBComponets *services = GetDBComponents(control);
    try {
        // The code is drawn and both rows are written in one write
        // transaction, so that no other program can take the same code.
        auto work = [&] {
            // The highest code is taken over all languages of the category, and once for both
            // rows, so they share it: a maximum of 7 gives 8 to each. If no maximum is obtained,
            // numbering begins at 1.
            int code = 1;
            if (hasCode) {
                int max = 0;
                if (GetSQLInteger(QStringLiteral("SELECT max(code) FROM %1 WHERE kategorie=%2").arg(t, cat), max,
                                  scoReraise, control))
                    code = max + 1;
            }
            for (const QString &rowLanguage : languages) {
                const QString lang = SQLStr(rowLanguage, true, control);
                // Unlike the code, the sort number is counted per language, so the two rows may
                // get different ones.
                int sort = 1, max = 0;
                if (GetSQLInteger(QStringLiteral("SELECT max(sort_nr) FROM %1 WHERE kategorie=%2 AND sprache=%3")
                                      .arg(t, cat, lang),
                                  max, scoReraise, control))
                    sort = max + 1;
                QString columns = QStringLiteral("begriff,sprache,kategorie,sort_nr");
                QString values = SQLStr(term, true, control) + QStringLiteral(",") + lang + QStringLiteral(",") + cat
                                 + QStringLiteral(",") + QString::number(sort);
                if (hasText) {
                    columns += QStringLiteral(",uebersetzung");
                    values += QStringLiteral(",") + SQLStr(term, true, control);
                }
                if (hasCode) {
                    columns += QStringLiteral(",code");
                    values += QStringLiteral(",") + QString::number(code);
                }
                ExecSQLEx(QStringLiteral("INSERT INTO ") + t + QStringLiteral("(") + columns
                              + QStringLiteral(") VALUES (") + values + QStringLiteral(")"),
                          sqlInsertExec, kooReraise, control);
            }
        };
        // Without database components the same work runs directly, outside any transaction opened
        // here.
        if (services)
            services->RunInWriteTransaction(work);
        else
            work();
    } catch (const std::exception &e) {
        // A failure ends before CategoryChanged, so no control is refreshed for a term that was
        // not added.
        HandleFrameworkException(e, QStringLiteral("AddTerm"), term, OpenOptionsToExceptFlags({}));
        return false;
    }
    CategoryChanged(dataSet, category, language);
    return true;
}

bool TDBCategManager3::CategoryChanged(TDataSet *, const QString &category, const QString &language)
{
    if (!Controls())
        return true;
    // The loop runs over a copy, so a Refresh that attaches or detaches controls does not disturb
    // it. A control destroyed meanwhile turns its QPointer null, fails the cast and is skipped.
    const QList<QPointer<QObject>> controls = *Controls();
    for (const QPointer<QObject> &p : controls) {
        auto *c = dynamic_cast<IKvcCategControl *>(p.data());
        if (!c)
            continue;
        QString own, lang;
        c->GetCategory(own);
        if (own != category)
            continue;
        c->GetLanguage(lang);
        // An empty language stands for all languages of the category.
        if (!language.isEmpty() && lang != language)
            continue;
        c->Refresh();
    }
    return true;
}

// text goes in as the German term and comes out as its translation. It is left unchanged whenever
// the answer is false, which includes the cases where no translation is wanted: German, code
// display, or a request without crfTranslate. The search moves the dataset's current row.
bool TDBCategManager3::GetDisplayText(QObject *control, TDataSet *dataSet, QString &text)
{
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    if (!c || !dataSet || !dataSet->Active())
        return false;
    QString language;
    c->GetLanguage(language);
    const quint16 flags = c->GetRequestFlags();
    if (IsGermanLanguage(language) || (flags & (crfShowNumber | crfSearchByCode)) || !(flags & crfTranslate))
        return false;
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        if (dataSet->FieldByName(QStringLiteral("begriff"))->AsString() == text) {
            text = DisplayTextOfRow(dataSet, language);
            return true;
        }
    return false;
}

void utlDBCategManager3_Initialize()
{
    // Only the factory is set here; a manager is created each time the factory is called and
    // belongs to the caller.
    CategManagerClass = [] { return std::unique_ptr<TAbstractCategManager>(new TDBCategManager3()); };
}

void utlDBCategManager3_Finalize()
{
    CategManagerClass = nullptr;
}
