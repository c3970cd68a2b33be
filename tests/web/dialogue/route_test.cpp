/*
 * Talks to a running service over HTTP, one posted message per turn, with the model's answers
 * scripted, and checks the replies, the headers and the graph file. A session id ties the turns
 * together, so the order of the lines decides which phase each one meets. A graph that needs
 * content is filled before its service starts, and a service is stopped before the test opens the
 * graph file itself.
 */
#include <gmock/gmock.h>

#include "http/url.hpp"
#include "kit/web/service.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web::dialogue {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

/// The answer to the last line.
Json say(const kit::Service& service, const std::string& session,
         std::initializer_list<std::string_view> lines) {
    // Each pass overwrites this, so an empty list of lines gives back a default Json.
    Json answer;
    for (const auto line : lines) {
        answer = service.post("/dialogue/turn", {{"session_id", session}, {"input", line}}).ok();
    }
    return answer;
}

std::string words_of(const Json& answer) {
    return json::field(answer, "response").text_or();
}

TEST(DialogueRoute, AnAcceptedCommitmentOutlastsTheService) {
    kit::Service service;
    script_dialogues(service.model);
    EXPECT_EQ(service.post("/dialogue/turn", {{"session_id", "x"}, {"input", ""}}).status, 404);
    const auto session = service.open_session();

    // Asks the service anew on each call, so one check serves before the yes, after it and once
    // the offer is taken.
    const auto maxim_to_test = [&] {
        return service.get("/session/" + session + "/state").ok().at("formal_maxim");
    };
    EXPECT_EQ(say(service, session, {DILEMMA, "I gave my word."}).at("phase"), 2);
    EXPECT_TRUE(maxim_to_test().is_null());
    EXPECT_EQ(say(service, session, {"yes"}).at("phase"), 3);
    EXPECT_EQ(maxim_to_test(), MAXIM);
    const auto verdict = say(service, session, {"Go on."});
    EXPECT_EQ(verdict.at("verdict"), "APPROVED");
    EXPECT_THAT(words_of(verdict), HasSubstr("%%FOOTNOTE%%"));
    // The space and the line break around the yes do not keep it from accepting the offer.
    EXPECT_THAT(words_of(say(service, session, {" yes\n"})),
                StartsWith("“Keep my word” has been added to your graph, wired to Character."));
    EXPECT_TRUE(maxim_to_test().is_null());
    service.stop();

    // The scripted answer names BOUGH_CHARACTER, so the new end must be tied to that node by a
    // FURTHERS edge in the file.
    EXPECT_EQ(graph_store::get_driver("~/.zeq-kg/User.db")
                  .query_one<std::string>("MATCH (b:PersonalEnd)-[:FURTHERS]->(:BasalEnd {id: "
                                          "'BOUGH_CHARACTER'}) RETURN b.name"),
              "Keep my word");
}

TEST(DialogueRoute, AModelCallThatFailedIsNamedBesideWhateverTheTurnSays) {
    kit::Service service;
    script_dialogues(service.model);
    const auto session = service.open_session();
    const auto turn = [&](std::string_view line) {
        return service.post("/dialogue/turn", {{"session_id", session}, {"input", line}});
    };
    EXPECT_EQ(turn(DILEMMA).headers.get("X-Model-Failure"), std::nullopt);

    service.model.fail_on("");
    const auto failed = turn("I gave my word.");
    // The turn itself still succeeds and the failure travels in a percent-encoded header. If the
    // header is absent, value_or gives a text that fails the match.
    EXPECT_EQ(failed.status, 200);
    // In the provider's words, without the body that quoted them.
    EXPECT_THAT(http::percent_decode(failed.headers.get("X-Model-Failure").value_or("")),
                AllOf(HasSubstr("the scripted provider is down"), Not(HasSubstr("{"))));
    // The object lives until the test ends, so it is stopped by hand before a second service
    // starts.
    service.stop();

    kit::Service unpaid("OPERATOR_MODE = false");
    const auto refused =
        unpaid.post("/dialogue/turn", {{"session_id", unpaid.open_session()}, {"input", DILEMMA}});
    EXPECT_THAT(
        http::percent_decode(refused.headers.get("X-Model-Failure").value_or("")),
        AllOf(HasSubstr("No API key on file for this session."), Not(HasSubstr("needs no key"))));
}

TEST(DialogueRoute, AContributorIsRefusedOnAnEmptyGraph) {
    kit::Service service;
    EXPECT_THAT(words_of(say(service, service.open_org_session("ann"), {DILEMMA})),
                StartsWith("The graph is not yet ready for this dialogue.\n\n• Proposer 'ann'"));
}

TEST(DialogueRoute, WhatAnOpeningAsksForIsNeverSmallTalk) {
    seed_two_parties(kit::seeded_graph("shared.db"));
    kit::Service service;
    script_dialogues(service.model);
    // A message that went by this answer would be acknowledged as mere context, so the replies
    // below show that it does not decide them.
    service.model.on(TRIAGE, "CONTEXT");
    // Each call opens a session of its own; what one reply leaves for the next can only come
    // through the shared graph.
    const auto reply = [&](std::string_view tag, std::initializer_list<std::string_view> lines) {
        return words_of(say(service, service.open_org_session(tag), lines));
    };
    EXPECT_THAT(reply("ann", {"Orders doubled in May.", "ready"}), StartsWith("Briefing captured"));

    service.model.on(COMPLETENESS, "PARTY: bob\nEND NAME: Sleep\nBOUGH: BOUGH_VITALITY");
    EXPECT_THAT(reply("ann", {"/audit", "1"}), HasSubstr("declarations): Sleep (bob)."));
    // Ann's session wrote Sleep for bob, and bob finds it from a new session.
    EXPECT_EQ(reply("bob", {"Contest all"}), "Contested: Sleep");
}

TEST(DialogueRoute, AnExcludingRuleIsClearedByAnAlternative) {
    seed_two_parties(kit::seeded_graph("shared.db"));
    kit::Service service;
    script_dialogues(service.model);
    const auto session = service.open_org_session("ann");

    EXPECT_EQ(say(service, session, {DILEMMA}).at("briefing_active"), true);
    EXPECT_EQ(say(service, session,
                  {"ready", "We want night shifts.", "As the manager.", "Carl can.", "run it"})
                  .at("org_phase3_ready"),
              true);
    const auto rule = service.get("/session/" + session + "/state").ok().at("formal_maxim");
    EXPECT_THAT(rule.get<std::string>(), HasSubstr("night shifts"));
    // The scripted rating destroys BOUGH_CARE, where bob has his only end, so the rule shuts him
    // out.
    EXPECT_EQ(say(service, session, {""}).at("verdict"), "STRUCTURAL_EXCLUSION");

    // The next test is to strengthen ann's bough and leave bob's alone, which lets the alternative
    // pass.
    service.model.on(kit::RATE_RULE, kit::ratings({{"BOUGH_MASTERY", "STRENGTHEN"}}));
    const auto cleared = say(service, session, {"Night shifts are voluntary."});
    EXPECT_EQ(cleared.at("verdict"), "COEXISTS");
    EXPECT_THAT(words_of(cleared), HasSubstr("is coexists (KS distance δ\u202f=\u202f0.000)"));
}

}  // namespace
}  // namespace velmora::web::dialogue
