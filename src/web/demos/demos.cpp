/*
 * Holds what the demonstrations have in common: a shared dilemma, the naming of sample graphs and
 * their working copies, and the payment gate. A demonstration passes the gate before its first
 * model call, and draws free names before copying a sample. The availability route lets a client
 * ask beforehand whether payment and samples are in place.
 */
#include "web/demos/demos.hpp"

#include <algorithm>

#include "demo_graphs/seeding.hpp"
#include "settings/settings.hpp"
#include "support/crypto.hpp"
#include "support/files.hpp"
#include "web/core/payer/payer.hpp"
#include "web/demos/routes.hpp"

namespace velmora::web::demos {

namespace fs = std::filesystem;

std::vector<engine::assessment::Option> convoy_options() {
    return {
        {"Raid the convoy",
         "Intercept the Sheriff's grain shipment under cover of night and distribute it directly "
         "to Locksley and the surrounding villages. Guaranteed immediate relief — and direct "
         "confrontation with the Sheriff's authority."},
        {"Build alliances",
         "Spend the next month cultivating sympathetic contacts at court, applying political "
         "pressure, and working through legitimate channels. Locksley suffers further in the "
         "interim, but avoids escalation that could destroy everything built in Sherwood."},
    };
}

fs::path sample_graph(std::string_view key) {
    // Only builds the path. Whether the file is there is for the caller to check.
    return settings::data_directory() / fmt::format("demo_{}.db", key);
}

std::vector<fs::path> free_copy_paths(const std::vector<std::string>& patterns) {
    const auto folder = settings::data_directory();
    while (true) {
        // One key serves the whole set, so the copies of a run can be recognised by it. If even
        // one of the resulting names is taken, all of them are dropped and a new key is drawn.
        const auto key = crypto::random_hex(8);
        std::vector<fs::path> paths;
        for (const auto& pattern : patterns)
            paths.push_back(folder / fmt::format(fmt::runtime(pattern), key));
        if (std::ranges::none_of(paths, files::occupied)) return paths;
    }
}

void pay_for_demonstration_or_refuse() {
    // The same test the availability route reports, made first so that the refusal can tell the
    // visitor what to do.
    if (!demonstration_is_paid()) {
        throw http::HttpError(
            400, "The demonstrations call a language model, which your own provider key "
                 "pays for. Save a key in Settings first, then come back.");
    }
    pay_for_demonstration();
}

namespace {

struct Availability {
    /// Whether a payer would be found for the demonstrations' model calls.
    bool paid = false;
    /// Whether every sample graph is in the data directory.
    bool samples = false;
    /// What makes the samples that are missing.
    std::string seeding_command;
};
VELMORA_RECORD(Availability, paid, samples, seeding_command)

Availability demo_availability() {
    // Reports without arranging payment, so asking has no effect on who pays.
    return {.paid = demonstration_is_paid(),
            .samples = demo_graphs::samples_present(settings::data_directory()),
            .seeding_command = demo_graphs::seeding_command()};
}

}  // namespace

void add_routes(http::Router& router) {
    router.get("/demo/availability", demo_availability);
    add_session_routes(router);
    add_collective_routes(router);
    add_rights_routes(router);
}

}  // namespace velmora::web::demos
