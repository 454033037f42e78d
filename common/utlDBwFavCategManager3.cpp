/*
 * Supplies category controls with their list of terms, keeps the user's favorites among them and
 * stores new terms. A lookup table is created for a control without any fields, then filled with
 * the control's typed values followed by the rows of the SQL term table. Favorite marks are not
 * part of the term table: they live in the program state, so filling, marking and saving the
 * filter switch must all build the same keys. New terms go to the database first and reach the
 * lookup table only after that has succeeded. Term fields stay read-only between fills, and
 * changes are announced through CategoryChanged.
 */
#include "common/utlDBwFavCategManager3.h"

#include "common2/core/kvcCommonComp.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/core/utlPrgState.h"
#include "common2/core/utlStdLib.h"
#include "common2/db/utlAbstractDB.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"

namespace {
// The fields of a lookup row that stay locked between fills. "fav" and "typed" are left out on
// purpose: SetFavorite writes "fav" without unlocking anything.
const char *const kLockedFields[] = {"begriff", "sprache", "kategorie", "uebersetzung", "sort_nr", "code"};

void setFieldsReadOnly(TDataSet *table, bool readOnly)
{
    // Which fields a table has depends on the flags of its first fill, "code" for one, so a
    // missing field is skipped instead of being an error.
    for (const char *name : kLockedFields)
        if (TField *f = table->FindField(QLatin1String(name)))
            f->SetReadOnly(readOnly);
}

// A whole number as SQL text; False for anything else, so that no typed
// text is ever put into a statement as a number.
bool wholeNumber(const QString &text, qint64 &number)
{
    // Blanks around the number are accepted: " 42 " gives 42. Empty text, "4x" and a number too
    // large for 64 bits give False, with number set to 0.
    bool ok = false;
    number = text.trimmed().toLongLong(&ok);
    return ok;
}

QString categoryOf(IKvcCategControl *c)
{
    QString s;
    c->GetCategory(s);
    return s;
}

QString languageOf(IKvcCategControl *c)
{
    QString s;
    c->GetLanguage(s);
    return s;
}

// The shared framework query opened on a select; True when it has rows,
// which stay there for the caller to read.
bool openShared(TDataSet *&q, const QString &sql, QObject *context)
{
    if (!GetStdQuery(q, TGetQueryOptions(), nullptr, context) || !q)
        return false;
    AssignSQL(q, sqlSelect, sql);
    if (OpenDataSet(q) != kdbOk || !q->Active())
        return false;
    // An empty result is closed here, so a caller has to close the query only after True.
    if (q->IsEmpty()) {
        q->Close();
        return false;
    }
    return true;
}

// Matches a select row (shown as `shown`) against a text typed or stored in the control.
bool rowMatchesText(TDataSet *q, const QString &shown, const QString &text, quint16 flags, bool byCodeOnlyForShowNumber)
{
    // Typed text is compared by code under either flag, a stored value only under crfShowNumber.
    // With crfSearchByCode alone, a typed "12" is therefore looked for among the codes, but a
    // stored "12" among the terms or their translations.
    const quint16 codeFlags =
        byCodeOnlyForShowNumber ? quint16(crfShowNumber) : quint16(crfShowNumber | crfSearchByCode);
    // Once the comparison goes by code there is no falling back to the text: a row without a code
    // never matches.
    if (flags & codeFlags) {
        TField *code = q->FindField(QStringLiteral("code"));
        return code && !code->IsNull() && code->AsString() == text.trimmed();
    }
    if (flags & crfTranslate)
        return shown.compare(text, Qt::CaseInsensitive) == 0;
    return q->FieldByName(QStringLiteral("begriff"))->AsString().compare(text, Qt::CaseInsensitive) == 0;
}
}

// Builds the program state key for a category's marks: "Farbe" gives "Favorities\Farbe", or
// "~\Favorities\Farbe" with crfPrivateFavorites. The spelling is part of the saved keys, so
// changing it would cut off the marks already stored.
QString TDBwFavCategManager3::FavoritesKey(const QString &category, quint16 requestFlags)
{
    return ((requestFlags & crfPrivateFavorites) ? QStringLiteral("~\\Favorities\\") : QStringLiteral("Favorities\\"))
           + category;
}

