/*
 * Times the web service's work inside this process and sets each figure beside a yardstick: the
 * same statements on bare engines, a plain read of the files, or the memory used before. Where
 * requests are compared with their statements, the home and its graphs come first, then the
 * deployment, the service and last the comparison, because each relies on what was set up before
 * it. The comparison passes what was recorded to the twins after each request, so their time
 * becomes the floor for ours.
 */
#include <malloc.h>

#include <functional>
#include <list>
#include <map>
#include <span>

#include "bench/bare_engine.hpp"
#include "bench/measures.hpp"
#include "bench/memory.hpp"
#include "bench/report.hpp"
#include "bench/workload.hpp"
#include "kit/provider/provider_server.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/lifespan.hpp"
#include "web/routes.hpp"

namespace velmora::bench {
namespace {

constexpr double QUERY_GOAL = 1.2;
constexpr double REQUEST_GOAL = 1.25;
/// For the roads that are measured against their statements for the first time.
constexpr double ROAD_GOAL = 1.5;
constexpr double FLAT_MEGABYTES = 1;
/// A first reading of the health panel against one whose partition is kept, and what it may take.
constexpr double FIRST_READING_GOAL = 2;
constexpr double FIRST_READING_MEGABYTES = 50;
constexpr std::string_view DESCRIPTION = "Set aside some hours each week, and say how it goes.";

namespace fs = std::filesystem;

/// Points this process at a scripted provider, as the environment of a child program would.
class Deployment : kit::Scoped {
public:
    // The settings are loaded last, once the variables that point to the scripted provider are in
    // place.
    Deployment() {
        script_model(model_);
        for (const auto& [name, value] : model_.environment("OPERATOR_MODE = true")) {
            variables_.emplace_back(name, value);
        }
        if (!settings::load()) throw std::runtime_error("The settings were refused.");
    }

private:
    kit::ProviderServer model_;
    // A list builds each variable in place and does not move it afterwards. Being declared after
    // the server, the variables are destroyed before it.
    std::list<kit::ScopedVariable> variables_;
};

/// The web service, reached over loopback like the real one.
struct LocalService {
    // The order matters: the client needs the server's port, and on the way out the client goes
    // first, then the server, while the lifespan outlasts both.
    web::Lifespan lifespan;
    http::Server server{web::make_application()};
    kit::TestClient client{server.port()};
};

template <class Row>
void measure_query(std::string_view what, int leaves, const Statement& query) {
    // The driver and the bare engine each have a graph file of their own, and each sample times
    // one after the other, so that a change in the machine's load touches both sides. The query
    // must carry parameters, since they are dereferenced here.
    const Home home(leaves);
    BareEngine bare(home.twin());
    const auto driver = graph_store::get_driver(home.graph());
    const auto figure = median_of(501, [&] {
        return Figure{milliseconds_of([&] { driver.query<Row>(query.text, *query.parameters); }),
                      bare.replay({query})};
    });
    report_time(sized(what, leaves), figure, QUERY_GOAL);
}

/// Times requests, and then their statements and openings on twins of the graphs, which it keeps
/// in step. A graph to be `opened` is opened now, before the recorder, which must not see its
/// schema being checked; the others are left to the requests.
class Comparison {
public:
    explicit Comparison(const std::vector<fs::path>& opened,
                        const std::vector<fs::path>& shut = {}) {
        for (const auto& graph : opened) {
            twins_.add(graph);
            open_.push_back(web::get_driver(graph));
        }
        for (const auto& graph : shut) twins_.add(graph);
    }
    explicit Comparison(const Home& home) : Comparison(std::vector{home.graph()}) {}

    template <class Request>
    Figure of(Request&& request) {
        // Replays whatever was sent since the last take, such as the turns that lead up to a
        // verdict, and drops the time. Without this, the twins would lack those writes and their
        // cost would fall on the next request.
        twins_.replay(recorder_.take());
        const double ours = milliseconds_of(request);
        // What the request itself sent is taken only after it has returned, and its replay gives
        // the floor.
        return {ours, twins_.replay(recorder_.take())};
    }

private:
    BareTwins twins_;
    std::vector<graph_store::KuzuDriver> open_;
    Recorder recorder_;
};

/// The real time, but a pause is over at once: the pauses that spare a provider are not ours.
class NoPauses final : clock::Source, kit::Scoped {
public:
    NoPauses() : before_(clock::exchange_source(this)) {}
    ~NoPauses() override { clock::exchange_source(before_); }

private:
    clock::Time now() override {
        return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
    }
    clock::Seconds monotonic() override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    // Returns at once without moving either clock on, so a caller that waits for a set time by
    // sleeping in a loop would spin until real time reaches it.
    void sleep_for(clock::Seconds) override {}

