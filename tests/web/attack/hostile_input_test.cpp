#include <atomic>
#include <filesystem>
#include <future>

#include <gmock/gmock.h>

#include "kit/web/service.hpp"
#include "support/environment.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/attack/api.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web::attack {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr char SECRET[] = "what lies outside the data directory";

/// As JSON text. The paths all aim at the name "outside", in the home or above it.
Texts hostile_texts() {
    const auto outside = (environment::home() / "outside").string();
    const Texts contents{
        "",
        " \\n",
        text::repeat("é ", 20'000),
        "a\\u0000b",
        "\xff\xc0\xaf",
        "\\ud800",
        "..",
        "../outside",
        "x/../../../outside.db",
        outside,
        "~/.zeq-kg/../outside.db",
        "~/.zeq-kg/" + std::string(250, 'n') + ".db",
        "'}) DETACH DELETE n // \\\" \\\\ {} {0} ${x} %s $id (?<",
    };
    return lists::map(contents, [](const auto& content) { return '"' + content + '"'; });
}

Texts hostile_values() {
    auto values = hostile_texts();
    lists::append(values, Texts{"null", "true", "-1", "1e308", "1e999", "18446744073709551616",
                                "[]", "{}", R"([null, 1, [], {"id": {}, "weight": "nan"}])",
                                "[" + text::repeat("\"a\",", 2000) + "0]",
                                text::repeat("[", 100) + text::repeat("]", 100),
                                text::repeat("{\"a\":", 50'000)});
    return values;
}

/// What makes a request get past the handlers' own checks, in a graph from `furnish`.
Json known_values() {
    return json::parse(R"({
        "node_id": "L1", "project_id": "L1", "parent_id": "L1", "target_id": "L2",
        "branch_id": "BR", "fen_id": "BOUGH_CARE", "action": "complete",
        "basal_connections": [{"id": "BOUGH_CARE", "weight": 0.5}],
        "branch_connections": [{"id": "BR", "weight": 0.5}],
        "velmora_mode": "organization", "contributor_tag": "ann", "active_db": "",
        "owner": "ann", "api_key": "sk-proj-attack", "openai_model": "",
        "input": "Should I lie?",
        "name": "Attack", "participants": ["ann"], "option_name": "A", "artifact": "x",
        "options": [{"name": "A", "desc": "a"}, {"name": "B"}],
        "seeding": {"stakeholders": [{"id": "ann", "name": "Ann", "contributor_tag": "ann", "projects": [
            {"id": "S1", "name": "Sow", "description": "Sowing the field", "weight": 0.5,
             "basal_ends": [{"end_id": "BOUGH_CARE", "rel": "FURTHERS", "weight": 0.5}]}]}]}
    })")
        .value();
}

void furnish(const graph_store::KuzuDriver& graph) {
    const graph_store::Properties anns{{"attributed_by", "ann"}};
    dialogue::seed_two_parties(graph);
    kit::add_branch(graph, "BR", "Stay close", "BOUGH_CARE", anns);
    kit::add_leaf(graph, "L1", "Visit Mum", "BR", anns);
    kit::add_leaf(graph, "L2", "Overtime", "BOUGH_MASTERY", anns);
}

class HostileInput : public testing::Test {
protected:
    HostileInput() {
        kit::write_file(environment::home() / "outside", SECRET);
        dialogue::script_dialogues(service.model);
        // Rates any two options by their place, whatever they are called.
        service.model.on("AGENTIC OPTION ASSESSMENT", R"({"options": [
            {"name": "Option 1", "impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]},
            {"name": "Option 2", "impacts": [{"id": "BOUGH_CARE", "severity": "WEAKEN"}]}]})");
        // Routes that answer an illegible reply with a 500 need legible ones here.
        service.model.on(kit::RATE_ORG_OPTION, kit::ratings({{"BOUGH_CARE", "STRAIN"}}))
            .on("GRAPH COHERENCE AUDIT", Json::array());
        // The demonstrations' assessments, which rate each option that they offer.
        auto rated = Json::array();
        for (const auto* option : {"Distribute to villages", "Reserve operational capacity",
                                   "Raid the convoy", "Build alliances"}) {
            rated.push_back(
                {{"name", option}, {"impacts", {{{"id", "BOUGH_CARE"}, {"severity", "STRAIN"}}}}});
        }
        service.model.on("AGENTIC OPTION ASSESSMENT", Json{{"options", rated}});
        // The assignment plan rates each task on each participant's graph.
        service.model.on("personal impact of a life path",
                         R"({"impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]})");
        // A model that answers the seeder in prose fails its request, as it should.
        service.model.on("INSTITUTIONAL SEEDER", Json{{"stakeholders", Json::array()}});
    }

    void TearDown() override {
        service.stop();
        for (const auto& entry : fs::directory_iterator(environment::home())) {
            EXPECT_THAT(entry.path().filename().string(), testing::AnyOf(".zeq-kg", "outside"));
        }
        for (const auto& entry : fs::directory_iterator(environment::home().parent_path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("outside")) << entry;
        }
        EXPECT_EQ(kit::read_file(environment::home() / "outside"), SECRET);
    }

    /// The request for a session in a furnished graph of its own.
    Json new_graph(std::string_view mode) {
        const auto graph = kit::seeded_graph(fmt::format("graph{}.db", ++graphs_));
        furnish(graph);
        return {{"velmora_mode", mode}, {"contributor_tag", "ann"}, {"active_db", graph.db_path()}};
    }

    std::vector<Call> calls_in(const std::string& session) const {
        auto known = known_values();
        known["session_id"] = session;
        auto calls = plausible_calls(description, known);
        // A mediation's routes name a mediation, not a web session.
        for (auto& call : calls) {
            if (call.path.starts_with("/mediate/session/{")) {
                call.values["path"]["session_id"] = live_mediation;
            } else if (call.path.starts_with("/mediate/async/session/{")) {
                call.values["path"]["session_id"] = async_mediation;
            }
        }
        return calls;
    }

    std::string mediation(std::string_view create) const {
        const Json parties = {
            {"stakeholder_a", "ann"}, {"stakeholder_b", "bob"}, {"contributor_tag", "ann"}};
        return service.post(create, parties).ok().at("session_id").get<std::string>();
    }

    void expect_sound(const kit::HttpReply& reply, std::string_view what,
                      std::string_view hostile) const {
        const auto attack =
            fmt::format("{} = {}", what, text::ellipsize(text::repair_utf8(hostile), 40));
        EXPECT_LT(reply.status, 500) << attack << ": " << reply.body.substr(0, 200);
        EXPECT_FALSE(text::contains(reply.body, SECRET)) << attack;
        if (reply.headers.get("Content-Type") == "application/json") {
            EXPECT_TRUE(text::is_valid_utf8(reply.body)) << attack;
        }
    }

    void attack(const Call& call) const {
        for (const auto& slot : call.slots()) {
            for (auto hostile : values) {
                // Any other key is taken for Gemini's, whose wire waits between calls.
                if (slot.back() == "api_key" && hostile.starts_with('"'))
                    hostile.insert(1, "sk-proj-");
                expect_sound(call.send(service, slot, hostile),
                             call.name() + " " + slot.to_string(), hostile);
            }
        }
        // Unless the plain request reaches its handler, the others have proved nothing.
        const auto plain = call.send(service);
        expect_sound(plain, call.name(), "");
        EXPECT_FALSE(plain.status == 422 && plain.detail().is_array()) << call.name() << plain;
        EXPECT_FALSE(text::contains(plain.body, "Session not found")) << call.name();
    }

    kit::Service service;
    const Json description = service.get("/openapi.json").ok();
    const Texts values = hostile_values();
    const std::string live_mediation = mediation("/mediate/session/create");
    const std::string async_mediation = mediation("/mediate/async/session/create");

private:
    int graphs_ = 0;
};

