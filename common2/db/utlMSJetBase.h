#pragma once
// The SQL dialect of Microsoft Jet: dates between "#" in month/day/year
// order, strings whose line breaks, tabs and double quotes are written as
// CHAR() pieces joined with "+", no login. Jet has no backslash escape, so a
// backslash stays as it is.
#include "common2/db/utlAbstractBase.h"

class TMSJetBase : public TAbstractBase
{
public:
    using TAbstractBase::TAbstractBase;

    bool NeedsLogin() override;
    // With the flag "#m/d/yyyy#", month and day padded to two places with a
    // blank; without it the base form.
    void DateToSQL(bool quote, QString &text, TDateTime date) override;
    // With the flag "#m/d/yyyy h:n:s#", each part padded with a blank.
    void DateTimeToSQL(bool quote, QString &text, TDateTime dateTime) override;
    void StrToSQL(const QString &value, bool quote, QString &text) override;
};

// Unit start and end (see kvcUnits): registers TMSJetBase as the dialect class.
void utlMSJetBaseInitialise();
void utlMSJetBaseFinalise();