// The new table has no fields yet; OpenLookupDataSet defines them at the first fill, when the
// request flags are known. A control that is no IKvcCategControl still gets a table, but no
// favorites switch is restored for it.
bool TDBwFavCategManager3::CreateLookupDataSet(QObject *control, TDataSet *&dataSet)
{
    dataSet = new TDataSet(control);
    dataSet->setObjectName(QStringLiteral("dsfcm4") + (control ? control->objectName() : QString()));
    if (auto *c = dynamic_cast<IKvcCategControl *>(control)) {
        QString value;
        // A switch that was never saved counts as off, so the control starts with all terms.
        const bool on = ReadPrgStateStr(FavoritesKey(categoryOf(c), c->GetRequestFlags()) + QStringLiteral("\\show"),
                                        QStringLiteral("show"), value)
                        && IsYesText(value);
        c->SetFavoritesOnly(on);
    }
    AttachControl(control);
    return true;
}

// Empties and refills the lookup table. False means that there is no category control or no table;
// a select without rows still gives True, with just the typed values in the table.
bool TDBwFavCategManager3::OpenLookupDataSet(QObject *control, TDataSet *table, quint16 flags)
{
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    if (!c || !table)
        return false;
    const QString category = categoryOf(c);
    const QString language = languageOf(c);
    QString sortField;
    c->GetSortField(sortField);
    // The favorites filter applies to a drop-down only: with crfNotDropDown all terms are loaded
    // even while the control's switch is on.
    const bool favoritesOnly = (flags & crfFavorites) && !(flags & crfNotDropDown) && c->GetFavoritesOnly();
    QString editText, storedValue;
    if (favoritesOnly) {
        c->GetEditText(editText);
        c->GetStoredValue(storedValue);
    }
    QStringList typed;
    if (auto *tv = dynamic_cast<IKvcTypedValues *>(control))
        typed = tv->GetTypedValues();

    // 1. An empty table with the fields of the first fill.
    table->Close();
    // The layout is fixed by the first fill. Later fills may come with other flags but keep these
    // fields, which is why the optional ones are looked up with FindField and tested before use.
    if (table->FieldDefs().empty()) {
        TkvcCategoryProperties props;
        GetCategoryProperties(category, control, props);
        // The code column comes first or last, never twice: crfShowNumber puts it before
        // "begriff", crfUseNumbers alone puts it after "sort_nr", and with none of the four flags
        // there is no such column.
        const bool codeFirst = flags & (crfCodeFirst | crfShowNumber);
        if (codeFirst)
            table->AddFieldDef(QStringLiteral("code"), ftInteger, 0, false);
        // At least 50 characters wide: a Length of 20 gives 50, a Length of 80 gives 80.
        table->AddFieldDef(QStringLiteral("begriff"), ftString, props.Length > 50 ? props.Length : 50, true);
        table->AddFieldDef(QStringLiteral("sprache"), ftString, 5, true);
        table->AddFieldDef(QStringLiteral("kategorie"), ftString, 50, true);
        table->AddFieldDef(QStringLiteral("uebersetzung"), ftString, 50, true);
        table->AddFieldDef(QStringLiteral("sort_nr"), ftInteger, 0, false);
        if (!codeFirst && (flags & (crfCodeAfterSort | crfUseNumbers)))
            table->AddFieldDef(QStringLiteral("code"), ftInteger, 0, false);
        if (flags & crfFavorites)
            table->AddFieldDef(QStringLiteral("fav"), ftBoolean, 0, false);
        if (!typed.isEmpty())
            table->AddFieldDef(QStringLiteral("typed"), ftBoolean, 0, true);
    }
    table->DisableControls();
    struct Enable
    {
        TDataSet *t;
        // Runs on every way out, also when a field or query call throws, so the controls never
        // stay disabled and the term fields never stay writable.
        ~Enable()
        {
            setFieldsReadOnly(t, true);
            t->EnableControls();
        }
    } enable{table};
    table->Open();
    // The previous fill left these fields locked, so they must be opened before rows are written.
    setFieldsReadOnly(table, false);
    TField *codeField = table->FindField(QStringLiteral("code"));
    TField *favField = table->FindField(QStringLiteral("fav"));
    TField *typedField = table->FindField(QStringLiteral("typed"));

    // 2. Typed values first.
    for (int i = 0; i < typed.size(); ++i) {
        // An entry is "term=text", split at the first equals sign: "rot=Red" stores "rot" and
        // shows "Red". Both "rot" and "rot=" show the term itself.
        const qsizetype eq = typed[i].indexOf(QLatin1Char('='));
        const QString term = eq < 0 ? typed[i] : typed[i].left(eq);
        QString text = eq < 0 ? QString() : typed[i].mid(eq + 1);
        if (text.isEmpty())
            text = term;
        table->Append();
        table->FieldByName(QStringLiteral("begriff"))->SetAsString(term);
        table->FieldByName(QStringLiteral("uebersetzung"))->SetAsString(text);
        table->FieldByName(QStringLiteral("sprache"))->SetAsString(language);
        table->FieldByName(QStringLiteral("kategorie"))->SetAsString(category);
        // Typed values get negative codes, -1 for the first and -2 for the second, which sets them
        // apart from the codes AddTerm draws, starting at 1 in an empty category.
        if (codeField)
            codeField->SetAsInteger(-(i + 1));
        table->FieldByName(QStringLiteral("sort_nr"))->SetAsInteger(i + 1);
        if (favField)
            favField->SetAsBoolean(flags & crfFavorites);
        if (typedField)
            typedField->SetAsBoolean(true);
        table->Post();
    }

    // 3. The terms of the table.
    const QString sql = BuildCategorySelect(control, table, category, language, sortField, flags, false);
    TDataSet *q = nullptr;
    // No rows or a failed open is not treated as an error; the table then holds the typed values
    // alone.
    if (openShared(q, sql, control)) {
        for (q->First(); !q->Eof(); q->Next()) {
            const QString rowCategory = q->FieldByName(QStringLiteral("kategorie"))->AsString();
            TField *rowCode = q->FindField(QStringLiteral("code"));
            // A term without a saved mark counts as a favorite, so a category nobody has marked
            // yet shows all its terms even with the filter on.
            bool favorite = true;
            if (flags & crfFavorites) {
                // The mark is filed under the code with crfShowNumber, otherwise under the term.
                // SetFavorite forms the same name; if one changes, the other must follow.
                const QString ident = (flags & crfShowNumber) && rowCode
                                          ? rowCode->AsString()
                                          : q->FieldByName(QStringLiteral("begriff"))->AsString();
                QString value;
                if (ReadPrgStateStr(FavoritesKey(rowCategory, flags), ident, value))
                    favorite = IsYesText(value);
            }
            QString text;
            // German takes the text from "uebersetzung". Other languages try their own column
            // first, for "EN" the column "UEN", then the German "Ude". If all of these are empty,
            // the term itself is shown.
            if (IsGermanLanguage(language)) {
                if (TField *u = q->FindField(QStringLiteral("uebersetzung")))
                    text = u->AsString();
            } else {
                if (TField *u = q->FindField(QStringLiteral("U") + language))
                    text = u->AsString();
                if (text.isEmpty())
                    if (TField *de = q->FindField(QStringLiteral("Ude")))
                        text = de->AsString();
            }
            if (text.isEmpty())
                text = q->FieldByName(QStringLiteral("begriff"))->AsString();
            // With the filter on, a term that is no favorite is still taken if it matches the
            // control's edit text or stored value and the flag for that is set, so the current
            // value does not drop out of its own list. Both texts are read only when the filter is
            // on, the one case in which they are needed.
            bool take = !favoritesOnly || favorite;
            if (!take && (flags & crfFavEditText) && !editText.isEmpty())
                take = rowMatchesText(q, text, editText, flags, false);
            if (!take && (flags & crfFavStoredValue) && !storedValue.isEmpty())
                take = rowMatchesText(q, text, storedValue, flags, true);
            if (!take)
                continue;
            table->Append();
            table->FieldByName(QStringLiteral("begriff"))
                ->SetAsString(q->FieldByName(QStringLiteral("begriff"))->AsString());
            table->FieldByName(QStringLiteral("sprache"))
                ->SetAsString(q->FieldByName(QStringLiteral("sprache"))->AsString());
            table->FieldByName(QStringLiteral("kategorie"))->SetAsString(category);
            table->FieldByName(QStringLiteral("uebersetzung"))->SetAsString(text);
            if (codeField && rowCode)
                codeField->SetValue(rowCode->Value());
            table->FieldByName(QStringLiteral("sort_nr"))->SetValue(q->FieldByName(QStringLiteral("sort_nr"))->Value());
            if (favField)
                favField->SetAsBoolean(favorite);
            if (typedField)
                typedField->SetAsBoolean(false);
            table->Post();
        }
        q->Close();
    }
    table->First();
    return true;
}

