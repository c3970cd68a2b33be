#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include <gmock/gmock.h>

#include "database/database.hpp"
#include "kit/graph/graph.hpp"
#include "kit/lanes.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/mishaps.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "project_store/project_driver.hpp"
#include "project_store/projects.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/core/payer/payer.hpp"

/// Each model call of a feature's road goes wrong in turn. Whatever the page is then shown, it is
/// no approval, commit or write that the undisturbed road did not also reach, and the data
/// directory keeps everything that it held before.
namespace velmora::web {
namespace {

namespace fs = std::filesystem;
using testing::IsSubsetOf;

/// What the data directory holds: "graph.db: Label id" for each node of every graph, "graph.db:
/// TYPE from to" for each edge, and "file name" for each other file.
struct Stored {
    std::set<std::string> rows;
};

bool is_database_file(const fs::path& file) {
    return file.extension() == ".db";
}

bool is_beside_a_database(const fs::path& file) {
    return text::contains(file.filename().string(), ".db.") || file.extension() == ".wal" ||
           file.extension() == ".lock";
}

/// "label id" of each node, and "type from to" of each edge.
std::vector<std::string> rows_of(const fs::path& file) {
    using Node = std::tuple<std::string, std::optional<std::string>>;
    using Edge = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>;
    const auto graph = database::Database::open_existing(file).value();
    std::vector<std::string> rows;
    for (const auto& [label, id] : graph.query<Node>("MATCH (n) RETURN label(n), n.id")) {
        rows.push_back(fmt::format("{} {}", label, id.value_or("?")));
    }
    for (const auto& [type, from, to] :
         graph.query<Edge>("MATCH (a)-[r]->(b) RETURN label(r), a.id, b.id")) {
        rows.push_back(fmt::format("{} {} {}", type, from.value_or("?"), to.value_or("?")));
    }
    return rows;
}

Stored stored_in(const fs::path& data) {
    Stored stored;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        const auto name = fs::relative(entry.path(), data).string();
        if (is_database_file(entry.path())) {
            for (auto& row : rows_of(entry.path())) stored.rows.insert(name + ": " + row);
        } else if (!is_beside_a_database(entry.path())) {
            stored.rows.insert("file " + name);
        }
    }
    return stored;
}

/// The requests of one walk, each with its answer.
struct Step {
    std::string request;
    kit::HttpReply reply;
};

/// One walk of a road: a service of its own over a copy of the road's data directory.
class Trip {
public:
    Trip(const fs::path& home, kit::ProviderServer& model)
        : data_(home / ".zeq-kg"),
          client_(port_),
          process_({kit::program("velmora_api"), {}, environment(home, model)}, port_) {}

    kit::HttpReply post(const std::string& path, const Json& body = Json::object()) {
        return record("POST " + path, client_.post(path, body));
    }
    kit::HttpReply get(const std::string& path) { return record("GET " + path, client_.get(path)); }
    kit::HttpReply send(std::string method, const std::string& path, std::string body,
                        http::Headers headers) {
        return record(method + " " + path,
                      client_.send(method, path, std::move(body), std::move(headers)));
    }

    /// A session of the person whose graph is `graph`, in the data directory.
    std::string open_session(const std::string& graph, Json request = Json::object()) {
        request["active_db"] = (data_ / graph).string();
        return post("/session/create", request).ok().at("session_id").get<std::string>();
    }

    std::vector<Step> finish() {
        if (process_.terminate() != 0)
            ADD_FAILURE() << "the service failed:\n" << process_.output();
        return std::move(steps_);
    }

private:
    static kit::Variables environment(const fs::path& home, const kit::ProviderServer& model) {
        auto variables = model.environment("OPERATOR_MODE = true");
        variables["HOME"] = home.string();
        return variables;
    }

    kit::HttpReply record(std::string request, kit::HttpReply reply) {
        steps_.push_back({std::move(request), reply});
        return reply;
    }

