/*
 * Folds one turn's findings into the stored facts, and resets those facts for a fresh start or a
 * return to phase two.
 */
#include "engine/phases/packet.hpp"

#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {

void merge(Findings& stored, const Findings& packet) {
    // Gathered apart because the loop below would replace the stored claims with this turn's. The
    // list stays absent until a claim that is not empty arrives.
    auto claims = stored.world_knowledge_claims;
    for (const auto& claim : packet.world_knowledge_claims.value_or(Texts{})) {
        if (!claim.empty()) lists::add_once(claims ? *claims : claims.emplace(), claim);
    }

    using Fields = boost::describe::describe_members<Findings, boost::describe::mod_public>;
    // Walks the described members, so a new field is merged once it is listed in the record macro.
    boost::mp11::mp_for_each<Fields>([&](auto field) {
        if (const auto& value = packet.*field.pointer) stored.*field.pointer = value;
    });
    stored.world_knowledge_claims = std::move(claims);
}

StoredFacts blank_stored_facts() {
    StoredFacts blank;
    blank.entities = blank.constraints = blank.missing_information = Texts{};
    blank.timeline = "unspecified";
    blank.latent_end = blank.formal_maxim = blank.candidate_maxim = "";
    return blank;
}

void withdraw_maxim(Findings& stored) {
    stored.candidate_maxim = stored.formal_maxim = "";
    stored.maxim_implied = false;
}

bool is_placeholder_maxim(std::string_view formal_maxim) {
    return text::equals_any(formal_maxim, {"", NEEDS_CLARIFICATION, "act as necessary",
                                           "undetermined", "universal principle"});
}

}  // namespace velmora::engine::phases