// Tells whether exactly one term fits the value. It counts in the database and does not search the
// lookup table, so rows hidden by the favorites filter are found as well. Several hits, such as
// two terms with the same translation, give False just like none.
bool TDBwFavCategManager3::LocateValue(QObject *control, TDataSet *, const QString &category, const QString &language,
                                       const QString &value, quint16 flags)
{
    const QString t = CategTableOf(control);
    const QString cat = SQLStr(category, true, control);
    const QString lang = SQLStr(language, true, control);
    QString condition;
    if (flags & (crfShowNumber | crfSearchByCode)) {
        qint64 number = 0;
        // Text that is no whole number cannot be a code, so no statement is run for it.
        if (!wholeNumber(value, number))
            return false;
        condition = QStringLiteral("code=") + QString::number(number);
    } else if (flags & crfTranslate) {
        condition = QStringLiteral("uebersetzung=") + SQLStr(value, true, control);
    } else {
        condition = QStringLiteral("begriff=") + SQLStr(value, true, control);
    }
    // For other languages a German row counts only where the same term has no row in the wanted
    // language. With "EN", a term stored in both languages is judged by its English row alone, and
    // a term stored only in German by its German row; without the NOT EXISTS part the first could
    // count twice and be refused.
    QString sql;
    if (IsGermanLanguage(language))
        sql = QStringLiteral("SELECT count(*) FROM ") + t + QStringLiteral(" WHERE kategorie=") + cat
              + QStringLiteral(" AND sprache=") + lang + QStringLiteral(" AND ") + condition;
    else
        sql = QStringLiteral("SELECT count( * ) FROM ") + t + QStringLiteral(" K WHERE kategorie=") + cat
              + QStringLiteral(" AND (  (sprache=") + lang + QStringLiteral(")")
              + QStringLiteral(" OR ((sprache='DE') AND NOT EXISTS (SELECT 1 FROM ") + t
              + QStringLiteral(" EN WHERE EN.sprache=") + lang
              + QStringLiteral(" AND EN.kategorie=K.kategorie AND EN.begriff=K.begriff))) AND ") + condition;
    return GetSQLIntegerDef(sql, {}, control) == 1;
}

