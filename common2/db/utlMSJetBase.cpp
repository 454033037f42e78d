/*
 * Overrides the base dialect's login answer and its date and string literals with the Jet forms.
 * Unquoted dates are handed back to TAbstractBase, and the class takes effect once the initialise
 * routine has registered a factory for it.
 */
#include "common2/db/utlMSJetBase.h"

bool TMSJetBase::NeedsLogin()
{
    return false;
}

void TMSJetBase::DateToSQL(bool quote, QString &text, TDateTime date)
{
    if (!quote) {
        TAbstractBase::DateToSQL(false, text, date);
        return;
    }
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    // The fifth of March 2024 becomes "# 3/ 5/2024#"; the month comes first.
    text = QString::asprintf("#%2d/%2d/%4d#", m, d, y);
}

void TMSJetBase::DateTimeToSQL(bool quote, QString &text, TDateTime dateTime)
{
    if (!quote) {
        TAbstractBase::DateTimeToSQL(false, text, dateTime);
        return;
    }
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(dateTime, y, m, d);
    DecodeTime(dateTime, h, n, s, ms);
    // Milliseconds are decoded because DecodeTime returns them, but the literal ends at whole
    // seconds.
    text = QString::asprintf("#%2d/%2d/%4d %2d:%2d:%2d#", m, d, y, h, n, s);
}

void TMSJetBase::StrToSQL(const QString &value, bool quote, QString &text)
{
    const QChar apostrophe = QLatin1Char('\'');
    const QChar backquote = QLatin1Char('`');
    // Without quotes the text is neither trimmed nor broken into CHAR() pieces here.
    if (!quote) {
        text = kvcsql::DoubleChar(kvcsql::DoubleChar(value, apostrophe), backquote);
        return;
    }
    // Characters that cannot stand inside a Jet string literal are written as
    // CHAR() pieces; the quoted runs between them are joined with "+".
    const QString trimmed = kvcsql::TrimText(value);
    QString out;
    out.reserve(trimmed.size() + 2);
    bool open = false;
    // `open` tells whether a quoted run is still to be closed. For a, tab, b the result is
    // 'a'+CHAR(0x9)+'b'; an apostrophe or backquote inside a run is written twice.
    for (QChar c : trimmed) {
        const ushort u = c.unicode();
        if (u == '\t' || u == '\n' || u == '\r' || u == '"') {
            if (open) {
                out += apostrophe;
                open = false;
            }
            if (!out.isEmpty())
                out += QLatin1Char('+');
            out += QLatin1String("CHAR(0x") + QString::number(u, 16).toUpper() + QLatin1Char(')');
            continue;
        }
        if (!open) {
            if (!out.isEmpty())
                out += QLatin1Char('+');
            out += apostrophe;
            open = true;
        }
        out += c;
        if (c == apostrophe || c == backquote)
            out += c;
    }
    if (open)
        out += apostrophe;
    // A value that is empty after trimming still has to yield a literal, or the statement would
    // lack an operand.
    text = out.isEmpty() ? QStringLiteral("''") : out;
}

void utlMSJetBaseInitialise()
{
    RegisterDialectClass([](QObject *connection) { return std::make_unique<TMSJetBase>(connection); });
}

void utlMSJetBaseFinalise()
{
    UnregisterDialectClass();
}
