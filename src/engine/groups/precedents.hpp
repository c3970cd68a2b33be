#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/foundation/verdict.hpp"

/// The history of the rules that were tested, a Markdown file for each name. It only ever grows,
/// and any number of threads may append at once.
namespace velmora::engine::groups {

/// The log of a dialogue that has no contributor, and of every mediation.
inline constexpr std::string_view DEFAULT_PRECEDENT_LOG = "org";

struct Precedent {
    std::string maxim;
    std::string proposer;
    Verdict verdict = Verdict::Unknown;
    /// One sentence that names the structural outcome.
    std::string reason;
};

std::filesystem::path org_precedent_path(std::string_view org_name);

/// Stamps the record with the local time. A failure is only printed, since the verdict stands.
void append_org_precedent(std::string_view org_name, const Precedent& precedent);

/// The last `count` records as a block for a prompt. Empty when there are none, and after a
/// failure, which is printed.
std::string load_org_precedents(std::string_view org_name, std::size_t count = 10);

}  // namespace velmora::engine::groups