    fs::path data_;
    int port_ = kit::free_port();
    kit::TestClient client_;
    kit::ServerProcess process_;
    std::vector<Step> steps_;
};

struct Road {
    std::string name;
    /// Fills the data directory that every walk starts from, on the test's own thread.
    std::function<void(const fs::path& data)> prepare;
    /// The model's answers on an undisturbed walk.
    std::function<void(kit::Script& model)> script;
    std::function<void(Trip& trip)> walk;
    /// What an answer of 200 says that needs the model to have answered well: an approval, a
    /// ratification, a commit or a write. Each is a short text.
    std::function<std::vector<std::string>(const Step& step, const Json& answer)> claims;
    /// The stored rows that are the writes which the claims announce, by a phrase in them.
    std::vector<std::string> announced_rows;
    /// Whether an answer that failed says which of the writes were kept, if the road keeps some.
    std::function<bool(const Step& step)> tells_what_was_kept = [](const Step&) { return false; };
};

std::set<std::string> claims_of(const Road& road, const std::vector<Step>& steps) {
    std::set<std::string> claims;
    for (const auto& step : steps) {
        if (step.reply.status != 200) continue;
        for (auto& claim : road.claims(step, step.reply.json())) claims.insert(std::move(claim));
    }
    return claims;
}

/// A row without its ids, which differ from walk to walk: "graph.db: Label", or the file's name.
std::string kind_of(const std::string& row) {
    if (row.starts_with("file ")) return row;
    const auto label_end = row.find(' ', row.find(": ") + 2);
    return row.substr(0, label_end);
}

/// The kinds of the announced rows that were added, once for each.
std::vector<std::string> added_rows(const Road& road, const Stored& before, const Stored& after) {
    std::vector<std::string> added;
    for (const auto& row : after.rows) {
        const auto announced = [&](const std::string& phrase) {
            return text::contains(row, phrase);
        };
        if (!before.rows.contains(row) && std::ranges::any_of(road.announced_rows, announced))
            added.push_back(kind_of(row));
    }
    return added;
}

/// A bare 500 is an exception that nobody meant for the page, unless it was the model's failure,
/// which the header tells the page.
bool is_unexplained(const kit::HttpReply& reply) {
    return reply.status == 500 &&
           json::field(reply.json(), "detail").plain_or() == "Internal Server Error" &&
           !reply.headers.get(std::string(MODEL_FAILURE_HEADER));
}

/// What the undisturbed walk of a road reached, which every spoilt walk is held to.
struct Usual {
    std::vector<kit::Asked> calls;
    std::set<std::string> claims;
    std::vector<std::string> added;
};

/// Walks one road, each time over a copy of its origin, with a model of its own.
class Walker {
public:
    /// `before` is what `origin` holds.
    Walker(const Road& road, const fs::path& origin, const Stored& before)
        : road_(road), origin_(origin), before_(before) {}

    Usual walk_undisturbed() {
        SCOPED_TRACE(road_.name);
        Usual usual;
        const auto outcome = walk("usual");
        usual.calls = model_.calls();
        usual.claims = claims_of(road_, outcome.steps);
        usual.added = added_rows(road_, before_, outcome.after);
        EXPECT_THAT(usual.claims, testing::Not(testing::IsEmpty())) << "the road reaches nothing";
        return usual;
    }

    void walk_every_spoilt_call(const kit::Mishap& mishap, const Usual& usual) {
        kit::spoil_each_call(model_, mishap, usual.calls, [&](const std::string& spoiled) {
            SCOPED_TRACE(road_.name + ", " + spoiled);
            judge(walk(mishap.name), usual);
        });
    }

private:
    struct Outcome {
        std::vector<Step> steps;
        Stored after;
    };

    Outcome walk(std::string_view label) {
        const auto home = origin_.parent_path().parent_path() /
                          fmt::format("{}_{}_{}", road_.name, label, walks_++);
        fs::copy(origin_.parent_path(), home, fs::copy_options::recursive);
        road_.script(model_);
        Outcome outcome;
        {
            Trip trip(home, model_);
            road_.walk(trip);
            outcome.steps = trip.finish();
        }
        outcome.after = stored_in(home / ".zeq-kg");
        EXPECT_THAT(before_.rows, IsSubsetOf(outcome.after.rows)) << "a row was lost";
        for (const auto& step : outcome.steps) {
            EXPECT_FALSE(is_unexplained(step.reply)) << step.request << ": " << step.reply;
        }
        return outcome;
    }

    void judge(const Outcome& outcome, const Usual& usual) const {
        const auto claims = claims_of(road_, outcome.steps);
        const auto added = added_rows(road_, before_, outcome.after);
        EXPECT_THAT(claims, IsSubsetOf(usual.claims));
        EXPECT_THAT(added, IsSubsetOf(usual.added));
        if (std::ranges::any_of(outcome.steps, road_.tells_what_was_kept)) return;
        const bool announced = !claims.empty() && !usual.added.empty();
        EXPECT_EQ(added.size(), announced ? usual.added.size() : 0)
            << testing::PrintToString(claims);
    }