    clock::Source* before_;
};

struct RequestFigures {
    Figure listing;
    Figure verdict;
};

RequestFigures time_requests(int leaves) {
    const Home home(leaves);
    const Deployment deployment;
    const LocalService service;
    // Made before the dialogue, so that anything the dialogue sends as it begins is recorded and
    // reaches the twins.
    Comparison comparison(home);
    const Dialogue dialogue(service.client);

    const auto listing = [&] { return comparison.of([&] { dialogue.list_nodes(); }); };
    const auto verdict = [&] {
        // Only the verdict is timed. What the steps before and after it send goes to the twins in
        // the untimed replay at the start of the next comparison.
        dialogue.reach_maxim();
        const auto figure = comparison.of([&] { dialogue.take_verdict(); });
        dialogue.decline_offer();
        return figure;
    };
    // Braces are evaluated from left to right, so the listings are over before the first verdict
    // adds to the graph.
    return {median_of(51, listing), median_of(21, verdict)};
}

/// Leaves that many archives of twenty messages in the store's folder, and gives the folder.
fs::path fill_archives(const web::ConversationStore& store, std::string_view active_db, int count) {
    const auto folder = store.folder.path(active_db);
    fs::create_directories(folder);
    const auto words = fmt::format("{0} {0} {0}", DESCRIPTION);
    engine::Transcript history;
    // Even messages are the person's and odd ones the voice's, which gives ten of each.
    for (int message = 0; message < 20; ++message) {
        history.push_back(
            {std::string(message % 2 == 0 ? store.person.role : store.voice.role), words});
    }
    for (int number = 0; number < count; ++number) {
        // The time is made from the number: 75 gives 10:01:15. Times repeat from 3600 on, but the
        // file names, which hold the whole number, do not.
        const web::Archive archive{
            .archived_at = fmt::format("2026-06-01T10:{:02}:{:02}", number / 60 % 60, number % 60),
            .turn_count = 20,
            .opening_line = history.front().content,
            .title = fmt::format("Conversation {}", number),
            .history = history};
        web::write_json_file(folder / fmt::format("2026-06-01_{:04}.json", number),
                             json::encode(archive));
    }
    return folder;
}

/// The least that a listing does: read each file.
void read_folder(const fs::path& folder) {
    // The contents are read and dropped without being parsed, so the floor is the cost of the
    // files alone.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!files::read(entry.path(), files::FinalLink::Refuse).value())
            throw std::runtime_error("An archive is missing.");
    }
}

double resident_megabytes() {
    return status_megabytes("self", "VmRSS");
}

struct FirstReading {
    Figure time;
    /// The most resident during it, against before it.
    Figure memory;
};

void report_first_readings(std::string_view road, const std::map<int, FirstReading>& first,
                           const std::map<int, std::vector<Figure>>& kept) {
    // Both maps must hold the same sizes, with LARGE and LARGEST among them, or at() throws. The
    // front of each kept list has to be the road that was read first.
    for (const auto& [leaves, reading] : first) {
        report_time(sized(fmt::format("{}, first reading", road), leaves), reading.time, ROAD_GOAL);
        // Both numbers here are our own times: the kept reading stands where the engine's time
        // usually does.
        report_time(sized("the same against a kept reading", leaves),
                    {reading.time.ours, kept.at(leaves).front().ours}, FIRST_READING_GOAL);
        report_memory(sized("memory during it, against before", leaves), reading.memory,
                      FIRST_READING_MEGABYTES);
    }
    report_growth(fmt::format("{}, first reading", road), "Leaves", {LARGE, first.at(LARGE).time},
                  {LARGEST, first.at(LARGEST).time});
}

double heap_megabytes() {
    // Adds the bytes in use in the allocator's arenas to those in blocks mapped on their own.
    // Memory that was freed but is still held by the allocator is left out, which resident memory
    // would include.
    const auto heap = ::mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / 1e6;
}

}  // namespace

