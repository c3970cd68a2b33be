#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "graph_store/driver.hpp"
#include "sessions/session.hpp"

/// What the phases are told about an organisation and the one who speaks for it.
namespace velmora::web::dialogue {

/// Who proposes, and the agreed case. Empty off the organisational track.
std::string build_situation_brief(const sessions::VelmoraSession& session);

/// A noun such as "cooperative", by keywords; empty when the text has none.
std::string extract_org_type(std::string_view context);

/// False also for an unknown contributor, and when the graph cannot be read.
bool get_contributor_public_authority(const graph_store::KuzuDriver& driver,
                                      std::string_view contributor_tag);

/// The session's contributor, as records name them: never empty.
std::string proposer_name(const sessions::VelmoraSession& session);

/// The name under which the session's rules are kept as precedents.
std::string precedent_log_name(const sessions::VelmoraSession& session);

/// What an audit of a rule's argument objects to; nothing for a clear or an empty report.
std::optional<std::string> objections_in(std::string_view argument_audit);

}  // namespace velmora::web::dialogue
