/*
 * Gathers what is known of an organisation and its contributor into text, names and flags for
 * other code to use. The facts come from the session, a given text or the graph, and nothing here
 * changes the session. A missing fact turns into an empty result, a false or a fixed fallback
 * name.
 */
#include "web/dialogue/organisation.hpp"

#include <vector>

#include "engine/groups/group_brief.hpp"
#include "engine/groups/precedents.hpp"
#include "engine/phases/argument_audit.hpp"
#include "graph_store/people.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"
#include "web/dialogue/prompts.hpp"

namespace velmora::web::dialogue {
namespace {

// Keywords have to be in lower case, as the text is lowered before they are looked for.
struct OrgType {
    std::string_view noun;
    std::vector<std::string_view> keywords;
};

/// The first that fits decides.
const std::vector<OrgType> ORG_TYPES{
    {"cooperative", {"cooperative", "co-op", "co op", "coop"}},
    {"municipality",
     {"municipality", "municipal", "city council", "town council", "local government"}},
    {"corporation", {"corporation", "company", "firm", "inc.", "ltd.", "llc"}},
    {"partnership", {"partnership", "partners"}},
    {"committee", {"committee", "board", "tribunal"}},
    {"association", {"association", "society", "union", "guild"}},
    {"institution", {"institution", "university", "hospital", "school", "agency"}},
};

}  // namespace

std::string build_situation_brief(const sessions::VelmoraSession& session) {
    if (!session.is_organization()) return "";
    std::vector<std::string> lines;
    if (!session.contributor_tag.empty()) {
        lines.push_back(fill(prompts::current_proposer, {{"proposer", session.contributor_tag}}));
    }
    if (!session.case_context.empty()) {
        lines.push_back(fill(prompts::case_context, {{"case", session.case_context}}));
    }
    // Either part may be missing; when both are there, a blank line parts them.
    return text::join(lines, "\n\n");
}

std::string extract_org_type(std::string_view context) {
    // For a co-op run by a board the answer is "cooperative", which stands before "committee" in
    // the table.
    const auto lowered = text::lower(context);
    for (const auto& [noun, keywords] : ORG_TYPES) {
        if (text::contains_any(lowered, keywords)) return std::string(noun);
    }
    return "";
}

bool get_contributor_public_authority(const graph_store::KuzuDriver& driver,
                                      std::string_view contributor_tag) {
    if (contributor_tag.empty()) return false;
    return attempt([&] { return graph_store::is_public_authority(driver, contributor_tag); })
        .value_or(false);
}

// This name and precedent_log_name differ in their fallback alone; with a contributor tag both are
// the tag itself.
std::string proposer_name(const sessions::VelmoraSession& session) {
    return text::or_else(session.contributor_tag, engine::groups::UNKNOWN_CONTRIBUTOR);
}

std::string precedent_log_name(const sessions::VelmoraSession& session) {
    return text::or_else(session.contributor_tag, engine::groups::DEFAULT_PRECEDENT_LOG);
}

std::optional<std::string> objections_in(std::string_view argument_audit) {
    if (!engine::phases::audit_found_issues(argument_audit)) return std::nullopt;
    // Cutting at the marker and joining the pieces removes it: "AUDIT: too vague" leaves "too
    // vague".
    return text::trim(text::join(text::split(argument_audit, "AUDIT:", 1), ""));
}

}  // namespace velmora::web::dialogue