void measure_queries() {
    struct Leaf {
        std::string id, name;
        double weight;
    };
    for (const int leaves : SIZES) {
        // With a single row the fixed cost of a call weighs most; with every Leaf, the cost of
        // each row does. Both are therefore measured at each size.
        measure_query<Leaf>("query for one Leaf", leaves,
                            {"MATCH (p:Project {id: $id}) RETURN p.id, p.name, p.weight",
                             database::Parameters{{"id", "LEAF_42"}}});
        measure_query<Leaf>("query for every Leaf", leaves,
                            {"MATCH (p:Project {status: $status}) RETURN p.id, p.name, p.weight",
                             database::Parameters{{"status", "ACTIVE"}}});
    }
}

void measure_requests() {
    const auto small = time_requests(SMALL);
    const auto large = time_requests(LARGE);
    const auto largest = time_requests(LARGEST);
    // The pointer to member picks the same request out of all three sizes, so each request gets
    // three rows of times and two of growth.
    const auto report = [&](std::string_view what, Figure RequestFigures::*request) {
        report_time(sized(what, SMALL), small.*request, REQUEST_GOAL);
        report_time(sized(what, LARGE), large.*request, REQUEST_GOAL);
        report_time(sized(what, LARGEST), largest.*request, REQUEST_GOAL);
        report_growth(what, "Leaves", {SMALL, small.*request}, {LARGE, large.*request});
        report_growth(what, "Leaves", {LARGE, large.*request}, {LARGEST, largest.*request});
    };
    report("verdict turn", &RequestFigures::verdict);
    report("/nodes/list", &RequestFigures::listing);
}

void measure_organisation() {
    constexpr int CONTRIBUTORS = 20;
    struct Road {
        std::string_view what;
        std::function<void(const kit::TestClient&, const std::string&)> request;
    };
    const auto get = [](std::string_view route) {
        // Keeps only a view of the route, so the text must outlive the road. The string literals
        // below do.
        return [route](const kit::TestClient& client, const std::string& session) {
            client.get(fmt::format("{}?session_id={}", route, session)).ok();
        };
    };
    const std::vector<Road> roads{
        {"/graph/health", get("/graph/health")},
        {"/tree/data", get("/tree/data")},
        {"/org/coverage", get("/org/coverage")},
        {"snapshot report", [](const kit::TestClient& client, const std::string& session) {
             client.post("/report/generate", {{"session_id", session}, {"mode", "snapshot"}}).ok();
         }}};
    // The partition is kept while the Leaves stay as they are, so the first reading is shown apart,
    // with the memory that it takes, and at the largest size beside the kept one alone.
    std::map<int, FirstReading> first_readings;
    std::map<int, std::vector<Figure>> figures;
    for (const int leaves : {SMALL, LARGE, LARGEST}) {
        // Each size gets a home, a service and a comparison of its own, which all end with the
        // pass.
        const Home home({.leaves = leaves, .contributors = CONTRIBUTORS}, "shared.db");
        const Deployment deployment;
        const LocalService service;
        Comparison comparison(home);
        const auto session = open_session(
            service.client, {{"velmora_mode", "organization"}, {"contributor_tag", "p0"}});
        auto& first = first_readings[leaves];
        // This must be the first request for the first road, or the partition would already be
        // kept. The memory is watched inside the timed request, so the time includes the watching.
        first.time = comparison.of([&] {
            first.memory = resident_during([&] { roads.front().request(service.client, session); });
        });
        // Only the first road is repeated at the largest size, so figures holds four entries for
        // SMALL and for LARGE, but one for LARGEST. The first road must stay at the front, since
        // its first reading is compared with that entry.
        for (const auto& road : leaves == LARGEST ? std::span(roads).first(1) : std::span(roads)) {
            figures[leaves].push_back(median_of(
                21, [&] { return comparison.of([&] { road.request(service.client, session); }); }));
        }
    }
    report_first_readings(roads.front().what, first_readings, figures);
    for (std::size_t k = 0; k < roads.size(); ++k) {
        const auto what = fmt::format("{}, {} contributors", roads[k].what, CONTRIBUTORS);
        for (const auto& [leaves, measured] : figures) {
            // From the second road on, k is past the end of the list for LARGEST, which is then
            // passed over.
            if (k < measured.size()) report_time(sized(what, leaves), measured[k], ROAD_GOAL);
        }
        report_growth(roads[k].what, "Leaves", {SMALL, figures[SMALL][k]},
                      {LARGE, figures[LARGE][k]});
    }
    // The step to LARGEST can be shown for the first road alone, as no other was measured there.
    report_growth(roads.front().what, "Leaves", {LARGE, figures[LARGE].front()},
                  {LARGEST, figures[LARGEST].front()});
}

