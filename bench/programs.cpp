/*
 * Measures whole programs from outside: how long they take to start, how the service bears many
 * turns at once, and what memory it holds beside a bare engine. The helpers start programs or
 * drive dialogues under a clock; the measure functions prepare a home, take the figures and hand
 * them to the report. A home is made before the programs that work in it, so that it also outlives
 * them.
 */
#include <future>

#include "bench/measures.hpp"
#include "bench/memory.hpp"
#include "bench/report.hpp"
#include "bench/workload.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"
#include "support/lists.hpp"

namespace velmora::bench {
namespace {

using namespace std::chrono_literals;

constexpr double START_GOAL = 2;
constexpr double CROWD_GOAL = 1.25;
// Megabytes above the bare engine; the other goals here are ratios.
constexpr double MEMORY_GOAL = 40;
constexpr double GROUPS_MEMORY_GOAL = 1.1;

class BareProgram : public kit::Process {
public:
    explicit BareProgram(const std::filesystem::path& graph)
        : BareProgram(std::vector<std::string>{graph.string()}) {}
    explicit BareProgram(std::vector<std::string> graphs)
        : Process({kit::program("bare_engine"), std::move(graphs)}) {
        // The constructor returns once the engine has said that it is open, so a timed
        // construction covers the opening and a memory reading comes after it.
        wait_for("open\n");
    }
};

double time_bare_start(const std::filesystem::path& graph) {
    // Declared outside the timed work, so that ending the program is not counted.
    std::optional<BareProgram> bare;
    return milliseconds_of([&] { bare.emplace(graph); });
}

double time_terminal_start(const kit::Variables& environment) {
    std::optional<kit::TerminalProcess> chat;
    const double time = milliseconds_of([&] {
        chat.emplace(kit::Command{kit::program("zeq_main"), {}, environment});
        chat->answer(">>> Mode: ", "I");
        chat->wait_for("\nPerson > ");
    });
    chat->end_input();
    chat->wait_for_exit();
    return time;
}

/// Not as a `kit::ServerProcess`, which looks for the port only now and then.
double time_service_start(const kit::Variables& environment) {
    const int port = kit::free_port();
    std::optional<kit::Process> service;
    const double time = milliseconds_of([&] {
        service.emplace(kit::Command{
            kit::program("velmora_api"), {"--port", std::to_string(port)}, environment});
        service->wait_for("Velmora is at");
        // The first session belongs to the start: the constructor of Dialogue opens it.
        const Dialogue first{kit::TestClient(port)};
    });
    service->terminate();
    return time;
}

/// Of a turn in each of these dialogues, all at once; `meanwhile` is repeated until they are done.
template <class Meanwhile>
double time_turns(const std::vector<Dialogue>& dialogues, Meanwhile&& meanwhile) {
    return milliseconds_of([&] {
        // Each turn runs on a thread of its own and points into `dialogues`, whose elements must
        // stay in place until the turns are done.
        auto turns = lists::map(dialogues, [](const Dialogue& dialogue) {
            return std::async(std::launch::async, &Dialogue::raise_dilemma, &dialogue);
        });
        for (auto& turn : turns) {
            while (turn.wait_for(20ms) != std::future_status::ready) meanwhile();
            // Rethrows what the turn threw, so a failed turn does not pass for a quick one.
            turn.get();
        }
    });
}

std::vector<Dialogue> open_dialogues(const kit::Service& service, std::size_t count) {
    std::vector<Dialogue> dialogues;
    while (dialogues.size() < count) dialogues.emplace_back(service);
    return dialogues;
}

}  // namespace

void measure_starts() {
    kit::ProviderServer model;
    script_model(model);
    const auto environment = model.environment("OPERATOR_MODE = true");
    for (const auto& [what, time_start] :
         {std::pair{"terminal start to prompt", &time_terminal_start},
          std::pair{"service start to first session", &time_service_start}}) {
        for (const int leaves : SIZES) {
            const Home home(leaves);
            const auto figure = median_of(5, [&, start = time_start] {
                return Figure{start(environment), time_bare_start(home.graph())};
            });
            report_time(sized(what, leaves), figure, START_GOAL);
        }
    }
}

void measure_crowd() {
    constexpr std::size_t SESSIONS = 50;
    constexpr auto MODEL_CALL = 2s;

    const Home home(LARGE);
    kit::Service service;
    script_model(service.model);
    const auto one = open_dialogues(service, 1);
    const auto crowd = open_dialogues(service, SESSIONS);
    // Set once the sessions are open, so that the delay falls on the turns that follow.
    service.model.delay("opening a three-phase", MODEL_CALL);

    double slowest_health = 0;
    const auto ask_health = [&] {
        const double time = milliseconds_of([&] { service.get("/health").ok(); });
        slowest_health = std::max(slowest_health, time);
    };
    const double alone = time_turns(one, [] {});
    // 2s / 1ms is 2000. A quicker turn did not wait for the model, and fifty of them would show
    // nothing about waiting side by side.
    if (alone < MODEL_CALL / 1ms) throw std::runtime_error("The turn made no slow model call.");
    // Fifty such turns one after another would take at least 100 s; with 2100 ms alone, the goal
    // allows the crowd 2625 ms.
    report_time(fmt::format("{} slow turns at once, against one", SESSIONS),
                {time_turns(crowd, ask_health), alone}, CROWD_GOAL);
    // Must follow the crowd's row, whose turns fill slowest_health. With 2100 ms alone, the
    // slowest answer may take 210 ms.
    report_time("slowest /health meanwhile, against that turn", {slowest_health, alone}, 0.1);
}

void measure_memory() {
    constexpr int VERDICTS = 20;

    for (const int leaves : SIZES) {
        const Home home(leaves);
        const BareProgram bare(home.twin());
        kit::Service service;
        script_model(service.model);
        const Dialogue dialogue(service);
        for (int verdict = 0; verdict < VERDICTS; ++verdict) {
            // A completed dialogue is back at its start, so one session serves for all the
            // verdicts.
            dialogue.complete();
            dialogue.list_nodes();
        }
        report_memory(sized("service's peak memory", leaves),
                      {peak_megabytes(service.process), peak_megabytes(bare)}, MEMORY_GOAL);
    }
}

}  // namespace velmora::bench

