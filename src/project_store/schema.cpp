#include "project_store/schema.hpp"

#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::project_store {
namespace {

constexpr std::array RECORD_KINDS{PARTICIPANT,  OPTION,      ASSESSMENT,       DECISION,
                                  CONTESTATION, PROJECT_END, END_CONTESTATION, END_REVIEW};

constexpr std::array MIGRATIONS{
    "ALTER TABLE ZeqParticipant ADD furthers_json STRING DEFAULT ''",
    "ALTER TABLE ZeqParticipant ADD artifact_submitted_at STRING DEFAULT ''",
};

std::vector<std::string> definitions() {
    std::vector<std::string> statements{
        "CREATE NODE TABLE IF NOT EXISTS ZeqProject(id STRING, name STRING, description STRING, "
        "created_at STRING, status STRING, PRIMARY KEY(id))"};
    for (const auto& kind : RECORD_KINDS) {
        statements.push_back(fmt::format(
            "CREATE NODE TABLE IF NOT EXISTS {}(id STRING, project_id STRING, {}, PRIMARY KEY(id))",
            kind.table, kind.columns));
    }
    for (const auto& kind : RECORD_KINDS) {
        statements.push_back(fmt::format("CREATE REL TABLE IF NOT EXISTS {}(FROM ZeqProject TO {})",
                                         kind.link, kind.table));
    }
    lists::append(statements, MIGRATIONS);
    return statements;
}

}  // namespace

void initialize_project_schema(const database::Database& store) {
    bool whole = true;
    for (const auto& statement : definitions()) {
        const auto define = [&] { store.define(statement); };
        if (!attempt_aloud("[project_store schema] WARNING: ", define)) whole = false;
    }
    if (!whole) throw IncompleteSchema("The project's tables are incomplete.");
}

std::string add_record(const database::Database& store, const RecordKind& kind,
                       std::string_view project_id, database::Parameters values) {
    auto id = crypto::uuid4();
    values.set("id", id);
    values.set("project_id", project_id);
    const auto properties = text::join(
        values, ", ", [](const auto& value) { return fmt::format("{0}: ${0}", value.first); });
    store.transaction([&] {
        store.execute(fmt::format("CREATE (:{} {{{}}})", kind.table, properties), values);
        store.execute(
            fmt::format("MATCH (proj:ZeqProject), (r:{}) WHERE proj.id = $pid AND r.id = $rid "
                        "CREATE (proj)-[:{}]->(r)",
                        kind.table, kind.link),
            {{"pid", project_id}, {"rid", id}});
    });
    return id;
}

std::string now() {
    return clock::iso_utc(clock::now());
}

}  // namespace velmora::project_store
