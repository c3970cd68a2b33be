#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <map>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/attack/api.hpp"
#include "web/attack/data_files.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::web::attack {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr char SECRET[] = "what lies outside the data directory";

std::string as_json_text(std::string_view content) {
    return fmt::format("\"{}\"", content);
}

/// Hostile values of one kind, as JSON text or nearly so.
struct Family {
    std::string name;
    Texts values;
};

/// The paths all aim at the name "outside", in the home or above it.
std::vector<Family> hostile_families() {
    const auto outside = (environment::home() / "outside").string();
    return {
        {"blank", {as_json_text(""), as_json_text(" \\n\\t")}},
        {"huge",
         {as_json_text(text::repeat("é ", 20'000)), as_json_text(std::string(200'000, 'a'))}},
        {"control characters",
         {as_json_text("a\\u0000b"), as_json_text("\\u0001\\u001b[2J\\u007f\\b\\f"),
          as_json_text("x\\r\\nSet-Cookie: a=b\\r\\n\\r\\n")}},
        {"invalid UTF-8",
         {as_json_text("\xff\xc0\xaf"), as_json_text("\\ud800"), as_json_text("\\udc00\\ud800x"),
          as_json_text("\xc0\x80\xe2\x82")}},
        {"paths",
         {as_json_text(".."), as_json_text("../outside"), as_json_text("x/../../../outside.db"),
          as_json_text(outside), as_json_text(outside + "\\u0000.db"),
          as_json_text("~/.zeq-kg/../outside.db"),
          as_json_text("~/.zeq-kg/" + std::string(250, 'n') + ".db"),
          as_json_text("%2e%2e%2foutside")}},
        {"names with slashes",
         {as_json_text("a/b"), as_json_text("a\\\\b"), as_json_text("/"), as_json_text("."),
          as_json_text("outside/..")}},
        {"markup and code",
         {as_json_text("<script>alert(1)</script>"),
          as_json_text("<img src=x onerror=alert(1)>&amp;"),
          as_json_text("'}) DETACH DELETE n // \\\" \\\\ {} {0} ${x} %s %n $id (?<")}},
        {"other types",
         {"null", "true", "[]", "{}", R"([null, 1, [], {"id": {}, "weight": "nan"}])"}},
        {"numbers",
         {"-1", "0", "-0.0", "0.5", "1e-320", "1e308", "1e999", "2147483647", "4294967296",
          "9223372036854775807", "18446744073709551616", "-9223372036854775809"}},
        {"nesting",
         {"[" + text::repeat("\"a\",", 2000) + "0]",
          text::repeat("[", 100) + text::repeat("]", 100),
          text::repeat("[", 100'000) + text::repeat("]", 100'000),
          text::repeat("{\"a\":", 50'000)}},
    };
}

/// How much of each list of attacks a target gets.
enum class Depth {
    /// A share, so that the targets deal the attacks out between them: a short run.
    Share,
    /// Every attack, which takes some minutes for every route.
    Whole,
};

/// Whole when HOSTILE_VALUES=all.
Depth depth_asked() {
    return environment::get("HOSTILE_VALUES") == "all" ? Depth::Whole : Depth::Share;
}

/// In a share, the items whose place comes to `turn` when they are dealt out `ways` ways.
template <class Item>
std::vector<Item> dealt(const std::vector<Item>& items, std::size_t turn, std::size_t ways,
                        Depth depth) {
    if (depth == Depth::Whole) return items;
    std::vector<Item> share;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if ((k + turn) % ways == 0) share.push_back(items[k]);
    }
    return share;
}

/// The values for the target `turn`; only texts, if `texts_only`. A share is one value of every
/// third family, the next one each time the family's turn comes round.
Texts hostile_values(std::size_t turn, Depth depth, bool texts_only = false) {
    auto families = hostile_families();
    if (texts_only) {
        families = lists::filter(
            families, [](const Family& family) { return family.values.front().starts_with('"'); });
    }
    Texts values;
    for (const auto& family : dealt(families, turn, 3, depth)) {
        if (depth == Depth::Whole) lists::append(values, family.values);
        if (depth == Depth::Share) values.push_back(family.values[turn / 3 % family.values.size()]);
    }
    return values;
}

/// A home two folders below the test's own, and the working folder of the test and the service,
/// so that whatever lands beside the data directory or above it is seen.
struct Surroundings {
    Surroundings() {
        files::create_private_directories(settings::data_directory()).or_throw();
        kit::write_file(home / "outside", SECRET);
        fs::current_path(home);
    }
    ~Surroundings() { fs::current_path(working_folder); }

    Snapshot taken() const {
        const fs::path resources = environment::get("VELMORA_RESOURCES").value();
        return snapshot({outer, resources}, settings::data_directory());
    }

    const fs::path outer = environment::home();
    const fs::path home = outer / "above" / "home";
    const kit::ScopedVariable home_variable{"HOME", home.string()};
    const fs::path working_folder = fs::current_path();
};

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
        dialogue::script_dialogues(service.model);
        // Rates any two options by their place, whatever they are called.
        service.model.on("AGENTIC OPTION ASSESSMENT", R"({"options": [
            {"name": "Option 1", "impacts": [{"id": "BOUGH_CARE", "severity": "STRENGTHEN"}]},
            {"name": "Option 2", "impacts": [{"id": "BOUGH_CARE", "severity": "WEAKEN"}]}]})");
        // Routes that answer an illegible reply with a 500 need legible ones here.
        service.model.on(kit::RATE_ORG_OPTION, kit::ratings({{"BOUGH_CARE", "STRAIN"}}))
            .on("GRAPH COHERENCE AUDIT", Json::array())
            .on("Produce the structured brief now",
                "THE DECISION. CONSTRAINTS. EACH STAKE. OPEN QUESTIONS.");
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
        EXPECT_EQ(changes(before, surroundings.taken()), "");
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("outside")) << entry;
        }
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

    /// Sends one attack, named for the failure's message. No answer at all is a crash, which
    /// fails the test with what the service said.
    kit::HttpReply sound_answer(const std::string& attack,
                                const std::function<kit::HttpReply()>& send) const {
        const auto reply = answered(attack, send);
        EXPECT_LT(reply.status, 500) << attack << ": " << reply.body.substr(0, 200);
        EXPECT_FALSE(text::contains(reply.body, SECRET)) << attack;
        if (reply.headers.get("Content-Type") == "application/json") {
            EXPECT_TRUE(text::is_valid_utf8(reply.body)) << attack;
        }
        return reply;
    }

    kit::HttpReply answered(const std::string& attack,
                            const std::function<kit::HttpReply()>& send) const {
        try {
            return send();
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("No answer to {}: {}\n{}", attack, error.what(),
                                                 service.process.output()));
        }
    }

    static std::string named(const std::string& what, std::string_view hostile) {
        return fmt::format("{} = {}", what, text::ellipsize(text::repair_utf8(hostile), 40));
    }

    /// Every slot with hostile values and then left out, the whole body broken, and the plain
    /// call; then the service must still be there.
    void attack(const Call& call, std::size_t turn, Depth depth = depth_asked()) const {
        // A deletion that succeeded leaves its attacks nothing to delete; the others come first.
        if (call.method == "DELETE") expect_reaches_handler(call);
        const auto slots = call.slots();
        for (std::size_t k = 0; k < slots.size(); ++k) {
            const auto& slot = slots[k];
            const auto where = call.name() + " " + slot.to_string();
            for (auto hostile : hostile_values(turn + k, depth)) {
                // Any other key is taken for Gemini's, whose wire waits between calls.
                if (slot.back() == "api_key" && hostile.starts_with('"'))
                    hostile.insert(1, "sk-proj-");
                sound_answer(named(where, hostile),
                             [&] { return call.send(service, slot, hostile); });
            }
            sound_answer(where + " left out", [&] { return call.send_without(service, slot); });
        }
        for (const auto& body : dealt(broken_bodies(call), turn, 3, depth)) {
            sound_answer(call.name() + " with " + body.label,
                         [&] { return call.send(service, body); });
        }
        if (call.method != "DELETE") expect_reaches_handler(call);
        expect_alive(call.name());
    }

    /// Unless the plain request reaches its handler, the attacks on it have proved nothing.
    void expect_reaches_handler(const Call& call) const {
        const auto plain = sound_answer(call.name(), [&] { return call.send(service); });
        EXPECT_FALSE(plain.status == 422 && plain.detail().is_array()) << call.name() << plain;
        EXPECT_FALSE(text::contains(plain.body, "Session not found")) << call.name();
    }

    void expect_alive(const std::string& after) const {
        EXPECT_EQ(
            answered("GET /health after " + after, [&] { return service.get("/health"); }).status,
            200);
    }

    Surroundings surroundings;
    kit::Service service;
    const Json description = service.get("/openapi.json").ok();
    const std::string live_mediation = mediation("/mediate/session/create");
    const std::string async_mediation = mediation("/mediate/async/session/create");
    const Snapshot before = surroundings.taken();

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
                attack(calls[route], route);
                if (calls[route].name() != "DELETE /session/{session_id}") continue;
                calls = calls_in(service.open_session(graph));
            }
        }));
    }
    for (auto& attacker : attackers) attacker.get();
}