void measure_heap() {
    constexpr int WARM_UP_TURNS = 200;
    constexpr int TURNS = 2000;

    const Home home(SMALL);
    const LocalService service;
    // Lives across both calls of heap_after, so that what its session gathers over the turns is
    // counted. It is made within the first deployment, when the provider is there to answer.
    std::optional<Dialogue> dialogue;
    // The provider's record of its calls and the open graph are not our heap; the session is.
    const auto heap_after = [&](int turns) {
        {
            // The deployment ends with this block and the graphs are closed after it, both before
            // the heap is read. The service stays, so what it still holds is part of the figure.
            const Deployment deployment;
            if (!dialogue) dialogue.emplace(service.client);
            // Counts in whole dialogues, so the number of turns is rounded up when it is not a
            // multiple of Dialogue::TURNS.
            for (int turn = 0; turn < turns; turn += Dialogue::TURNS) dialogue->complete();
        }
        web::close_graphs();
        return heap_megabytes();
    };
    // The baseline is taken after some turns rather than none, so that what is allocated once, on
    // first use, does not pass for growth.
    const double before = heap_after(WARM_UP_TURNS);
    report_memory(fmt::format("our heap after {} turns, against before", TURNS),
                  {heap_after(TURNS), before}, FLAT_MEGABYTES);
}

void measure_collective() {
    constexpr int PARTICIPANTS = 10;

    const Home home(SMALL);
    std::vector<fs::path> graphs;
    auto names = Json::array();
    for (int k = 0; k < PARTICIPANTS; ++k) {
        names.push_back(fmt::format("p{}", k));
        graphs.push_back(settings::data_directory() / fmt::format("p{}.db", k));
        place_graph({.leaves = SMALL}, graphs.back());
    }
    // Mediation keeps its record in the organisation's graph.
    graphs.push_back(settings::data_directory() / "shared.db");
    place_graph({.leaves = SMALL, .contributors = PARTICIPANTS}, graphs.back());
    const Deployment deployment;
    const LocalService service;
    // Declared after the service, so the former clock is back before the service is taken down.
    const NoPauses no_pauses;
    const auto& client = service.client;
    const auto session = open_session(client, {{"active_db", graphs.front().string()}});
    client.post("/project/create", {{"name", "Plan"}, {"participants", names}}).ok();
    // The project is created before the comparison, which has to find its graph to copy it. The
    // list now holds twelve paths: ten participants, the organisation and the project.
    graphs.push_back(settings::data_directory() / "projects" / "Plan.db");
    // All are passed as shut, so they are copied but not opened here. An opening that a request
    // brings about is then recorded, and the twins pay for it too.
    Comparison comparison({}, graphs);

    auto options = Json::array();
    for (int k = 1; k <= OPTIONS; ++k) {
        options.push_back({{"name", fmt::format("Option {}", k)}, {"description", DESCRIPTION}});
    }
    const auto assessment = median_of(5, [&] {
        return comparison.of([&] {
            client.post("/project/Plan/assess-all", {{"options", options}, {"session_id", session}})
                .ok();
        });
    });
    report_time(fmt::format("assessment of {} options on {} graphs", OPTIONS, PARTICIPANTS),
                assessment, ROAD_GOAL);

    const auto mediation = fmt::format(
        "/mediate/session/{}/",
        client
            .post("/mediate/session/create",
                  {{"stakeholder_a", "p0"}, {"stakeholder_b", "p1"}, {"case_summary", "The rota"}})
            .ok()
            .at("session_id")
            .get<std::string>());
    const auto act = [&](std::string_view party, std::string_view what, Json body = {}) {
        if (body.is_null()) body = Json::object();
        // Written last, so it replaces any tag that the body already holds.
        body["contributor_tag"] = party;
        return client.post(mediation + std::string(what), body).ok();
    };
    // These steps bring the session to where a turn can be taken, with both parties confirming the
    // phase. They are sent outside the comparison, so their statements reach the twins without
    // being timed.
    act("p1", "join");
    act("p0", "intake");
    act("p0", "phase-confirm");
    act("p1", "phase-confirm");
    const auto turn = median_of(21, [&] {
        return comparison.of([&] { act("p0", "turn", {{"message", "Nights are hard"}}); });
    });
    report_time("mediation turn", turn, ROAD_GOAL);
    // Checks the ends of the organisation's graph before it reads the contributors.
    const auto contributors = median_of(
        21, [&] { return comparison.of([&] { client.get("/mediate/contributors").ok(); }); });
    report_time("mediation's contributors", contributors, ROAD_GOAL);
}

