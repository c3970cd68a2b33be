#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

/// What a crash or a request may leave on disk, looked at from outside the service.
namespace velmora::web::attack {

/// Every side file is UTF-8, and every JSON file or JSON line parses.
void expect_readable_side_files();

/// No draft of an atomic write is left, anywhere below the data directory.
void expect_no_drafts();

/// Every path below the roots with its size and time of change, or its kind.
using Snapshot = std::map<std::string, std::string>;

/// Nothing below `left_out`, which may be empty.
Snapshot snapshot(const std::vector<std::filesystem::path>& roots,
                  const std::filesystem::path& left_out = {});

/// A line for each path that was added, changed or removed; empty when none was.
std::string changes(const Snapshot& before, const Snapshot& after);

}  // namespace velmora::web::attack