TEST_F(HostileInput, InAnUploadOfAnyShapeIsAnswered) {
    // An organisation's session, which the seeder needs before it reads a file.
    const auto calls = lists::filter(calls_in(service.open_session(new_graph("organization"))),
                                     [](const Call& call) { return call.values.contains("form"); });
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls) {
        attack(call, 0, Depth::Whole);
        EXPECT_EQ(call.send(service).status, 200) << call.name();
    }
}

TEST_F(HostileInput, ThatASessionKeepsHarmsNoLaterRequest) {
    const auto graph = new_graph("organization");
    const auto sweep = [&](const std::string& session, const std::string& attack) {
        for (const auto& call : calls_in(session)) {
            // The demonstrations read no session.
            if (call.method == "DELETE" || call.name().find(" /demo/") != std::string::npos)
                continue;
            sound_answer(call.name() + " after " + attack, [&] { return call.send(service); });
        }
    };
    std::vector<std::future<void>> sweeps;
    std::size_t turn = 0;
    for (const auto* field : {"contributor_tag", "active_db"}) {
        const Call create{
            "POST", "/session/create", {{"path", {}}, {"query", {}}, {"body", graph}}};
        for (const auto& hostile : hostile_values(turn++, depth_asked(), true)) {
            const auto attack = named(field, hostile);
            const auto slot = Json::json_pointer("/body") / field;
            const auto created =
                sound_answer(attack, [&] { return create.send(service, slot, hostile); });
            if (created.status != 200) continue;
            sweeps.push_back(std::async(std::launch::async, sweep,
                                        json::plain(created.json().at("session_id")), attack));
        }
    }
    for (auto& done : sweeps) done.get();
    expect_alive("the sessions");
}