// Stores a term in the given language and, if that is not German, in German too, then appends the
// same rows to the lookup table. False means no table, a term unusable as a number under
// crfShowNumber, or a failed write.
bool TDBwFavCategManager3::AddTerm(QObject *control, TDataSet *table, const QString &category, const QString &language,
                                   const QString &term)
{
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    if (!table)
        return false;
    const quint16 flags = c ? c->GetRequestFlags() : quint16(0);
    // The table has to be open first, because its fields decide below whether a sort number and a
    // code are drawn.
    if (!table->Active())
        OpenLookupDataSet(control, table, flags);
    const QString t = CategTableOf(control);
    const QString cat = SQLStr(category, true, control);
    const bool hasSort = table->FindField(QStringLiteral("sort_nr"));
    const bool hasCode = table->FindField(QStringLiteral("code"));
    QString begriff = term;
    qint64 givenCode = 0;
    // Under crfShowNumber the typed text is the code itself: " 0042 " becomes code 42 and term
    // "42". Zero is refused.
    if (hasCode && (flags & crfShowNumber)) {
        if (!wholeNumber(term, givenCode) || givenCode == 0)
            return false;
        begriff = QString::number(givenCode);
    }
    QStringList languages;
    // "EN" leads to two rows, EN and DE; a German control writes the DE row alone. The German row
    // is what other languages fall back to.
    if (!IsGermanLanguage(language))
        languages << language;
    languages << QStringLiteral("DE");

    // The code and the sort number are drawn and the rows written in one
    // write transaction: two users adding at once never share a code, and a
    // failing row leaves neither row behind.
    QVariant code, sort;
    TAbstractDBComponets *services = GetDBComponents(control);
    try {
        // Code and sort number are captured by reference, since the rows appended to the lookup
        // table afterwards must carry the numbers that were stored.
        auto work = [&] {
            int max = 0;
            // Sort numbers go up in tens: a highest number of 40 gives 50, and the first term gets
            // 10. The number is taken from the given language and used for both rows.
            if (hasSort)
                sort = GetSQLInteger(QStringLiteral("SELECT max(sort_nr) FROM %1 WHERE kategorie=%2 AND sprache=%3")
                                         .arg(t, cat, SQLStr(language, true, control)),
                                     max, scoReraise, control)
                           ? max + 10
                           : 10;
            if (hasCode) {
                // A drawn code is one above the highest of the category in any language, so 7
                // gives 8. The rows of one term share it.
                if (flags & crfShowNumber)
                    code = givenCode;
                else
                    code = GetSQLInteger(QStringLiteral("SELECT max(code) FROM %1 WHERE kategorie=%2").arg(t, cat), max,
                                         scoReraise, control)
                               ? max + 1
                               : 1;
            }
            for (const QString &rowLanguage : languages) {
                const QString lang = SQLStr(rowLanguage, true, control);
                QString columns = QStringLiteral("begriff,sprache,kategorie,uebersetzung");
                QString values = SQLStr(begriff, true, control) + QStringLiteral(",") + lang + QStringLiteral(",") + cat
                                 + QStringLiteral(",") + SQLStr(begriff, true, control);
                // Without a code field in the lookup table the column is left out of the statement
                // altogether.
                if (code.isValid()) {
                    columns += QStringLiteral(",code");
                    values += QStringLiteral(",") + QString::number(code.toLongLong());
                }
                columns += QStringLiteral(",sort_nr");
                // Used when the lookup table has no "sort_nr" field: each language row then gets
                // the next number of its own language, or 10 as the first.
                int rowSort = 10;
                if (sort.isValid())
                    rowSort = sort.toInt();
                else if (GetSQLInteger(QStringLiteral("SELECT max(sort_nr) FROM %1 WHERE kategorie=%2 AND sprache=%3")
                                           .arg(t, cat, lang),
                                       max, scoReraise, control))
                    rowSort = max + 10;
                values += QStringLiteral(",") + QString::number(rowSort);
                // Errors have to leave the lambda as exceptions. Only then does the handler below
                // return False and keep the rows out of the lookup table.
                ExecSQLEx(QStringLiteral("INSERT INTO ") + t + QStringLiteral("(") + columns
                              + QStringLiteral(") VALUES (") + values + QStringLiteral(")"),
                          sqlInsertExec, kooReraise, control);
            }
        };
        if (services)
            services->RunInWriteTransaction(work);
        else
            work();
    } catch (const std::exception &e) {
        HandleFrameworkException(e, QStringLiteral("AddTerm"), term, OpenOptionsToExceptFlags({}));
        return false;
    }

    // The rows go into the lookup table once they are stored.
    setFieldsReadOnly(table, false);
    for (const QString &rowLanguage : languages) {
        table->Append();
        table->FieldByName(QStringLiteral("begriff"))->SetAsString(begriff);
        table->FieldByName(QStringLiteral("sprache"))->SetAsString(rowLanguage);
        table->FieldByName(QStringLiteral("kategorie"))->SetAsString(category);
        table->FieldByName(QStringLiteral("uebersetzung"))->SetAsString(begriff);
        if (hasSort)
            table->FieldByName(QStringLiteral("sort_nr"))->SetValue(sort.isValid() ? sort : QVariant(10));
        if (hasCode)
            table->FieldByName(QStringLiteral("code"))->SetValue(code);
        // Matches what a refill does with a term that has no saved mark, so the new row does not
        // change its state on the next fill.
        if (TField *fav = table->FindField(QStringLiteral("fav")))
            fav->SetAsBoolean(true);
        if (TField *typed = table->FindField(QStringLiteral("typed")))
            typed->SetAsBoolean(false);
        table->Post();
    }
    setFieldsReadOnly(table, true);
    CategoryChanged(table, category, language);
    return true;
}

