/*
 * Draws on a person's past decisions to give later prompts some background. One path reads flagged
 * decisions from the graph, merges paired rows and formats a short digest without a model. The
 * other has a model condense given material and stores the result, which read_pattern_digest later
 * fetches under the same Digest::Pattern key.
 */
#include "engine/counsel/history.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/verdict.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

constexpr std::size_t DECISIONS_COUNTED = 10;
constexpr std::size_t DECISIONS_QUOTED = 3;

struct Flagged {
    std::string maxim;
    Verdict status = Verdict::Unknown;
    bool is_trace = false;
};

/// Newest first. A verdict at the terminal leaves a trace and then a record, which are one
/// decision; any other verdict leaves only the trace.
std::vector<Flagged> flagged_decisions(const graph_store::KuzuDriver& driver) {
    // Twice the number wanted is fetched, since a decision may take two rows: twenty rows still
    // hold ten decisions if all are paired. At equal times false sorts before true, so a record
    // comes just ahead of its trace, which the loop below relies on.
    const auto rows = driver.query<Flagged>(
        "MATCH (:Person {id: 'VELMORA_01'})-[:TRACE]->(m:ManifoldPoint) "
        "WHERE m.status IN ['HARD_VETO', 'SOFT_FAIL'] AND m.maxim IS NOT NULL "
        "RETURN m.maxim, m.status, m.id STARTS WITH 'TRACE_' AS is_trace "
        "ORDER BY m.timestamp_ms DESC, is_trace LIMIT $rows",
        {{"rows", 2 * DECISIONS_COUNTED}});
    std::vector<Flagged> decisions;
    const Flagged* newer = nullptr;
    for (const auto& row : rows) {
        // A trace is dropped when the row just before it is a record of the same status. Record,
        // trace, trace, all hard vetoes, give two decisions: the second row belongs to the first,
        // and the third follows a trace.
        const bool recorded =
            row.is_trace && newer && !newer->is_trace && newer->status == row.status;
        if (!recorded) decisions.push_back(row);
        // Moves on even when the row was dropped; otherwise one record would swallow a whole run
        // of traces. The pointer stays valid because rows is not changed in the loop.
        newer = &row;
    }
    return lists::first(decisions, DECISIONS_COUNTED);
}

}  // namespace

std::optional<std::string> generate_moral_history_digest(const graph_store::KuzuDriver& driver) {
    const auto decisions = attempt([&] { return flagged_decisions(driver); });
    if (!decisions || decisions->size() < 2) return std::nullopt;

    const auto vetoes = std::ranges::count(*decisions, Verdict::HardVeto, &Flagged::status);
    // The query admits two statuses, so whatever is not a hard veto is a soft fail.
    const auto soft_fails = std::ssize(*decisions) - vetoes;
    auto digest = fmt::format("PRIOR PATTERN ({} flagged decisions in this person’s history — {} "
                              "hard veto{}, {} soft fail{}):",
                              decisions->size(), vetoes, vetoes == 1 ? "" : "es", soft_fails,
                              soft_fails == 1 ? "" : "s");
    // A decision with an empty maxim stays in the counts but is not quoted, and no older one takes
    // its place.
    for (const auto& decision : lists::first(*decisions, DECISIONS_QUOTED)) {
        if (!decision.maxim.empty())
            digest += fmt::format("\n  • \"{}\"", text::head(decision.maxim, 110));
    }
    return digest;
}

std::optional<std::string> generate_graph_pattern_synthesis(const graph_store::KuzuDriver& driver,
                                                            std::string_view extra_context) {
    if (text::is_blank(extra_context)) return std::nullopt;
    auto synthesis =
        ask_text(fill(prompts::pattern_synthesis, {{"material", text::trim(extra_context)}}),
                 {.max_tokens = 150, .thinking = Thinking::None, .must_be_whole = true});
    if (!synthesis) return std::nullopt;
    // A failed write costs only the stored copy: it is printed, and the caller still gets the
    // synthesis.
    if (const auto kept = write_digest(driver, Digest::Pattern, *synthesis); !kept) {
        console::line("[COHERENCE SYNTHESIS]: Cache write failed — {}", kept.error().message);
    }
    return synthesis;
}

std::optional<std::string> read_pattern_digest(const graph_store::KuzuDriver& driver,
                                               std::int64_t max_age_ms) {
    return read_digest(driver, Digest::Pattern, max_age_ms);
}

}  // namespace velmora::engine::counsel