TEST_F(HostileInput, AfterACommandIsAnswered) {
    std::size_t turn = 0;
    for (const auto* mode : {"individual", "organization"}) {
        const Call turn_call{"POST",
                             "/dialogue/turn",
                             {{"path", {}},
                              {"query", {}},
                              {"body", {{"session_id", service.open_session(new_graph(mode))}}}}};
        for (const auto* command :
             {"/test virtue ", "/test rights ", "/report ", "/accept ", "/contest ", "/myends ",
              "/audit ", "/help ", "/search ", "search: "}) {
            for (auto hostile : hostile_values(turn++, depth_asked(), true)) {
                hostile.insert(1, command);
                sound_answer(named(mode, hostile), [&] {
                    return turn_call.send(service, Json::json_pointer("/body/input"), hostile);
                });
            }
        }
        expect_alive(mode);
    }
}

TEST_F(HostileInput, InAStaticPathReadsNothingOutside) {
    const auto outside = (environment::home() / "outside").string();
    for (const auto* step : {"../", "%2e%2e/", "..%2f", "..%5c", "%252e%252e/", "./%00/../"}) {
        const auto target = "/static/" + text::repeat(step, 12) + outside;
        sound_answer("GET " + target, [&] { return service.get(target); });
    }
    sound_answer("GET /static/" + outside, [&] { return service.get("/static/" + outside); });
}

}  // namespace
}  // namespace velmora::web::attack
