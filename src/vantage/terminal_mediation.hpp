#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "inference/call.hpp"
#include "support/result.hpp"
#include "support/terminal.hpp"

namespace velmora::vantage {

struct PendingMediation {
    std::string id;
    std::string stakeholder_a;
    std::string stakeholder_b;
    std::int64_t round = 0;
};

/// The terminal mediations that wait for this party's answer, newest first. A failure is printed.
Result<std::vector<PendingMediation>> get_pending_mediation_sessions(
    const graph_store::KuzuDriver& driver, std::string_view tag);

/// The "/mediate" dialogue: resumes a session that waits for `contributor_tag`, or has two parties
/// choose their maxims and vote on the model's bridges, for five rounds at most.
///
/// Throws `std::runtime_error` when the graph fails or the model proposes nothing; the session then
/// stays as last saved.
void mediation_session(const graph_store::KuzuDriver& driver, const inference::ModelEntry& model,
                       Terminal& terminal, std::string_view contributor_tag = "");

}  // namespace velmora::vantage