// Replaces a term in text by its translation. On False the text is left as it was.
bool TDBwFavCategManager3::GetDisplayText(QObject *control, TDataSet *, QString &text)
{
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    if (!c)
        return false;
    const QString language = languageOf(c);
    const quint16 flags = c->GetRequestFlags();
    // Nothing is looked up when the control is German, works by code or does not translate.
    if (IsGermanLanguage(language) || (flags & (crfShowNumber | crfSearchByCode)) || !(flags & crfTranslate))
        return false;
    const QString t = CategTableOf(control);
    const QString head = QStringLiteral("SELECT uebersetzung FROM ") + t + QStringLiteral(" WHERE kategorie=")
                         + SQLStr(categoryOf(c), true, control);
    const QString tail = QStringLiteral(" AND begriff=") + SQLStr(text, true, control);
    // The control's language is tried first, then German, and the first hit ends the search. 'DE'
    // is already a quoted literal and must not go through SQLStr again.
    for (const QString &lang : {SQLStr(language, true, control), QStringLiteral("'DE'")})
        if (TDataSet *q = nullptr; openShared(q, head + QStringLiteral(" AND sprache=") + lang + tail, control)) {
            q->First();
            text = q->Fields()->Fields(0)->AsString();
            q->Close();
            return true;
        }
    return false;
}

