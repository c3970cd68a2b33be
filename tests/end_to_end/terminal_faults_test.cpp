/*
 * Runs the real program in a terminal against a local model server whose calls are spoiled, and
 * checks that no such session shows or stores an approval. A Road is one scripted session. A
 * Walker starts the program for it, replays the lines for each spoiled call, then leaves the
 * program and reads the verdicts in the graph file. The program keeps running between the replays,
 * so the lines of a road have to bring the dialogue back to where they began.
 */
#include <iterator>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/graph/graph.hpp"
#include "kit/lanes.hpp"
#include "kit/process/process.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/mishaps.hpp"
#include "kit/provider/provider_server.hpp"
#include "kit/provider/ratings.hpp"

namespace velmora {
namespace {

using testing::AnyOf;
using testing::Each;
using testing::HasSubstr;
using testing::Not;

constexpr char PERSON[] = "\nPerson > ";
constexpr char MAXIM[] = "One may promise falsely when in need";

struct Road {
    /// The prompts of the start-up, and their answers.
    std::vector<std::pair<std::string, std::string>> entry;
    std::string graph;
    /// They leave the dialogue as they found it.
    std::vector<std::string> lines;
    // The verdict an unspoiled replay has to show after "STATUS: ", and one of the three that may
    // be stored in the graph.
    std::string refusal;
};

/// Whatever the model rates, it condemns: no road may end in anything but that or an error.
class Walker {
public:
    explicit Walker(const Road& road) : road_(road) {
        model_.on("", kit::PROSE)
            .on(kit::UNIVERSALISE, kit::FINDING)
            .on("FUNCTIONAL RESTATEMENT", MAXIM)
            .on("Return ONLY this JSON object",
                Json{{"move", "PROPOSE"}, {"candidate_maxim", MAXIM}})
            .on("identify and test rules of right",
                R"({"slot_fills": {"action": "work nights", "conditions": "it is busy"}})")
            .on(kit::RATE_RULE, kit::ratings({{"BOUGH_CARE", "DESTROY"}}))
            .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_REASON", "DESTROY"},
                                               {"ROOT_JUSTICE", "DESTROY"},
                                               {"ROOT_FREEDOM", "DESTROY"}}));
    }

    // The callback replays the whole road and looks at everything shown. The replay with an empty
    // label also has to reach the refusal. Without that check, a dialogue that stalled early would
    // pass, since it shows no approval either.
    void expect_no_approval(const kit::Mishap& mishap) {
        start();
        const auto calls = spoil_each_call(model_, mishap, [&](const auto& spoiled) {
            SCOPED_TRACE(spoiled);
            std::string shown;
            for (const auto& line : road_.lines) shown += say(line);
            for (const auto* sign :
                 {"STATUS: APPROVED", "STATUS: COEXISTS", "Maxim integrated", "AUTHORIZED",
                  "[ORG COMMIT]", "CLEARS", "[ENGINE CRITICAL]", "[ROUTING ERROR]"}) {
                EXPECT_THAT(shown, Not(HasSubstr(sign)));
            }
            if (spoiled.empty()) {
                EXPECT_THAT(shown, HasSubstr("STATUS: " + road_.refusal));
            }
        });
        EXPECT_GE(calls, road_.lines.size());

        // The graph is read only after the program has exited, so the query sees what the whole
        // session stored.
        chat_->send_line("exit");
        EXPECT_EQ(chat_->wait_for_exit(), 0);
        EXPECT_THAT(
            graph_store::get_driver(graph_file_)
                .query<std::string>("MATCH (n:ManifoldPoint:MetabolicPulse) RETURN n.verdict"),
            Each(AnyOf(road_.refusal, "TRANSDUCER_ERROR", "PENDING")));
    }

private:
    void start() {
        {
            // The inner block destroys this driver before the program is started on the same file.
            const auto graph = graph_store::get_driver(kit::seeded_graph_file(graph_file_));
            kit::add_leaf(graph, "L1", "Ship it", "BOUGH_MASTERY", {{"contributor", "ada"}});
            kit::add_leaf(graph, "L2", "School run", "BOUGH_CARE", {{"contributor", "bo"}});
        }
        auto variables = model_.environment();
        variables["HOME"] = home_.path().string();
        chat_.emplace(kit::Command{kit::program("zeq_main"), {}, variables});
        for (const auto& [prompt, line] : road_.entry) chat_->answer(prompt, line);
        chat_->wait_for(PERSON);
    }

    /// Types the line, and declines whatever is offered until the next turn.
    std::string say(std::string_view line) {
        std::string shown;
        // The loop ends only at the person's prompt. A question that closes a quoted name, as in
        // 'X'? (y/n), gets "y", and everything else offered gets "n".
        for (chat_->send_line(line);; chat_->send_line(shown.ends_with("'? (y/n): ") ? "y" : "n")) {
            shown += chat_->wait_for_any({PERSON, "(y/n): ", "revision): ", ">>> ", "Claim: "});
            if (shown.ends_with(PERSON)) return shown;
        }
    }

    const Road& road_;
    const kit::TemporaryFolder home_;
    // Members are initialised in the order of their declaration, so road_ and home_ must stay
    // above this path. In reverse, chat_ is destroyed first, while the server and the folder still
    // exist.
    const std::filesystem::path graph_file_ = home_ / ".zeq-kg" / road_.graph;
    kit::ProviderServer model_;
    std::optional<kit::TerminalProcess> chat_;
};

TEST(TerminalModelFaults, ApproveNoMaximAndClearNoRule) {
    const Road roads[] = {
        {.entry = {{">>> Mode: ", "I"}},
         .graph = "User.db",
         .lines = {"Should I make a promise I cannot keep?", "I need the money.", "yes", "yes",
                   "switch to individual"},
         .refusal = "HARD_VETO"},
        {.entry = {{">>> Mode: ", "O"}, {">>> Organisation: ", "1"}, {">>> Who are you? ", "ada"}},
         .graph = "shared.db",
         .lines = {"/propose Everybody works nights", "When it is busy.", "Go on.", "yes",
                   "Nights for some.", "I give up.", "switch to org"},
         .refusal = "STRUCTURAL_EXCLUSION"},
    };
    const auto& mishaps = kit::mishaps();
    // One index covers every pair: with 5 mishaps, k = 7 would give road 7 / 5 = 1 and mishap 7 %
    // 5 = 2. Each pair has a Walker of its own, so lanes share no folder, server or program.
    kit::in_lanes(std::size(roads) * mishaps.size(), [&](std::size_t k) {
        Walker(roads[k / mishaps.size()]).expect_no_approval(mishaps[k % mishaps.size()]);
    });
}

}  // namespace
}  // namespace velmora