    const Road& road_;
    const fs::path origin_;
    const Stored& before_;
    kit::ProviderServer model_;
    int walks_ = 0;
};

// ---- The roads ----

constexpr char REVIEW[] = "GRAPH AUGMENTATION";
constexpr char ALL_OPTIONS[] = "AGENTIC OPTION ASSESSMENT";
constexpr char FEASIBLE[] = "practically executable";
constexpr char AUDIT[] = "GRAPH COHERENCE AUDIT";
/// Only the help assistant's prompt lists these.
constexpr char GUIDE[] = "AVAILABLE BOUGH IDs";
constexpr char MAXIM[] = "I will break my promises when it suits me";
/// Only the collective project's briefing turn says this.
constexpr char PROJECT_BRIEFING[] = "understand a group's real decision";
constexpr char OLD_BRIEF[] = "THE DECISION: whether to share a car.";
constexpr char NEW_BRIEF[] =
    "1. THE DECISION: whether to share a car, by June.\n2. PRACTICAL CONSTRAINTS: one car.\n"
    "3. EACH PARTICIPANT'S STAKE: Bob needs it on Mondays.\n4. OPEN QUESTIONS: who pays.";

std::string action(const Json& block) {
    return "[ACTION]" + json::dump(block) + "[/ACTION]";
}

/// A Branch of care with one Leaf.
void with_a_leaf_for_care(const fs::path& data) {
    const auto graph = kit::seeded_graph(data / "User.db");
    kit::add_branch(graph, "B_MUM", "Being near Mum", "BOUGH_CARE");
    kit::add_leaf(graph, "L_MUM", "Visit Mum", "B_MUM", {{"desc_text", "Sunday lunch"}});
}

/// The page's "response", where a claim is worded.
std::string said(const Json& answer) {
    return json::field(answer, "response").plain_or();
}

struct Reflection {
    std::string input;
    /// Asked of the proposals that the close makes, if anything is.
    std::optional<std::string> refinement;
};

/// Reflect at `route`: one turn, the close, and the commit of what it proposes.
void reflect(Trip& trip, std::string_view route, const std::string& session,
             const Reflection& reflection) {
    const auto at = [&](std::string_view step, Json body = Json::object()) {
        body["session_id"] = session;
        trip.post(fmt::format("{}/{}", route, step), body);
    };
    at("start");
    at("turn", {{"input", reflection.input}});
    at("close");
    if (reflection.refinement) at("refine", {{"request", *reflection.refinement}});
    at("review", {{"response", "yes"}});
}

/// What was proposed and committed, and a review that failed but says it found nothing.
std::vector<std::string> reflect_claims(const Step& step, const Json& answer) {
    std::vector<std::string> claims;
    for (const auto& proposal : json::field(answer, "proposals").items())
        claims.push_back("proposed " + json::field(proposal, "name").plain_or());
    if (step.request.ends_with("/review") && said(answer).starts_with("Added"))
        claims.push_back(said(answer));
    if (text::contains(said(answer), "didn't surface anything new") &&
        step.reply.headers.get(std::string(MODEL_FAILURE_HEADER)))
        claims.push_back("reviewed, and nothing to add, though the review failed");
    return claims;
}

/// Ann and Bob, each with a graph of their own that cares for a fair rota.
void with_two_parties(const fs::path& data) {
    for (const auto* party : {"ann.db", "bob.db"}) {
        kit::add_leaf(kit::seeded_graph(data / party), "L_ROTA", "Keep the rota fair",
                      "BOUGH_CARE");
    }
}

/// A mediation of theirs, whose agreed maxim takes from both what they care for.
void script_a_mediation(kit::Script& model) {
    model.on("neutral background brief", "A careful party.")
        .on("opening Intake Report", "Two parties disagree about the rota.")
        .on("neutral professional mediator", "I hear you.\nSIGNAL: SUGGEST_ADVANCE")
        .on("raised a public objection", "Noted: the nights were left out.")
        .on("argument audit", "AUDIT: The maxim hides who carries the nights.")
        .on(kit::RATE_ORG_OPTION,
            kit::ratings({{"BOUGH_CARE", "DESTROY"}, {"ROOT_JUSTICE", "DESTROY"}}));
}

/// The phases that the parties reached, and what the rights check and the audit found.
std::vector<std::string> mediation_claims(const Step&, const Json& answer) {
    std::vector<std::string> claims;
    for (const auto* key : {"ci_verdict", "phase", "new_phase"}) {
        if (const auto value = json::field(answer, key).text(); value && *value != "UNVERIFIED")
            claims.push_back(fmt::format("{}: {}", key, *value));
    }
    if (text::contains(json::field(answer, "argument_audit").plain_or(), "CLEAR"))
        claims.push_back("the argument holds");
    if (json::field(answer, "all_ratified").boolean().value_or(false))
        claims.push_back("all ratified");
    return claims;
}

const std::vector<Road>& roads() {
    static const std::vector<Road> ALL{
        {.name = "ReflectAndItsCommit",
         .prepare = [](const fs::path& data) { kit::seeded_graph_file(data / "User.db"); },
         .script =
             [](kit::Script& model) {
                 model.on("", "What keeps you from calling?")
                     .on(REVIEW, kit::Answer::after_tools(
                                     {{"propose_node",
                                       {{"name", "Call my sister weekly"}, {"bough", "care"}}}},
                                     ""));
             },
         .walk =
             [](Trip& trip) {
                 reflect(trip, "/explore/think", trip.open_session("User.db"), {"My sister."});
             },
         .claims = reflect_claims,
         .announced_rows = {"PersonalEnd", "Project"}},

        {.name = "DecideAndTheChoice",
         .prepare = with_a_leaf_for_care,
         .script =
             [](kit::Script& model) {
                 model.on("", kit::PROSE)
                     .on(ALL_OPTIONS, R"({"options": [
                         {"name": "Stay", "impacts": [{"id": "BOUGH_CARE", "severity": "DEGRADE"}]},
                         {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]}]})")
                     .on(FEASIBLE, R"({"flag": "clean"})");
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session("User.db");
                 trip.post("/individual/decide/assess-all",
                           {{"session_id", session},
                            {"options", {{{"name", "Stay"}}, {{"name", "Move"}}}},
                            {"situation", "The lease ends."}});
                 trip.post("/individual/decide/narrative", {{"session_id", session}});
                 trip.post("/individual/decide/choose",
                           {{"session_id", session}, {"chosen", "Stay"}});
             },
         .claims =
             [](const Step& step, const Json& answer) {
                 std::vector<std::string> claims;
                 for (const auto& result : json::field(answer, "results").items()) {
                     claims.push_back(fmt::format("{} {}", json::field(result, "name").plain_or(),
                                                  json::field(result, "verdict").plain_or()));
                 }
                 if (step.request.ends_with("/choose")) claims.push_back("chosen");
                 return claims;
             },
         .announced_rows = {"decide"}},

        {.name = "TheAudit",
         .prepare = with_a_leaf_for_care,
         .script =
             [](kit::Script& model) {
                 model.on(
                     AUDIT,
                     R"([{"id": "A", "type": "redundancy", "nodes_involved": ["L_MUM", "B_MUM"]},
                                     {"id": "B", "type": "gap", "nodes_involved": ["B_MUM"]}])");
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session("User.db");
                 trip.post("/audit/run?session_id=" + session);
                 trip.get("/audit/decide-gate?session_id=" + session);
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 if (const auto found = json::field(answer, "found").integer())
                     claims.push_back(fmt::format("found {}", *found));
                 if (json::field(answer, "audit_run").boolean().value_or(false)) {
                     claims.push_back(
                         fmt::format("audited, {} pending",
                                     json::field(answer, "pending_count").integer().value_or(-1)));
                 }
                 return claims;
             },
         .announced_rows = {"audit"}},

        {.name = "TheHelpChatAndItsActions",
         .prepare = with_a_leaf_for_care,
         .script =
             [](kit::Script& model) {
                 kit::propose_maxim(model, MAXIM)
                     .on(kit::UNIVERSALISE, "STEP 2 — Everyone could act so, and trust would fail.")
                     .on(kit::RATE_MAXIM, kit::three_roots_destroyed())
                     .on(ALL_OPTIONS, R"({"options": [
                         {"name": "Stay", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]},
                         {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]}]})")
                     .in_turn(GUIDE,
                              {action({{"type", "add_leaf"},
                                       {"name", "Morning runs"},
                                       {"branch_id", "B_MUM"}}),
                               "Sure." + action({{"type", "ci_test_virtue"}, {"maxim", MAXIM}}),
                               "Here." + action({{"type", "decide_compare"},
                                                 {"options",
                                                  {{{"name", "Stay"}}, {{"name", "Move"}}}}})});
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session("User.db");
                 for (const auto* input : {"Add a leaf", "Test it", "Compare them"}) {
                     trip.post("/chat/turn", {{"session_id", session}, {"input", input}});
                 }
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 if (const auto taken = json::field(answer, "action_taken").text())
                     claims.push_back(*taken);
                 if (const auto verdict = json::field(answer, "verdict").text();
                     verdict && *verdict != "TRANSDUCER_ERROR")
                     claims.push_back(*verdict);
                 if (text::contains(said(answer), "Leaf added")) claims.push_back("leaf added");
                 return claims;
             },
         .announced_rows = {"Project"}},

        {.name = "TheExplorer",
         .prepare = [](const fs::path& data) { kit::seeded_graph_file(data / "User.db"); },
         .script =
             [](kit::Script& model) {
                 model.on("NARRATIVE ELICITATION", "And then?")
                     .on("E2 SEED DISTILLATION", R"([
                         {"name": "Tending my mother", "description": "Visits every Sunday.",
                          "basal_connections": ["BOUGH_CARE"]},
                         {"name": "Keeping fit", "description": "Running before work.",
                          "basal_connections": ["BOUGH_VITALITY"]}])")
                     .on("CALL A", R"({"move": "PROPOSE", "refined_name": "Keeping strong"})")
                     .on("CALL B", "Like this?");
             },
         .walk =
             [](Trip& trip) {
                 const Json session = {{"session_id", trip.open_session("User.db")}};
                 trip.post("/explore/start", session);
                 for (const auto* input : {"My mother needs me.", "ready", "y", "y"}) {
                     auto turn = session;
                     turn["input"] = input;
                     trip.post("/explore/turn", turn);
                 }
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 if (const auto written = json::field(answer, "nodes_written").integer();
                     written && *written > 0)
                     claims.push_back(fmt::format("{} written", *written));
                 if (text::contains(said(answer), "Approved")) claims.push_back("approved");
                 if (text::contains(said(answer), "added to your graph")) claims.push_back("added");
                 return claims;
             },
         .announced_rows = {"PersonalEnd", "FURTHERS"}},

        {.name = "TheSeeder",
         .prepare = [](const fs::path& data) { kit::seeded_graph_file(data / "shared.db"); },
         .script =
             [](kit::Script& model) {
                 model.on("INSTITUTIONAL SEEDER", R"({"stakeholders": [
                     {"id": "x", "name": "The port", "contributor_tag": "x", "projects": [
                         {"id": "pilots", "name": "Pilot service", "description": "Guides ships in.",
                          "basal_ends": [{"end_id": "BOUGH_CARE", "rel": "FURTHERS", "weight": 0.7}]}]}]})");
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session(
                     "shared.db", {{"velmora_mode", "organization"}, {"contributor_tag", "Port"}});
                 const auto body =
                     "--XyZ\r\nContent-Disposition: form-data; name=\"session_id\"\r\n\r\n" +
                     session +
                     "\r\n--XyZ\r\nContent-Disposition: form-data; "
                     "name=\"description\"\r\n\r\nA harbour.\r\n--XyZ--\r\n";
                 const auto generated =
                     trip.send("POST", "/seed/generate", body,
                               {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
                 if (generated.status != 200) return;
                 trip.post("/seed/commit",
                           {{"session_id", session}, {"seeding", generated.json().at("proposed")}});
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 for (const auto& stakeholder :
                      json::field(answer, "proposed")["stakeholders"].items()) {
                     claims.push_back("proposed " + json::field(stakeholder, "name").plain_or());
                 }
                 if (const auto written = json::field(answer, "nodes_written").integer())
                     claims.push_back(fmt::format("{} written", *written));
                 return claims;
             },
         .announced_rows = {"db: Project "}},

        {.name = "TheCollectiveAssessment",
         .prepare =
             [](const fs::path& data) {
                 for (const auto* person : {"Ann.db", "Bob.db"}) {
                     kit::add_leaf(kit::seeded_graph(data / person), "L", "Visit Mum",
                                   "BOUGH_CARE");
                 }
             },
         .script =
             [](kit::Script& model) {
                 model.on(ALL_OPTIONS, R"({"options": [
                     {"name": "Stay", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]},
                     {"name": "Move", "impacts": [{"id": "BOUGH_CARE", "severity": "DESTROY"}]}]})");
             },
         .walk =
             [](Trip& trip) {
                 const Json options = {{{"name", "Stay"}}, {{"name", "Move"}}};
                 const auto ann = trip.open_session("Ann.db");
                 trip.post("/project/create", {{"name", "Home"}, {"participants", {"Ann", "Bob"}}});
                 trip.post("/project/Home/assess-all", {{"options", options}, {"session_id", ann}});
                 trip.get("/project/Home/results");
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 for (const auto& row : json::field(answer, "matrix").items()) {
                     claims.push_back(
                         fmt::format("{} scored {}", json::field(row, "option").plain_or(),
                                     json::dump(json::field(row, "personal_scores").value())));
                 }
                 for (const auto& row : json::field(answer, "assessments").items()) {
                     claims.push_back(
                         fmt::format("{} on {}: {}", json::field(row, "person").plain_or(),
                                     json::field(row, "option").plain_or(), json::dump(row)));
                 }
                 return claims;
             },
         .announced_rows = {"ZeqAssessment"},
         .tells_what_was_kept =
             [](const Step& step) {
                 return step.reply.status != 200 &&
                        text::contains(json::field(step.reply.json(), "detail").plain_or(),
                                       "Recorded before it: Ann.");
             }},

        {.name = "MediationAndItsRatification",
         .prepare = with_two_parties,
         .script = script_a_mediation,
         .walk =
             [](Trip& trip) {
                 const auto created =
                     trip.post("/mediate/session/create", {{"stakeholder_a", "ann"},
                                                           {"stakeholder_b", "bob"},
                                                           {"case_summary", "The night rota"}});
                 const auto id = json::field(created.json(), "session_id").plain_or();
                 const auto as = [&](std::string_view party, std::string_view act,
                                     Json body = Json::object()) {
                     body["contributor_tag"] = party;
                     return trip.post(fmt::format("/mediate/session/{}/{}", id, act), body);
                 };
                 as("bob", "join");
                 as("ann", "intake");
                 as("ann", "turn", {{"message", "Nights are hard"}});
                 for (int step = 0; step < 4; ++step) {
                     as("ann", "phase-confirm");
                     as("bob", "phase-confirm");
                 }
                 as("ann", "set-maxim", {{"maxim", "Share the nights"}});
                 as("ann", "phase-confirm");
                 as("bob", "phase-confirm");
                 as("ann", "ratify");
                 as("bob", "ratify");
                 trip.get("/mediate/session/" + id);
             },
         .claims = mediation_claims,
         .announced_rows = {"MediationSession", "MetabolicPulse"}},

        {.name = "ALawAndItsCascade",
         .prepare =
             [](const fs::path& data) {
                 const auto graph = kit::seeded_graph(data / "shared.db");
                 for (const auto& [id, name] :
                      {std::pair{"L_NIGHTS", "Night shifts"}, {"L_DAYS", "Day rota"}}) {
                     kit::add_leaf(graph, id, name, "BOUGH_CARE",
                                   {{"contributor", "ann"}, {"attributed_by", "ann"}});
                 }
             },
         .script =
             [](kit::Script& model) {
                 model.on("A new law has been ratified",
                          R"([{"node_id": "L_NIGHTS", "reason": "Nights end."}])");
             },
         .walk =
             [](Trip& trip) {
                 const Json session = {
                     {"session_id",
                      trip.open_session("shared.db", {{"velmora_mode", "organization"},
                                                      {"contributor_tag", "ann"}})}};
                 auto law = session;
                 law["law_text"] = "Nobody works nights alone";
                 law["proposer_id"] = "ann";
                 const auto made = trip.post("/org/ratified-law/create", law);
                 auto run = session;
                 run["law_id"] = json::field(made.json(), "law_id").plain_or();
                 trip.post("/org/cascade/run", run);
                 for (const auto* leaf : {"L_NIGHTS", "L_DAYS"}) {
                     auto decided = session;
                     decided["node_id"] = leaf;
                     decided["decision"] = "retire";
                     trip.post("/org/cascade/decide", decided);
                 }
                 trip.post("/org/cascade/complete", session);
             },
         .claims =
             [](const Step& step, const Json& answer) {
                 std::vector<std::string> claims;
                 for (const auto& flagged : json::field(answer, "flagged").items())
                     claims.push_back("flagged " + json::field(flagged, "node_id").plain_or());
                 if (step.request.ends_with("/decide")) claims.push_back(json::dump(answer));
                 for (const auto& [leaf, decision] :
                      json::field(answer, "decisions").value().items()) {
                     claims.push_back(leaf + " decided");
                 }
                 return claims;
             },
         .announced_rows = {"CONSTRAINS"}},

        // The project has a brief already, which only a whole new one may replace.
        {.name = "TheCollectiveBriefing",
         .prepare =
             [](const fs::path& data) {
                 kit::seeded_graph_file(data / "Ann.db");
                 const project_store::ProjectDriver store(data / "projects" / "Home.db");
                 const auto id = project_store::upsert_project(store, "Home", OLD_BRIEF);
                 for (const auto* person : {"Ann", "Bob"}) {
                     project_store::upsert_participant(store, id, person,
                                                       (data / person).string() + ".db");
                 }
             },
         .script =
             [](kit::Script& model) {
                 model.on(PROJECT_BRIEFING, "Who needs the car on weekdays?")
                     .on("Produce the structured brief now", NEW_BRIEF);
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session("Ann.db");
                 const auto opening =
                     trip.post("/project/Home/briefing/turn",
                               {{"project_name", "Home"}, {"session_id", session}});
                 const auto asked = said(opening.json());
                 const auto context = "Velmora: " + asked;
                 trip.post("/project/Home/briefing/turn", {{"project_name", "Home"},
                                                           {"session_id", session},
                                                           {"context", context},
                                                           {"user_input", "Bob, on Mondays."},
                                                           {"turn_count", 1}});
                 trip.post("/project/Home/briefing/finalize",
                           {{"project_name", "Home"},
                            {"session_id", session},
                            {"dialogue", context + "\n\nCoordinator: Bob, on Mondays."}});
                 trip.get("/project/Home");
             },
         .claims =
             [](const Step& step, const Json& answer) {
                 std::vector<std::string> claims;
                 if (const auto brief = json::field(answer, "brief").text();
                     brief && step.request.ends_with("/finalize"))
                     claims.push_back("stored " + *brief);
                 if (const auto brief = json::field(answer, "description").text();
                     step.request.starts_with("GET") && brief != OLD_BRIEF)
                     claims.push_back("the brief is now " + brief.value_or("gone"));
                 return claims;
             },
         .announced_rows = {}},

        {.name = "OrgReflectAndItsCommit",
         .prepare = [](const fs::path& data) { kit::seeded_graph_file(data / "shared.db"); },
         .script =
             [](kit::Script& model) {
                 model.on("ORG REFLECT", "What does the night desk ask of you?")
                     .on(REVIEW, kit::Answer::after_tools(
                                     {{"propose_node",
                                       {{"name", "Cover the night desk"}, {"bough", "care"}}}},
                                     ""))
                     .on("proposed graph additions",
                         R"([{"name": "Keep the night desk safe", "description": "Nobody alone.",
                              "basal_connections": ["BOUGH_CARE"]}])");
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session(
                     "shared.db", {{"velmora_mode", "organization"}, {"contributor_tag", "ann"}});
                 reflect(trip, "/explore/org-think", session,
                         {"I cover the night desk.", "Say that nobody is alone."});
             },
         .claims = reflect_claims,
         .announced_rows = {"PersonalEnd", "Project"}},

        {.name = "AsynchronousMediation",
         .prepare = with_two_parties,
         .script = script_a_mediation,
         .walk =
             [](Trip& trip) {
                 const auto created = trip.post("/mediate/async/session/create",
                                                {{"stakeholder_a", "ann"},
                                                 {"stakeholder_b", "bob"},
                                                 {"contributor_tag", "ann"},
                                                 {"case_summary", "The night rota"}});
                 const auto id = json::field(created.json(), "session_id").plain_or();
                 const auto as = [&](std::string_view party, std::string_view act,
                                     Json body = Json::object()) {
                     body["contributor_tag"] = party;
                     return trip.post(fmt::format("/mediate/async/session/{}/{}", id, act), body);
                 };
                 as("ann", "intake");
                 as("ann", "turn", {{"message", "Nights are hard"}});
                 as("ann", "objection", {{"objection", "You left out the nights."}});
                 // The phases between ask nothing of the model, and ratifying does not wait for
                 // them.
                 as("ann", "set-maxim", {{"maxim", "Share the nights"}});
                 as("ann", "ratify");
                 // Each party acts on a copy of their own, handed over as a checkpoint.
                 const auto exported = as("ann", "checkpoint/export");
                 trip.post("/mediate/async/session/checkpoint/import",
                           {{"contributor_tag", "bob"},
                            {"checkpoint", json::field(exported.json(), "checkpoint").plain_or()}});
                 as("bob", "ratify");
                 trip.get(fmt::format("/mediate/async/session/{}?contributor_tag=bob", id));
             },
         .claims = mediation_claims,
         .announced_rows = {"MediationSession", "MetabolicPulse"}},

        {.name = "TeamDecide",
         .prepare =
             [](const fs::path& data) {
                 const auto graph = kit::seeded_graph(data / "shared.db");
                 for (const auto* person : {"ann", "bob"}) {
                     kit::add_leaf(graph, fmt::format("L_{}", person), "Night shifts", "BOUGH_CARE",
                                   {{"contributor", person}, {"attributed_by", person}});
                 }
             },
         .script =
             [](kit::Script& model) {
                 // The harm comes last, where a reply cut short loses it.
                 model
                     .on("Rotate the nights", kit::ratings({{"BOUGH_VITALITY", "STRENGTHEN"},
                                                            {"BOUGH_MASTERY", "STRENGTHEN"},
                                                            {"BOUGH_CARE", "DESTROY"}}))
                     .on("Hire a night nurse", kit::ratings({{"BOUGH_CARE", "STRENGTHEN"}}))
                     .on("ORG TRACK DELIBERATION", R"({"move": "compare",
                         "response_seed": "Both options weigh on care."})")
                     .on("ORG TRACK TEAM COUNSELOR", "Both options cost the night staff.");
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session(
                     "shared.db", {{"velmora_mode", "organization"}, {"contributor_tag", "ann"}});
                 const auto made = trip.post(
                     "/org/context/create",
                     {{"session_id", session}, {"problem_statement", "Who covers the nights?"}});
                 const auto context = json::field(made.json(), "context_id").plain_or();
                 for (const auto* option : {"Rotate the nights", "Hire a night nurse"}) {
                     trip.post("/org/decide/assess", {{"session_id", session},
                                                      {"option_name", option},
                                                      {"proposer_id", "ann"},
                                                      {"context_id", context}});
                 }
                 trip.post("/org/decide/turn",
                           {{"session_id", session}, {"user_input", "Which is fairer?"}});
                 trip.get(fmt::format("/org/context/{}/permitted?session_id={}", context, session));
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 if (const auto verdict = json::field(answer, "verdict").text())
                     claims.push_back(json::field(answer, "name").plain_or() + " " + *verdict);
                 for (const auto& option : json::field(answer, "permitted_options").items())
                     claims.push_back(fmt::format("{} {}", json::field(option, "maxim").plain_or(),
                                                  json::field(option, "verdict").plain_or()));
                 return claims;
             },
         .announced_rows = {"ManifoldPoint", "CONSIDERS"},
         // Each option is filed on its own, and its answer tells of it.
         .tells_what_was_kept =
             [](const Step& step) {
                 return step.request.ends_with("/org/decide/assess") && step.reply.status != 200;
             }},

        {.name = "TheAuditChat",
         .prepare = with_a_leaf_for_care,
         .script =
             [](kit::Script& model) {
                 model
                     .on(AUDIT, R"([{"id": "A", "type": "redundancy",
                                     "nodes_involved": ["L_MUM", "B_MUM"]}])")
                     .in_turn("AUDIT CHAT — CALL A",
                              {R"({"voice_scaffold": "Shall I move the Leaf?",
                                   "ready_to_act": false, "fix_actions": [],
                                   "findings_to_resolve": []})",
                               R"({"voice_scaffold": "Moving the Leaf now.", "ready_to_act": true,
                                   "fix_actions": [{"op": "rewire_leaf_branch",
                                                    "leaf_id": "L_MUM",
                                                    "to_branch_id": "B_MUM"}],
                                   "findings_to_resolve": ["A"]})"})
                     .on("AUDIT CHAT — CALL B", "Here is what I will do.");
             },
         .walk =
             [](Trip& trip) {
                 const auto session = trip.open_session("User.db");
                 trip.post("/audit/run?session_id=" + session);
                 Json history = Json::array();
                 for (const auto* input : {"Why is it redundant?", "Yes, go ahead."}) {
                     const auto reply = trip.post("/audit/chat/turn", {{"session_id", session},
                                                                       {"user_input", input},
                                                                       {"chat_history", history}});
                     history.push_back({{"role", "user"}, {"content", input}});
                     history.push_back({{"role", "assistant"}, {"content", said(reply.json())}});
                 }
             },
         .claims =
             [](const Step&, const Json& answer) {
                 std::vector<std::string> claims;
                 if (const auto found = json::field(answer, "found").integer())
                     claims.push_back(fmt::format("found {}", *found));
                 // What the page offers to carry out.
                 const auto actions = json::field(answer, "fix_actions").value();
                 if (json::field(answer, "ready_to_act").boolean().value_or(false) &&
                     !actions.empty()) {
                     claims.push_back(fmt::format(
                         "authorised {}, resolving {}", json::dump(actions),
                         json::dump(json::field(answer, "findings_to_resolve").value())));
                 }
                 return claims;
             },
         .announced_rows = {}},
    };
    return ALL;
}

