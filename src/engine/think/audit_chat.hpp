#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/transcript.hpp"
#include "engine/think/audit.hpp"
#include "graph_store/driver.hpp"
#include "support/record.hpp"

namespace velmora::engine::think {

struct AuditChatReply {
    std::string response;
    /// The person has authorised a change. Unless so, both lists are empty.
    bool ready_to_act = false;
    /// As the model gave them, not compared with the findings or the graph.
    std::vector<Json> fix_actions;
    std::vector<std::string> findings_to_resolve;
};
VELMORA_RECORD(AuditChatReply, response, ready_to_act, fix_actions, findings_to_resolve)

/// One turn of talk about the pending findings; in `chat_history` the person's role is `USER_ROLE`.
/// It changes neither the graph nor a finding. Throws `database::Error` when the graph cannot be
/// read.
AuditChatReply run_audit_chat_turn(std::string_view user_input,
                                   const std::vector<AuditFinding>& findings,
                                   const Transcript& chat_history,
                                   const graph_store::KuzuDriver& driver);

/// The findings and their repair plans, as the model is shown them.
std::string format_findings_for_chat(const std::vector<AuditFinding>& findings);

}  // namespace velmora::engine::think
