/*
 * Puts proposed ends before a person as a numbered list and writes the ones whose numbers come
 * back into the graph. The offer leaves its proposals in the session as an open question, and the
 * answer takes them out again, so the order of that stored list is what ties a typed number to an
 * end. Before an end is written, its party is matched against the graph's contributors, so that a
 * loosely worded name lands on an existing id.
 */
#include "web/dialogue/suggested_ends.hpp"

#include <algorithm>
#include <utility>

#include "engine/groups/attributed_ends.hpp"
#include "engine/groups/group_brief.hpp"
#include "graph_store/people.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/dialogue/organisation.hpp"

namespace velmora::web::dialogue {
namespace {

namespace groups = engine::groups;
using groups::CompletenessProposal;

/// None when the graph cannot be read, so that parties are written as they were named.
std::vector<std::string> contributor_ids(const graph_store::KuzuDriver& driver) {
    return attempt([&] { return graph_store::contributor_ids(driver); }).value_or({});
}

/// Names each end that was written, with its party.
std::vector<std::string> write_chosen(const graph_store::KuzuDriver& driver,
                                      const std::vector<CompletenessProposal>& proposals,
                                      const std::vector<std::int64_t>& chosen,
                                      const std::string& attributed_by) {
    const auto known = contributor_ids(driver);
    std::vector<std::string> written;
    std::int64_t number = 0;
    for (const auto& proposal : proposals) {
        // The counter moves for each proposal, chosen or not, which keeps it in step with the
        // printed list: with 1 and 3 chosen, the second proposal is passed over and the third
        // still counts as 3. A number that has no proposal matches nothing and is dropped without
        // a message.
        if (!lists::contains(chosen, ++number)) continue;
        const groups::Attribution end{.party = normalize_party(proposal.party, known),
                                      .name = proposal.name,
                                      .desc = proposal.desc.value_or(""),
                                      .bough = proposal.bough.value_or(""),
                                      .attributed_by = attributed_by};
        if (groups::write_attributed_end(driver, end)) {
            written.push_back(fmt::format("{} ({})", end.name, end.party));
        }
    }
    return written;
}

}  // namespace

// Words that do not parse as integers are passed over, so "1, x, 3, 1" gives 1 and 3.
std::vector<std::int64_t> numbers_in(std::string_view reply) {
    std::vector<std::int64_t> found;
    for (const auto& word : text::words(text::replace(reply, ",", " "))) {
        if (const auto number = numbers::parse_integer(word)) lists::add_once(found, *number);
    }
    return found;
}

std::string offer_suggested_ends(sessions::VelmoraSession& session, std::string_view header,
                                 std::vector<CompletenessProposal> proposals) {
    std::string list(header);
    int number = 0;
    for (const auto& end : proposals) {
        list += fmt::format("\n{}. [AI-SUGGESTED — {}] {} → {}\n   {}\n   Why suggested: {}",
                            ++number, end.party, end.name, end.bough.value_or("?"),
                            end.desc.value_or(""), end.reason.value_or(""));
    }
    // The proposals are moved away here, so the list has to be written out first.
    session.dialogue_state.questions.ask(sessions::SuggestedEnds{std::move(proposals)});
    return list + "\n\nType the numbers you want to add (e.g. ‘1 3’), or ‘skip’ to proceed without "
                  "changes.\nNothing is added unless you explicitly select it.";
}

std::string answer_suggested_ends(sessions::VelmoraSession& session,
                                  const graph_store::KuzuDriver& driver,
                                  std::string_view user_input) {
    const auto chosen = numbers_in(user_input);
    // Only an empty reply or "skip", in upper or lower case, may come without a number. Anything
    // else returns before the question is taken, so the same list stays open.
    if (chosen.empty() && !text::equals_any(text::lower(user_input), {"", "skip"})) {
        return "Please type the item numbers to add (e.g. ‘1 3’), or ‘skip’ to proceed without "
               "changes.";
    }
    // Taking the question closes it, so a later reply cannot write the same ends again. If none is
    // open, the list is empty and nothing is written.
    const auto written =
        write_chosen(driver,
                     session.dialogue_state.questions.take<sessions::SuggestedEnds>()
                         .value_or(sessions::SuggestedEnds{})
                         .proposals,
                     chosen, proposer_name(session));
    const auto outcome =
        written.empty() ? "No ends added. Proceeding with the graph as-is"
                        : "Added to graph (AI-attributed — treat as working assumptions, not party "
                          "declarations): " +
                              text::join(written, ", ");
    return outcome +
           ".\n\nWhen you’re ready, describe the proposed action or policy and I’ll begin the "
           "analysis.";
}

std::string normalize_party(std::string_view raw, const std::vector<std::string>& contributor_ids) {
    if (contributor_ids.empty() || lists::contains(contributor_ids, raw)) return std::string(raw);

    // "Legal-Team A" becomes "legal_team_a" for the comparison. An id equal to this key wins;
    // failing that, the first id in list order that contains the key or is contained in it, so
    // "legal_team_a" finds "legal".
    const auto key = text::replace(text::replace(text::lower(raw), " ", "_"), "-", "_");
    auto match = std::ranges::find(contributor_ids, key);
    if (match == contributor_ids.end()) {
        match = std::ranges::find_if(contributor_ids, [&](const auto& id) {
            return text::contains(key, id) || text::contains(id, key);
        });
    }
    if (match == contributor_ids.end()) {
        console::line("[GCA WARN]: party '{}' not in canonical IDs — writing as-is", raw);
        return std::string(raw);
    }
    console::line("[GCA NORMALIZE]: '{}' → '{}'", raw, *match);
    return *match;
}

}  // namespace velmora::web::dialogue
