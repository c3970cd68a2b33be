#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/web/service.hpp"
#include "support/environment.hpp"
#include "support/text.hpp"
#include "web/attack/api.hpp"
#include "web/attack/data_files.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web::attack {
namespace {

/// What lasts of a service's work: a project, a group, a deliberation and two mediations, on a
/// person's graph and an organisation's.
struct Furnished {
    std::string context_id;
    std::string live_mediation;
    std::string async_mediation;
};

Json session_on(std::string_view mode, std::string_view graph) {
    return {{"velmora_mode", mode},
            {"contributor_tag", "ann"},
            {"active_db", fmt::format("~/.zeq-kg/{}", graph)}};
}

std::string mediation(const kit::Service& service, std::string_view create) {
    return service
        .post(create,
              {{"stakeholder_a", "ann"}, {"stakeholder_b", "bob"}, {"contributor_tag", "ann"}})
        .ok()
        .at("session_id")
        .get<std::string>();
}

Furnished furnish(const kit::Service& service) {
    kit::seeded_graph_file();
    {
        const auto team = kit::seeded_graph("team.db");
        dialogue::seed_two_parties(team);
        kit::add_leaf(team, "L1", "Night rota", "BOUGH_CARE", {{"contributor", "ann"}});
    }
    service.post("/project/create", {{"name", "Attack"}, {"participants", {"User"}}}).ok();
    service
        .post("/org/group/create",
              {{"group_name", "Crew"}, {"creator_tag", "ann"}, {"invite_code", "go"}})
        .ok();
    const auto org = service.open_session(session_on("organization", "team.db"));
    return {
        .context_id = service
                          .post("/org/context/create",
                                {{"session_id", org}, {"problem_statement", "Who works nights?"}})
                          .ok()
                          .at("context_id")
                          .get<std::string>(),
        .live_mediation = mediation(service, "/mediate/session/create"),
        .async_mediation = mediation(service, "/mediate/async/session/create"),
    };
}

/// One call for each GET of the description, aimed at what is furnished.
std::vector<Call> reads(const kit::Service& service, const Furnished& furnished) {
    const auto person = service.open_session(session_on("individual", "User.db"));
    const auto org = service.open_session(session_on("organization", "team.db"));
    const Json known{{"session_id", person},     {"name", "Attack"},
                     {"group_name", "Crew"},     {"context_id", furnished.context_id},
                     {"contributor_tag", "ann"}, {"node_id", "L1"}};
    std::vector<Call> calls;
    for (auto& call : plausible_calls(service.get("/openapi.json").ok(), known)) {
        if (call.method != "GET") continue;
        auto& path = call.values["path"];
        if (call.path.starts_with("/mediate/session/{"))
            path["session_id"] = furnished.live_mediation;
        if (call.path.starts_with("/mediate/async/"))
            path["session_id"] = furnished.async_mediation;
        if (call.path.starts_with("/org/")) {
            for (auto* where : {&path, &call.values["query"]}) {
                if (where->contains("session_id")) (*where)["session_id"] = org;
            }
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

/// What a reading may change: a backup folds the log of the person's graph into its file, so that
/// the copy that it answers holds every write.
std::vector<std::string> allowed_changes(const Call& call) {
    if (call.name() != "GET /graph/backup") return {};
    const auto graph = (settings::data_directory() / "User.db").string();
    return {"changed " + graph, "removed " + graph + ".wal"};
}

/// A reading answers from what is there and leaves every file of the home as it was: no graph's
/// log grows, no database is rewritten, no side file appears.
TEST(Reads, WriteNothing) {
    const auto home = environment::home();
    Furnished furnished;
    {
        kit::Service first;
        dialogue::script_dialogues(first.model);
        furnished = furnish(first);
        first.stop();
    }
    kit::Service service;
    dialogue::script_dialogues(service.model);
    const auto calls = reads(service, furnished);
    ASSERT_GE(calls.size(), 40u);
    auto before = snapshot({home});
    for (const auto& call : calls) {
        const auto reply = call.send(service);
        EXPECT_LT(reply.status, 500) << call.name() << ": " << reply.body.substr(0, 200);
        EXPECT_FALSE(text::contains(reply.body, "Session not found")) << call.name();
        const auto after = snapshot({home});
        EXPECT_THAT(text::lines(changes(before, after)),
                    testing::Each(testing::AnyOfArray(allowed_changes(call))))
            << call.name();
        before = after;
    }
}

}  // namespace
}  // namespace velmora::web::attack
