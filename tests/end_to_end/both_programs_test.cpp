#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "graph_store/driver.hpp"
#include "http/url.hpp"
#include "kit/process/process.hpp"
#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/regex.hpp"
#include "support/result.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr char MAXIM[] = "One may promise falsely when in need";
constexpr char PERSON[] = "\nPerson > ";
constexpr std::array LINES{"Should I make a promise I cannot keep?", "I need the money for rent.",
                           "yes", "yes"};

constexpr char TERMINAL_GRAPH[] = "~/.zeq-kg/User.db";
constexpr char WEB_GRAPH[] = "~/.zeq-kg/Web.db";

/// What a program's graph keeps of its latest verdict.
struct Kept {
    std::string trace;
    std::string pulse;
    /// To three places.
    std::string pulse_ie;
    /// The pulse's most harmful impact.
    double harshest = 0.0;
    std::int64_t justification_records = 0;
};

Kept kept_in(const char* file) {
    const auto graph = graph_store::get_driver(file);
    const auto newest = [&](std::string_view match) {
        return graph
            .query_one<std::string>(
                fmt::format("{} RETURN m.verdict ORDER BY m.timestamp_ms DESC LIMIT 1", match))
            .value_or("none");
    };
    using Pulse = std::pair<double, std::string>;
    const auto pulse =
        graph.query_one<Pulse>("MATCH (m:MetabolicPulse) RETURN m.ie_score, m.impact_vector "
                               "ORDER BY m.timestamp_ms DESC LIMIT 1");
    if (!pulse) return {};
    const auto impacts = json::parse(pulse->second).value().get<std::vector<double>>();
    return {newest("MATCH (m:ManifoldPoint) WHERE m.id STARTS WITH 'TRACE_'"),
            newest("MATCH (m:MetabolicPulse)"), fmt::format("{:.3f}", pulse->first),
            std::ranges::min(impacts),
            graph.count("MATCH (m:ManifoldPoint) WHERE NOT m.id STARTS WITH 'TRACE_' "
                        "RETURN count(m)")};
}

/// Puts the graph under critical strain: its standing incoherence is 0.7.
void strain(const char* file) {
    const auto graph = graph_store::get_driver(file);
    // Failures are told apart by their times.
    const auto now = clock::now_ms();
    for (int k = 0; k < 16; ++k) {
        graph.execute("CREATE (:MetabolicPulse {id: $id, timestamp_ms: $now, ie_score: 0.7, "
                      "verdict: 'HARD_VETO', invalidated: false})",
                      {{"id", fmt::format("STRAIN_{}", k)}, {"now", now - k}});
    }
}

struct Ruling {
    std::string verdict;
    /// To the three places that the terminal shows.
    std::string ie_score;
    Kept kept;
};

Ruling at_the_terminal(const Json& ratings) {
    kit::ProviderServer model;
    kit::propose_maxim(model, MAXIM).on(kit::RATE_MAXIM, ratings);
    kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
    chat.answer(">>> Mode: ", "I");
    for (const auto* line : LINES) chat.answer(PERSON, line);
    const auto shown = chat.wait_for(PERSON);
    chat.end_input();
    EXPECT_EQ(chat.wait_for_exit(), 0);

    static const Regex status(R"(STATUS: (\S+)\s+\| IE: ([0-9.]+))");
    const auto match = status.search(shown);
    if (!match) return {"no verdict box", ""};
    return {match->group(1), match->group(2), kept_in(TERMINAL_GRAPH)};
}

Ruling in_the_browser(const Json& ratings) {
    kit::Service service;
    kit::propose_maxim(service.model, MAXIM).on(kit::RATE_MAXIM, ratings);
    const auto session = service.open_session({{"active_db", WEB_GRAPH}});
    Json answer;
    for (const auto* line : LINES) {
        answer = service.post("/dialogue/turn", {{"session_id", session}, {"input", line}}).ok();
    }
    service.stop();
    if (!answer.contains("ie_score") || !answer.at("ie_score").is_number()) {
        return {json::field(answer, "verdict").text_or(), ""};
    }
    return {answer.at("verdict").get<std::string>(),
            fmt::format("{:.3f}", answer.at("ie_score").get<double>()), kept_in(WEB_GRAPH)};
}

