#include <malloc.h>

#include <list>

#include "bench/bare_engine.hpp"
#include "bench/measures.hpp"
#include "bench/report.hpp"
#include "bench/workload.hpp"
#include "kit/provider/provider_server.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/lifespan.hpp"
#include "web/routes.hpp"

namespace velmora::bench {
namespace {

constexpr double QUERY_GOAL = 1.2;
constexpr double REQUEST_GOAL = 1.5;
constexpr double LINEAR = double{LARGE} / SMALL;
constexpr double FLAT_MEGABYTES = 1;

/// Points this process at a scripted provider, as the environment of a child program would.
class Deployment : kit::Scoped {
public:
    Deployment() {
        script_model(model_);
        for (const auto& [name, value] : model_.environment("OPERATOR_MODE = true")) {
            variables_.emplace_back(name, value);
        }
        if (!settings::load()) throw std::runtime_error("The settings were refused.");
    }

private:
    kit::ProviderServer model_;
    std::list<kit::ScopedVariable> variables_;
};

/// The web service, reached over loopback like the real one.
struct LocalService {
    web::Lifespan lifespan;
    http::Server server{web::make_application()};
    kit::TestClient client{server.port()};
};

template <class Row>
void measure_query(std::string_view what, int leaves, const Statement& query) {
    const Home home(leaves);
    BareEngine bare(home.twin());
    const auto driver = graph_store::get_driver(home.graph());
    const auto figure = median_of(501, [&] {
        return Figure{milliseconds_of([&] { driver.query<Row>(query.text, *query.parameters); }),
                      bare.replay({query})};
    });
    report_time(sized(what, leaves), figure, QUERY_GOAL);
}

/// Times requests, and then their statements on a twin of the graph, which it keeps in step.
class Comparison {
public:
    explicit Comparison(const Home& home)
        : bare_(home.twin()), open_(web::get_driver(home.graph())) {}

    template <class Request>
    Figure of(Request&& request) {
        bare_.replay(recorder_.take());
        const double ours = milliseconds_of(request);
        return {ours, bare_.replay(recorder_.take())};
    }

private:
    BareEngine bare_;
    /// Before the recorder, which must not see the schema being checked.
    graph_store::KuzuDriver open_;
    Recorder recorder_;
};

struct RequestFigures {
    Figure listing;
    Figure verdict;
};

RequestFigures time_requests(int leaves) {
    const Home home(leaves);
    const Deployment deployment;
    const LocalService service;
    Comparison comparison(home);
    const Dialogue dialogue(service.client);

    const auto listing = [&] { return comparison.of([&] { dialogue.list_nodes(); }); };
    const auto verdict = [&] {
        dialogue.reach_maxim();
        const auto figure = comparison.of([&] { dialogue.take_verdict(); });
        dialogue.decline_offer();
        return figure;
    };
    return {median_of(51, listing), median_of(21, verdict)};
}

double heap_megabytes() {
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
    const auto report = [&](std::string_view what, Figure RequestFigures::*request) {
        report_time(sized(what, SMALL), small.*request, REQUEST_GOAL);
        report_time(sized(what, LARGE), large.*request, REQUEST_GOAL);
        report_time(fmt::format("{}, {} Leaves against {}", what, LARGE, SMALL),
                    {(large.*request).ours, (small.*request).ours}, LINEAR);
    };
    report("verdict turn", &RequestFigures::verdict);
    report("/nodes/list", &RequestFigures::listing);
}

void measure_heap() {
    constexpr int WARM_UP_TURNS = 200;
    constexpr int TURNS = 2000;

    const Home home(SMALL);
    const LocalService service;
    std::optional<Dialogue> dialogue;
    // The provider's record of its calls and the open graph are not our heap; the session is.
    const auto heap_after = [&](int turns) {
        {
            const Deployment deployment;
            if (!dialogue) dialogue.emplace(service.client);
            for (int turn = 0; turn < turns; turn += Dialogue::TURNS) dialogue->complete();
        }
        web::close_graphs();
        return heap_megabytes();
    };
    const double before = heap_after(WARM_UP_TURNS);
    report_memory(fmt::format("our heap after {} turns, against before", TURNS),
                  {heap_after(TURNS), before}, FLAT_MEGABYTES);
}

}  // namespace velmora::bench
