/*
 * These tests drive the built zeq_main program through its terminal, as a person would, while a
 * scripted provider stands in for the language model. A test first seeds graph files and scripts
 * the model, then calls run with pairs of prompt and answer. Afterwards it checks the text that
 * was shown, and in some tests also the stored graph or the calls that the model received. Scripts
 * and seeds must be in place before run, because run starts the program, plays the whole dialogue
 * and returns only once the program has ended.
 */
#include <initializer_list>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/process/process.hpp"
#include "kit/provider/provider_server.hpp"

namespace velmora {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

constexpr char PERSON[] = "Person > ";

class TerminalCommands : public testing::Test {
protected:
    /// Starts the program, answers each prompt in turn, leaves, and gives all that it showed.
    std::string run(std::initializer_list<std::pair<std::string_view, std::string_view>> script) {
        // The environment comes from the fixture's model, which is how the child process is
        // pointed at the scripted provider.
        kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
        for (const auto& [prompt, line] : script) chat.answer(prompt, line);
        // A script must leave the program at the main prompt. One that ends inside a sub-dialogue
        // with another prompt would never get its /exit.
        chat.answer(PERSON, "/exit");
        // EXPECT is needed here, since a fatal ASSERT returns void and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(chat.wait_for_exit(), 0);
        return chat.output();
    }

    // GoogleTest builds a new fixture for each test, so scripted answers and recorded calls do not
    // carry over from one test to the next.
    kit::ProviderServer model;
};

// Two candidates are distilled; the person takes the first with "y" and passes over the second
// with "skip", so exactly one node may be created.
TEST_F(TerminalCommands, ExploredBranchesAreInTheGraphAfterARestart) {
    model.on("SOCRATIC EXPLORER", "What matters to you?").on("E2 SEED DISTILLATION", R"([
        {"name": "Raise my daughter", "basal_connections": ["BOUGH_CARE"]},
        {"name": "Learn Greek", "basal_connections": ["BOUGH_UNDERSTANDING"]}])");
    EXPECT_THAT(run({{">>> Mode: ", "I"},
                     {PERSON, "/explore"},
                     {">>> ", "1"},
                     {PERSON, "My daughter, above all."},
                     {PERSON, "ready"},
                     {PERSON, "y"},
                     {PERSON, "skip"}}),
                HasSubstr("Nodes created : 1 "));

    // This second run is a new process on the same data. It shows that starting again neither
    // loses the branch nor adds it twice.
    run({{">>> Mode: ", "I"}});
    // ElementsAre asks for exactly one row, so a stored "Learn Greek" or a duplicated edge would
    // fail as well as a missing one.
    EXPECT_THAT(graph_store::get_driver("~/.zeq-kg/User.db")
                    .query<std::string>("MATCH (b:PersonalEnd)-[:FURTHERS]->(e:BasalEnd) "
                                        "RETURN b.name + ' ' + e.id"),
                testing::ElementsAre("Raise my daughter BOUGH_CARE"));
}

// The first distillation call fails and the second succeeds, which lets one session show both the
// error message and the recovery.
TEST_F(TerminalCommands, AFailedDistillationIsToldFromAnEmptyOneAndKeepsTheNarrative) {
    model.on("SOCRATIC EXPLORER", "What matters to you?")
        .in_turn("E2 SEED DISTILLATION",
                 {kit::Answer::failure(),
                  R"([{"name": "Raise my daughter", "basal_connections": ["BOUGH_CARE"]}])"});
    // The narrative is typed once but "ready" twice: the first meets the failure, the second
    // retries with what was kept, and "y" accepts the single candidate.
    const auto shown = run({{">>> Mode: ", "I"},
                            {PERSON, "/explore"},
                            {">>> ", "1"},
                            {PERSON, "My daughter, above all."},
                            {PERSON, "ready"},
                            {PERSON, "ready"},
                            {PERSON, "y"}});
    // The failure must be told in words of its own, neither as an empty result nor as the raw JSON
    // of the error.
    EXPECT_THAT(shown, AllOf(HasSubstr("[E2 ERROR]: The distillation failed ("),
                             HasSubstr("the scripted provider is down). Your narrative is kept"),
                             Not(HasSubstr("returned no candidates")), Not(HasSubstr("{\"error\"")),
                             HasSubstr("Nodes created : 1 ")));
    // The start names the model that serves the person.
    EXPECT_THAT(shown, AllOf(HasSubstr("MODEL: gpt-"), Not(HasSubstr("MODEL: gemini"))));
    // Index 1 is the retry. Its prompt must still hold the sentence typed before the failure.
    EXPECT_THAT(model.calls("E2 SEED DISTILLATION").at(1).prompt,
                HasSubstr("My daughter, above all."));
}

TEST_F(TerminalCommands, NothingThatItKeepsIsForOtherUsers) {
    // The directory has to exist before run, as the program is expected to find it open to others
    // and close it while starting.
    const kit::SharedDataDirectory home;
    EXPECT_THAT(run({{">>> Mode: ", "I"}}), HasSubstr("it is now yours alone"));
    EXPECT_THAT(home.open_to_others(), testing::IsEmpty());
}