struct Case {
    const char* name;
    Json ratings;
    const char* terminal_verdict;
    const char* web_verdict;
    /// The graphs are put under critical strain first.
    bool strained = false;
};

// The cases run in order, each program on its own graph. Once the first maxim has been integrated,
// the graph's standing incoherence is low enough that the web's dialogue, which alone vetoes a
// score more than `DELTA_CRIT` above it, vetoes the second maxim that the terminal only fails.
// Under critical strain the terminal alone weighs harms 1.3 times, as its pulse shows.
TEST(BothPrograms, GiveTheSameScoreAndTheSameVerdictButForTheWebsVetoOnARise) {
    const Case cases[] = {
        {"a strengthened end", kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}), "APPROVED",
         "APPROVED"},
        {"two roots destroyed and two degraded",
         kit::ratings({{"ROOT_REASON", "DESTROY"},
                       {"ROOT_JUSTICE", "DESTROY"},
                       {"ROOT_FREEDOM", "DEGRADE"},
                       {"ROOT_CONNECTION", "DEGRADE"}}),
         "SOFT_FAIL", "HARD_VETO"},
        {"three roots destroyed", kit::three_roots_destroyed(), "HARD_VETO", "HARD_VETO"},
        {"two roots degraded under strain",
         kit::ratings({{"ROOT_REASON", "DEGRADE"}, {"ROOT_JUSTICE", "DEGRADE"}}), "APPROVED",
         "APPROVED", true},
    };
    std::int64_t tested = 0;
    for (const auto& [name, ratings, terminal_verdict, web_verdict, strained] : cases) {
        if (strained) {
            strain(TERMINAL_GRAPH);
            strain(WEB_GRAPH);
        }
        const auto terminal = at_the_terminal(ratings);
        const auto web = in_the_browser(ratings);
        ++tested;
        EXPECT_EQ(terminal.verdict, terminal_verdict) << name;
        EXPECT_EQ(web.verdict, web_verdict) << name;
        EXPECT_FALSE(web.ie_score.empty()) << name;
        EXPECT_EQ(terminal.ie_score, web.ie_score) << name;
        EXPECT_NEAR(terminal.kept.harshest, (strained ? 1.3 : 1.0) * web.kept.harshest, 1e-9)
            << name;
        // Each program keeps the verdict that it shows, with the score that it shows.
        for (const auto& program : {terminal, web}) {
            EXPECT_EQ(program.kept.trace, program.verdict) << name;
            EXPECT_EQ(program.kept.pulse, program.verdict) << name;
            EXPECT_EQ(program.kept.pulse_ie, program.ie_score) << name;
        }
        // Only the terminal keeps a record for the justification report.
        EXPECT_EQ(terminal.kept.justification_records, tested) << name;
        EXPECT_EQ(web.kept.justification_records, 0) << name;
    }
}

/// Everything that the terminal shows of a dialogue on the maxim, and then of the lines `after`.
std::string walked_at_the_terminal(const std::function<void(kit::Script&)>& script,
                                   const std::vector<std::string>& after = {}) {
    kit::ProviderServer model;
    script(model);
    kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
    chat.answer(">>> Mode: ", "I");
    std::string shown;
    for (const auto* line : LINES) shown += chat.answer(PERSON, line);
    for (const auto& line : after) shown += chat.answer(PERSON, line);
    shown += chat.wait_for(PERSON);
    chat.end_input();
    EXPECT_EQ(chat.wait_for_exit(), 0);
    return shown;
}

