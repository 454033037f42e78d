#pragma once
// Rules of the category combo box that stand on their own: how its option
// set is made consistent when set, and the number format of decimal
// categories, which the box installs into the database-side hook record.
#include <QChar>
#include <QFlags>
#include <QString>
#include <QVariant>

class QObject;

enum TCatOption : quint32 {
    coShowUebersetzungInLookup = 0x1,
    coShowUebersetzung         = 0x2,
    coShowNumber               = 0x4,
    coShowMultilang            = 0x8,
    coNoShowMultilang          = 0x10,
    coNoInsert                 = 0x20,
    coEnableInsert             = 0x40,
    coDisableScrollOnKeys      = 0x80,
    coEnableDataNotFromTable   = 0x100,
    coEnableEdit               = 0x200,
    coValuesAreDecimal         = 0x400,
    coUseNumbers               = 0x800,
    coZeroWrongNumber          = 0x1000,
    coSetOldValueOnWrongNumber = 0x2000,
    coEnableFavorities         = 0x4000,
    coDisableFavorities        = 0x8000,
    coIsIntegerCategory        = 0x10000,
    coDisableModifyOnScrollGrid = 0x20000,
    coEnableModifyOnScrollGrid = 0x40000,
    coHideEditPopupMenu        = 0x80000,
    coHideSortPopupMenu        = 0x100000,
};
Q_DECLARE_FLAGS(TCatOptions, TCatOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCatOptions)

enum TwwSortStyl { cssBegriff, cssSortNr, cssUebersetzung, cssCode };

// The sort column of a style: "begriff", "sort_nr", "uebersetzung", "code".
QString SortColumnOf(TwwSortStyl style);

// The option set that is stored when `value` is set over `old`; `coShowNumber`
// newly set switches `sort` to cssCode.
TCatOptions ApplyCatOptionRules(TCatOptions old, TCatOptions value, TwwSortStyl &sort);
// Whether setting `value` over `old` changes what the lookup lists (it is
// then loaded again; otherwise only its columns are set up again).
bool CatOptionsNeedReload(TCatOptions old, TCatOptions value);

// The number of a decimal category as its term: rounded to `scale`
// decimals, trailing zeros and a trailing separator cut, and the local
// separator `localSeparator` written as `categorySeparator`.
bool FormatCategoryDecimal(int scale, QString &text, double value, QChar localSeparator, QChar categorySeparator);
// A typed number as its term; "," and "." are both read as the decimal
// separator. False for text that is no decimal number; empty text stays.
bool NormalizeCategoryDecimal(QString &text, int scale, QChar localSeparator, QChar categorySeparator);
// Whether the number has more integer digits than `length` - `scale` allow.
bool CategoryDecimalTooLong(const QString &text, int length, int scale);

// --- texts of stored values, read from the category table T --------------------
// Each looks in `language` first and then in the German rows; `context` finds
// the database framework. Texts reach SQL only as literals.

// The German term of a display text; the text itself when no term shows it,
// empty for an empty text.
void CategTermOfText(QObject *context, const QString &table, const QString &category, const QString &language,
                     const QString &text, QString &term);
// The display text of a stored term: its translation when `translated`, else
// the term; the term itself when no row shows it; empty for an empty term.
void CategTranslateTerm(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QString &value, bool translated, QString &text);
// The display text of a stored code (translation or term); empty for a null
// or 0 code and for a value that is no whole number.
void CategTranslateCode(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QVariant &code, bool translated, QString &text);

// Install the three decimal procedures into the hook record, and remove them.
void wwCateg_Initialize();
void wwCateg_Finalize();
