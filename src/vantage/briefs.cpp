/*
 * Turns graph reports into the text that a model or a mediation reads about the parties. Small
 * helpers render one section each, and the functions after them read the reports and string the
 * sections together. Sections meant for concatenation begin with their own blank line, and an
 * optional one is an empty string when it has nothing to tell, so it leaves no gap. Two of the
 * functions go on to fill a prompt with the result and return the model's prose. Nothing is kept
 * between calls.
 */
#include "vantage/briefs.hpp"

#include "physics/end_names.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/ends_report.hpp"
#include "vantage/prompts.hpp"
#include "vantage/reporting.hpp"
#include "vantage/tension_report.hpp"

namespace velmora::vantage {
namespace {

using graph_store::KuzuDriver;

constexpr std::int64_t CHARACTERS_PER_TOKEN = 4;

// Pairs a verdict as the graph stores it with the word that a brief uses for it.
struct VerdictWord {
    std::string_view stored;
    std::string_view said;
};

constexpr auto VERDICT_WORDS = std::to_array<VerdictWord>({
    {"APPROVED", "accepted"},
    {"PERMITTED", "accepted"},
    {"SOFT_FAIL", "contested"},
    {"HARD_VETO", "rejected"},
    {"", "unknown"},
});

struct Position {
    std::string maxim;
    std::string verdict;
};

// The flag enters the query inverted: with `$everybody` true the contributor test no longer
// matters, so nodes that name no contributor match too. The newest five come first, and points
// without a maxim do not use up the limit.
std::vector<Position> read_recent_positions(const KuzuDriver& driver, std::string_view tag,
                                            bool filter_by_tag) {
    constexpr auto QUERY = R"(
        MATCH (m:ManifoldPoint)
        WHERE m.maxim IS NOT NULL AND ($everybody OR m.contributor = $tag)
        RETURN m.maxim, m.verdict
        ORDER BY m.timestamp_ms DESC LIMIT 5)";
    return driver.query<Position>(QUERY, {{"everybody", !filter_by_tag}, {"tag", tag}});
}

// The totals come from the whole report while the list stops at ten domains, so the heading may
// announce more than is listed.
std::string commitments_section(const EndsReport& ends) {
    if (ends.pillars.empty()) return "\n\nNo active commitments recorded.";
    auto section = fmt::format(
        "\n\nTotal declared commitments: {} across {} domains.\n\nActive commitments by domain:",
        ends.total_nodes, ends.pillars.size());
    for (const auto& [end_id, entries] : lists::first(ends.pillars.entries(), 10)) {
        section +=
            fmt::format("\n  {}: {}", physics::domain_name(end_id), leading_names(entries, 4));
    }
    return section;
}

// A verdict missing from the table is shown as it is stored, whereas "SOFT_FAIL" reads
// "(contested)". The maxim is cut at 80 code points without a mark.
std::string position_line(const Position& position) {
    const auto* word = lists::find(VERDICT_WORDS, position.verdict, &VerdictWord::stored);
    return fmt::format("  — “{}” ({})", text::head(position.maxim, 80),
                       word ? word->said : position.verdict);
}

std::string positions_section(const std::vector<Position>& positions) {
    if (positions.empty()) return "";
    return "\n\nRecent positions tested:\n" + text::join(positions, "\n", position_line);
}

// Expects `tag` on at least one side, since whatever is not the source's is told as the target's.
// The party's own name is left out and only the other one is given.
std::string own_tension_line(const HotNode& node, std::string_view tag) {
    const auto domain = physics::domain_name(node.basal_end);
    if (node.source_contrib == tag) {
        return fmt::format("  — {} conflicts with {}’s {} ({})", node.source_node,
                           node.target_contrib, node.target_node, domain);
    }
    return fmt::format("  — {}’s {} conflicts with {} ({})", node.source_contrib, node.source_node,
                       node.target_node, domain);
}

std::string own_tensions_section(const TensionReport& tensions, std::string_view tag) {
    // Filtering comes before the cut to five, so that other parties' tensions do not crowd out
    // this one's.
    const auto own = lists::filter(tensions.hot_nodes, [&](const HotNode& node) {
        return node.source_contrib == tag || node.target_contrib == tag;
    });
    if (own.empty()) return "";
    return "\n\nActive structural tensions:\n" +
           text::join(lists::first(own, 5), "\n",
                      [&](const HotNode& node) { return own_tension_line(node, tag); });
}

std::string shared_tension_line(const HotNode& node) {
    return fmt::format("  — {}’s commitment to “{}” appears to be in structural tension with {}’s "
                       "commitment to “{}” (domain: {})",
                       node.source_contrib, node.source_node, node.target_contrib, node.target_node,
                       physics::domain_name(node.basal_end));
}

// Takes tensions from the whole graph, whoever holds them, and says so in a sentence when there
// are none, so the prompt's slot is not left blank.
std::string tension_block(const TensionReport& tensions) {
    if (tensions.hot_nodes.empty()) return "No direct structural tensions detected in the graph.";
    return "Structural tensions visible in the shared graph:\n" +
           text::join(lists::first(tensions.hot_nodes, 6), "\n", shared_tension_line);
}

std::string case_block(std::string_view summary, std::int64_t token_limit) {
    if (summary.empty()) return "";
    // Bounding the tokens by the byte count keeps the product below from overflowing and turns a
    // negative limit into zero. It cuts nothing extra, as a text has no more code points than
    // bytes: with a limit of 2000, a summary of 500 bytes gives 500 tokens, room for 2000
    // characters, while one of 10,000 ASCII characters keeps 8000.
    const auto tokens = std::clamp<std::int64_t>(token_limit, 0, std::ssize(summary));
    return fmt::format("\nCASE SUMMARY PROVIDED BY PARTIES:\n{}\n",
                       text::head(summary, tokens * CHARACTERS_PER_TOKEN));
}

// A group without ends still gets a line, so both parties appear in the brief.
std::string group_section(std::string_view tag, const EndsReport& ends) {
    if (ends.pillars.empty()) return fmt::format("\n\n{}: No active ends recorded.", tag);
    auto section = fmt::format("\n\n{}’s active ends by pillar:", tag);
    for (const auto& [end_id, entries] : lists::first(ends.pillars.entries(), 8)) {
        section +=
            fmt::format("\n  {}: {}", physics::tiered_end_name(end_id), leading_names(entries, 3));
    }
    return section;
}

// Matches by end id and not by displayed name; the order is that of `one`.
std::string shared_pillars_section(const EndsReport& one, const EndsReport& other) {
    std::vector<std::string> shared;
    for (const auto& [end_id, entries] : one.pillars) {
        if (other.pillars.contains(end_id)) shared.push_back(physics::tiered_end_name(end_id));
    }
    if (shared.empty())
        return "\n\nNo shared pillars detected — groups operate in distinct domains.";
    return "\n\nShared pillars (potential common ground): " + text::join(shared, ", ");
}

// Both sides must be among `parties`, so a tension with a third group is left out. `parties` only
// views its names, which is enough because the caller's braced list lives until the call is over.
std::string tension_domain_section(const TensionReport& tensions, text::Phrases parties) {
    const auto between = lists::filter(tensions.hot_nodes, [&](const HotNode& node) {
        return text::equals_any(node.source_contrib, parties) &&
               text::equals_any(node.target_contrib, parties);
    });
    if (between.empty()) return "";
    // The cut to three counts tensions, not domains: two in one domain and one in another give two
    // names.
    const auto ends = lists::unique(lists::map(lists::first(between, 3), &HotNode::basal_end));
    return "\n\nActive tension domain: " + text::join(ends, ", ", physics::tiered_end_name);
}

}  // namespace

