#include "common2/core/utlDateUtils.h"

int DaysOfMonth(int month, int year)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 2: return IsLeapYear(year) ? 29 : 28;
    default: return 30;
    }
}

TDateTime IncDateYMD(int years, int months, int days, TDateTime date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    y += years;
    m += months;
    // Months below 1 borrow from the years as months above 12 carry into them.
    y += (m - 1) >= 0 ? (m - 1) / 12 : -((12 - m) / 12);
    m = ((m - 1) % 12 + 12) % 12 + 1;
    if (days == 0) {
        const int last = DaysOfMonth(m, y);
        if (d > last)
            d = last;
    } else if (days > 0) {
        d += days;
        // Bounded: a huge shift walks at most this many months before giving up.
        for (int guard = 0; d > DaysOfMonth(m, y) && guard < 120000; ++guard) {
            d -= DaysOfMonth(m, y);
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    } else {
        d += days;
        for (int guard = 0; d < 1 && guard < 120000; ++guard) {
            if (--m < 1) {
                m = 12;
                --y;
            }
            d += DaysOfMonth(m, y);
        }
    }
    TDateTime result = 0;
    if (!TryEncodeDate(y, m, d, result))
        return date;
    return result;
}