// Saves the mark in the program state and in the row the field belongs to.
bool TDBwFavCategManager3::SetFavorite(QObject *control, TField *favoriteField, bool &value)
{
    TDataSet *row = favoriteField ? favoriteField->DataSet() : nullptr;
    if (!row)
        return false;
    // Typed values are added on every fill whatever the filter says, so a mark on them would have
    // no effect.
    if (TField *typed = row->FindField(QStringLiteral("typed")); typed && typed->AsBoolean())
        return false;
    // Without a category control the category comes from the row, and with no flags the mark is
    // filed under the term in the key without "~".
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    const quint16 flags = c ? c->GetRequestFlags() : quint16(0);
    const QString category = c ? categoryOf(c) : row->FieldByName(QStringLiteral("kategorie"))->AsString();
    row->Edit();
    favoriteField->SetAsBoolean(value);
    TField *code = row->FindField(QStringLiteral("code"));
    const QString ident =
        (flags & crfShowNumber) && code ? code->AsString() : row->FieldByName(QStringLiteral("begriff"))->AsString();
    QString yesNo;
    // "No" has to be written out as well: removing the mark instead would turn the term back into
    // a favorite on the next fill.
    BoolToYesNo(value, yesNo);
    WritePrgStateStr(FavoritesKey(category, flags), ident, yesNo);
    // Posted before the controls reload, so that a reload cannot drop the edit.
    row->Post();
    // The key of a mark has no language part, so none is passed on here.
    CategoryChanged(nullptr, category, QString());
    return true;
}

void TDBwFavCategManager3::SaveFavoritesOnly(QObject *control, bool &value)
{
    auto *c = dynamic_cast<IKvcCategControl *>(control);
    if (!c)
        return;
    const QString category = categoryOf(c);
    QString yesNo;
    BoolToYesNo(value, yesNo);
    // The switch has a key of its own below the category's, the one CreateLookupDataSet reads. A
    // term that happens to be called "show" therefore does not clash with it.
    WritePrgStateStr(FavoritesKey(category, c->GetRequestFlags()) + QStringLiteral("\\show"), QStringLiteral("show"),
                     yesNo);
    CategoryChanged(nullptr, category, QString());
}

// Registers the factory through which category managers are made; each call hands a new object to
// its caller, who owns it.
void utlDBwFavCategManager3_Initialize()
{
    CategManagerClass = [] { return std::unique_ptr<TAbstractCategManager>(new TDBwFavCategManager3()); };
}

// Takes the factory back, so that no further manager of this class is made through it.
void utlDBwFavCategManager3_Finalize()
{
    CategManagerClass = nullptr;
}
