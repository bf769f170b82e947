/*
 * Converts between UTC time points, second counts and fixed-format text. Formatting goes through
 * Split, which breaks a time into calendar and clock fields; parsing goes through Digits and
 * ParseDate, which check each position before a time point is built. The parsers write their
 * output only on success, so a caller's earlier value survives bad text.
 */
#include "sdk/UtilsTime.h"

#include <cmath>
#include <cstdio>

namespace Nubrisk::Utils {
namespace {

using namespace std::chrono;

struct Fields {
    int year = 1970;
    unsigned month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

Fields Split(DateTime time) {
    // floor rounds towards the past, so one second before the epoch becomes 1969-12-31 23:59:59
    // and not a negative clock time on 1970-01-01.
    auto day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<microseconds> clock{time - day};
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count())};
}

// Reads exactly `width` digits at `at`.
bool Digits(std::string_view text, size_t at, size_t width, int& out) {
    if (at + width > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Needs at least 10 characters, since the slashes are read by index; both callers check the length
// first.
bool ParseDate(std::string_view text, sys_days& out) {
    int month, day, year;
    if (!Digits(text, 0, 2, month) || text[2] != '/' || !Digits(text, 3, 2, day) || text[5] != '/' ||
        !Digits(text, 6, 4, year))
        return false;
    year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                        std::chrono::day(static_cast<unsigned>(day))};
    // ok() rejects dates such as 02/30 or month 13, but it accepts year 0, hence the separate
    // test.
    if (year < 1 || !date.ok()) return false;
    out = sys_days(date);
    return true;
}

}  // namespace

int64_t GetTimeStamp() {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

DateTime ConvertTimestampToDateTime(double timestamp) {
    // Rounds to the nearest microsecond: 1.5 becomes 1500000.
    return DateTime(microseconds(static_cast<int64_t>(std::llround(timestamp * 1e6))));
}

std::string GetTimeString(double totalSeconds) {
    // NaN also fails the comparison and reads as 0; fractions are dropped, so 59.9 shows as 0:59.
    long long s = totalSeconds > 0 ? static_cast<long long>(totalSeconds) : 0;
    char text[48];
    // 75 gives 1:15, and 3725 gives 1:02:05.
    if (s < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

std::string ConvertDateTimeToString(DateTime time) {
    // The text has no fraction, so parsing it back loses the microseconds.
    Fields f = Split(time);
    char text[40];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", f.month, f.day, f.year, f.hour,
                  f.minute, f.second);
    return text;
}

bool TryParseDateTimeExact(std::string_view time, DateTime& out) {
    sys_days date;
    int hour, minute, second;
    // The length test must come first: it makes the fixed indexes up to 18 valid.
    if (time.size() != DATE_TIME_FORMAT.size() || !ParseDate(time, date) || time[10] != ' ' ||
        !Digits(time, 11, 2, hour) || time[13] != ':' || !Digits(time, 14, 2, minute) || time[16] != ':' ||
        !Digits(time, 17, 2, second))
        return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    out = DateTime(date) + hours(hour) + minutes(minute) + seconds(second);
    return true;
}

std::string ConvertDateTimeToShortDateString(DateTime time) {
    Fields f = Split(time);
    char text[24];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", f.month, f.day, f.year);
    return text;
}

bool TryParseShortDateString(std::string_view time, DateTime& out) {
    sys_days date;
    if (time.size() != 10 || !ParseDate(time, date)) return false;
    out = DateTime(date);
    return true;
}

}  // namespace Nubrisk::Utils