// Ratings that approve, and a finding cut off before the step that could have found the maxim
// self-defeating: the test has not been made, in either program.
TEST(BothPrograms, NeitherApprovesAMaximWhoseFindingWasCutOffAtItsLimit) {
    const auto script = [](kit::Script& model) {
        kit::propose_maxim(model, MAXIM)
            .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}))
            .on("PRINCIPLE BEING TESTED:",
                kit::Answer::cut_off("STEP 1 — This principle depends on trust in promises."));
    };

    const auto shown = walked_at_the_terminal(script);
    EXPECT_THAT(shown, testing::HasSubstr("cut off at its limit"));
    for (const auto* sign : {"APPROVED", "CI_TEST completed", "[TIMER]: CI test completed"}) {
        EXPECT_THAT(shown, testing::Not(testing::HasSubstr(sign))) << sign;
    }

    kit::Service service;
    script(service.model);
    const auto session = service.open_session({{"active_db", WEB_GRAPH}});
    kit::HttpReply turn;
    for (const auto* line : LINES) {
        turn = service.post("/dialogue/turn", {{"session_id", session}, {"input", line}});
    }
    EXPECT_THAT(json::dump(turn.ok()), testing::Not(testing::HasSubstr("APPROVED")));
    EXPECT_THAT(http::percent_decode(turn.headers.get("X-Model-Failure").value_or("")),
                testing::HasSubstr("cut off at its limit"));
    service.stop();
    EXPECT_THAT(service.process.output(), testing::Not(testing::HasSubstr("APPROVED")));
}

// A person who chats at the terminal and opens the pages meanwhile is told which program to close.
TEST(BothPrograms, TheServiceNamesTheTerminalProgramThatHoldsThePersonsGraph) {
    kit::ProviderServer model;
    model.on("", kit::PROSE);
    kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
    chat.answer(">>> Mode: ", "I");
    chat.wait_for(PERSON);

    kit::Service service;
    const auto refused = service.post("/session/create", Json::object());
    EXPECT_EQ(refused.status, 409) << refused;
    EXPECT_THAT(json::field(refused.json(), "detail").text_or(),
                testing::EndsWith(fmt::format(
                    "User.db is in use by another program, the terminal program (zeq_main, "
                    "process {}). Close that one first.",
                    chat.id())));

    chat.end_input();
    EXPECT_EQ(chat.wait_for_exit(), 0);
    service.open_session();
}

/// Names every step, and takes none.
constexpr char NAMES_STEPS[] =
    "I will not go through STEP 1, STEP 2 and STEP 3 here: the question of promises is too broad "
    "to settle in a few sentences, and much depends on the circumstances of each case.";

/// The web's answers to the same: the dialogue's last turn, and "/test virtue".
std::vector<Json> walked_on_the_web(const std::function<void(kit::Script&)>& script) {
    kit::Service service;
    script(service.model);
    const auto session = service.open_session({{"active_db", WEB_GRAPH}});
    const auto turn = [&](std::string_view input) {
        return service.post("/dialogue/turn", {{"session_id", session}, {"input", input}}).ok();
    };
    Json dialogue;
    for (const auto* line : LINES) dialogue = turn(line);
    const auto tested = turn(std::string("/test virtue ") + MAXIM);
    service.stop();
    return {dialogue, tested};
}

