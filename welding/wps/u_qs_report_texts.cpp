/*
 * Turns keys and numbers stored for a WPS or PQR into the texts a report prints. The Get routines
 * build a small SELECT around an integer id, read the result and write it to the caller's string;
 * the Wps...Text routines mostly compose numbers that the caller already has. Queries opened
 * through openRow belong to a local unique_ptr and end with the routine. No state is kept between
 * calls, so the routines can be called in any order.
 */
#include "welding/wps/u_qs_report_texts.h"

#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlFloatText.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"
#include "platform/data/DB.h"

#include <memory>

namespace {

const QString kPositionCategory = QStringLiteral("K_SCHWEISSPOSITION");
// The passes of a WPS: build-up rows N with their passes F.
const QString kPassesOf = QStringLiteral(" FROM kv.qs_wpsna N INNER JOIN kv.qs_wpsfl F"
                                         " ON N.wps_nahtaufb_id=F.wps_nahtaufb_id WHERE N.wps_id=");

// One row of a query owned here; nullptr when there is none.
std::unique_ptr<TDataSet> openRow(const QString &sql)
{
    TDataSet *q = nullptr;
    if (!OpenNewQuery(q, nullptr, sql))
        return nullptr;
    // Ownership passes to the caller here; the query is freed when the caller's variable goes out
    // of scope, so field values must be copied out before that.
    return std::unique_ptr<TDataSet>(q);
}

QString text(TDataSet *q, const char *column)
{
    return q->FieldByName(QLatin1String(column))->AsString();
}

QString withBrackets(const QString &name, const QString &addition)
{
    // "Argon" with "I1" gives "Argon (I1)"; with an empty addition the name stands alone, without
    // empty brackets.
    return addition.isEmpty() ? name : name + QStringLiteral(" (") + addition + QLatin1Char(')');
}

QString translatedPosition(const QString &term, const char *language)
{
    QString t;
    TranslateBegriff(term, kPositionCategory, QLatin1String(language), nullptr, t);
    // The dash holds the place of a position without translation, so the German and English lists
    // keep the same number of entries in the same order.
    return t.isEmpty() ? QStringLiteral("-") : t;
}

QString materialDesignation(const QVariant &id)
{
    if (id.isNull() || !id.isValid())
        return QString();
    bool ok = false;
    const int key = id.toInt(&ok);
    // A value that cannot be read as an integer ends here with an empty text, so nothing but a
    // number is ever added to the SQL below.
    if (!ok)
        return QString();
    auto q = openRow(QStringLiteral("SELECT bezeichnung FROM kv.qs_stoff WHERE werkstoff_id=") + QString::number(key));
    return q ? text(q.get(), "bezeichnung") : QString();
}

} // namespace

void GetWpsPositions(int wpsId, QString &german, QString *english)
{
    // Both texts are emptied before the query, so a WPS without passes does not leave the caller's
    // earlier content standing.
    german.clear();
    if (english)
        english->clear();
    // kPassesOf ends in "N.wps_id=", so the id has to follow it directly and further conditions
    // can come only after the id.
    auto q = openRow(QStringLiteral("SELECT DISTINCT F.schwposition") + kPassesOf + QString::number(wpsId)
                     + QStringLiteral(" AND F.schwposition IS NOT NULL AND F.schwposition<>''"
                                      " ORDER BY F.schwposition"));
    if (!q)
        return;
    // The flag first drops after the first row, so the blank goes before every entry but the first
    // and none trails at the end.
    for (bool first = true; !q->Eof(); q->Next(), first = false) {
        const QString term = text(q.get(), "schwposition");
        if (!first) {
            german += QLatin1Char(' ');
            if (english)
                *english += QLatin1Char(' ');
        }
        german += translatedPosition(term, "DE");
        if (english)
            *english += translatedPosition(term, "EN");
    }
}

void GetWerkstoffNr(int materialId, QString &text)
{
    text = GetSQLStringDef(QStringLiteral("SELECT werkstoff_nr FROM kv.qs_stoff WHERE werkstoff_id=")
                           + QString::number(materialId));
}

