/*
 * Turns SIGINT and shutdown orders into an exception thrown where a thread waits or asks. A
 * request sets an atomic flag and then rings an eventfd, which `wait_readable` polls beside its
 * own descriptor, so that a blocked thread wakes, sees the flag and throws. One throw uses up
 * `pending`, whereas `shutting_down` is never reset.
 */
#include "support/interrupt.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>

namespace velmora::interrupt {
namespace {

using Seconds = std::chrono::duration<double>;

std::atomic<bool> pending = false;
std::atomic<bool> shutting_down = false;

/// Wakes the waits of threads that the signal itself did not reach.
const int bell = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);

void ring() {
    // The write may change errno, which the code that the signal interrupted may still have to
    // read.
    const int saved = errno;
    ::eventfd_write(bell, 1);
    errno = saved;
}

void silence() {
    eventfd_t rings = 0;
    ::eventfd_read(bell, &rings);
    // Reading empties the counter for everyone, so a shutdown rings again for the threads still
    // waiting.
    if (shutting_down) ring();
}

int poll_timeout(Seconds remaining) {
    constexpr double LONGEST_MS = 3'600'000;
    // Rounded up, because 0.4 ms cut to 0 would make the wait spin; a wait beyond the hour's cap
    // goes round the loop again.
    return static_cast<int>(std::ceil(std::clamp(remaining.count() * 1000, 0.0, LONGEST_MS)));
}

}  // namespace

void install_handler() {
    struct sigaction action {};
    action.sa_handler = [](int) { request(); };
    // The database's reads and writes must not fail on Ctrl-C; `poll` is never restarted.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

void request() {
    pending = true;
    ring();
}

void request_shutdown() {
    shutting_down = true;
    ring();
}

bool requested() {
    return shutting_down || pending;
}

void throw_if_requested() {
    if (shutting_down || pending.exchange(false)) throw Interrupted{};
}

bool wait_readable(int descriptor, std::optional<Seconds> timeout) {
    const auto start = std::chrono::steady_clock::now();
    const auto remaining = [&] { return *timeout - (std::chrono::steady_clock::now() - start); };
    throw_if_requested();
    do {
        std::array<pollfd, 2> watched{{{descriptor, POLLIN, 0}, {bell, POLLIN, 0}}};
        ::poll(watched.data(), watched.size(), timeout ? poll_timeout(remaining()) : -1);
        if (watched[1].revents != 0) silence();
        throw_if_requested();
        // A hang-up or an error counts as readable too, and the caller's read then meets it.
        if (watched[0].revents != 0) return true;
    } while (!timeout || remaining() > Seconds::zero());
    return false;
}

}  // namespace velmora::interrupt
