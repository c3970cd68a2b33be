/*
 * Sends console text and log entries through emit(), where one mutex keeps each call whole and a
 * sink, if set, replaces both streams.
 */
#include "support/console.hpp"

#include <cstdio>
#include <mutex>
#include <utility>

#include "support/clock.hpp"

namespace velmora::console {
namespace {

std::mutex mutex;
Sink replacement;

void emit(std::FILE* stream, std::string_view text) {
    // Held while the sink runs, so a sink must not write to the console itself.
    const std::scoped_lock lock(mutex);
    if (replacement) return replacement(text);
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    // Shows a prompt at once, though no line break ends it.
    std::fflush(stream);
}

void log(std::string_view level, std::string_view message) {
    // Read once, so the seconds and the milliseconds belong to the same moment.
    const auto now = clock::now();
    emit(stderr, fmt::format("{},{:03} - {} - {}\n", clock::format_local(now, "%Y-%m-%d %H:%M:%S"),
                             clock::to_ms(now) % 1000, level, message));
}

}  // namespace

void line() {
    write("\n");
}

void write(std::string_view text) {
    emit(stdout, text);
}

void log_warning(std::string_view message) {
    log("WARNING", message);
}

void log_error(std::string_view message) {
    log("ERROR", message);
}

Sink exchange_sink(Sink sink) {
    const std::scoped_lock lock(mutex);
    return std::exchange(replacement, std::move(sink));
}

}  // namespace velmora::console
