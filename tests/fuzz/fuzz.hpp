#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

/// Damages well-formed inputs at random and gives them to a reader.
namespace velmora::fuzz {

struct RunOptions {
    /// Fewer for a reader that writes files or talks to the service, so that the suite stays quick.
    int rounds_in_the_suite = 300;
};

/// Calls `read` with each seed and then with mutations of them, until the test fails. An exception
/// that leaves `read` fails it.
///
/// As part of the suite it tries `rounds_in_the_suite`, the same each time. With `FUZZ_SECONDS` set
/// it tries new ones for that long, also fails on one that is read very slowly, and leaves the
/// input that failed, crashed or hung in the working directory, as `<test>.input`. With
/// `FUZZ_INPUT` set to such a file it tries only that one, and says how long it took.
void run(const std::vector<std::string>& seeds, const std::function<void(const std::string&)>& read,
         const RunOptions& options = {});

/// For a reader whose contract is to refuse with `std::runtime_error`. Any other exception shows
/// that it trusted its input, and passes on.
template <class Read>
std::optional<std::invoke_result_t<Read>> unless_refused(Read read) {
    try {
        return std::optional<std::invoke_result_t<Read>>(std::in_place, read());
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace velmora::fuzz
