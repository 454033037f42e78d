#include "common/ww/wwCateg.h"

#include "common/utlAbstractCategManager.h"
#include "common/ww/wwCategCombo.h"
#include "common2/core/utlAbstractDBProcedures.h"
#include "common2/db/utlStdDB.h"
#include "common2/db/utlStdDBText.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace
{
QChar localSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

// The text as a number when it is a plain decimal number with `separator`.
bool readDecimal(const QString &text, QChar separator, double &value)
{
    QString s = text.trimmed();
    s.replace(separator, QLatin1Char('.'));
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!plain.match(s).hasMatch())
        return false;
    bool ok = false;
    value = s.toDouble(&ok);
    return ok;
}

bool has(TCatOptions set, TCatOption o) { return set.testFlag(o); }

// Drops the zeros after the decimal point, and the point when nothing follows it.
void dropTrailingZeros(QString &s, QChar point)
{
    if (!s.contains(point))
        return;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(point))
        s.chop(1);
}
}

QString SortColumnOf(TwwSortStyl style)
{
    switch (style) {
    case cssSortNr: return QStringLiteral("sort_nr");
    case cssUebersetzung: return QStringLiteral("uebersetzung");
    case cssCode: return QStringLiteral("code");
    case cssBegriff: break;
    }
    return QStringLiteral("begriff");
}

TCatOptions ApplyCatOptionRules(TCatOptions old, TCatOptions value, TwwSortStyl &sort)
{
    TCatOptions v = value;
    auto newly = [&](TCatOption o) { return has(v, o) && !has(old, o); };
    auto removed = [&](TCatOption o) { return has(old, o) && !has(v, o); };
    if (newly(coShowUebersetzungInLookup))
        v &= ~TCatOptions(coShowUebersetzung);
    else if (newly(coShowUebersetzung))
        v &= ~TCatOptions(coShowUebersetzungInLookup);
    if (has(v, coShowUebersetzung) && has(v, coShowUebersetzungInLookup))
        v &= ~TCatOptions(coShowUebersetzung);
    if (newly(coNoInsert))
        v &= ~TCatOptions(coEnableInsert);
    if (removed(coEnableEdit))
        v &= ~(TCatOptions(coEnableDataNotFromTable) | coEnableInsert);
    if (newly(coEnableInsert)) {
        v |= coEnableEdit;
        v &= ~(TCatOptions(coNoInsert) | coEnableDataNotFromTable | coUseNumbers);
    }
    if (removed(coNoInsert))
        v &= ~TCatOptions(coEnableDataNotFromTable);
    if (newly(coZeroWrongNumber)) {
        v |= coUseNumbers;
        v &= ~TCatOptions(coSetOldValueOnWrongNumber);
    }
    if (newly(coSetOldValueOnWrongNumber)) {
        v |= coUseNumbers;
        v &= ~TCatOptions(coZeroWrongNumber);
    }
    if (newly(coUseNumbers)) {
        v |= TCatOptions(coNoInsert) | coEnableEdit;
        v &= ~(TCatOptions(coEnableDataNotFromTable) | coEnableInsert);
    }
    if (has(v, coEnableDataNotFromTable)) {
        v |= TCatOptions(coEnableEdit) | coNoInsert;
        v &= ~(TCatOptions(coEnableInsert) | coShowUebersetzung);
    }
    if (newly(coEnableFavorities))
        v &= ~TCatOptions(coDisableFavorities);
    if (newly(coDisableFavorities))
        v &= ~TCatOptions(coEnableFavorities);
    if (newly(coEnableModifyOnScrollGrid))
        v &= ~TCatOptions(coDisableModifyOnScrollGrid);
    if (newly(coDisableModifyOnScrollGrid))
        v &= ~TCatOptions(coEnableModifyOnScrollGrid);
    if (newly(coShowNumber)) {
        sort = cssCode;
        v &= ~(TCatOptions(coShowUebersetzungInLookup) | coShowUebersetzung | coUseNumbers | coZeroWrongNumber);
    }
    return v;
}

bool CatOptionsNeedReload(TCatOptions old, TCatOptions value)
{
    const TCatOptions watched = TCatOptions(coShowUebersetzungInLookup) | coShowUebersetzung | coShowMultilang |
                                coNoShowMultilang | coUseNumbers | coEnableFavorities | coDisableFavorities;
    return (old & watched) != (value & watched);
}