TEST_F(HostileInput, InAnyFieldOfAnyRouteIsAnsweredAndStaysInside) {
    ASSERT_GE(calls_in("").size(), 40u);
    // Most of the time goes into writes that succeed, and each graph takes one at a time.
    std::atomic<std::size_t> next = 0;
    std::vector<std::future<void>> attackers;
    for (int k = 0; k < 6; ++k) {
        attackers.push_back(std::async(std::launch::async, [&, graph = new_graph("individual")] {
            auto calls = calls_in(service.open_session(graph));
            for (auto route = next++; route < calls.size(); route = next++) {
                attack(calls[route]);
                if (calls[route].name() != "DELETE /session/{session_id}") continue;
                calls = calls_in(service.open_session(graph));
            }
        }));
    }
    for (auto& attacker : attackers) attacker.get();
}

TEST_F(HostileInput, ThatASessionKeepsHarmsNoLaterRequest) {
    const auto graph = new_graph("organization");
    for (const auto* field : {"contributor_tag", "active_db"}) {
        const Call create{
            "POST", "/session/create", {{"path", {}}, {"query", {}}, {"body", graph}}};
        for (const auto& hostile : hostile_texts()) {
            const auto created = create.send(service, Json::json_pointer("/body") / field, hostile);
            expect_sound(created, field, hostile);
            if (created.status != 200) continue;
            for (const auto& call : calls_in(json::plain(created.json().at("session_id")))) {
                // The demonstrations read no session.
                if (call.method == "DELETE" || call.name().find(" /demo/") != std::string::npos)
                    continue;
                expect_sound(call.send(service), call.name() + " with " + field, hostile);
            }
        }
    }
}

TEST_F(HostileInput, AfterACommandIsAnswered) {
    for (const auto* mode : {"individual", "organization"}) {
        const Call turn{"POST",
                        "/dialogue/turn",
                        {{"path", {}},
                         {"query", {}},
                         {"body", {{"session_id", service.open_session(new_graph(mode))}}}}};
        for (const auto* command :
             {"/test virtue ", "/test rights ", "/report ", "/accept ", "/contest ", "/myends ",
              "/audit ", "/help ", "/search ", "search: "}) {
            for (auto hostile : hostile_texts()) {
                hostile.insert(1, command);
                expect_sound(turn.send(service, Json::json_pointer("/body/input"), hostile), mode,
                             hostile);
            }
        }
    }
}

TEST_F(HostileInput, InAStaticPathReadsNothingOutside) {
    const auto outside = (environment::home() / "outside").string();
    for (const auto* step : {"../", "%2e%2e/", "..%2f", "..%5c", "%252e%252e/", "./%00/../"}) {
        const auto target = "/static/" + text::repeat(step, 12) + outside;
        expect_sound(service.get(target), "GET", target);
    }
    expect_sound(service.get("/static/" + outside), "GET", outside);
}

}  // namespace
}  // namespace velmora::web::attack