std::string build_raw_brief(const KuzuDriver& driver, std::string_view tag, bool filter_by_tag) {
    const auto ends = get_ends_report(driver, filter_by_tag ? tag : "").value();
    // Unlike the two reports, which are unwrapped with `value()`, positions fall back to an empty
    // list, and their section then disappears from the brief.
    const auto positions =
        attempt([&] { return read_recent_positions(driver, tag, filter_by_tag); });
    return fmt::format("CONTRIBUTOR: {}{}{}{}", tag, commitments_section(ends),
                       positions_section(positions.value_or({})),
                       own_tensions_section(get_tension_report(driver).value(), tag));
}

// The brief is built before the model is asked, so a graph that cannot be read throws without a
// model call.
std::string generate_party_brief(const KuzuDriver& driver, const inference::ModelEntry& model,
                                 std::string_view tag, bool filter_by_tag) {
    const auto prompt =
        fill(prompts::party_brief,
             {{"party", tag}, {"graph_data", build_raw_brief(driver, tag, filter_by_tag)}});
    return ask_prose(model, prompt, {.max_tokens = 800, .temperature = 0.4, .must_be_whole = true});
}

// `token_limit` shortens the case summary alone; both briefs enter the prompt whole.
std::string generate_intake_report(const KuzuDriver& driver, const inference::ModelEntry& model,
                                   const IntakeSources& sources) {
    const auto prompt =
        fill(prompts::intake_report,
             {
                 {"party_a", sources.stakeholder_a},
                 {"party_b", sources.stakeholder_b},
                 {"brief_a", sources.brief_a},
                 {"brief_b", sources.brief_b},
                 {"tension_block", tension_block(get_tension_report(driver).value())},
                 {"case_block", case_block(sources.case_summary, sources.token_limit)},
             });
    return ask_prose(model, prompt,
                     {.max_tokens = 1200, .temperature = 0.35, .must_be_whole = true});
}

std::string get_mediation_graph_brief(const KuzuDriver& driver, std::string_view stakeholder_a,
                                      std::string_view stakeholder_b) {
    const auto ends_a = get_ends_report(driver, stakeholder_a).value();
    const auto ends_b = get_ends_report(driver, stakeholder_b).value();
    const auto tensions = get_tension_report(driver).value();
    return "GRAPH CONTEXT (read-only — active ends and tension domain):" +
           group_section(stakeholder_a, ends_a) + group_section(stakeholder_b, ends_b) +
           shared_pillars_section(ends_a, ends_b) +
           tension_domain_section(tensions, {stakeholder_a, stakeholder_b});
}

}  // namespace velmora::vantage
