/*
 * Runs a fixed group dilemma for several sample characters and gathers their separate assessments
 * into one matrix and one narrative. A run checks that the sample graphs exist, settles who pays,
 * and then assesses the characters one after another, each on a private copy of its graph. The
 * copies share a random key in their names and are deleted when the assessments end, whether they
 * succeed or throw. The matrix and the narrative are built afterwards from the results alone.
 */
#include <chrono>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "engine/assessment/agentic.hpp"
#include "engine/assessment/comportment.hpp"
#include "engine/decision/narratives.hpp"
#include "engine/foundation/llm.hpp"
#include "graph_store/manifold.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "web/core/access/request.hpp"
#include "web/core/payer/payer.hpp"
#include "web/demos/demos.hpp"

namespace velmora::web::demos {
namespace {

namespace fs = std::filesystem;
using engine::assessment::Option;
using engine::assessment::ResultsByPerson;

struct Character {
    // Shown as the participant and used as the key of that person's results, so labels must differ
    // within a scenario.
    std::string label;
    /// Names the sample graph, "demo_" + key + ".db".
    std::string key;
};

struct Scenario {
    std::vector<Character> chars;
    std::string situation;
    std::vector<Option> options;
};

/// A row of the comportment matrix, under the demonstration's own name for the mean.
struct DemoMatrixRow {
    std::string option;
    // An empty optional keeps a missing score distinct from a score of 0.0.
    OrderedMap<std::string, std::optional<double>> personal_scores;
    double mean_ie = 0.0;
};
VELMORA_RECORD(DemoMatrixRow, option, personal_scores, mean_ie)

DemoMatrixRow demo_row(engine::assessment::ComportmentRow row) {
    // The row is taken by value so that its strings and scores can be moved out instead of copied.
    return {std::move(row.option), std::move(row.personal_scores), row.mean};
}

struct CollectiveDemo {
    std::string situation;
    std::vector<std::string> participants;
    std::vector<Option> options;
    std::vector<DemoMatrixRow> matrix;
    OrderedMap<std::string, std::vector<Json>> full_results;
    std::string narrative;
};
VELMORA_RECORD(CollectiveDemo, situation, participants, options, matrix, full_results, narrative)

/// The copies of one run, which go on every way out: they never enter the service's drivers.
class WorkingCopies {
public:
    WorkingCopies() = default;
    // Copying is forbidden because two owners would list the same files, and the first to be
    // destroyed would delete them under the other.
    WorkingCopies(const WorkingCopies&) = delete;
    WorkingCopies& operator=(const WorkingCopies&) = delete;
    ~WorkingCopies() {
        // A destructor that lets an exception out ends the program, so each removal is wrapped on
        // its own. One that fails is passed over and the remaining copies are still tried.
        for (const auto& path : paths_) (void)attempt([&] { database::remove_database(path); });
    }