void measure_archives() {
    constexpr std::array COUNTS{50, 500};
    constexpr double LIMIT = 50;
    struct Road {
        std::string_view route;
        const web::ConversationStore& store;
    };
    const std::array roads{Road{"/chat/history", web::CHAT_STORE},
                           Road{"/reflect/history", web::REFLECT_STORE}};
    std::map<std::string_view, std::vector<Figure>> figures;
    for (const int count : COUNTS) {
        const Home home(SMALL);
        const Deployment deployment;
        const LocalService service;
        // The session comes before the archives because its active_db decides the folder that they
        // are written to.
        const auto opened = service.client.post("/session/create", Json::object()).ok();
        const auto session = opened.at("session_id").get<std::string>();
        const auto active_db = opened.at("active_db").get<std::string>();
        for (const auto& [route, store] : roads) {
            const auto folder = fill_archives(store, active_db, count);
            const auto target = fmt::format("{}?session_id={}", route, session);
            figures[route].push_back(median_of(21, [&] {
                std::size_t listed = 0;
                const double ours = milliseconds_of(
                    [&] { listed = service.client.get(target).ok().at("sessions").size(); });
                // Checked for each sample, so that a listing that leaves archives out cannot pass
                // for a fast one.
                if (listed != static_cast<std::size_t>(count))
                    throw std::runtime_error(fmt::format("{} listed {}", route, listed));
                return Figure{ours, milliseconds_of([&] { read_folder(folder); })};
            }));
        }
    }
    for (const auto& [route, store] : roads) {
        // The entries follow the order of COUNTS: the first is for 50 archives and the second for
        // 500. The reference keeps the temporary pair alive until the end of the pass.
        const auto& [few, many] = std::pair{figures[route][0], figures[route][1]};
        report_limit(fmt::format("{}, {} archives", route, COUNTS[0]), few, LIMIT);
        report_limit(fmt::format("{}, {} archives", route, COUNTS[1]), many, LIMIT);
        report_growth(route, "archives", {COUNTS[0], few}, {COUNTS[1], many});
    }
}

void measure_letting_go() {
    constexpr int GRAPHS = 20;
    const Home home(SMALL);
    std::vector<fs::path> graphs;
    for (int k = 0; k < GRAPHS; ++k) {
        graphs.push_back(settings::data_directory() / fmt::format("group_{}.db", k));
        place_graph({.leaves = SMALL, .contributors = 2}, graphs.back());
    }
    ::malloc_trim(0);
    // Read after the trim, so that memory which building the graphs had freed does not raise the
    // baseline and hide part of what the open graphs take.
    const double before = resident_megabytes();
    {
        // The drivers live only in this block: memory is read while they are held, and none of
        // them is left here when the graphs are closed.
        std::vector<graph_store::KuzuDriver> open;
        for (const auto& graph : graphs) open.push_back(web::get_driver(graph));
        report_memory(fmt::format("{} graphs open in one process, against none", GRAPHS),
                      {resident_megabytes(), before});
    }
    web::close_graphs();
    ::malloc_trim(0);
    // Trimmed once more before reading, since freed memory that the allocator still holds would
    // look like graphs that had not been let go.
    report_memory(fmt::format("after letting the {} go, against none", GRAPHS),
                  {resident_megabytes(), before});
}

}  // namespace velmora::bench
