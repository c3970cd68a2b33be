/*
 * Follows a candidate through the steps that lead to the graph: distilling it from the narrative,
 * refining it in talk, showing it on a card, and placing subtasks and project ends. The model's
 * answers are scripted, and many are badly wrapped, name ends that do not exist, or fail outright.
 * Distillation reports such a failure to its caller, while the other steps fall back on what they
 * already had.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/seeding/candidate_card.hpp"
#include "engine/seeding/distillation.hpp"
#include "engine/seeding/placement.hpp"
#include "engine/seeding/refinement.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/scripted_terminal.hpp"
#include "support/layout.hpp"
#include "support/text.hpp"

namespace velmora::engine::seeding {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Distillation, KeepsTheFirstCandidateOfEachBoughHoweverTheListIsWrapped) {
    // A takes BOUGH_CARE and loses its second end; B wants the same bough and is dropped. "stray"
    // is no object. C and D have no end, and having none counts as one place too, so only C stays.
    const std::string list = R"([
        {"name": "A", "basal_connections": ["BOUGH_CARE", "BOUGH_MASTERY"]},
        {"name": "B", "basal_connections": "BOUGH_CARE"}, "stray",
        {"name": "C", "basal_connections": null}, {"name": "D"}])";
    kit::ScriptedProvider model;
    // The bare list, the list inside an object, and the list in the middle of prose must all read
    // the same.
    for (const auto& reply :
         {list, R"({"candidates": )" + list + "}", "Here: " + list + " Done."}) {
        model.on("DISTILLATION", reply);
        EXPECT_THAT(*run_e2_distillation({}),
                    ElementsAre(Candidate{.name = "A", .basal_connections = {"BOUGH_CARE"}},
                                Candidate{.name = "C"}));
    }
    // An unreadable reply is a failure, not an empty list, so the caller can tell it from a
    // narrative that held no candidates.
    for (const auto& reply : {kit::Answer::failure(), kit::Answer("[no JSON]")}) {
        model.on("DISTILLATION", reply);
        EXPECT_FALSE(run_e2_distillation({}).ok());
    }
}

TEST(Refinement, TakesWhatTheModelChangedAndNeverLosesTheWiring) {
    const Candidate before{.name = "Care",
                           .description = "Tending",
                           .basal_connections = {"BOUGH_CARE"},
                           .action = CandidateAction::Update};
    // The action is left at its default, so a rebuilt candidate no longer carries the Update it
    // came with.
    const auto rebuilt = [](const char* name, const char* end, bool precise) {
        return Candidate{.name = name,
                         .description = "Tending",
                         .basal_connections = {end},
                         .needs_project_node = true,
                         .precision_met = precise};
    };
    // ROOT_X is no known end, so the old wiring stays. "false" in quotes must not count as true
    // merely for being a text. A failed call still rebuilds the candidate, while a reply without
    // JSON hands it back untouched, Update included.
    const std::pair<kit::Answer, Candidate> cases[] = {
        {R"({"refined_name": "Mum", "basal_connections": ["ROOT_X"], "precision_met": true})",
         rebuilt("Mum", "BOUGH_CARE", true)},
        {R"({"basal_connections": "ROOT_REASON", "precision_met": "false"})",
         rebuilt("Care", "ROOT_REASON", false)},
        {kit::Answer::failure(), rebuilt("Care", "BOUGH_CARE", false)},
        {"No structure.", before},
    };
    kit::ScriptedProvider model;
    for (const auto& [answer, expected] : cases) {
        model.on("CALL A", answer);
        const auto refinement = run_e2_refinement_turn(before, "Hm.", "");
        EXPECT_EQ(json::encode(refinement.refined_candidate), json::encode(expected));
        // Only CALL A has a script, so the spoken reply is the fixed question each time.
        EXPECT_EQ(refinement.voice_response, "Can you tell me more about that?");
    }
}

TEST(CandidateCard, CutsAndPadsByCodePoints) {
    kit::ScriptedTerminal terminal;
    e2_present_candidate(terminal,
                         {.name = text::repeat("é", 60),
                          .description = text::repeat("ü", 70),
                          .basal_connections = {"BOUGH_CARE", "ROOT_REASON"}},
                         {.idx = 0, .total = 5});
    // The index starts at 0 and is shown as 1. The name is cut from 60 to 49 characters. The
    // description wraps at 50, so 70 characters leave 20 for the second line, which is the one
    // checked.
    const auto lines = text::lines(terminal.output());
    EXPECT_EQ(lines.at(2), "│  CANDIDATE 1/5" + text::repeat(" ", 39) + "│");
    EXPECT_EQ(lines.at(4), "│  End: " + text::repeat("é", 49) + "│");
    EXPECT_EQ(lines.at(6), "│  " + text::repeat("ü", 20) + text::repeat(" ", 33) + "│");
    EXPECT_EQ(lines.at(8), "│  Connects to: Care, Root Reason" + text::repeat(" ", 23) + "│");
}

TEST(Placement, ASubtaskGetsOneRealEndOrItsParents) {
    const Subtask subtask{
        "Book", "Write it", {"BOUGH_MASTERY", "ROOT_REASON"}, "Index", "Make one"};
    kit::ScriptedProvider model;
    // The provider has no script yet, so the subtask takes over the first of its parent's two
    // ends. This must come before the answer is set below.
    EXPECT_EQ(json::encode(run_subtask_wiring(subtask)), Json::parse(R"({
        "name": "Index", "description": "Make one", "basal_connections": ["BOUGH_MASTERY"],
        "strength": 0.5, "needs_project_node": true, "action": "new", "node_id": null})"));

    model.on("SUBTASK", R"(So: {"name": "X", "basal_connections": ["BOUGH_X", "ROOT_AGENCY"]})");
    // BOUGH_X does not exist and is passed over for the next end in the list. The model's name "X"
    // is ignored in favour of the subtask's own.
    const auto wired = run_subtask_wiring(subtask);
    EXPECT_EQ(wired.name.value(), "Index");
    EXPECT_THAT(wired.basal_connections, ElementsAre("ROOT_AGENCY"));
}

TEST(Placement, AnUnclassifiedProjectEndSaysSo) {
    const auto* warning = "(automatic classification unavailable — review before ratifying)";
    // A root is not a bough, so the default bough is used but the model's note is kept. Only where
    // no answer could be read does the warning take the note's place.
    const std::pair<kit::Answer, EndClassification> cases[] = {
        {R"({"bough_id": "BOUGH_CARE", "coherence_note": " Fits. "})", {"BOUGH_CARE", "Fits."}},
        {R"({"bough_id": "ROOT_REASON", "coherence_note": "Hm."})", {"BOUGH_UNDERSTANDING", "Hm."}},
        {kit::Answer::failure(), {"BOUGH_UNDERSTANDING", warning}},
        {"No idea.", {"BOUGH_UNDERSTANDING", warning}},
    };
    kit::ScriptedProvider model;
    for (const auto& [answer, expected] : cases) {
        model.on("DOMAIN CLASSIFICATION", answer);
        const auto found = classify_project_end(
            {.leaf_name = "Ramp", .existing_ratified_ends = {{"", "X"}, {"Access", "BOUGH_CARE"}}});
        EXPECT_EQ(json::encode(found), json::encode(expected));
    }
    // The heading is followed directly by Access, so the first of the two ratified ends was left
    // out of the prompt.
    EXPECT_THAT(model.last_prompt(), HasSubstr("THIS PROJECT:\n  - Access (BOUGH_CARE)\nNote"));
}

}  // namespace
}  // namespace velmora::engine::seeding