TEST_F(TerminalCommands, ACollectiveDecisionMayIncludeTheGraphThatIsOpen) {
    // Both leaves may use the id L1 because they live in separate graph files.
    kit::add_leaf(kit::seeded_graph("User.db"), "L1", "Visit Mum", "BOUGH_CARE");
    kit::add_leaf(kit::seeded_graph("Ben.db"), "L1", "Raise twins", "BOUGH_CARE");
    // The model first asks for the tool get_all_commitments and gives its options only after the
    // tool's result has come back, so two calls are recorded.
    model.on("8 life domains", R"({"boughs": ["BOUGH_CARE"]})")
        .on("AGENTIC OPTION", kit::Answer::after_tools({{"get_all_commitments"}}, R"({"options": [
            {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DEGRADE"}]},
            {"name": "Stay", "impacts": []}]})"));
    // Prompts are given by their endings, so "(optional): " serves several questions. The empty
    // third name ends the list of options. Move degrades BOUGH_CARE while Stay harms nothing,
    // hence Move is dominated and Stay is ticked.
    EXPECT_THAT(run({{">>> Mode: ", "I"},
                     {PERSON, "/collective"},
                     {"(comma-separated): ", "User, Ben"},
                     {"1 name: ", "Move"},
                     {"(optional): ", ""},
                     {"2 name: ", "Stay"},
                     {"(optional): ", ""},
                     {"3 name: ", ""},
                     {"context (optional): ", ""},
                     {"results (optional): ", "Home"},
                     {"leave open.\n  > ", "stay"},
                     {"(optional): ", ""},
                     {"skip.\n  > ", ""},
                     {PERSON, "/project Home"}}),
                AllOf(HasSubstr("Move  [DOMINATED]"), HasSubstr("✓ Stay")));
    // "Raise twins" is stored only in Ben.db, so finding it in the second call's tool result
    // proves that the other participant's graph was read too.
    EXPECT_THAT(model.calls("AGENTIC OPTION").at(1).tool_results.at(0), HasSubstr("Raise twins"));
}

TEST_F(TerminalCommands, AMediationReachesConsensus) {
    {
        // The inner block drops this graph handle before the program opens the same file.
        const auto graph = kit::seeded_graph("shared.db");
        // The counter gives managers timestamp 1 and nurses 2, so the two points never tie in
        // time.
        for (int time = 0; const auto* party : {"managers", "nurses"}) {
            graph_store::upsert_node(graph, "ManifoldPoint", party,
                                     {{"contributor", party},
                                      {"maxim", fmt::format("Put the {} first", party)},
                                      {"status", "COEXISTS"},
                                      {"verdict", "COEXISTS"},
                                      {"timestamp_ms", ++time}});
        }
    }
    model.on("", "ANTAGONISM TYPE: PRODUCTIVE\n\nBRIDGE MAXIM: Share the nights");
    // Each "1" must pick a different party's maxim, since nurses and managers are then asked in
    // turn. Consensus needs "a" from both, and the model's bridge maxim comes back as a ready
    // /test command.
    EXPECT_THAT(run({{">>> Mode: ", "O"},
                     {">>> Organisation: ", "1"},
                     {"contributor name: ", "nurses"},
                     {PERSON, "/mediate"},
                     {"Maxim A: ", "1"},
                     {"Maxim B: ", "1"},
                     {"[nurses] >>> ", "a"},
                     {"[managers] >>> ", "a"}}),
                AllOf(HasSubstr("CONSENSUS REACHED"), HasSubstr("/test Share the nights")));
}

TEST_F(TerminalCommands, ADecisionIsWeighedAndDiscussed) {
    kit::add_leaf(kit::seeded_graph("User.db"), "L1", "Visit Mum", "BOUGH_CARE");
    // The impact answers are handed out in call order: the first rated option gets DEGRADE, the
    // second no impacts. "(CALL A)" and "CALL A (STRUCTURE)" do not contain one another, so the
    // opening and the later reply keep separate scripts.
    model.on("Logical Self-Defense analysis", R"({"options": [{"name": "Option A"}]})")
        .in_turn(
            "personal impact of a life path",
            {R"({"impacts": [{"id": "BOUGH_CARE", "severity": "DEGRADE"}]})", R"({"impacts": []})"})
        .on("(CALL A)", R"({"opening_insight": "Care is at stake."})")
        .on("(CALL B)", "Moving would cost you the visits.")
        .on("CALL A (STRUCTURE)", R"({"move": "QUESTION"})")
        .on("CALL B (VOICE)", "How often could you come back?");
    // The plain "exit" ends only the comparison and returns to the main prompt, where run then
    // sends /exit.
    EXPECT_THAT(run({{">>> Mode: ", "I"},
                     {PERSON, "/decide"},
                     {PERSON, "Start my own business abroad."},
                     {PERSON, "Keep my job."},
                     {PERSON, "ready"},
                     {PERSON, "One is free, the other safe."},
                     {PERSON, "yes"},
                     {PERSON, "I could fly home."},
                     {PERSON, "exit"}}),
                AllOf(HasSubstr("abroad.] Comportment: 0.048"),
                      HasSubstr("Velmora > Moving would cost you the visits."),
                      HasSubstr("Velmora > How often could you come back?"),
                      HasSubstr("[WISDOM]: Comparison session ended.")));
}

}  // namespace
}  // namespace velmora