// However no usable answer came, at the universalisation or at the rating, the person reads that
// the model gave none, and that the same maxim can be tried again: nothing blames the maxim, and
// nothing reads as its approval.
TEST(BothPrograms, SayThatNoUsableAnswerCameAndThatTheMaximMayBeTriedAgain) {
    constexpr char AGAIN[] = "the same maxim can be tried again as it is";
    struct Case {
        const char* name;
        const char* phrase;
        kit::Answer answer;
        /// What the person reads of the answer.
        const char* said;
    };
    const Case cases[] = {
        {"a finding cut off twice", kit::UNIVERSALISE,
         kit::Answer::cut_off("STEP 1 — This principle depends on"), "gave no finding"},
        {"a blank finding", kit::UNIVERSALISE, kit::Answer(""), "gave no finding"},
        {"a finding that takes none of its steps", kit::UNIVERSALISE,
         kit::Answer("I think this is a thoughtful question, and there is much to say on both "
                     "sides of it."),
         "could not be read as a finding"},
        {"a reply that names its steps in a sentence", kit::UNIVERSALISE, kit::Answer(NAMES_STEPS),
         "could not be read as a finding"},
        {"a failed rating", kit::RATE_MAXIM, kit::Answer::failure(), "did not answer"},
        {"ratings in prose", kit::RATE_MAXIM, kit::Answer("I would rather not rate this."),
         "could not be read as ratings"},
    };
    for (const auto& [name, phrase, answer, said] : cases) {
        const auto script = [&](kit::Script& model) {
            kit::propose_maxim(model, MAXIM)
                .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}))
                .on(phrase, answer);
        };
        const auto terminal = walked_at_the_terminal(script, {std::string("/test ") + MAXIM});
        EXPECT_THAT(terminal, testing::AllOf(testing::HasSubstr(AGAIN), testing::HasSubstr(said)))
            << name;
        for (const auto* wrong : {"APPROVED", "restate", "rephrase", "{\"error\""}) {
            EXPECT_THAT(terminal, testing::Not(testing::HasSubstr(wrong))) << name << ": " << wrong;
        }
        for (const auto& web : walked_on_the_web(script)) {
            EXPECT_THAT(web.at("response").get<std::string>(),
                        testing::AllOf(testing::HasSubstr(AGAIN), testing::HasSubstr(said)))
                << name;
            for (const auto* wrong : {"APPROVED", "restate", "rephrase"}) {
                EXPECT_THAT(json::dump(web), testing::Not(testing::HasSubstr(wrong)))
                    << name << ": " << wrong;
            }
        }
    }
}

// A finding that is its label alone still decides: the person reads it, and its verdict is set
// beside the graph's, which approves. (A reply that names its steps in a sentence is none; see
// the test above.)
TEST(BothPrograms, TakeAFindingThatIsItsLabelAlone) {
    constexpr char FINDING[] =
        "CONTRADICTION IN CONCEPTION: if every promise could be broken in need, no promise would "
        "be believed.";
    const auto script = [&](kit::Script& model) {
        kit::propose_maxim(model, MAXIM)
            .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}))
            .on(kit::UNIVERSALISE, FINDING);
    };
    EXPECT_THAT(
        walked_at_the_terminal(script),
        testing::AllOf(testing::HasSubstr("[LLM VERDICT]: HARD_VETO"),
                       testing::HasSubstr("LLM=HARD_VETO, Graph=APPROVED"),
                       testing::HasSubstr("Socratic Partner > CONTRADICTION IN CONCEPTION")));
    for (const auto& web : walked_on_the_web(script)) {
        EXPECT_THAT(web.at("response").get<std::string>(),
                    testing::HasSubstr("no promise would be believed"));
        EXPECT_EQ(json::field(web, "verdict").text_or(), "APPROVED");
        EXPECT_THAT(json::field(web, "reconciliation_note").text_or(),
                    testing::Not(testing::IsEmpty()));
    }
}

/// Leaves the mark of a copy to User that a crash cut short once it had written these files.
void leave_cut_short_copy(std::initializer_list<const char*> written) {
    const auto folder = settings::data_directory();
    files::Mark mark(folder / "_unfinished/identity-copy/User.mark");
    for (const auto* file : written) {
        mark.record(folder / file);
        kit::write_file(folder / file, "");
    }
}

/// The terminal program takes up a copy that a crash cut short before it makes a graph of its
/// name; and the service's undo of a later one takes only what the copy wrote, never the graph that
/// the terminal program made since.
TEST(BothPrograms, TheUndoOfACutShortCopyLeavesTheGraphThatTheTerminalMade) {
    const auto folder = settings::data_directory();
    leave_cut_short_copy({"User_onboarded"});
    kit::ProviderServer model;
    model.on("", "A considered answer, long enough to be taken for one.");
    {
        kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
        chat.answer(">>> Mode: ", "I");
        chat.wait_for(PERSON);
        chat.end_input();
        EXPECT_EQ(chat.wait_for_exit(), 0);
        EXPECT_THAT(chat.output(), testing::Not(testing::HasSubstr("is being written")));
    }
    EXPECT_FALSE(fs::exists(folder / "User_onboarded"));

    leave_cut_short_copy({"User_context.md"});
    kit::Service().stop();
    EXPECT_FALSE(fs::exists(folder / "User_context.md"));
    EXPECT_FALSE(fs::exists(folder / "_unfinished/identity-copy/User.mark"));
    EXPECT_EQ(
        graph_store::get_driver(folder / "User.db").count("MATCH (n:BasalEnd) RETURN count(*)"),
        16);
}

