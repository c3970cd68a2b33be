/*
 * Brings a graph file up to the tables, columns and joined pairs listed in TABLES and ADDITIONS.
 * `init_schema` asks a `Catalog` what the file holds, creates the tables it lacks, and then alters
 * tables for each addition it lacks. The order matters twice: node tables stand in TABLES before
 * the relationship tables that name them, and additions need their table to exist. Existing
 * columns are compared by name alone, so a changed type or default does not reach a file that has
 * the column.
 */
#include "graph_store/schema.hpp"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.hpp"
#include "support/result.hpp"

namespace velmora::graph_store {
namespace {

// Existing files never see a change made here, so a new column belongs at the end of ADDITIONS.
// The query language reserves "description" and "desc", hence `desc_text`.
constexpr std::string_view TABLES[] = {
    "CREATE NODE TABLE BasalEnd(id STRING PRIMARY KEY, name STRING, tier INT64, weight DOUBLE, "
    "structural_weight DOUBLE, strain DOUBLE, integrity DOUBLE, vitality DOUBLE, "
    "is_universal BOOLEAN, created_at INT64, last_sync INT64)",

    "CREATE NODE TABLE Project(id STRING PRIMARY KEY, name STRING, desc_text STRING, "
    "contributor STRING, status STRING, weight DOUBLE, weekly_hrs DOUBLE, patch BOOLEAN, "
    "seen BOOLEAN, created_at INT64, updated_at INT64, completed_at INT64, tasks_json STRING, "
    "blockers_json STRING, concern BOOLEAN, category STRING, embedding STRING, "
    "attestation_status STRING, attributed_by STRING, blocked_at INT64)",

    "CREATE NODE TABLE PersonalEnd(id STRING PRIMARY KEY, name STRING, desc_text STRING, "
    "category STRING, integrity DOUBLE, vitality DOUBLE, created_at INT64, "
    "attestation_status STRING, attributed_by STRING)",

    "CREATE NODE TABLE Person(id STRING PRIMARY KEY, name STRING, bandwidth_weekly_hrs DOUBLE, "
    "created_at INT64)",

    "CREATE NODE TABLE Contributor(id STRING PRIMARY KEY, name STRING, "
    "bandwidth_weekly_hrs DOUBLE, is_public_authority BOOLEAN, created_at INT64)",

    "CREATE NODE TABLE Threat(id STRING PRIMARY KEY, name STRING, type STRING, "
    "contributor STRING, rationale STRING, created_at INT64)",

    "CREATE NODE TABLE Entity(id STRING PRIMARY KEY, name STRING, type STRING, "
    "contributor STRING, rationale STRING, created_at INT64)",

    "CREATE NODE TABLE Resource(id STRING PRIMARY KEY, desc_text STRING, created_at INT64)",

    "CREATE NODE TABLE ManifoldPoint(id STRING PRIMARY KEY, timestamp_ms INT64, depth INT64, "
    "formal_maxim STRING, input_text STRING, response_text STRING, ie_score DOUBLE, "
    "verdict STRING, impact_vector STRING, predictive_delta DOUBLE, peak_strain DOUBLE, "
    "category STRING)",

    "CREATE NODE TABLE MetabolicPulse(id STRING PRIMARY KEY, timestamp_ms INT64, "
    "ie_score DOUBLE, verdict STRING, node_count INT64, pillar_strain STRING, "
    "maxim_text STRING, contributor STRING, attributed_end_ids STRING, invalidated BOOLEAN, "
    "impact_vector STRING)",

    "CREATE NODE TABLE PatternDigest(id STRING PRIMARY KEY, content STRING, updated_at INT64)",

    "CREATE NODE TABLE Notification(id STRING PRIMARY KEY, recipient STRING, sender STRING, "
    "type STRING, message STRING, maxim_text STRING, verdict STRING, pulse_id STRING, "
    "attributed_end_id STRING, timestamp_ms INT64, seen BOOLEAN)",

    "CREATE NODE TABLE GroupBrief(id STRING PRIMARY KEY, content STRING, contributors STRING, "
    "updated_at INT64)",

    "CREATE NODE TABLE Precedent(id STRING PRIMARY KEY, maxim STRING, source_id STRING, "
    "created_at INT64)",

    "CREATE NODE TABLE Insight(id STRING PRIMARY KEY, magnitude DOUBLE, created_at INT64)",

    "CREATE NODE TABLE ManifoldForecast(id STRING PRIMARY KEY, timestamp_ms INT64, "
    "verdict_context STRING, fiedler_val DOUBLE, bisection_risk STRING, fault_line_a STRING, "
    "fault_line_b STRING, pca_axis STRING, pc1_variance DOUBLE, veto_count INT64, "
    "velmora_mode STRING)",

    "CREATE NODE TABLE MediationSession(id STRING PRIMARY KEY, stakeholder_a STRING, "
    "stakeholder_b STRING, maxim_a_id STRING, maxim_b_id STRING, maxim_a_text STRING, "
    "maxim_b_text STRING, current_candidate STRING, pending_response_from STRING, round INT64, "
    "status STRING, conflict_domain STRING, rejection_reason_a STRING, "
    "rejection_reason_b STRING, created_at INT64, updated_at INT64, phase STRING, "
    "participants STRING, phase_confirmations STRING, ratifications STRING, "
    "intake_report STRING, intake_objections STRING, party_brief_a STRING, "
    "party_brief_b STRING, case_summary STRING, dialogue_history STRING, reframe STRING, "
    "agreed_maxim STRING, ci_verdict STRING, ci_ie_score DOUBLE, rights_iis_found BOOLEAN, "
    "rights_affected_agents STRING, argument_audit STRING, ks_fractions STRING, "
    "transport_mode STRING)",

    "CREATE NODE TABLE AffectedParty(id STRING PRIMARY KEY, name STRING, party_type STRING, "
    "desc_text STRING, context_id STRING, created_at INT64)",

    "CREATE NODE TABLE RatifiedLaw(id STRING PRIMARY KEY, content STRING, proposer_id STRING, "
    "context_id STRING, ratified_at INT64)",

    "CREATE NODE TABLE DeliberationContext(id STRING PRIMARY KEY, problem_statement STRING, "
    "state STRING, velmora_mode STRING, created_at INT64, closed_at INT64)",

    "CREATE NODE TABLE Decision(id STRING PRIMARY KEY, chosen_option_text STRING, "
    "rationale STRING, context_id STRING, decided_at INT64)",

    "CREATE REL TABLE GROUP FURTHERS(FROM Project TO BasalEnd, FROM BasalEnd TO BasalEnd, "
    "FROM Project TO PersonalEnd, FROM PersonalEnd TO BasalEnd, weight DOUBLE, "
    "created_at INT64)",

    "CREATE REL TABLE GROUP HINDERS(FROM Project TO Project, FROM Project TO Threat, "
    "FROM Threat TO Project, FROM Project TO Entity, FROM Entity TO Project, "
    "FROM Entity TO BasalEnd, FROM Project TO BasalEnd, FROM Project TO PersonalEnd, "
    "weight DOUBLE, created_at INT64)",

    "CREATE REL TABLE GROUP TENSION(FROM Project TO BasalEnd, FROM BasalEnd TO BasalEnd, "
    "weight DOUBLE, vector DOUBLE, load DOUBLE, type STRING, created_at INT64)",

    "CREATE REL TABLE RESONATES_WITH(FROM BasalEnd TO BasalEnd, weight DOUBLE, type STRING, "
    "load DOUBLE, created_at INT64)",

    "CREATE REL TABLE GROUP TENSION_WITH(FROM Project TO Insight, FROM Insight TO Project, "
    "weight DOUBLE)",

    "CREATE REL TABLE GROUP TRACE(FROM Person TO ManifoldPoint, "
    "FROM Contributor TO ManifoldPoint)",

    "CREATE REL TABLE EVOLVES_INTO(FROM ManifoldPoint TO ManifoldPoint)",

    "CREATE REL TABLE CHRONOS(FROM MetabolicPulse TO MetabolicPulse)",

    "CREATE REL TABLE GROUP RELEVANT_TO(FROM Project TO BasalEnd, FROM Entity TO BasalEnd, "
    "weight DOUBLE)",

    "CREATE REL TABLE GROUP STRAINS(FROM Project TO BasalEnd, weight DOUBLE)",

    "CREATE REL TABLE GROUP ANCHORS_TO(FROM Project TO BasalEnd, FROM Threat TO BasalEnd, "
    "FROM Entity TO BasalEnd, weight DOUBLE)",

    "CREATE REL TABLE ALLOCATED_TO(FROM Contributor TO Project, weight DOUBLE)",

    "CREATE REL TABLE GROUP TENSILE_BOND(FROM Entity TO BasalEnd, FROM Threat TO BasalEnd, "
    "weight DOUBLE)",

    "CREATE REL TABLE HINDERED_BY(FROM BasalEnd TO Project, session_id STRING, weight DOUBLE)",

    "CREATE REL TABLE CONTAINS(FROM Project TO Project, created_at INT64)",

    "CREATE REL TABLE GROUP CONSTRAINS(FROM RatifiedLaw TO Project, "
    "FROM RatifiedLaw TO PersonalEnd, created_at INT64)",

    "CREATE REL TABLE CONSIDERS(FROM DeliberationContext TO ManifoldPoint, verdict STRING, "
    "created_at INT64)",

    "CREATE REL TABLE CHOOSES(FROM DeliberationContext TO Decision, created_at INT64)",

    "CREATE REL TABLE DERIVED_FROM(FROM Project TO Project, law_id STRING, created_at INT64)",
};

// One thing to add to one table. The entries are handled in their order, each on its own, so a
// table may have many.
struct Addition {
    std::string_view table;
    // Either a whole column definition, as "blocked_at INT64 DEFAULT 0", or a pair of tables to
    // join, as "FROM Project TO PersonalEnd". The text is used twice: `Catalog::has` takes from it
    // what to look for, and `init_schema` puts all of it after ADD.
    std::string_view column_or_pair;
};

// What older files lack. Where TABLES has the column too, a new file's column has no default.
constexpr Addition ADDITIONS[] = {
    {"FURTHERS", "FROM Project TO PersonalEnd"},
    {"FURTHERS", "FROM PersonalEnd TO BasalEnd"},
    {"FURTHERS", "FROM AffectedParty TO BasalEnd"},
    {"FURTHERS", "FROM AffectedParty TO PersonalEnd"},
    {"HINDERS", "FROM Project TO BasalEnd"},
    {"HINDERS", "FROM Project TO PersonalEnd"},
    {"HINDERS", "FROM AffectedParty TO BasalEnd"},
    {"HINDERS", "FROM RatifiedLaw TO Project"},
    {"HINDERS", "FROM RatifiedLaw TO PersonalEnd"},
    {"Project", "attestation_status STRING DEFAULT 'confirmed'"},
    {"Project", "attributed_by STRING DEFAULT ''"},
    {"Project", "blocked_at INT64 DEFAULT 0"},
    {"PersonalEnd", "integrity DOUBLE DEFAULT 1.0"},
    {"PersonalEnd", "vitality DOUBLE DEFAULT 1.0"},
    {"PersonalEnd", "attestation_status STRING DEFAULT 'confirmed'"},
    {"PersonalEnd", "attributed_by STRING DEFAULT ''"},
    {"MetabolicPulse", "pillar_strain STRING DEFAULT '{}'"},
    {"MetabolicPulse", "maxim_text STRING DEFAULT ''"},
    {"MetabolicPulse", "contributor STRING DEFAULT ''"},
    {"MetabolicPulse", "attributed_end_ids STRING DEFAULT '[]'"},
    {"MetabolicPulse", "invalidated BOOLEAN DEFAULT false"},
    {"MetabolicPulse", "impact_vector STRING DEFAULT '[]'"},
    {"MetabolicPulse", "iis_found BOOLEAN DEFAULT false"},
    {"MetabolicPulse", "argument_audit STRING DEFAULT ''"},
    {"MediationSession", "phase STRING"},
    {"MediationSession", "participants STRING"},
    {"MediationSession", "phase_confirmations STRING"},
    {"MediationSession", "ratifications STRING"},
    {"MediationSession", "intake_report STRING"},
    {"MediationSession", "intake_objections STRING"},
    {"MediationSession", "party_brief_a STRING"},
    {"MediationSession", "party_brief_b STRING"},
    {"MediationSession", "case_summary STRING"},
    {"MediationSession", "dialogue_history STRING"},
    {"MediationSession", "reframe STRING"},
    {"MediationSession", "agreed_maxim STRING"},
    {"MediationSession", "ci_verdict STRING"},
    {"MediationSession", "ci_ie_score DOUBLE"},
    {"MediationSession", "rights_iis_found BOOLEAN"},
    {"MediationSession", "rights_affected_agents STRING"},
    {"MediationSession", "argument_audit STRING"},
    {"MediationSession", "ks_fractions STRING"},
    {"MediationSession", "rights_unverified_parties STRING"},
    {"MediationSession", "transport_mode STRING DEFAULT 'SYNC'"},
    {"Project", "seen BOOLEAN DEFAULT false"},
    {"Project", "completed_at INT64 DEFAULT 0"},
    {"Project", "tasks_json STRING DEFAULT ''"},
    {"Project", "blockers_json STRING DEFAULT ''"},
    {"Project", "concern BOOLEAN DEFAULT false"},
    {"Project", "category STRING DEFAULT ''"},
    {"Project", "embedding STRING DEFAULT ''"},
    {"Contributor", "is_public_authority BOOLEAN DEFAULT false"},
    {"Threat", "rationale STRING DEFAULT ''"},
    {"Entity", "rationale STRING DEFAULT ''"},
    {"BasalEnd", "label STRING DEFAULT ''"},
    {"BasalEnd", "embedding STRING DEFAULT ''"},
    {"BasalEnd", "ie_score DOUBLE DEFAULT 0.0"},
    {"ManifoldPoint", "predictive_delta DOUBLE DEFAULT 0.0"},
    {"ManifoldPoint", "peak_strain DOUBLE DEFAULT 0.0"},
    {"ManifoldPoint", "category STRING DEFAULT ''"},
    {"ManifoldPoint", "contributor STRING DEFAULT ''"},
    {"ManifoldPoint", "perspectival_ie DOUBLE DEFAULT 0.0"},
    {"ManifoldPoint", "perspectival_breakdown STRING DEFAULT ''"},
    {"ManifoldPoint", "maxim STRING DEFAULT ''"},
    {"ManifoldPoint", "status STRING DEFAULT ''"},
    {"ManifoldPoint", "ci_analysis STRING DEFAULT ''"},
    {"ManifoldPoint", "counsel_text STRING DEFAULT ''"},
    {"ManifoldPoint", "graph_hash STRING DEFAULT ''"},
    {"ManifoldPoint", "dialogue_excerpt STRING DEFAULT ''"},
    {"ManifoldPoint", "impact_detail STRING DEFAULT ''"},
    {"ManifoldPoint", "distress_detail STRING DEFAULT ''"},
    {"ManifoldPoint", "verdict_trigger STRING DEFAULT ''"},
    {"ManifoldPoint", "thresholds_json STRING DEFAULT ''"},
    {"ManifoldPoint", "rights_detail STRING DEFAULT ''"},
    {"ManifoldPoint", "oic_detail STRING DEFAULT ''"},
    {"ManifoldPoint", "is_ratified BOOLEAN DEFAULT false"},
    {"ManifoldPoint", "ratified_at INT64 DEFAULT 0"},
    {"ManifoldPoint", "deliberation_context_id STRING DEFAULT ''"},
    {"Project", "law_id STRING DEFAULT ''"},
    {"Project", "derived_from_id STRING DEFAULT ''"},
    {"MetabolicPulse", "owned BOOLEAN DEFAULT false"},
    {"DeliberationContext", "announced_at INT64 DEFAULT 0"},
    {"DeliberationContext", "cutoff_at INT64 DEFAULT 0"},
    {"DeliberationContext", "revealed_at INT64 DEFAULT 0"},
    {"Project", "last_confirmed_at INT64 DEFAULT 0"},
    {"Project", "released_at INT64 DEFAULT 0"},
};

/// The name that a CREATE of TABLES defines.
std::string_view defined_table(std::string_view definition) {
    // The 7 is the length of " TABLE " with both spaces: "CREATE NODE TABLE Project(id ..." leaves
    // "Project(id ...". Every definition must contain that text, for otherwise `find` gives npos,
    // the sum wraps round to 6 and the name comes out wrong.
    auto rest = definition.substr(definition.find(" TABLE ") + 7);
    // "GROUP FURTHERS(FROM ..." becomes "FURTHERS(FROM ...", so that the name is found in either
    // form of a relationship table. The 6 counts the space after GROUP.
    if (rest.starts_with("GROUP ")) rest.remove_prefix(6);
    // The name ends at the first bracket. A space before that bracket would become part of the
    // name, which would then match no stored table, and the CREATE would be sent at every opening.
    return rest.substr(0, rest.find('('));
}

/// What a file holds already, read as it is needed. An existing file's schema is checked whenever
/// the process opens it, and sending each definition only to have it refused took the engine about
/// as long as opening the file. Whatever cannot be read counts as missing, so that its definition
/// is sent as before.
class Catalog {
public:
    // Keeps a reference to the graph for the later readings, so the graph must outlive the
    // catalog.
    explicit Catalog(const database::Database& graph) : graph_(graph) {
        // Read at once, because `init_schema` asks about every table anyway. Should this reading
        // fail, the set stays empty and every CREATE is sent.
        for (auto& name : names("CALL show_tables() RETURN name")) tables_.insert(std::move(name));
    }

