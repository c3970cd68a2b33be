/*
 * Covers the helpers that make at most one model call each: restating a maxim, auditing a rule,
 * distilling a project, listing impacts and summing up research. Each is run without a usable
 * answer and must then hand back its input, an empty value or a neutral entry, so that callers can
 * go on. The rest checks how replies are cleaned and when research is asked for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/phases/argument_audit.hpp"
#include "engine/phases/distiller.hpp"
#include "engine/phases/null_impacts.hpp"
#include "engine/phases/research.hpp"
#include "engine/phases/restatement.hpp"
#include "kit/provider/scripted_provider.hpp"
#include "kit/search_service.hpp"
#include "support/layout.hpp"

namespace velmora::engine::phases {
namespace {

using testing::FieldsAre;

TEST(SingleCalls, AFailureClaimsNothing) {
    kit::ScriptedProvider model;
    EXPECT_EQ(reformulate_maxim_lsd("I may fib"), "I may fib");
    EXPECT_EQ(audit_rule_argument("All shall pay"), std::nullopt);
    EXPECT_THAT(call_distiller("Plant trees"), FieldsAre("", "Plant trees"));
    EXPECT_THAT(build_null_impact_list(Track::Organization).back(),
                FieldsAre("BOUGH_UNDERSTANDING", 0.0, physics::Severity::Neutral,
                          testing::Optional(std::string("STASIS_FALLBACK"))));
}

TEST(SingleCalls, RepliesAreHandedOnTrimmed) {
    kit::ScriptedProvider model;
    // Each reply is keyed to the passage of the prompt that quotes the input. The distiller's JSON
    // comes in a code fence, which has to be removed before it is parsed.
    model.on("AS STATED: \"I may fib\"", " I may lie\n")
        .on("PROPOSED RULE: \"All shall pay\"", "AUDIT: CLEAR \n")
        .on("\n\nPlant trees\n", "```json\n{\"formal_maxim\": \"I may plant\"}\n```");
    EXPECT_EQ(reformulate_maxim_lsd("I may fib"), "I may lie");
    EXPECT_EQ(audit_rule_argument("All shall pay"), "AUDIT: CLEAR");
    EXPECT_THAT(call_distiller("Plant trees"), FieldsAre("I may plant", "Plant trees"));
}

TEST(Restatement, ARewordingIsNoChange) {
    EXPECT_FALSE(lsd_meaningfully_changed("I may  FIB", "i may fib\n"));
    EXPECT_FALSE(
        lsd_meaningfully_changed(text::repeat("é", 23) + "ab", text::repeat("é", 23) + "cd"))
        << "exactly 0.92";
    EXPECT_TRUE(
        lsd_meaningfully_changed(text::repeat("é", 22) + "ab", text::repeat("é", 22) + "cd"));
}

TEST(Research, MoralWordsAndShortFindsAreNoRequest) {
    for (const auto* said :
         {"LOOK  UP tariffs", "whats the latest on fusion", "find me a study on sleep"}) {
        EXPECT_TRUE(has_research_intent(said)) << said;
    }
    // A moral word overrides "look up", and "find" needs more than a short object. "findings" must
    // not match as "find".
    for (const auto* said :
         {"look up whether I should", "find my keys", "findings on sleep and on diet"}) {
        EXPECT_FALSE(has_research_intent(said)) << said;
    }
}

TEST(Research, ASynthesisNeedsASearchAndIsCutAtASentence) {
    kit::ScriptedProvider model;
    model.on("Search result: Coal is down", text::repeat("One more claim.\n", 140));
    EXPECT_EQ(run_research_synthesis("look up coal"), std::nullopt);

    http::Response reply{.status = 500, .body = R"({"answer": "Coal is down"})"};
    // The handler refers to the reply above, so changing its status later changes what the service
    // returns. The body is valid from the start, which shows that a status of 500 is enough to
    // discard it.
    const kit::SearchService service([&](const http::Request&) { return reply; });
    EXPECT_EQ(run_research_synthesis("look up coal"), std::nullopt);
    EXPECT_TRUE(model.calls().empty());

    reply.status = 200;
    // Of 140 sentences 133 remain, 2,127 characters in all, with line breaks turned into spaces.
    // The cut falls after a full stop, not in the middle of a claim.
    EXPECT_EQ(run_research_synthesis("look up coal"),
              text::repeat("One more claim. ", 132) + "One more claim.");
}

}  // namespace
}  // namespace velmora::engine::phases