    void make(const fs::path& source, const fs::path& copy) {
        database::copy_database(source, copy);
        paths_.push_back(copy);
    }

private:
    std::vector<fs::path> paths_;
};

// Looks at the whole cast before anything is paid for or copied, and the 404 names the first
// missing graph. For the key "marian" that is demo_marian.db.
void require_samples(const Scenario& scenario) {
    for (const auto& character : scenario.chars) {
        if (!files::occupied(sample_graph(character.key))) {
            throw HttpError(404,
                            fmt::format("Demo graph not found: demo_{}.db — run seed_demo_graphs",
                                        character.key));
        }
    }
}

engine::assessment::OptionResults assess(const Scenario& scenario, const fs::path& copy) {
    const auto driver = graph_store::get_driver(copy);
    // The schema is set up on the copy before the options are assessed, so any change this makes
    // does not reach the sample graph.
    graph_store::initialize_manifold_schema_kuzu(driver);
    try {
        auto results = engine::assessment::assess_options_agentic(scenario.options, driver,
                                                                  scenario.situation);
        driver.close();
        // Only the refusal for unavailable tools becomes a 400 with its own message. Other
        // exceptions pass through unchanged and end the whole run.
        return results;
    } catch (const engine::AgenticToolsUnavailable& refused) {
        throw HttpError(400, refused.what());
    }
}

/// Each character in turn, with a pause between them that keeps within providers' rate limits.
ResultsByPerson assess_everyone(const Scenario& scenario) {
    // Joined with + and not formatted, so the "{}" survives for free_copy_paths to fill. The key
    // "robin" gives "demo_coll_{}_robin.db", which with the digits 0a1b2c3d becomes
    // "demo_coll_0a1b2c3d_robin.db".
    auto patterns = lists::map(scenario.chars, [](const Character& character) {
        return "demo_coll_{}_" + character.key + ".db";
    });
    const auto copy_paths = free_copy_paths(patterns);
    // Declared before the first copy is made, so an exception from a later copy or from an
    // assessment still runs its destructor. Paths and characters pair up by index, since the
    // patterns were made in the characters' order.
    WorkingCopies copies;
    for (std::size_t k = 0; k < scenario.chars.size(); ++k)
        copies.make(sample_graph(scenario.chars[k].key), copy_paths[k]);

    ResultsByPerson results;
    for (std::size_t k = 0; k < scenario.chars.size(); ++k) {
        const auto& label = scenario.chars[k].label;
        console::line("[demo/collective] assessing {}...", label);
        results.set(label, assess(scenario, copy_paths[k]));
        // No pause follows the last character: three characters wait twice, four seconds in all,
        // and two wait once.
        if (k + 1 < scenario.chars.size()) clock::sleep_for(std::chrono::seconds(2));
    }
    return results;
}

CollectiveDemo run_demo_collective_scenario(const Scenario& scenario) {
    // The order keeps a run that cannot finish from costing anything: a missing sample is a 404
    // before payment is arranged, and payment is settled before the first copy or model call.
    require_samples(scenario);
    pay_for_demonstration_or_refuse();
    const auto results = assess_everyone(scenario);

    CollectiveDemo demo{
        .situation = scenario.situation,
        .participants = lists::map(scenario.chars, &Character::label),
        .options = scenario.options,
        .matrix = lists::map(engine::assessment::comportment_matrix(results, scenario.options),
                             demo_row)};
    // Keeps each person's full results beside the matrix, under the same label that appears among
    // the participants.
    for (const auto& [label, person_results] : results)
        demo.full_results.set(label,
                              lists::map(person_results, engine::assessment::option_result_json));
    // Told from the same results and options as the matrix. The working copies are already gone
    // here, as their owner was local to assess_everyone.
    demo.narrative = engine::decision::generate_collective_decide_narrative(
        results, scenario.options, scenario.situation);
    return demo;
}

CollectiveDemo demo_collective_assess() {
    return run_demo_collective_scenario(
        {.chars = {{"Robin Hood", "robin"},
                   {"Little John", "littlejohn"},
                   {"Maid Marian", "marian"}},
         .situation = "The Merry Men have accumulated a season's worth of stores — food, coin, and "
                      "equipment from the Sheriff's operations. The surrounding villages are "
                      "struggling. Two paths are open for these resources.",
         .options = {
             {"Distribute to villages",
              "Deliver the full stores to Locksley and the surrounding villages immediately. The "
              "people are hungry and the aid is theirs by right. The band's operational reserves "
              "will be depleted until new supplies can be gathered."},
             {"Reserve operational capacity",
              "Retain enough stores to sustain the band's training, equipment, safe houses, and "
              "escape routes for the coming months. The villages receive a partial distribution "
              "now, but the band's ability to operate — and deliver future relief — is "
              "preserved."},
         }});
}

CollectiveDemo demo_collective_convoy() {
    // Uses the situation and options shared through demos.hpp, so an edit there changes this
    // demonstration too. The situation is a string_view, which needs the explicit conversion to a
    // string.
    return run_demo_collective_scenario(
        {.chars = {{"Robin Hood", "robin"}, {"Little John", "littlejohn"}},
         .situation = std::string(CONVOY_SITUATION),
         .options = convoy_options()});
}

}  // namespace

void add_collective_routes(http::Router& router) {
    router.post("/demo/collective", demo_collective_assess);
    router.post("/demo/collective/convoy", demo_collective_convoy);
}

}  // namespace velmora::web::demos