    // Tells how things stood when the catalog was made; tables created since then are not in the
    // set.
    bool has_table(std::string_view table) const { return tables_.contains(table); }

    /// Whether the table has the column, or the pair "FROM a TO b", that an addition names.
    bool has(std::string_view table, std::string_view addition) {
        // The leading FROM and its space are all that tells a pair from a column, so a pair must
        // be written in capitals exactly like this.
        if (addition.starts_with("FROM ")) {
            // The query builds each stored pair in the very wording of ADDITIONS, such as "FROM
            // Project TO BasalEnd", so that equality of text is enough. An addition with other
            // spacing or another case would seem missing each time. The backticks are needed
            // because those column names contain spaces.
            return contains(pairs_, table, addition, [&] {
                return names(fmt::format("CALL show_connection('{}') RETURN 'FROM ' + "
                                         "`source table name` + ' TO ' + `destination table name`",
                                         table));
            });
        }
        // Only the first word counts: "blocked_at INT64 DEFAULT 0" is looked up as "blocked_at".
        // An addition without a space would be looked up whole, as `substr` then runs to the end.
        return contains(columns_, table, addition.substr(0, addition.find(' ')), [&] {
            return names(fmt::format("CALL table_info('{}') RETURN name", table));
        });
    }

private:
    using Known = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

