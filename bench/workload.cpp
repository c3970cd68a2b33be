/*
 * Builds the graphs that the measures run on, and plays a person's dialogue with the service. A
 * Leaf's number settles its Branch, Boughs, contributor and verdict, so a shape has the same
 * structure whenever it is built. The build goes into a temporary folder, and place_graph and Home
 * hand out copies of it. script_model gives the model its replies, which must be in place before a
 * Dialogue takes its turns, in a fixed order from dilemma to declined offer.
 */
#include "bench/workload.hpp"

#include "engine/manifold/pulse.hpp"
#include "engine/orchestrator/trace.hpp"
#include "kit/graph/graph.hpp"
#include "kit/provider/ratings.hpp"
#include "physics/ends.hpp"
#include "support/crypto.hpp"
#include "web/dialogue/script.hpp"

namespace velmora::bench {
namespace {

namespace fs = std::filesystem;
namespace orchestrator = engine::orchestrator;
using engine::Verdict;
using graph_store::KuzuDriver;

constexpr int LEAVES_PER_BRANCH = 10;
constexpr std::string_view DESCRIPTION =
    "Set aside some hours each week for this, and tell those who depend on it how it is going.";

std::string bough(int number) {
    // Numbers past the end wrap round, so callers can pass a Leaf's number, or an offset from it,
    // as it is.
    return std::string(physics::BOUGHS[number % physics::BOUGHS.size()].id);
}

/// Who recorded the node of that number, when anybody did; a Leaf also says who holds it.
graph_store::Properties recorder(Shape shape, int number, bool leaf) {
    if (shape.contributors == 0) return {};
    const auto tag = fmt::format("p{}", number % shape.contributors);
    if (!leaf) return {{"attributed_by", tag}};
    return {{"attributed_by", tag}, {"contributor", tag}};
}

graph_store::Properties with(graph_store::Properties properties,
                             const graph_store::Properties& more) {
    // A key that is in both takes its value from `more`.
    for (const auto& [key, value] : more) properties.set(key, value);
    return properties;
}

/// Each Leaf furthers a Branch and a Bough, every third of an organisation a second Bough, and
/// every fifth hinders another Bough.
void grow_leaf(const KuzuDriver& graph, Shape shape, int number) {
    const auto branch = fmt::format("BRANCH_{}", number / LEAVES_PER_BRANCH);
    const auto leaf = fmt::format("LEAF_{}", number);
    // The first Leaf of ten brings the Branch, so Leaves must be grown in ascending order: 20
    // makes BRANCH_2, and 21 to 29 are wired to it.
    if (number % LEAVES_PER_BRANCH == 0) {
        kit::add_branch(graph, branch, fmt::format("Lasting aim {}", number),
                        bough(number / LEAVES_PER_BRANCH),
                        with({{"desc_text", DESCRIPTION}}, recorder(shape, number, false)));
    }
    kit::add_leaf(
        graph, leaf, fmt::format("Commitment {}", number), "",
        with({{"desc_text", DESCRIPTION}, {"weekly_hrs", 0.5}}, recorder(shape, number, true)));
    const auto wire = [&](std::string_view type, graph_store::NodeRef to) {
        graph_store::upsert_rel(graph, {"Project", leaf}, type, to, {{"weight", 0.5}});
    };
    // With contributors, Leaf 15 furthers BRANCH_1 and the Boughs numbered 15 and 16, and hinders
    // the one numbered 18.
    wire("FURTHERS", {"PersonalEnd", branch});
    wire("FURTHERS", {"BasalEnd", bough(number)});
    // An organisation's Boughs are then joined through its Leaves, which therefore split.
    if (shape.contributors > 0 && number % 3 == 0)
        wire("FURTHERS", {"BasalEnd", bough(number + 1)});
    if (number % 5 == 0) wire("HINDERS", {"BasalEnd", bough(number + 3)});
}

void remember_verdict(const KuzuDriver& graph, int number) {
    // Numbers 0, 4, 8 and so on fail softly, which makes 25 of 100, and the score goes with the
    // verdict.
    const auto verdict = number % 4 == 0 ? Verdict::SoftFail : Verdict::Approved;
    const double score = verdict == Verdict::Approved ? 0.05 : 0.4;
    const auto maxim = fmt::format("One ought to keep promise {} when it was freely made", number);
    orchestrator::write_manifold_point(graph, orchestrator::LOCAL_PERSON, crypto::uuid4(),
                                       {{"depth", number},
                                        {"formal_maxim", maxim},
                                        {"input_text", maxim},
                                        {"response_text", DESCRIPTION},
                                        {"ie_score", score},
                                        {"verdict", verdict},
                                        {"status", verdict}})
        .or_throw();
    engine::manifold::log_metabolic_pulse(
        graph, {.ie_score = score,
                .verdict = verdict,
                .maxim_text = maxim,
                .impact_list = {{.id = bough(number), .impact = score}}});
}

/// Built once for each shape.
fs::path original(Shape shape) {
    // Lives until the program ends, so later calls find the file by its shape: 100 Leaves and 2
    // contributors give 100_2.db.
    static const kit::TemporaryFolder folder;
    const auto file = folder / fmt::format("{}_{}.db", shape.leaves, shape.contributors);
    if (fs::exists(file)) return file;

    const auto graph = kit::seeded_graph(file);
    graph.transaction([&] {
        for (int number = 0; number < shape.leaves; ++number) {
            grow_leaf(graph, shape, number);
            remember_verdict(graph, number);
        }
    });
    return file;
}

}  // namespace

void place_graph(Shape shape, const fs::path& file) {
    // What a measure writes goes to the copy and leaves the original as it was built.
    database::copy_database(original(shape), file);
}

std::string sized(std::string_view what, int leaves) {
    return fmt::format("{}, {} Leaves", what, leaves);
}

// data_directory() must be asked once HOME points at the temporary folder. The order of the
// members sees to that: folder_, then variable_, then graph_.
Home::Home(Shape shape, std::string_view file) : graph_(settings::data_directory() / file) {
    place_graph(shape, graph_);
}

fs::path Home::graph() const {
    return graph_;
}

fs::path Home::twin() const {
    // The random name lets one home give several twins, which go when its folder does.
    const auto file = folder_ / (crypto::random_hex(8) + ".db");
    database::copy_database(graph(), file);
    return file;
}

void script_model(kit::Script& model) {
    web::dialogue::script_dialogues(model);
    model.on("GOVERNANCE REPORT", "The report.");
    auto rated = Json::array();
    // Counted from 1, as the names are; each option strengthens the Bough of its own number.
    for (int option = 1; option <= OPTIONS; ++option) {
        rated.push_back({{"name", fmt::format("Option {}", option)},
                         {"impacts", {{{"id", bough(option)}, {"severity", "STRENGTHEN"}}}}});
    }
    model.on("AGENTIC OPTION ASSESSMENT", Json{{"options", rated}});
    model.on("neutral background brief", "A careful party.");
    model.on("opening Intake Report", "Two parties disagree about the rota.");
    model.on("neutral professional mediator", "I hear you.\nSIGNAL: SUGGEST_ADVANCE");
    model.on("argument audit", "AUDIT: CLEAR");
    model.on(kit::RATE_ORG_OPTION, kit::ratings({{"BOUGH_CARE", "STRENGTHEN"}}));
}

std::string open_session(const kit::TestClient& service, const Json& request) {
    return service.post("/session/create", request).ok().at("session_id").get<std::string>();
}

// service_ is a client of its own, so a temporary one may be passed, as time_service_start does.
// It is set before open_session runs.
Dialogue::Dialogue(const kit::TestClient& service)
    : service_(service), session_id_(open_session(service)) {}

Json Dialogue::say(std::string_view line) const {
    return service_.post("/dialogue/turn", {{"session_id", session_id_}, {"input", line}}).ok();
}

void Dialogue::raise_dilemma() const {
    say(web::dialogue::DILEMMA);
}

// Three turns; with the verdict and the declined offer they make the five of TURNS.
void Dialogue::reach_maxim() const {
    raise_dilemma();
    say("I gave my word.");
    say("yes");
}

void Dialogue::take_verdict() const {
    const auto answer = say("Go on.");
    // Stops at any other verdict, with the whole answer in the message, so that no measure runs on
    // with a dialogue that left its script.
    if (answer.at("verdict") != "APPROVED") {
        throw std::runtime_error("The maxim was not approved: " + json::dump(answer));
    }
}

void Dialogue::decline_offer() const {
    say("no");
}

void Dialogue::complete() const {
    reach_maxim();
    take_verdict();
    decline_offer();
}

std::string Dialogue::list_nodes() const {
    auto reply = service_.get("/nodes/list?session_id=" + session_id_);
    // The body is handed on as text, unparsed, so the status is the one sign here that the listing
    // failed.
    if (reply.status != 200) throw std::runtime_error("The nodes were not listed: " + reply.body);
    return std::move(reply.body);
}

}  // namespace velmora::bench
