/*
 * Covers the two steps after a graph offer: reading the reply as yes, no or neither, and letting
 * the model turn a maxim into a node. Whatever the model sends that lacks a usable name or a bough
 * must end in no node at all.
 */
#include "engine/reports/graph_offer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/provider/scripted_provider.hpp"
#include "support/layout.hpp"

namespace velmora::engine::reports {
namespace {

using namespace testing;

TEST(GraphOffer, AReplyIsYesNoOrNeither) {
    // Both readers see each reply, so one that counted as yes and no at once would fail here.
    const auto expect = [](bool yes, bool no, std::initializer_list<const char*> replies) {
        for (const auto* reply : replies) {
            EXPECT_EQ(is_graph_offer_yes(reply), yes) << reply;
            EXPECT_EQ(is_graph_offer_no(reply), no) << reply;
        }
    };
    expect(true, false, {" OK. ", "Y.", "Sure thing", "okay then", "I’d like that!"});
    expect(false, true, {"No.", "not sure", "nothing today", "Never mind", "skip it"});
    // "Yesterday" begins like "yes" but is a different word, so matching on leading letters alone
    // would be wrong.
    expect(false, false, {"", "maybe", "please explain", "Yesterday I went out", "address it"});
}

TEST(GraphOffer, ANodeNeedsANameAndABough) {
    kit::ScriptedProvider model;
    // Doubled braces are how fmt writes a single one. The object sits inside a sentence, so it has
    // to be found within the text first.
    model.on("", fmt::format(R"(Here: {{"name": " {} ", "node_type": "project",
                                        "candidate_bough": " bough_care "}}.)",
                             text::repeat("é", 90)));
    // The name is trimmed, then cut from 90 to 80 characters; a cut by bytes would leave 40, as é
    // takes two. The bough is trimmed and put in capitals.
    EXPECT_THAT(
        extract_node_from_maxim("I'll help", Verdict::SoftFail),
        Optional(FieldsAre(text::repeat("é", 80), "", NodeType::PersonalEnd, "BOUGH_CARE")));
    EXPECT_THAT(model.last_prompt(),
                HasSubstr("MAXIM: \"I’ll help\"\nVERDICT NOTE: The maxim produced soft friction"));

    // A blank name, a root in place of a bough, braces that hold no JSON, plain prose, and a
    // provider that fails.
    for (const auto& unusable :
         std::vector<kit::Answer>{R"({"name": " ", "candidate_bough": "BOUGH_CARE"})",
                                  R"({"name": "Help", "candidate_bough": "ROOT_REASON"})", "{name}",
                                  "No.", kit::Answer::failure()}) {
        model.on("", unusable);
        EXPECT_FALSE(extract_node_from_maxim("I help", Verdict::Approved)) << unusable.text;
    }
}

}  // namespace
}  // namespace velmora::engine::reports
