/*
 * Drives the tutorial through its start and turn requests and counts the branches that end up in
 * the graph. The service keeps the position between turns, so the order of the calls matters:
 * after start, one turn opens the first bough and each later one answers or skips the current
 * bough.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/web/service.hpp"

namespace velmora::web {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

struct Tutorial : testing::Test {
    Json start(bool demo) const {
        return service.post("/tutorial/start", {{"session_id", session}, {"demo_mode", demo}}).ok();
    }

    Json say(std::string_view input, bool demo = false) const {
        return service
            .post("/tutorial/turn",
                  {{"session_id", session}, {"input", input}, {"demo_mode", demo}})
            .ok();
    }

    int branches() const {
        return static_cast<int>(
            service.get("/nodes/list?session_id=" + session).ok().at("branches").size());
    }

    kit::Service service;
    // Needs the running service, so it must stay declared after it.
    std::string session = service.open_session();
};

TEST_F(Tutorial, WalksEveryBoughAndWritesABranchForEachAnswer) {
    EXPECT_THAT(json::plain(start(false).at("response")), HasSubstr("\"skip\""));
    EXPECT_THAT(json::plain(say("").at("response")), StartsWith("Bough 1 of 8: Vitality"));
    // Only the first line of the answer is quoted back as the name.
    const auto written = say("Sleeping eight hours\nbecause I work better rested.");
    EXPECT_EQ(written.at("nodes_written"), 1);
    EXPECT_EQ(written.at("bough_idx"), 1);
    EXPECT_THAT(json::plain(written.at("response")), HasSubstr("\"Sleeping eight hours\""));
    Json last;
    // Seven skips pass boughs 2 to 8; the last completes the tutorial and none adds a branch.
    for (int bough = 1; bough < 8; ++bough) last = say("skip");
    EXPECT_EQ(last.at("tutorial_complete"), true);
    EXPECT_EQ(branches(), 1);
}

TEST_F(Tutorial, WritesNothingInDemoModeWhicheverRequestAskedForIt) {
    start(true);
    // Demo mode asked for at the start holds although this turn says false. Further down, a single
    // turn asks for it in a normal tutorial, and that turn writes nothing either.
    say("go", false);
    EXPECT_THAT(json::plain(say("Run daily", false).at("response")), StartsWith("Demo mode:"));
    start(false);
    say("go");
    EXPECT_EQ(say("Run daily", true).at("nodes_written"), 0);
    EXPECT_EQ(say("done").at("tutorial_complete"), true);
    EXPECT_EQ(branches(), 0);
}

}  // namespace
}  // namespace velmora::web