    std::vector<std::string> names(const std::string& statement) const {
        // Errors end here as an empty list, which the callers cannot tell from a table that has
        // nothing. That costs only some needless definitions, whereas an error passed on would
        // stop the schema check altogether.
        return attempt([&] { return graph_.query<std::string>(statement); })
            .value_or(std::vector<std::string>{});
    }

    // The one cache behind both columns and pairs. `read` is called only when the table is not yet
    // in `known`, so the many additions to ManifoldPoint cost a single query.
    template <class Read>
    static bool contains(Known& known, std::string_view table, std::string_view name, Read read) {
        auto found = known.find(table);
        // The entry is made even when the reading gave no names, so a reading that failed is not
        // repeated for the next addition to the same table. It is not refreshed after an ALTER
        // either: within one run each addition is judged by what the table had when first asked
        // about.
        if (found == known.end()) {
            const auto read_names = read();
            // `emplace` gives an iterator and a flag; the iterator points at the new entry, so the
            // lookup below serves both the cached and the fresh case.
            found = known
                        .emplace(table, std::set<std::string, std::less<>>(read_names.begin(),
                                                                           read_names.end()))
                        .first;
        }
        // The sets and maps compare with `std::less<>`, which lets a `string_view` be looked up
        // without building a string for it.
        return found->second.contains(name);
    }

