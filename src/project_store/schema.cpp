/*
 * Brings a project database up to its schema and writes the records that belong to a project. The
 * schema step compares the catalog with the wanted tables and columns, runs only the missing
 * definitions, and reports by exception when some could not be made. Records rely on those tables:
 * each is a node of its kind, joined to its project by a link of that kind's own link table.
 */
#include "project_store/schema.hpp"

#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::project_store {
namespace {

// A kind needs its entry here to get its node table and its link table; `add_record` uses both.
constexpr std::array RECORD_KINDS{PARTICIPANT,  OPTION,      ASSESSMENT,       DECISION,
                                  CONTESTATION, PROJECT_END, END_CONTESTATION, END_REVIEW};

struct Migration {
    std::string_view table;
    std::string_view column;
    std::string_view definition;
};

// The default gives participants already stored an empty text in the new column.
constexpr std::array MIGRATIONS{
    Migration{"ZeqParticipant", "furthers_json",
              "ALTER TABLE ZeqParticipant ADD furthers_json STRING DEFAULT ''"},
    Migration{"ZeqParticipant", "artifact_submitted_at",
              "ALTER TABLE ZeqParticipant ADD artifact_submitted_at STRING DEFAULT ''"},
};

// `table` is the name looked up in the catalog, for node tables and link tables alike.
struct Definition {
    std::string table;
    std::string statement;
};

std::vector<Definition> tables() {
    std::vector<Definition> definitions{
        {"ZeqProject",
         "CREATE NODE TABLE IF NOT EXISTS ZeqProject(id STRING, name STRING, description STRING, "
         "created_at STRING, status STRING, PRIMARY KEY(id))"}};
    for (const auto& kind : RECORD_KINDS) {
        definitions.push_back(
            {std::string(kind.table),
             fmt::format("CREATE NODE TABLE IF NOT EXISTS {}(id STRING, project_id STRING, {}, "
                         "PRIMARY KEY(id))",
                         kind.table, kind.columns)});
    }
    // Link tables come after all the node tables, because a link's definition names the two tables
    // it joins and they must exist by then.
    for (const auto& kind : RECORD_KINDS) {
        definitions.push_back({std::string(kind.link),
                               fmt::format("CREATE REL TABLE IF NOT EXISTS {}(FROM ZeqProject "
                                           "TO {})",
                                           kind.link, kind.table)});
    }
    return definitions;
}

std::vector<std::string> names(const database::Database& store, const std::string& statement) {
    return store.query<std::string>(statement);
}

/// What a project lacks of its schema. It is read from the catalog, since sending a definition
/// that is in place already still writes to the file's log, and a reading would seem to have
/// written the project.
std::vector<std::string> definitions(const database::Database& store) {
    const auto present = names(store, "CALL show_tables() RETURN name");
    std::vector<std::string> missing;
    for (const auto& [table, statement] : tables()) {
        if (!lists::contains(present, table)) missing.push_back(statement);
    }
    for (const auto& migration : MIGRATIONS) {
        // A table that is not there yet is not asked for its columns; they count as missing, and
        // the migration lands behind the statement that creates the table. A file with no tables
        // thus gets 17 table definitions (the project, eight kinds, eight links) and then two
        // migrations.
        const auto columns =
            lists::contains(present, std::string(migration.table))
                ? names(store, fmt::format("CALL table_info('{}') RETURN name", migration.table))
                : std::vector<std::string>{};
        if (!lists::contains(columns, std::string(migration.column)))
            missing.emplace_back(migration.definition);
    }
    return missing;
}

}  // namespace

void initialize_project_schema(const database::Database& store) {
    constexpr std::string_view WARNING = "[project_store schema] WARNING: ";
    const auto missing = attempt_aloud(WARNING, [&] { return definitions(store); });
    // No value means that the catalog could not be read. An empty list is different: nothing is
    // missing, and the function returns without writing.
    if (!missing) throw IncompleteSchema("The project's tables cannot be read.");
    bool whole = true;
    for (const auto& statement : *missing) {
        const auto define = [&] { store.define(statement); };
        // A failed statement does not stop the rest, so as many tables as possible exist before
        // the exception. `ProjectDriver` relies on this when it catches `IncompleteSchema` and
        // opens the file with what it has.
        if (!attempt_aloud(WARNING, define)) whole = false;
    }
    if (!whole) throw IncompleteSchema("The project's tables are incomplete.");
}

std::string add_record(const database::Database& store, const RecordKind& kind,
                       std::string_view project_id, database::Parameters values) {
    auto id = crypto::uuid4();
    values.set("id", id);
    values.set("project_id", project_id);
    // Each name serves as both column and parameter, so `name` becomes `name: $name`. Names go
    // into the query text as they are and must be columns of the kind's table; the values travel
    // as parameters.
    const auto properties = text::join(
        values, ", ", [](const auto& value) { return fmt::format("{0}: ${0}", value.first); });
    // One transaction, so that a failure while linking does not leave a record without its
    // project. The link is made only if the project exists, since the match finds no pair
    // otherwise.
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
    // Queries sort stored times as text, so the format has to stay the same from one record to the
    // next.
    return clock::iso_utc(clock::now());
}

}  // namespace velmora::project_store
