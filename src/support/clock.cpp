/*
 * Tells the time, waits, and converts between time points, milliseconds and text. now(),
 * monotonic() and sleep_for() ask the replacement source if one is set and the system otherwise;
 * the other readings of the present build on these. Formatting splits a time into whole seconds,
 * which the C library breaks into fields, and a microsecond fraction added separately.
 */
#include "support/clock.hpp"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include <fmt/format.h>

#include "support/interrupt.hpp"
#include "support/layout.hpp"
#include "support/numbers.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::clock {
namespace {

namespace chrono = std::chrono;

constexpr std::int64_t FIRST_MS = -62'135'596'800'000;
constexpr std::int64_t LAST_MS = 253'402'300'799'999;
constexpr std::string_view ISO_PATTERN = "%Y-%m-%dT%H:%M:%S";

// Not owned: a source must stay alive until it has been exchanged for another and no thread is
// still using it.
std::atomic<Source*> replacement = nullptr;

std::time_t whole_seconds(Time time) {
    // Floors rather than truncates, to agree with fraction_of() before 1970: 250000 microseconds
    // before the epoch is second -1 with the fraction .750000.
    return chrono::floor<chrono::seconds>(time).time_since_epoch().count();
}

std::tm local_fields(Time time) {
    const auto seconds = whole_seconds(time);
    std::tm fields{};
    ::localtime_r(&seconds, &fields);
    return fields;
}

std::string format_fields(const std::tm& fields, std::string_view pattern) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // put_time needs a terminated string, which a string_view does not promise.
    out << std::put_time(&fields, std::string(pattern).c_str());
    return out.str();
}

std::string fraction_of(Time time) {
    const auto microseconds = (time - chrono::floor<chrono::seconds>(time)).count();
    return microseconds == 0 ? "" : fmt::format(".{:06}", microseconds);
}

chrono::year_month_day date_of(const std::tm& fields) {
    return chrono::year(fields.tm_year + 1900) / (fields.tm_mon + 1) / fields.tm_mday;
}

// Gives 0 where there is no number to read, so the parts left out of a date count as zero.
int digits(std::string_view text) {
    return static_cast<int>(numbers::parse_integer(text).value_or(0));
}

}  // namespace

Time now() {
    if (auto* source = replacement.load()) return source->now();
    // The system clock may tick more finely than the microseconds that Time holds.
    return chrono::floor<chrono::microseconds>(chrono::system_clock::now());
}

std::int64_t now_ms() {
    return to_ms(now());
}

double now_seconds() {
    return Seconds(now().time_since_epoch()).count();
}

Seconds monotonic() {
    if (auto* source = replacement.load()) return source->monotonic();
    return chrono::steady_clock::now().time_since_epoch();
}

void sleep_for(Seconds duration) {
    // Checked before the source is chosen, so a replaced clock is interrupted as well.
    interrupt::throw_if_requested();
    if (auto* source = replacement.load()) return source->sleep_for(duration);
    interrupt::wait_readable(-1, duration);
}

Time from_ms(std::int64_t milliseconds) {
    // Clamped while still in milliseconds, because the conversion multiplies by 1000 and could
    // overflow on an extreme stored value.
    return Time(chrono::milliseconds(std::clamp(milliseconds, FIRST_MS, LAST_MS)));
}

std::int64_t to_ms(Time time) {
    return chrono::duration_cast<chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string format_local(Time time, std::string_view pattern) {
    return format_fields(local_fields(time), pattern);
}

std::string format_utc(Time time, std::string_view pattern) {
    const auto seconds = whole_seconds(time);
    std::tm fields{};
    ::gmtime_r(&seconds, &fields);
    return format_fields(fields, pattern);
}

std::string iso_utc(Time time) {
    return format_utc(time, ISO_PATTERN) + fraction_of(time) + "+00:00";
}

std::string iso_local(Time time) {
    return format_local(time, ISO_PATTERN) + fraction_of(time);
}

std::optional<Time> parse_iso(std::string_view text) {
    static const Regex iso(R"((?x) ([0-9]{4}) - ([0-9]{2}) - ([0-9]{2})
        (?: [T ] ([01][0-9]|2[0-3]) : ([0-5][0-9]) (?: : ([0-5][0-9]) (?: [.,] ([0-9]+) )? )?
            ( Z | ([+-]) ([01][0-9]|2[0-3]) :? ([0-5][0-9]) )? )?)");
    const auto match = iso.match_whole(text);
    if (!match) return std::nullopt;
    const auto part = [&](std::size_t group) { return digits(match->group(group)); };

    // Fields count months from 0 and years from 1900. The -1 lets mktime work out whether summer
    // time applies.
    std::tm fields{.tm_sec = part(6),
                   .tm_min = part(5),
                   .tm_hour = part(4),
                   .tm_mday = part(3),
                   .tm_mon = part(2) - 1,
                   .tm_year = part(1) - 1900,
                   .tm_isdst = -1};
    // The pattern admits 2025-02-30, which the C library would quietly turn into 2 March.
    if (!date_of(fields).ok()) return std::nullopt;
    // "+02:00" gives 7200, which is subtracted below, so 14:05 there becomes 12:05 UTC. "Z" has no
    // sign or digits and gives 0.
    const auto offset = (part(10) * 3600 + part(11) * 60) * (match->group(9) == "-" ? -1 : 1);
    const auto seconds = match->groups[8] ? ::timegm(&fields) - offset : std::mktime(&fields);
    // Digits are padded on the right, since they are a fraction: "25" becomes 250000 microseconds.
    // Those after the sixth are cut off.
    const auto microseconds = digits(text::pad_right(text::head(match->group(7), 6), 6, "0"));
    return Time(chrono::seconds(seconds) + chrono::microseconds(microseconds));
}

chrono::sys_days local_date(Time time) {
    // Subtracting two such days counts calendar dates, whatever the hour and however long a day
    // was when summer time changed.
    return date_of(local_fields(time));
}

Source* exchange_source(Source* source) {
    return replacement.exchange(source);
}

}  // namespace velmora::clock
