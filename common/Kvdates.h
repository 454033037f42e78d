#pragma once
// Checks of typed dates, times and numbers that never raise, so that an edit
// can read what the user typed before the platform converts it.
#include "platform/vcl/SysUtils.h"

// The text as a floating number with the settings' decimal separator; 0 when
// it is no number.
double TextToNumber(const QString &text, const TFormatSettings &fs = TFormatSettings());
// A date after the order of the settings' short date format: "d.m.y" or "d.m"
// (the current year). True when the whole text is a valid date.
bool ScanDateText(const QString &text, int &year, int &month, int &day, const TFormatSettings &fs = TFormatSettings());
// "h:m", "h:m:s", optionally followed by the morning or afternoon marker.
bool ScanTimeText(const QString &text, int &hour, int &minute, int &second,
                  const TFormatSettings &fs = TFormatSettings());
// A number other than 0 is taken as a date serial; a checked date is
// converted; anything else gives the default.
TDateTime TextToDate(const QString &text, TDateTime defaultValue, const TFormatSettings &fs = TFormatSettings());
TDateTime TextToTime(const QString &text, TDateTime defaultValue, const TFormatSettings &fs = TFormatSettings());