void GetWpsProzesse(int wpsId, QString &text)
{
    SQLColumnToText(QStringLiteral("SELECT DISTINCT F.prozess") + kPassesOf + QString::number(wpsId), 3,
                    QStringLiteral("; "), text);
}

void GetWpsFillerUsed(int wpsId, QString &text)
{
    // CountRecords gets the tables together with their WHERE part. A pass whose szw_id is NULL
    // fails the comparison with 0 just as one with 0 does, so neither counts as using filler.
    const int passes = CountRecords(QStringLiteral("kv.qs_wpsfl F, kv.qs_wpsna N WHERE N.wps_nahtaufb_id="
                                                   "F.wps_nahtaufb_id AND F.szw_id<>0 AND N.wps_id=")
                                    + QString::number(wpsId));
    text = passes > 0 ? QStringLiteral("mit") : QStringLiteral("ohne");
}

void GetGasText(int gasId, bool standardDesignation, QString &text)
{
    text.clear();
    if (gasId == 0)
        return;
    // The column name is one of two fixed words, used both in the SELECT and to read the field, so
    // the two cannot drift apart.
    const char *designation = standardDesignation ? "din_bezeichnung" : "kurzbezeichnung";
    auto q = openRow(QStringLiteral("SELECT markenname,") + QLatin1String(designation)
                     + QStringLiteral(" FROM kv.qs_gas WHERE gas_id=") + QString::number(gasId));
    // The leading :: is needed because the parameter text hides the helper function of the same
    // name.
    if (q)
        text = withBrackets(::text(q.get(), "markenname"), ::text(q.get(), designation));
}

void GetSzwText(int szwId, QString &text)
{
    text.clear();
    if (szwId == 0)
        return;
    auto q = openRow(QStringLiteral("SELECT herstellerbez,umhuellungstyp FROM kv.qs_szw WHERE szw_id=")
                     + QString::number(szwId));
    if (q)
        text = withBrackets(::text(q.get(), "herstellerbez"), ::text(q.get(), "umhuellungstyp"));
}

void GetWerkstoffText(int materialId, QString &text)
{
    text.clear();
    if (materialId == 0)
        return;
    auto q = openRow(QStringLiteral("SELECT bezeichnung,werkstoff_nr FROM kv.qs_stoff WHERE werkstoff_id=")
                     + QString::number(materialId));
    if (q)
        text =
            ::text(q.get(), "werkstoff_nr") + QStringLiteral(" (") + ::text(q.get(), "bezeichnung") + QLatin1Char(')');
}

void GetWerkstoffData(int materialId, QString &designation, QString &materialNo, QString &group)
{
    if (materialId == 0)
        return;
    auto q = openRow(QStringLiteral("SELECT bezeichnung,werkstoff_nr,gruppe_en2004 FROM kv.qs_stoff"
                                    " WHERE werkstoff_id=")
                     + QString::number(materialId));
    // From here on all three outputs are written, with or without a row, so values of a previous
    // material never mix with this one's.
    designation = q ? text(q.get(), "bezeichnung") : QString();
    materialNo = q ? text(q.get(), "werkstoff_nr") : QString();
    group = q ? text(q.get(), "gruppe_en2004") : QString();
}

void GetPqrNrText(int pqrId, QString &text)
{
    text.clear();
    if (pqrId == 0)
        return;
    auto q =
        openRow(QStringLiteral("SELECT pqr_nr,pqr_revision FROM kv.qs_pqr WHERE pqr_id=") + QString::number(pqrId));
    if (!q)
        return;
    text = ::text(q.get(), "pqr_nr");
    TField *revision = q->FieldByName(QStringLiteral("pqr_revision"));
    // Revision 2 adds " Rev. 2"; a null revision or 0 leaves the bare number.
    if (!revision->IsNull() && revision->AsInteger() > 0)
        text += QStringLiteral(" Rev. ") + QString::number(revision->AsInteger());
}

