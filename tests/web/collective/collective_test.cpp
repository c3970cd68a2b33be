#include <filesystem>
#include <future>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/collective/blobs.hpp"
#include "http/url.hpp"
#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "physics/ends.hpp"
#include "support/environment.hpp"
#include "support/lists.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr char RATING[] = "AGENTIC OPTION ASSESSMENT";

Json rated(std::string_view name, std::string_view bough, std::string_view severity) {
    return {{"name", name}, {"impacts", {{{"id", bough}, {"severity", severity}}}}};
}

/// Ann's home is kind to "Stay" and hard on "Move".
const Json RATINGS = {
    {"options",
     {rated("Stay", "BOUGH_CARE", "STRENGTHEN"), rated("Move", "BOUGH_CARE", "DESTROY")}}};

const Json OPTIONS = {{{"name", " Stay "}, {"desc", "Keep the flat"}},
                      {{"name", "Move"}, {"description", "Take the job"}}};

std::vector<std::string> column(const Json& entries, std::string_view key) {
    return lists::map(entries, [&](const Json& entry) { return json::plain(entry.at(key)); });
}

struct Collective : testing::Test {
    /// A session on the person's own graph, which lies in the data directory.
    std::string session_of(std::string_view person) const {
        const auto file = kit::seeded_graph_file(std::string(person) + ".db");
        return service->open_session({{"active_db", file.string()}});
    }

    /// A Leaf of the person's that furthers the Bough.
    void give_leaf(const std::string& session, std::string_view bough) const {
        service
            ->post("/nodes/create",
                   {{"session_id", session},
                    {"name", fmt::format("Tending {}", bough)},
                    {"description", "Running the food bank every Tuesday morning"},
                    {"basal_connections", {bough}}})
            .ok();
    }

    kit::HttpReply post(std::string_view path, const Json& body) const {
        return service->post(path, body);
    }

    std::string readiness() const {
        return json::plain(post("/project/Home/readiness-check", {{"options", OPTIONS}})
                               .ok()
                               .at("overall"));
    }

    std::optional<kit::Service> service{std::in_place};
};

TEST_F(Collective, ACoordinatorSetsUpChecksAssessesAndDecides) {
    const auto ann = session_of("Ann"), bob = session_of("Bob");
    const auto created = post("/project/create", {{"name", " Home "}, {"participants",
                                                                        {" Bob ", "", "Ann", "Bob"}}})
                             .ok();
    EXPECT_EQ(created.at("file_key"), "Home");
    EXPECT_EQ(created.at("participants"), Json({"Bob", "Ann", "Bob"}));
    EXPECT_EQ(post("/project/Home/options", {{"options", OPTIONS}}).ok().at("options_registered"),
              Json({"Stay", "Move"}));

    EXPECT_EQ(readiness(), "blocked");
    for (const auto bough : physics::BOUGH_IDS) give_leaf(bob, bough);
    for (const auto bough : physics::BOUGH_IDS.first(4)) give_leaf(ann, bough);
    EXPECT_EQ(readiness(), "gaps");
    for (const auto bough : physics::BOUGH_IDS.last(4)) give_leaf(ann, bough);
    EXPECT_EQ(readiness(), "ready");
    EXPECT_THAT(service->model.calls(), IsEmpty()) << "the gate spends nothing";

    service->model.on(RATING, json::dump(RATINGS));
    const auto run =
        post("/project/" + http::percent_encode(" Home!") + "/assess-all",{{"options", OPTIONS}, {"session_id", ann}}).ok();
    EXPECT_EQ(run.at("participants_run"), Json({"Ann", "Bob"}));
    EXPECT_EQ(column(run.at("matrix"), "option"), (std::vector<std::string>{"Stay", "Move"}));
    EXPECT_EQ(run.at("results_url"), "/project/Home/results");
    EXPECT_EQ(run.at("setup_url"), "/project/Home/setup");
    const auto& move = run.at("matrix").at(1);
    EXPECT_EQ(move.at("personal_scores").at("Ann"), move.at("personal_scores").at("Bob"));
    EXPECT_GT(move.at("mean_comportment").get<double>(), 0.0);

    const auto ratified =
        post("/project/Home/decision/ratify", {{"option_name", "  sTAY "}, {"rationale", " Kin "}})
            .ok();
    EXPECT_EQ(ratified.at("option"), "Stay");
    EXPECT_EQ(ratified.at("rationale"), "Kin");
    const auto contested =
        post("/project/Home/decision/contest", {{"option_name", "MOVE"}, {"contested_by", " "}})
            .ok();
    EXPECT_EQ(contested.at("option"), "Move");
    EXPECT_EQ(contested.at("contested_by"), "unknown");
    EXPECT_EQ(post("/project/Home/decision/ratify", {{"option_name", "St ay"}}).status, 404);

    const auto results = service->get("/project/Home/results").ok();
    EXPECT_EQ(column(results.at("assessments"), "person"),
              (std::vector<std::string>{"Ann", "Ann", "Bob", "Bob"}));
    EXPECT_THAT(column(results.at("ratified_decisions"), "option_name"), ElementsAre("Stay"));
    EXPECT_THAT(column(results.at("contestations"), "option_name"), ElementsAre("Move"));
    EXPECT_EQ(service->get("/project/Home/results").ok().at("content_hash"),
              results.at("content_hash"));
    const auto setup_hash = service->get("/project/Home/setup").ok().at("content_hash");
    EXPECT_EQ(json::plain(setup_hash).size(), 16u);

    service->stop();
    service.emplace();
    EXPECT_EQ(service->get("/project/Home/results").ok().at("content_hash"),
              results.at("content_hash"));
    EXPECT_EQ(service->get("/project/Home/setup").ok().at("content_hash"), setup_hash);
    post("/project/Home/options", {{"options", {{{"name", "Wait"}}, {{"name", "Stay"}}}}}).ok();
    EXPECT_NE(service->get("/project/Home/setup").ok().at("content_hash"), setup_hash);
}

}  // namespace
}  // namespace velmora::web
