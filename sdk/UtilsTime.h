#pragma once
// Time stamps, durations and the date formats the SDK stores. Dates are UTC; the formats are fixed
// ("MM/dd/yyyy HH:mm:ss" and "MM/dd/yyyy") whatever the device's locale.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace Nubrisk::Utils {

using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

inline constexpr std::string_view DATE_TIME_FORMAT = "MM/dd/yyyy HH:mm:ss";

// Milliseconds since 1970-01-01 00:00:00 UTC.
int64_t GetTimeStamp();
// 1970-01-01 00:00:00 UTC plus timestamp seconds.
DateTime ConvertTimestampToDateTime(double timestamp);
// "m:ss" below an hour, "h:mm:ss" from an hour on; negative durations read as 0:00.
std::string GetTimeString(double totalSeconds);

std::string ConvertDateTimeToString(DateTime time);
// Only text of exactly that form with a real date and time parses.
bool TryParseDateTimeExact(std::string_view time, DateTime& out);
std::string ConvertDateTimeToShortDateString(DateTime time);
bool TryParseShortDateString(std::string_view time, DateTime& out);

}  // namespace Nubrisk::Utils