TFormatSettings ReportFormatSettings(quint16 language)
{
    // English starts from the German settings too and changes just the two separators; 12.5 prints
    // as "12,5" in German and "12.5" in English.
    TFormatSettings fs = TFormatSettings::German();
    if (language == 9) {
        fs.DecimalSeparator = QLatin1Char('.');
        fs.ThousandSeparator = QLatin1Char(',');
    }
    return fs;
}

QString ReportNumberText(double value, const TFormatSettings &fs)
{
    return FloatToStr(value, fs);
}

QString WpsParentMetalText(bool ownLayout, const QVariant &material1, const QVariant &material2)
{
    QString result = materialDesignation(material1);
    // The ids are compared, not the designations: the same material on both sides prints once,
    // while two different ids print both even if their designations read alike.
    if (ownLayout && !material2.isNull() && material2.isValid() && material2.toInt() != material1.toInt())
        result += QStringLiteral(" / ") + materialDesignation(material2);
    return result;
}

QString WpsThicknessText(bool ownLayout, double wall1, double cladding1, double wall2, double cladding2,
                         const TFormatSettings &fs)
{
    QString result;
    if (wall1 > 0)
        result = ReportNumberText(wall1, fs);
    if (ownLayout) {
        // A cladding is written only beside its own wall. Walls 10 and 12 with claddings 3 and 2
        // give "10 + 3 / 12 + 2 mm"; with wall 1 at 0, cladding 1 is dropped even when it is set.
        if (wall1 > 0 && cladding1 > 0)
            result += QStringLiteral(" + ") + ReportNumberText(cladding1, fs);
        if (wall2 > 0) {
            result += QStringLiteral(" / ") + ReportNumberText(wall2, fs);
            if (cladding2 > 0)
                result += QStringLiteral(" + ") + ReportNumberText(cladding2, fs);
        }
    }
    return result.isEmpty() ? result : result + QStringLiteral(" mm");
}

QString WpsDiameterText(bool ownLayout, double diameter1, double diameter2, const TFormatSettings &fs)
{
    QString result;
    if (diameter1 > 0)
        result = ReportNumberText(diameter1, fs);
    if (ownLayout && diameter2 > 0)
        result += QStringLiteral(" / ") + ReportNumberText(diameter2, fs);
    // The unit is added last and only to a text with content, so missing diameters do not print a
    // lone "mm".
    return result.isEmpty() ? result : result + QStringLiteral(" mm");
}

QString WpsWireFeedText(double from, double to, const TFormatSettings &fs)
{
    const auto number = [&fs](double v) {
        return FloatToTextF(v, TkvcFloatFormat::General, 5, 0, fs.DecimalSeparator);
    };
    // A bound of 0 counts as not given. In German, 4.5 and 6 print "4,5 - 6", while 0 and 6 print
    // just "6".
    if (from != 0 && to != 0)
        return number(from) + QStringLiteral(" - ") + number(to);
    if (from != 0)
        return number(from);
    if (to != 0)
        return number(to);
    return QString();
}

QString WpsHeatInputText(double currentFrom, double currentTo, double voltageFrom, double voltageTo, double speedFrom,
                         double speedTo, const TFormatSettings &fs)
{
    // kJ/mm = A * V * 60 / (cm/min * 10 * 1000)
    const double lowest = speedTo != 0 ? currentFrom * voltageFrom * 6 / (speedTo * 1000) : 0;
    // The factor 60 / 10 is already reduced to 6. With 150 to 200 A, 20 to 25 V and 20 to 30
    // cm/min, the lowest is 150 * 20 * 6 / 30000 = 0.6 and the highest 200 * 25 * 6 / 20000 = 1.5.
    // The test for 0 avoids a division by zero.
    const double highest = speedFrom != 0 ? currentTo * voltageTo * 6 / (speedFrom * 1000) : 0;
    // Both bounds are written with two decimals; a bound that came out as 0 is treated as open, so
    // a missing upper speed leaves only the "<=" form.
    return FloatRangeToStr(15, 2, lowest, highest, fs);
}
