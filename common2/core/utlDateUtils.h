#pragma once
// Shifting dates by years, months and days (validity periods, expiry lists).
#include "platform/vcl/SysUtils.h"

// Days of the month in the year, after the Gregorian calendar (February 1900
// has 28 days).
int DaysOfMonth(int month, int year);
// The date moved by years, months (carried into years) and days. With days
// 0 a day beyond the new month's end becomes its last day; with days > 0 the
// surplus days run on into the following months. The input date comes back
// when the result is no valid date; the result carries no time of day.
TDateTime IncDateYMD(int years, int months, int days, TDateTime date);
