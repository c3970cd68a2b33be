#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

namespace velmora::engine::groups {

/// An end that a party seems to lack, in the model's words. Only that the party and the name are
/// not empty has been checked.
struct CompletenessProposal {
    std::string party;
    std::string name;
    Omittable<std::string> desc;
    Omittable<std::string> bough;
    Omittable<std::string> reason;
};
VELMORA_RECORD(CompletenessProposal, party, name, desc, bough, reason)

/// Asks the model which ends the other parties lack for this case, without which the rights test
/// would find that the rule coexists with them. It writes nothing. No proposals means no gaps; a
/// model that does not answer is a failure, and the audit has then not been made.
Result<std::vector<CompletenessProposal>> run_graph_completeness_audit(
    std::string_view case_context, const graph_store::KuzuDriver& driver,
    std::string_view proposer_id);

}  // namespace velmora::engine::groups