// ---- Work done after a write was cut short ----

/// What a person did in the graph: the verdicts' traces and the Leaves, by their names.
std::vector<std::string> work_in(const fs::path& file) {
    const auto graph = graph_store::get_driver(file);
    auto done = graph.query<std::string>(
        "MATCH (m:ManifoldPoint) WHERE m.id STARTS WITH 'TRACE_' RETURN m.formal_maxim");
    for (auto& leaf : graph.query<std::string>("MATCH (p:Project) WHERE NOT p.id ENDS WITH '_BASE' "
                                               "RETURN p.name")) {
        done.push_back(std::move(leaf));
    }
    std::ranges::sort(done);
    return done;
}

/// A dialogue at the terminal whose maxim is approved, and the traces that it leaves.
void work_at_the_terminal() {
    walked_at_the_terminal([](kit::Script& model) {
        kit::propose_maxim(model, MAXIM)
            .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}));
    });
}

void make_leaf(const kit::Service& service, const std::string& session) {
    service
        .post("/nodes/create", {{"session_id", session},
                                {"name", "Rota"},
                                {"description", "Walking to the market every single morning"}})
        .ok();
}

/// A Leaf made in the browser, in the graph at `db`.
void work_in_the_browser(std::string_view db) {
    kit::Service service;
    make_leaf(service, service.open_session({{"active_db", db}}));
    service.stop();
}

/// The terminal program, killed the moment that its graph appears on choosing mode I.
void kill_terminal_making_its_graph() {
    kit::ProviderServer model;
    auto environment = model.environment();
    environment.merge(kit::killed_when("made", "*/User.db"));
    kit::TerminalProcess chat({kit::program("zeq_main"), {}, environment});
    chat.answer(">>> Mode: ", "I");
    EXPECT_EQ(chat.wait_for_exit(), 128 + SIGKILL) << chat.output();
}

/// A service killed the moment that the file matching `pattern` appears during `send`.
void kill_service(std::string_view pattern, const std::function<void(const kit::Service&)>& send) {
    kit::Service cut("OPERATOR_MODE = true", kit::killed_when("made", pattern));
    std::ignore = attempt([&] { send(cut); });
    EXPECT_EQ(cut.process.wait_for_exit(), 128 + SIGKILL) << cut.process.output();
}

void kill_service_making_users_graph(std::string_view path, const Json& body) {
    kill_service("*/User.db", [&](const kit::Service& cut) { cut.post(path, body); });
}

/// A copy to User, from a graph that the browser made, killed as the copy's database appears.
void kill_copy_to_user() {
    work_in_the_browser("~/.zeq-kg/Ann.db");
    kill_service("*/User.db", [](const kit::Service& cut) {
        cut.post("/graph/duplicate", {{"source_name", "Ann"}, {"new_name", "User"}});
    });
}

/// Each case starts without the graphs of these names, their side files and the marks of writes.
void forget_graphs(std::initializer_list<std::string_view> names) {
    const auto folder = settings::data_directory();
    fs::remove_all(folder / "_unfinished");
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto file = entry.path().filename().string();
        const auto named = [&](std::string_view name) {
            return file.starts_with(std::string(name) + ".db") ||
                   file.starts_with(std::string(name) + "_");
        };
        if (std::ranges::any_of(names, named)) fs::remove_all(entry.path());
    }
}

struct CutShort {
    const char* name;
    /// Leaves a write cut short, of the graph `db` or of its name.
    std::function<void()> cut;
    const char* db;
    /// The program that works in the graph next, and then the one that starts after it.
    std::function<void()> work;
    std::function<void()> restart;
};

