#pragma once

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

}  // namespace velmora::web::dialogue
