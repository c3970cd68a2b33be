#pragma once

#include <chrono>
#include <optional>

namespace velmora {

/// Ctrl-C, or the order to shut down. Deliberately not a `std::exception`, so that it passes every
/// guard on its way to the program's shutdown.
struct Interrupted {};

/// Standard input has ended. It travels as `Interrupted` does.
struct EndOfInput {};

}  // namespace velmora

/// A signal only raises a flag; whatever blocks (a read, a sleep, a transfer) looks at it and
/// throws.
namespace velmora::interrupt {

/// From now on SIGINT calls `request` instead of ending the process.
void install_handler();

/// Interrupts one wait. Safe in a signal handler.
void request();
/// Interrupts every wait of every thread, from now on. Safe in a signal handler.
void request_shutdown();

bool requested();
/// Throws `Interrupted` if one is requested, and uses up a single request.
void throw_if_requested();

/// Waits until `descriptor` can be read (true) or `timeout` has passed (false); without a timeout,
/// for as long as it takes. A negative descriptor is never ready. Throws `Interrupted`.
bool wait_readable(int descriptor, std::optional<std::chrono::duration<double>> timeout);

}  // namespace velmora::interrupt
