#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The only way to tell the time or to wait, so that tests can replace both. Thread-safe.
namespace velmora::clock {

using Time = std::chrono::sys_time<std::chrono::microseconds>;
using Seconds = std::chrono::duration<double>;

Time now();
/// Since the epoch.
std::int64_t now_ms();
double now_seconds();
/// Counts from an arbitrary start and never jumps; for budgets and pacing.
Seconds monotonic();
/// Throws `Interrupted` on Ctrl-C.
void sleep_for(Seconds duration);

/// Saturates at the years 1 and 9999, since stored times can hold anything.
Time from_ms(std::int64_t milliseconds);
std::int64_t to_ms(Time time);

/// `strftime` patterns, with English names whatever the locale.
std::string format_local(Time time, std::string_view pattern);
std::string format_utc(Time time, std::string_view pattern);
/// "2025-03-07T14:05:09.250000+00:00"; the fraction is left out at a whole second.
std::string iso_utc(Time time);
/// The same in local time, without a zone.
std::string iso_local(Time time);
/// Reads a date, or a date and time with an optional fraction and zone; no zone means local time.
std::optional<Time> parse_iso(std::string_view text);
/// The local calendar date, for differences in days.
std::chrono::sys_days local_date(Time time);

class Stopwatch {
public:
    double seconds() const { return (monotonic() - start_).count(); }

private:
    Seconds start_ = monotonic();
};

/// What stands behind the functions above.
class Source {
public:
    virtual ~Source() = default;
    virtual Time now() = 0;
    virtual Seconds monotonic() = 0;
    virtual void sleep_for(Seconds duration) = 0;
};

/// Makes `source` the process's clock (null: the system's) and returns the one before.
Source* exchange_source(Source* source);

}  // namespace velmora::clock
