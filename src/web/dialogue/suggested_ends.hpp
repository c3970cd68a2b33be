#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/groups/completeness.hpp"
#include "graph_store/driver.hpp"
#include "sessions/session.hpp"

/// The ends that the completeness audit thinks other parties lack, put to the person as a list.
namespace velmora::web::dialogue {

/// The numbers between a reply's blanks and commas, in the order typed, each once.
std::vector<std::int64_t> numbers_in(std::string_view reply);

/// Gives the numbered list under `header`, which ends with a line break, and has the next turn on
/// the organisational track take the person's choice.
std::string offer_suggested_ends(sessions::VelmoraSession& session, std::string_view header,
                                 std::vector<engine::groups::CompletenessProposal> proposals);

/// Writes the chosen ends and closes the offer, or asks again when the reply holds no number.
std::string answer_suggested_ends(sessions::VelmoraSession& session,
                                  const graph_store::KuzuDriver& driver,
                                  std::string_view user_input);

/// The contributor whom a model meant by `raw`; `raw` itself when it resembles none.
std::string normalize_party(std::string_view raw, const std::vector<std::string>& contributor_ids);

}  // namespace velmora::web::dialogue