    const database::Database& graph_;
    std::set<std::string, std::less<>> tables_;
    // The names of the columns, by table. A table without an entry has not been asked about yet,
    // while an empty set means that nothing could be read.
    Known columns_;
    // The joined pairs as "FROM a TO b", by relationship table. Kept apart from the columns: both
    // are keyed by the table's name, so in a single map the first reading of a table would wrongly
    // stand for the other kind too.
    Known pairs_;
};

}  // namespace

// Can be repeated on any file, since each run adds only what is still missing; one that stopped
// halfway is carried on by the next. On a new file the first loop creates every table, and the
// second adds what TABLES does not have, such as `last_confirmed_at` of Project, while
// `blocked_at` is found and skipped.
void init_schema(const database::Database& graph) {
    // Made afresh for each call, as its answers do not follow later changes.
    Catalog catalog(graph);
    // Keeps the order of TABLES: a relationship table can be created only once the node tables
    // that it joins exist.
    for (const auto table : TABLES) {
        if (!catalog.has_table(defined_table(table))) graph.define(table);
    }
    // Must follow the loop above. The catalog reads columns and pairs only from here on, when new
    // tables are in place; read any earlier, the columns of a new file would all seem missing and
    // each addition would be sent.
    for (const auto& [table, addition] : ADDITIONS) {
        // Becomes, for example, "ALTER TABLE FURTHERS ADD FROM AffectedParty TO BasalEnd". That
        // pair is not in TABLES, so new files get it from here as well, and it needs the
        // AffectedParty table from the first loop.
        if (!catalog.has(table, addition))
            graph.define(fmt::format("ALTER TABLE {} ADD {}", table, addition));
    }
    // Reached only when no definition has thrown, so the line appears once both loops are through,
    // also when there was nothing to add.
    console::line("[LADYBUG]: Schema ready — {}", graph.path().string());
}

}  // namespace velmora::graph_store
