#include <filesystem>

#include "graph_store/manifold.hpp"
#include "graph_store/people.hpp"
#include "graph_store/upsert.hpp"
#include "settings/settings.hpp"
#include "support/attempt_aloud.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "web/account/routes.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"
#include "web/core/graphs/drivers.hpp"
#include "web/core/graphs/people.hpp"

namespace velmora::web::account {
namespace {

constexpr std::string_view PERSON_ID = "person_individual";

struct Config {
    bool single_user_mode = true;
};
VELMORA_RECORD(Config, single_user_mode)

struct SetupStatus {
    bool needs_setup = true;
    std::string name;
};
VELMORA_RECORD(SetupStatus, needs_setup, name)

struct UpdateNameRequest {
    std::string name;
    /// Pages send it, but the name always goes into the individual graph.
    std::string session_id;

    static constexpr std::array REQUIRED{"name"};
};
VELMORA_RECORD(UpdateNameRequest, name, session_id)

struct Named {
    bool ok = true;
    std::string name;
};
VELMORA_RECORD(Named, ok, name)

/// Made under a claim on its name, as every graph is, when the first page comes before any session.
KuzuDriver individual_graph() {
    return open_persons_graph(settings::current().kuzu_db_individual);
}

/// The owner of the verdict traces is a Person too, without a name or with an earlier one.
std::optional<std::string> stored_name(const KuzuDriver& driver) {
    return graph_store::person_name(driver, PERSON_ID);
}

void set_up(const KuzuDriver& driver, std::string_view name) {
    graph_store::initialize_manifold_schema_kuzu(driver);
    graph_store::upsert_node(driver, "Person", PERSON_ID, {{"name", name}});
}

void rename_everyone(const KuzuDriver& driver, std::string_view name) {
    if (!graph_store::has_person(driver)) return set_up(driver, name);
    graph_store::rename_people(driver, name);
}

std::string individual_graph_name() {
    return files::expand_home(settings::current().kuzu_db_individual).stem().string();
}

/// The name reaches the person's graph wherever a graph's name goes, so it passes the rule of
/// every graph's name, and must be neither another graph's nor another person's, nor drawn like
/// either.
std::string persons_name(std::string_view given) {
    const auto name =
        graph_name_of(given, {.field = "Name", .when_empty = "Name cannot be empty."});
    const auto own = individual_graph_name();
    if (name.text() != own && std::filesystem::exists(name.database())) {
        throw HttpError(409, fmt::format("'{}' is the name of another graph here: a person under "
                                         "it would be two. Choose another name.",
                                         name.text()));
    }
    require_new_graph_name(name, own);
    return text::trim(given);
}

Named store_name(const UpdateNameRequest& req, void (*write)(const KuzuDriver&, std::string_view)) {
    const auto name = persons_name(req.name);
    const auto driver = answering_failure(individual_graph);
    const auto written = attempt([&] {
        write(driver, name);
        record_person(individual_graph_name(), name);
    });
    if (!written) throw HttpError(500, written.error().message);
    return {.name = name};
}

Config get_config() {
    return {.single_user_mode = settings::current().single_user_mode};
}

/// Nothing, said on the console, for a graph that cannot be opened; a graph that another program
/// holds is answered as such.
std::optional<KuzuDriver> graph_for_status() {
    try {
        return individual_graph();
    } catch (const database::Error& failure) {
        console::line("[SETUP STATUS ERROR]: {}", failure.what());
        return std::nullopt;
    }
}

/// A graph that cannot be opened leads on to the setup, which then says what is wrong with it. One
/// that another program holds does not: the person has a graph, and only closing that program
/// lets them in.
SetupStatus get_user_setup_status() {
    const SetupStatus newcomer{.needs_setup = true, .name = settings::current().individual_name};
    const auto driver = graph_for_status();
    if (!driver) return newcomer;
    const auto name = attempt_aloud("[SETUP STATUS ERROR]: ", [&] {
        graph_store::seed_missing_manifold(*driver);
        return stored_name(*driver);
    });
    if (name && *name) return {.needs_setup = false, .name = **name};
    return newcomer;
}

Named complete_user_setup(const UpdateNameRequest& req) {
    return store_name(req, set_up);
}

Named update_user_name(const UpdateNameRequest& req) {
    return store_name(req, rename_everyone);
}

}  // namespace

void add_setup_routes(http::Router& router) {
    router.get("/config", get_config);
    router.get("/user/setup-status", get_user_setup_status);
    router.post("/user/setup", complete_user_setup);
    router.post("/user/name", update_user_name);
}

}  // namespace velmora::web::account