namespace velmora::bench {

void measure_groups() {
    constexpr int GROUPS = 20;

    const Home home(SMALL);
    const kit::TemporaryFolder copies;
    const auto alone = home.twin();
    // A second copy of the home's graph, since `one` and `all` run at the same time and each opens
    // its own.
    std::vector<std::string> twins{home.twin().string()};
    for (int group = 0; group < GROUPS; ++group) {
        const auto name = fmt::format("group_{}.db", group);
        place_graph({.leaves = SMALL, .contributors = 2}, settings::data_directory() / name);
        place_graph({.leaves = SMALL, .contributors = 2}, copies / name);
        twins.push_back((copies / name).string());
    }
    kit::Service service;
    script_model(service.model);
    const double idle = resident_megabytes(service.process);
    const auto listed = service.get("/session/groups").ok().at("groups").size();
    if (listed != GROUPS) throw std::runtime_error(fmt::format("{} groups were listed", listed));
    const double listing = resident_megabytes(service.process);

    const BareProgram one(alone);
    const BareProgram all(twins);
    const double bare_one = resident_megabytes(one);
    const double bare_all = resident_megabytes(all);
    report_share(fmt::format("service after listing {} groups, against bare", GROUPS),
                 {listing, bare_all}, GROUPS_MEMORY_GOAL);
    // The differences cancel what a program holds without the groups. If the bare engine holds 30
    // MB with one graph and 130 MB with 21, a group costs it 5 MB, and the service may take 5.5
    // MB.
    report_share("memory of each group's graph, against bare",
                 {(listing - idle) / GROUPS, (bare_all - bare_one) / GROUPS}, GROUPS_MEMORY_GOAL);
}

}  // namespace velmora::bench
