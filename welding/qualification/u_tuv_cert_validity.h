#pragma once
// One notion of "valid", "expiring" and "expired" for welders' certificates
// and procedure qualification records: the SQL conditions a window filters
// by, and the font colour a grid draws a row in.
//
// A certificate is valid up to and including the day of its validity date
// (`gueltig_aktuell`), and so is a PQR (`datum_gueltig`). The filters and the colours follow that one rule, so a
// row that a filter lists as valid or expiring is never drawn as expired.
// "Today" is always handed in (the date without time), so that callers and
// tests decide the clock.
#include "platform/vcl/Colors.h"
#include "platform/vcl/SysUtils.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QObject;
class TField;
struct TFont;

// The validity states the windows' radio buttons map to.
enum TCertValidityState : quint8 {
    cvsValid = 0,    // "gültige"
    cvsExpiring = 1, // "ablaufende": expiring within one month
    cvsExpired = 3,  // "abgelaufene"
    cvsArchived = 4, // "archiviert": the welder is archived or has left
    cvsAll = 5       // "alle" (any value above 4)
};

// The welder statuses that mark an inactive welder.
bool IsInactiveWelderStatus(const QString &status);

// Clears both conditions, then fills each with parenthesised terms, each
// followed by " AND ", for the caller to append to a WHERE text. `dateFrom` and
// `dateTo` bound `gueltig_aktuell` (0: not set; reversed dates are swapped).
// `context` picks the database's date literal (nullptr: the default vendor).
// False only for "all" without dates: no certificate condition then, while the
// welder condition (active welders) is still filled.
bool BuildCertValidityFilter(TDateTime dateFrom, TDateTime dateTo, quint8 state, QString &certCondition,
                             QString &welderCondition, const QString &certAlias, const QString &welderAlias,
                             const QDate &today, QObject *context = nullptr);

// Appends one condition on `qs_pqr.datum_gueltig` for kind 0 (valid beyond the
// warning period), 1 (expiring within it, today included) or 3 (expired: valid
// until yesterday or earlier); False and nothing
// appended for any other kind.
bool BuildPqrValidityFilter(int kind, QString &condition, int months, int weeks, int days, const QDate &today,
                            QObject *context = nullptr);

// The end of a warning period: today plus months, then weeks, then days
// (calendar months, the day clipped to the month's length).
QDate ValidityLimit(const QDate &today, int months, int weeks, int days);

// The font colour of a row: fuchsia for an inactive welder (whatever the
// date), black without a validity column, red when expired (no date, or a
// date before today), blue up to the end of the warning period, black after.
TColor CertStatusColor(bool hasValidity, const QVariant &validity, const QString &status, int months, int weeks,
                       int days, const QDate &today);
// The same on fields of the row being drawn; either field may be nullptr.
void SetCertStatusColor(const QVariant &validity, bool hasValidity, TFont &font, const QString &status, int months,
                        int weeks, int days, const QDate &today);
void SetCertStatusColor(TField *validity, TFont &font, TField *status, int months, int weeks, int days,
                        const QDate &today);
