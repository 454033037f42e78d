/*
 * Turns the validity of welder certificates and procedure records into SQL conditions and into
 * font colours. Both sides take today as a parameter and compare whole days, which lets a filter
 * and the grid drawn from it agree on the same row. The filter builders append parenthesised terms
 * that end in " AND ", which the caller has to strip or continue. The colour functions narrow down
 * to one CertStatusColor, with overloads that first unpack fields or write the result into a font.
 */
#include "welding/qualification/u_tuv_cert_validity.h"

#include "common2/core/kvcDBFramework.h"
#include "platform/data/DB.h"
#include "platform/widgets/DBCtrls.h"

#include <utility>

namespace {

QString literal(const QDate &date, QObject *context)
{
    return DateToStrDB(true, context, QDateToDateTime(date));
}

QDate toDate(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

} // namespace

bool IsInactiveWelderStatus(const QString &status)
{
    return status == QLatin1String("ausgeschieden") || status == QLatin1String("archiviert");
}

QDate ValidityLimit(const QDate &today, int months, int weeks, int days)
{
    // The months come first, because clipping depends on the start day: 31 January 2023 plus 1
    // month and 1 week is 28 February, then 7 March.
    return today.addMonths(months).addDays(qint64(weeks) * 7).addDays(days);
}

bool BuildCertValidityFilter(TDateTime dateFrom, TDateTime dateTo, quint8 state, QString &certCondition,
                             QString &welderCondition, const QString &certAlias, const QString &welderAlias,
                             const QDate &today, QObject *context)
{
    certCondition.clear();
    welderCondition.clear();
    const bool hasFrom = dateFrom != 0;
    const bool hasTo = dateTo != 0;
    // Swapped only when both are set: an unset end is 0 and would otherwise count as earlier than
    // every start date.
    if (hasFrom && hasTo && dateFrom > dateTo)
        std::swap(dateFrom, dateTo);

    const QString &W = welderAlias;
    // The NULL test is needed in the active branch, since in SQL a comparison with NULL is not
    // true and welders without a status would drop out.
    if (state == cvsArchived)
        welderCondition = "(" + W + ".schwr_status='ausgeschieden' OR " + W + ".schwr_status='archiviert') AND ";
    else
        welderCondition = "(" + W + ".schwr_status IS NULL OR (" + W + ".schwr_status<>'ausgeschieden' AND " + W
                          + ".schwr_status<>'archiviert')) AND ";

    const QString column = certAlias + ".gueltig_aktuell";
    // A certificate valid until today is still valid today: the valid and the
    // expiring state both take today in, the expired state starts yesterday.
    switch (state) {
    // With today at 15 May, valid means from 15 May on, expiring means 15 May to 15 June, and
    // expired means up to 14 May.
    case cvsValid: certCondition += "(" + column + " >= " + literal(today, context) + ") AND "; break;
    case cvsExpiring:
        certCondition += "(" + column + " <= " + literal(today.addMonths(1), context) + ") AND (" + column
                         + " >= " + literal(today, context) + ") AND ";
        break;
    case cvsExpired: certCondition += "(" + column + " <= " + literal(today.addDays(-1), context) + ") AND "; break;
    default: break;
    }
    const bool archivedOrAll = state >= cvsArchived;
    const QString ge = archivedOrAll ? QStringLiteral(" >=") : QStringLiteral(" >= ");
    const QString le = archivedOrAll ? QStringLiteral(" <=") : QStringLiteral(" <= ");
    if (hasFrom)
        certCondition += "(" + column + ge + literal(toDate(dateFrom), context) + ") AND ";
    if (hasTo)
        certCondition += "(" + column + le + literal(toDate(dateTo), context) + ") AND ";
    return !(state > cvsArchived && !hasFrom && !hasTo);
}

bool BuildPqrValidityFilter(int kind, QString &condition, int months, int weeks, int days, const QDate &today,
                            QObject *context)
{
    const QDate limit = ValidityLimit(today, months, weeks, days);
    switch (kind) {
    case 0: condition += "(qs_pqr.datum_gueltig>=" + literal(limit, context) + ") AND "; return true;
    // As for certificates (and as CertStatusColor draws the row), a PQR
    // valid until today is still valid today: it expires tomorrow.
    case 1:
        condition += "(qs_pqr.datum_gueltig<=" + literal(limit, context)
                     + ") AND (qs_pqr.datum_gueltig>=" + literal(today, context) + ") AND ";
        return true;
    case 3: condition += "(qs_pqr.datum_gueltig<" + literal(today, context) + ") AND "; return true;
    default: return false;
    }
}

TColor CertStatusColor(bool hasValidity, const QVariant &validity, const QString &status, int months, int weeks,
                       int days, const QDate &today)
{
    // The status is tested before the date, so an inactive welder's row stays fuchsia even when
    // the certificate has expired.
    if (IsInactiveWelderStatus(status))
        return clFuchsia;
    if (!hasValidity)
        return clBlack;
    if (validity.isNull() || !validity.isValid())
        return clRed;
    QDate date;
    // A double holds a date as a TDateTime number and needs its own conversion; other types are
    // left to QVariant.
    if (validity.typeId() == QMetaType::Double)
        date = toDate(validity.toDouble());
    else
        date = validity.toDate();
    if (!date.isValid() || date < today)
        return clRed;
    // The last day of the period still counts as inside it: with today at 1 March and 4 weeks the
    // limit is 29 March, so 29 March is blue and 30 March is black.
    if (date > ValidityLimit(today, months, weeks, days))
        return clBlack;
    return clBlue;
}

void SetCertStatusColor(const QVariant &validity, bool hasValidity, TFont &font, const QString &status, int months,
                        int weeks, int days, const QDate &today)
{
    font.Color = CertStatusColor(hasValidity, validity, status, months, weeks, days, today);
}

void SetCertStatusColor(TField *validity, TFont &font, TField *status, int months, int weeks, int days,
                        const QDate &today)
{
    // A missing validity field is passed on as "no validity column" and gives black, whereas a
    // field that is present but NULL gives red.
    SetCertStatusColor(validity ? validity->Value() : QVariant(), validity != nullptr, font,
                       status ? status->AsString() : QString(), months, weeks, days, today);
}