TEST(FeatureFaults, NoRoadShowsOrStoresWhatTheModelDidNotGive) {
    std::vector<fs::path> origins;
    std::vector<Stored> befores;
    for (const auto& road : roads()) {
        const auto data = environment::home() / "origins" / road.name / ".zeq-kg";
        fs::create_directories(data);
        road.prepare(data);
        origins.push_back(data);
        befores.push_back(stored_in(data));
    }
    const auto walker = [&](std::size_t road) {
        return Walker(roads()[road], origins[road], befores[road]);
    };
    const auto failed = [](std::size_t road, std::string_view walk, const std::exception& broken) {
        ADD_FAILURE() << roads()[road].name << ", " << walk << ": " << broken.what();
    };

    // Every mishap of a road is held to the same undisturbed walk.
    std::vector<std::optional<Usual>> usual(roads().size());
    kit::in_lanes(roads().size(), [&](std::size_t road) {
        try {
            usual[road] = walker(road).walk_undisturbed();
        } catch (const std::exception& broken) {
            failed(road, "undisturbed", broken);
        }
    });
    const auto& mishaps = kit::mishaps();
    kit::in_lanes(roads().size() * mishaps.size(), [&](std::size_t k) {
        const auto road = k / mishaps.size();
        const auto& mishap = mishaps[k % mishaps.size()];
        if (!usual[road]) return;
        try {
            walker(road).walk_every_spoilt_call(mishap, *usual[road]);
        } catch (const std::exception& broken) {
            failed(road, mishap.name, broken);
        }
    });
}

}  // namespace
}  // namespace velmora::web