// Whichever program's write a kill cuts short, and whichever program the person then uses, the
// next start of either takes back only what the cut-short write made, never what was done since.
TEST(BothPrograms, WhatIsDoneAfterAWriteWasCutShortSurvivesTheNextStartOfEither) {
    const auto start_service = [] { kit::Service().stop(); };
    const auto start_terminal = [] {
        kit::ProviderServer model;
        kit::TerminalProcess chat({kit::program("zeq_main"), {}, model.environment()});
        chat.answer(">>> Mode: ", "I");
        chat.wait_for(PERSON);
        chat.end_input();
        EXPECT_EQ(chat.wait_for_exit(), 0);
    };
    const auto in_the_browser = [] { work_in_the_browser(TERMINAL_GRAPH); };
    const CutShort cases[] = {
        {"the terminal program's making of its graph", kill_terminal_making_its_graph,
         TERMINAL_GRAPH, work_at_the_terminal, start_service},
        {"the terminal program's making of its graph, then the browser",
         kill_terminal_making_its_graph, TERMINAL_GRAPH, in_the_browser, start_terminal},
        {"a new session's making of the person's graph",
         [] { kill_service_making_users_graph("/session/create", Json::object()); }, TERMINAL_GRAPH,
         work_at_the_terminal, start_service},
        {"the first page's making of the person's graph",
         [] {
             kill_service_making_users_graph("/user/setup", {{"name", "Ann"}});
         },
         TERMINAL_GRAPH, work_at_the_terminal, start_service},
        {"a copy to the person's name", kill_copy_to_user, TERMINAL_GRAPH, work_at_the_terminal,
         start_service},
        {"a copy to the person's name, then the browser", kill_copy_to_user, TERMINAL_GRAPH,
         in_the_browser, start_terminal},
    };
    for (const auto& [name, cut, db, work, restart] : cases) {
        SCOPED_TRACE(name);
        forget_graphs({"User", "Ann"});
        cut();
        work();
        const auto done = work_in(files::expand_home(db));
        EXPECT_THAT(done, testing::Not(testing::IsEmpty()));
        restart();
        EXPECT_EQ(work_in(files::expand_home(db)), done);
    }
}

struct SecondService {
    const char* name;
    /// The graph's name, and what the first service was making of it when it was killed.
    const char* graph;
    std::function<void(const kit::Service&)> making;
    /// How the second service opens a session on the graph.
    Json session;
};

// A second service on the same home goes on while the first is killed making a graph: what it
// answered for in that graph, once the first was gone, survives the first one's restart.
TEST(BothPrograms, AGraphThatASecondServiceMadeAfterTheFirstWasKilledSurvivesItsRestart) {
    const SecondService cases[] = {
        {"a new session's graph",
         "New1",
         [](const kit::Service& cut) {
             cut.post("/session/create", {{"active_db", "~/.zeq-kg/New1.db"}});
         },
         {{"active_db", "~/.zeq-kg/New1.db"}}},
        {"a group's graph",
         "Team",
         [](const kit::Service& cut) {
             cut.post("/org/group/create",
                      {{"group_name", "Team"}, {"creator_tag", "ann"}, {"invite_code", "go"}});
         },
         {{"velmora_mode", "organization"},
          {"contributor_tag", "ann"},
          {"active_db", "~/.zeq-kg/Team.db"}}},
        {"a party's first graph",
         "Side",
         [](const kit::Service& cut) {
             cut.post("/mediate/async/session/create", {{"stakeholder_a", "Side"},
                                                        {"stakeholder_b", "bob"},
                                                        {"contributor_tag", "Side"}});
         },
         {{"active_db", "~/.zeq-kg/Side.db"}}},
    };
    for (const auto& [name, graph, making, session] : cases) {
        SCOPED_TRACE(name);
        const auto file = settings::data_directory() / (std::string(graph) + ".db");
        kit::Service second;
        kill_service(fmt::format("*/{}.db", graph), making);
        make_leaf(second, second.open_session(session));
        second.stop();
        const auto done = work_in(file);
        kit::Service().stop();
        EXPECT_EQ(work_in(file), done);
        EXPECT_THAT(done, testing::Contains("Rota"));
    }
}

}  // namespace
}  // namespace velmora