bool FormatCategoryDecimal(int scale, QString &text, double value, QChar local, QChar category)
{
    // Fixed notation with 15 significant digits, then rounded to the scale
    // when the number has another number of decimals.
    const int intDigits = value == 0 ? 1 : std::max(1, int(std::floor(std::log10(std::fabs(value)))) + 1);
    QString s = QString::number(value, 'f', std::max(0, 15 - intDigits));
    dropTrailingZeros(s, QLatin1Char('.'));
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(s.size() - point - 1);
    if (decimals != scale)
        s = QString::number(value, 'f', std::max(0, scale));
    s.replace(QLatin1Char('.'), local);
    dropTrailingZeros(s, local);
    if (!category.isNull() && local != category)
        s.replace(local, category);
    text = s;
    return true;
}

bool NormalizeCategoryDecimal(QString &text, int scale, QChar local, QChar category)
{
    if (text.isEmpty())
        return true;
    QString s = text;
    s.replace(QLatin1Char(','), local);
    s.replace(QLatin1Char('.'), local);
    double value = 0;
    if (!readDecimal(s, local, value))
        return false;
    return FormatCategoryDecimal(scale, text, value, local, category);
}

bool CategoryDecimalTooLong(const QString &text, int length, int scale)
{
    if (text.isEmpty() || length == 0)
        return false;
    if (length - scale >= text.size())
        return false;
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    double value = 0;
    if (!readDecimal(s, QLatin1Char('.'), value))
        return true;
    QString digits = s.trimmed();
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? digits : digits.left(point);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    return integer.size() > length - scale;
}

namespace
{
// The first value of `head` + language condition + `tail`, in the language
// and then in German; an empty value counts as none, as a missing row does.
bool firstInLanguageThenGerman(QObject *context, const QString &head, const QString &language, const QString &tail,
                               QString &value)
{
    QStringList languages{language};
    if (!IsGermanLanguage(language))
        languages << QStringLiteral("DE");
    for (const QString &lang : languages) {
        QString found;
        if (GetSQLString(head + QStringLiteral(" AND sprache=") + SQLStr(lang, true, context) + tail, found,
                         scoEnableMore, context)
            && !found.isEmpty()) {
            value = found;
            return true;
        }
    }
    return false;
}

QString whereCategory(const QString &table, const QString &column, const QString &category)
{
    return QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE kategorie=") +
           SQLStr(category);
}
}

void CategTermOfText(QObject *context, const QString &table, const QString &category, const QString &language,
                     const QString &text, QString &term)
{
    term.clear();
    if (text.isEmpty())
        return;
    if (!firstInLanguageThenGerman(context, whereCategory(table, QStringLiteral("begriff"), category), language,
                                   QStringLiteral(" AND uebersetzung=") + SQLStr(text, true, context), term))
        term = text;
}

void CategTranslateTerm(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QString &value, bool translated, QString &text)
{
    text.clear();
    if (value.isEmpty())
        return;
    if (!translated || !firstInLanguageThenGerman(context, whereCategory(table, QStringLiteral("uebersetzung"), category),
                                                  language, QStringLiteral(" AND begriff=") + SQLStr(value, true, context),
                                                  text))
        text = value;
}

void CategTranslateCode(QObject *context, const QString &table, const QString &category, const QString &language,
                        const QVariant &code, bool translated, QString &text)
{
    text.clear();
    bool ok = false;
    const qint64 number = code.isNull() ? 0 : code.toString().trimmed().toLongLong(&ok);
    if (!ok || number == 0)
        return;
    const QString column = translated ? QStringLiteral("uebersetzung") : QStringLiteral("begriff");
    firstInLanguageThenGerman(context, whereCategory(table, column, category), language,
                              QStringLiteral(" AND code=") + QString::number(number), text);
}

void wwCateg_Initialize()
{
    RegisterPopupMenuHandler(&MakePopupMenuHandler<TwwCategPopupMenuHandler>);
    AbstractDBProcedures.FormatCategoryDecimalProc = [](int scale, QString &text, double value) {
        return FormatCategoryDecimal(scale, text, value, localSeparator(), AbstractDBProcedures.CategoryDecimalSeparator);
    };
    AbstractDBProcedures.NormalizeCategoryDecimalProc = [](QString &text, int scale) {
        return NormalizeCategoryDecimal(text, scale, localSeparator(), AbstractDBProcedures.CategoryDecimalSeparator);
    };
    AbstractDBProcedures.CategoryDecimalTooLongProc = [](const QString &text, int length, int scale) {
        return CategoryDecimalTooLong(text, length, scale);
    };
}

void wwCateg_Finalize()
{
    UnregisterPopupMenuHandler(&MakePopupMenuHandler<TwwCategPopupMenuHandler>);
    FreeCatGridPopupMenu();
    AbstractDBProcedures.FormatCategoryDecimalProc = nullptr;
    AbstractDBProcedures.NormalizeCategoryDecimalProc = nullptr;
    AbstractDBProcedures.CategoryDecimalTooLongProc = nullptr;
}
