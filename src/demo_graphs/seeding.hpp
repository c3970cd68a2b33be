#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/result.hpp"

/// Makes the sample graphs of the demonstrations. A sample that exists is never written or
/// replaced: the service may hold it open, and demonstrations copy it.
namespace velmora::demo_graphs {

/// The program that does it, beside the running one.
inline constexpr std::string_view SEEDING_PROGRAM = "seed_demo_graphs";

/// Makes each missing sample in `folder` under a temporary name and moves it into place whole, so
/// that a sample is there completely or not at all. Gives the files that it made. One call at a
/// time runs in the process; a second waits and then finds the samples made.
Result<std::vector<std::string>> seed_demo_graphs(const std::filesystem::path& folder);

/// Whether every sample is in `folder`.
bool samples_present(const std::filesystem::path& folder);

/// The command line that makes the samples: the program beside the running one.
std::string seeding_command();

}  // namespace velmora::demo_graphs
