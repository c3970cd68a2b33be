/*
 * Supplies the model answers and the two-party graph that the dialogue tests share. Tests call
 * script_dialogues first and then replace single answers through the model, using the phrases
 * named here as keys. The answers and the graph are matched to each other, so a change to a bough
 * in one can turn the verdicts that the tests expect.
 */
#pragma once

#include <filesystem>

#include "kit/graph/graph.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/provider/script.hpp"

/// A person's promise and a cooperative's night shift, as a model would talk them through.
namespace velmora::web::dialogue {

// The defaults below hold no answer for this phrase; a test that wants a triage result adds it.
inline constexpr char TRIAGE[] = "Classify this input";
inline constexpr char ORG_ANALYSIS[] = "identify and test rules of right";
inline constexpr char FINALIZE[] = "You have just conducted a briefing";
inline constexpr char COMPLETENESS[] = "IIS AUDIT REQUIREMENTS";

inline constexpr char DILEMMA[] = "Should I break my promise to a friend?";
inline constexpr char MAXIM[] = "One ought to keep a promise when it was freely made";

// Only the action varies, so a test can tell from the stored rule which analysis the dialogue took
// in. No candidate maxim is given.
inline Json rule_analysis(std::string_view action) {
    return {
        {"move", "ASK"},
        {"slot_fills", {{"role", "manager"}, {"action", action}, {"conditions", "orders pile up"}}},
        {"generalized_principle", "Work may be required in a rush"},
        {"iis_critical_gaps", {"[proposer-answerable] Who can stand in?"}}};
}

inline void script_dialogues(kit::Script& model) {
    model.on("", kit::PROSE)
        .on(kit::UNIVERSALISE, kit::FINDING)
        .on(kit::ANALYSIS,
            Json{{"move", "PROPOSE"}, {"candidate_maxim", MAXIM}, {"latent_end", "to be trusted"}})
        .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}))
        .on("has ratified the following maxim", Json{{"name", "Keep my word"},
                                                     {"description", "I keep promises."},
                                                     {"candidate_bough", "BOUGH_CHARACTER"}})
        .on(FINALIZE, "Our co-op is busy.\n  [CONTESTED: nights are safe] ")
        .on(COMPLETENESS, "GRAPH COMPLETE")
        .on(ORG_ANALYSIS, rule_analysis("require night shifts"))
        .on("performing an argument audit", "AUDIT: It assumes that nobody has children.")
        .on(kit::RATE_RULE, kit::ratings({{"BOUGH_CARE", "DESTROY"}}));
}

/// Bob's only end is one of care.
inline void seed_two_parties(const graph_store::KuzuDriver& graph) {
    for (const auto* name : {"ann", "bob"}) kit::add_contributor(graph, name);
    // Ann's end lies outside care, so the default rule rating, which destroys BOUGH_CARE, hits bob
    // alone.
    kit::add_leaf(graph, "A1", "Fill orders", "BOUGH_MASTERY", {{"contributor", "ann"}});
    kit::add_leaf(graph, "B1", "Raise a child", "BOUGH_CARE", {{"contributor", "bob"}});
}

}  // namespace velmora::web::dialogue
