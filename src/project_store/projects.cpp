/*
 * Registers a project, its participants and its options, and reads and updates them. Registration
 * treats the name as the key: it looks the name up and creates a record only when there is none,
 * under one hold of the lock, because the project table's primary key is the id and does not stop
 * a second record of the same name. The updates match existing records and create none, so an
 * unknown id or name passes without an error.
 */
#include "project_store/projects.hpp"

#include "project_store/schema.hpp"
#include "support/crypto.hpp"

namespace velmora::project_store {
namespace {

// The name counts within one project and one kind, so the same name in two projects gives two
// records. When the name is found, `details` is dropped and the stored values stay.
void register_once(const ProjectDriver& store, const RecordKind& kind, std::string_view project_id,
                   std::string_view name, database::Parameters details) {
    const auto held = store.lock();
    // A label cannot be a query parameter, so the table's name is formatted into the text, while
    // the name and the project's id are passed as parameters.
    const auto lookup = fmt::format(
        "MATCH (r:{}) WHERE r.name = $n AND r.project_id = $pid RETURN r.id LIMIT 1", kind.table);
    if (store.exists(lookup, {{"n", name}, {"pid", project_id}})) return;
    details.set("name", name);
    add_record(store, kind, project_id, std::move(details));
}

}  // namespace

std::string upsert_project(const ProjectDriver& store, std::string_view name,
                           std::string_view description) {
    const auto held = store.lock();
    // Registering "A" with description "x" and then with "y" returns the same id, and the
    // description stays "x"; `set_project_description` is the way to change it.
    if (auto existing = find_project_id(store, name)) return *existing;
    auto id = crypto::uuid4();
    // Written directly and not through `add_record`, which would add a `project_id` and a link
    // from a project; this record is the one such links start from.
    store.execute("CREATE (:ZeqProject {id: $id, name: $n, description: $d, created_at: $ts, "
                  "status: 'ACTIVE'})",
                  {{"id", id}, {"n", name}, {"d", description}, {"ts", now()}});
    return id;
}

std::optional<std::string> find_project_id(const ProjectDriver& store, std::string_view name) {
    return store.query_one<std::string>(
        "MATCH (p:ZeqProject) WHERE p.name = $n RETURN p.id AS id LIMIT 1", {{"n", name}});
}

std::optional<std::string> first_project_id(const ProjectDriver& store) {
    // Nothing sorts the records, so with several projects in the file the database decides which
    // one this is.
    return store.query_one<std::string>("MATCH (p:ZeqProject) RETURN p.id AS id LIMIT 1");
}

std::vector<ProjectRecord> list_projects(const ProjectDriver& store) {
    return store.query<ProjectRecord>(
        "MATCH (p:ZeqProject) RETURN p.id AS id, p.name AS name, p.status AS status, "
        "p.created_at AS created_at");
}

std::string get_project_description(const ProjectDriver& store, std::string_view project_id) {
    const auto description = store.query_one<std::string>(
        "MATCH (p:ZeqProject) WHERE p.id = $pid RETURN p.description", {{"pid", project_id}});
    // An id that names no project gives the same empty text as a project without a description.
    return description.value_or("");
}

void set_project_description(const ProjectDriver& store, std::string_view project_id,
                             std::string_view description) {
    store.execute("MATCH (p:ZeqProject) WHERE p.id = $pid SET p.description = $d",
                  {{"pid", project_id}, {"d", description}});
}

void upsert_participant(const ProjectDriver& store, std::string_view project_id,
                        std::string_view name, std::string_view db_path, std::string_view role) {
    register_once(store, PARTICIPANT, project_id, name, {{"db_path", db_path}, {"role", role}});
}

std::vector<Participant> load_participants(const ProjectDriver& store,
                                           std::string_view project_id) {
    return store.query<Participant>("MATCH (p:ZeqParticipant) WHERE p.project_id = $pid "
                                    "RETURN p.id, p.name, p.db_path, p.role, p.furthers_json",
                                    {{"pid", project_id}});
}

std::vector<std::string> participant_names(const ProjectDriver& store,
                                           std::string_view project_id) {
    return store.query<std::string>(
        "MATCH (p:ZeqParticipant) WHERE p.project_id = $pid RETURN p.name AS name",
        {{"pid", project_id}});
}

void save_participant_furthers(const ProjectDriver& store, std::string_view project_id,
                               std::string_view participant_name,
                               const physics::ProjectPaths& furthers) {
    // Matched by project and name, so a namesake in another project is left alone. The summary is
    // stored as JSON text, which `load_participants` hands back without decoding it.
    store.execute("MATCH (p:ZeqParticipant) WHERE p.project_id = $pid AND p.name = $n "
                  "SET p.furthers_json = $furthers, p.artifact_submitted_at = $ts",
                  {{"pid", project_id},
                   {"n", participant_name},
                   {"furthers", json::dump(json::encode(furthers))},
                   {"ts", now()}});
}

void upsert_option(const ProjectDriver& store, std::string_view project_id, std::string_view name,
                   std::string_view description) {
    register_once(store, OPTION, project_id, name, {{"description", description}});
}

}  // namespace velmora::project_store
