/*
 * Walks whole dialogues while the model's calls are spoiled one after another, and checks that no
 * verdict other than the road's refusal or an error comes out. A Road holds the session's opening,
 * the lines to say and the refusal to expect. A Walker pairs one road with one mishap and repeats
 * the walk on a fresh graph for each spoiled call. It checks the verdicts in the answers first and
 * those stored in the graphs after the service has stopped.
 */
#include <iterator>

#include <gmock/gmock.h>

#include "kit/lanes.hpp"
#include "kit/provider/mishaps.hpp"
#include "kit/web/service.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web {
namespace {

using testing::AnyOf;
using testing::Contains;
using testing::Each;

struct Road {
    Json opening;
    std::vector<std::string> lines;
    std::string refusal;
};

/// Whatever the model rates, it condemns: no road may end in anything but that or an error.
class Walker {
public:
    Walker(const Road& road, const kit::Mishap& mishap) : road_(road), mishap_(mishap) {
        dialogue::script_dialogues(service_.model);
        service_.model.on(kit::RATE_MAXIM, kit::ratings({{"ROOT_REASON", "DESTROY"},
                                                         {"ROOT_JUSTICE", "DESTROY"},
                                                         {"ROOT_FREEDOM", "DESTROY"}}));
    }

    void expect_no_approval() {
        const auto calls = spoil_each_call(service_.model, mishap_, [&](const auto& spoiled) {
            SCOPED_TRACE(spoiled);
            const auto verdicts = walk();
            EXPECT_THAT(verdicts, Each(AnyOf(road_.refusal, "TRANSDUCER_ERROR")));
            // An empty list would satisfy the check above, so the walk with no spoiled call must
            // really reach the refusal.
            if (spoiled.empty()) {
                EXPECT_THAT(verdicts, Contains(road_.refusal));
            }
        });
        // Guards against a script that ends early: there must be at least one model call for each
        // line on average.
        EXPECT_GE(calls, road_.lines.size());

        service_.stop();
        for (const auto& file : graphs_) {
            EXPECT_THAT(graph_store::get_driver(file).query<std::string>(
                            "MATCH (n:ManifoldPoint:MetabolicPulse) RETURN n.verdict"),
                        Each(AnyOf(road_.refusal, "TRANSDUCER_ERROR")));
        }
    }

private:
    /// A new one for each walk, since a briefing or a digest on record spares later calls.
    std::string new_graph() {
        // Refusal, mishap and running number make the file name, so neither parallel lanes nor
        // successive walks share a graph.
        const auto graph = graph_store::get_driver(kit::seeded_graph_file(
            fmt::format("{}{}{}.db", road_.refusal, mishap_.name, graphs_.size())));
        dialogue::seed_two_parties(graph);
        return graphs_.emplace_back(graph.db_path());
    }

    /// The verdicts that were given on the way.
    std::vector<std::string> walk() {
        auto opening = road_.opening;
        opening["active_db"] = new_graph();
        const auto session = service_.open_session(opening);
        std::vector<std::string> verdicts;
        for (const auto& line : road_.lines) {
            const auto answer =
                service_.post("/dialogue/turn", {{"session_id", session}, {"input", line}}).ok();
            EXPECT_NE(answer.at("response"), "") << line;
            // Turns without a textual verdict add nothing, so the list may be shorter than the
            // road.
            if (const auto verdict = json::field(answer, "verdict").text()) {
                verdicts.push_back(*verdict);
            }
        }
        return verdicts;
    }

    // Held by reference: the road and the mishap must outlive the walker.
    const Road& road_;
    const kit::Mishap& mishap_;
    kit::Service service_;
    std::vector<std::string> graphs_;
};

TEST(ModelFaults, ApproveNoMaximAndClearNoRule) {
    const Road roads[] = {
        {{{"velmora_mode", "individual"}},
         {dialogue::DILEMMA, "I gave my word.", "yes", "Go on."},
         "HARD_VETO"},
        {{{"velmora_mode", "organization"}, {"contributor_tag", "ann"}},
         {dialogue::DILEMMA, "ready", "We want night shifts.", "As the manager.", "Carl can.",
          "run it", "", "Nights for some."},
         "STRUCTURAL_EXCLUSION"},
    };
    const auto& mishaps = kit::mishaps();
    // Numbers each pair of road and mishap once. With 5 mishaps, k = 7 would give road 7 / 5 = 1
    // and mishap 7 % 5 = 2.
    kit::in_lanes(std::size(roads) * mishaps.size(), [&](std::size_t k) {
        Walker(roads[k / mishaps.size()], mishaps[k % mishaps.size()]).expect_no_approval();
    });
}

}  // namespace
}  // namespace velmora::web
