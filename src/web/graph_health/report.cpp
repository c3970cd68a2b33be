/*
 * Answers POST /report/generate with a written narrative and the record it was written from. The
 * handler first gathers the verdict, the measures and the additions of the track into a
 * ReportRecord, then has `report_data_of` turn that into typed data, and passes the data to the
 * narrative generator. Most database failures leave only their own part empty. A missing verdict
 * in verdict mode, a record that cannot be converted and a failed narrative each end the request.
 */
#include <array>
#include <filesystem>
#include <map>

#include "graph_store/coverage.hpp"
#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "web/core/access/sessions.hpp"
#include "web/graph_health/report_record.hpp"
#include "web/graph_health/routes.hpp"
#include "web/views/coverage.hpp"

namespace velmora::web::graph_health {
namespace {

using engine::Track;
using graph_store::PulseFilter;

constexpr std::size_t REPORTED_LOADS = 8;
constexpr std::int64_t REPORTED_PULSES = 5;

struct ReportRequest {
    std::string session_id;
    // Only the exact word "verdict" changes the course; any other text is handled as a snapshot,
    // yet returned to the client as it was sent.
    std::string mode = "snapshot";
    std::string concern;

    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(ReportRequest, session_id, mode, concern)

struct Report {
    std::string report;
    ReportRecord data;
};
VELMORA_RECORD(Report, report, data)

struct RebuiltRights {
    std::string verdict;
    bool iis_found = false;
    std::vector<std::string> affected_agents;
    double ks_delta = 0.0;
    Json ks_fractions = Json::object();
};
VELMORA_RECORD(RebuiltRights, verdict, iis_found, affected_agents, ks_delta, ks_fractions)

/// An organisation's latest rights test, as its pulse recorded it.
struct RebuiltVerdict {
    std::string verdict;
    // Stays absent when the pulse has no score, whereas `ks_delta` in the rights result becomes
    // 0.0 from the same gap.
    std::optional<double> ie_score;
    std::string formal_maxim;
    std::string contributor;
    std::optional<std::int64_t> timestamp_ms;
    Json org_slots = Json::object();
    RebuiltRights rights_result;
    std::string argument_audit;
};
VELMORA_RECORD(RebuiltVerdict, verdict, ie_score, formal_maxim, contributor, timestamp_ms,
               org_slots, rights_result, argument_audit)

RebuiltVerdict rebuilt_verdict(const PulseRow& pulse) {
    const auto verdict = pulse.verdict.value_or("");
    // Either sign is enough: a pulse without the flag still counts as blocking when its verdict is
    // the exclusion.
    const bool blocking = pulse.iis_found.value_or(false) || verdict == "STRUCTURAL_EXCLUSION";
    // One stored map serves two meanings. With {"a": 0.7, "b": 0.3}, a blocking pulse gives the
    // affected agents a and b and leaves the fractions empty; any other pulse gives the whole map
    // as fractions and names no agents. The numbers of a blocking pulse are dropped.
    auto strain = stored_strain(pulse.pillar_strain);
    RebuiltRights rights{
        .verdict = verdict, .iis_found = blocking, .ks_delta = pulse.ie_score.value_or(0.0)};
    if (blocking) {
        for (const auto& [agent, fraction] : strain.items())
            rights.affected_agents.push_back(agent);
    } else {
        rights.ks_fractions = std::move(strain);
    }
    return {.verdict = verdict,
            .ie_score = pulse.ie_score,
            .formal_maxim = pulse.maxim_text.value_or(""),
            .contributor = pulse.contributor.value_or(""),
            .timestamp_ms = pulse.timestamp_ms,
            .rights_result = std::move(rights),
            .argument_audit = pulse.argument_audit.value_or("")};
}

/// The verdict that a report in that mode is about, and where it was found; or a 400.
void take_last_verdict(ReportRecord& record, const KuzuDriver& driver, Track track,
                       const sessions::SettledVerdict& settled) {
    // Outside verdict mode the verdict stays an empty object and its source an empty text;
    // `report_data_of` relies on the former to skip decoding.
    if (record.mode != "verdict") return;
    record.verdict_source = "session";
    // The session's own verdict wins over the history, even if the graph has a newer pulse from
    // someone else.
    if (settled.last_verdict) {
        record.last_verdict = json::encode(*settled.last_verdict);
        return;
    }
    if (track == Track::Organization) {
        // A failed read is silent here and leads to the same 400 as a graph without any valid
        // verdict.
        const auto rows = recent_pulses(driver, PulseFilter::ValidVerdicts, 1);
        if (rows && !rows->empty()) {
            record.last_verdict = json::encode(rebuilt_verdict(rows->front()));
            record.verdict_source = "history";
            return;
        }
        throw HttpError(400, "No rights test on record for this graph yet. Run a proposal "
                             "through Discern first, or use mode=snapshot.");
    }
    throw HttpError(400, "No verdict on record for this session. Run a dialogue to verdict "
                         "first, or use mode=snapshot.");
}

std::vector<ReportedPulse> reported_history(const KuzuDriver& driver) {
    const auto rows = recent_pulses(driver, PulseFilter::Any, REPORTED_PULSES);
    return lists::map(rows.value_or(std::vector<PulseRow>{}), [](const PulseRow& row) {
        // Filled by position, so the order of these values must follow the members of
        // ReportedPulse.
        return ReportedPulse{row.timestamp_ms, numbers::round_to(row.ie_score.value_or(0.0), 4),
                             row.verdict.value_or("")};
    });
}

std::vector<engine::counsel::ProjectEntry> leaves_of(const KuzuDriver& driver) try {
    return lists::map(graph_store::leaves_by_name(driver), [](const graph_store::LeafText& leaf) {
        // A Leaf without a name goes by its id, so the lists made from these entries have
        // something to show for it.
        return engine::counsel::ProjectEntry{
            leaf.id, text::or_else(leaf.name.value_or(""), leaf.id), leaf.description.value_or("")};
    });
} catch (const database::Error&) {
    return {};
}

std::vector<std::string> unloaded_boughs(const KuzuDriver& driver,
                                         const std::vector<PillarLoad>& loading) try {
    return lists::filter(graph_store::all_boughs(driver), [&](const std::string& id) {
        return !id.empty() && !lists::contains(loading, id, &PillarLoad::id);
    });
} catch (const database::Error&) {
    return {};
}

/// The person's commitments, by name, around the weakest cut between them.
void add_individual_measures(ReportRecord& record, const KuzuDriver& driver) {
    const auto projects = leaves_of(driver);
    std::map<std::string, std::string> names;
    // `emplace` keeps the first name if an id should come twice.
    for (const auto& leaf : projects) names.emplace(leaf.id, leaf.name);
    const auto named = [&](const std::vector<std::string>& ids) {
        return lists::map(ids, [&](const std::string& id) {
            const auto found = names.find(id);
            // An id without a known Leaf stands for itself. When the Leaves could not be read the
            // map is empty, and both sides of the cut are listed by id.
            return found != names.end() ? found->second : id;
        });
    };
    record.projects = projects;
    record.zero_pillars = unloaded_boughs(driver, record.pillar_loading);
    // Assigned even without a partition, so the field is present as an empty list on this track
    // instead of being left out.
    record.fiedler_proj_a =
        record.fiedler ? named(record.fiedler->proj_side_a) : std::vector<std::string>{};
    record.fiedler_proj_b =
        record.fiedler ? named(record.fiedler->proj_side_b) : std::vector<std::string>{};
    const auto score = health_score(driver);
    record.health_score = score ? json::encode(*score) : Json::object();
}

/// For each participant, the Boughs under which they have declared anything.
void add_organisation_coverage(ReportRecord& record, const KuzuDriver& driver) {
    OrderedMap<std::string, std::vector<std::string>> summary;
    std::vector<std::string> participants;
    try {
        const auto coverage = views::org_coverage(driver);
        for (const auto& participant : coverage.participants) {
            // Indexing creates the entry before any row is looked at, so a participant who
            // declared nothing still appears, with an empty list. If a has 2 under X and 0 under
            // Y, and b has no cells, the summary is a: [X], b: [].
            auto& labels = summary[participant];
            for (const auto& row : coverage.matrix) {
                const auto* cell = row.cells.find(participant);
                if (cell && cell->count > 0) labels.push_back(row.label);
            }
        }
        // Set only once the summary is whole, so a database error leaves both empty and never a
        // summary without its participants.
        participants = coverage.participants;
    } catch (const database::Error&) {
        summary = {};
    }
    record.coverage_summary = std::move(summary);
    record.participants = std::move(participants);
}

ReportRecord report_record(const ReportRequest& req, const sessions::SessionIdentity& session,
                           const KuzuDriver& driver) {
    const auto track = session.track();
    // Read once, so that the verdict and the contested claims below come from the same moment even
    // if a turn settles in between.
    const auto settled = settled_verdict_of(session);
    ReportRecord record{
        .mode = req.mode,
        .velmora_mode = session.velmora_mode(),
        .contributor = text::or_else(session.contributor_tag, "individual"),
        .group = std::filesystem::path(session.active_db).stem().string(),
        .date = clock::format_local(clock::now(), "%Y-%m-%d"),
        .concern = text::trim(req.concern),
    };
    // Placed before the measures so that a request without a verdict gets its 400 before the graph
    // is measured.
    take_last_verdict(record, driver, track, settled);
    // Unlike the panel, the report does not fall back on a recorded pulse, so the two can show
    // different scores for one organisation.
    record.ie_score = standing_incoherence(driver, track);
    record.pillar_strain = computed_strain(driver, track);
    record.pillar_loading = loaded_pillars(driver);
    // The loads come heaviest first, so the cut drops the lightest: of twelve, the last four go.
    if (record.pillar_loading.size() > REPORTED_LOADS) record.pillar_loading.resize(REPORTED_LOADS);
    auto hinders = contributor_hinders(driver);
    record.hinders_total = hinders.total;
    record.hinders_pairs = std::move(hinders.pairs);
    // Must precede `add_individual_measures`, which names the two sides of the cut from the
    // record.
    record.fiedler = calculate_fiedler(driver);
    record.history = reported_history(driver);
    record.contested_claims = settled.contested_claims;
    if (session.velmora_mode() == engine::Track::Individual)
        add_individual_measures(record, driver);
    if (track == Track::Organization) add_organisation_coverage(record, driver);
    return record;
}

/// Does not wait for a turn under way; the session's payer pays for the narrative.
Report generate_report(const SessionGraph& graph, const ReportRequest& req) {
    auto record = report_record(req, *graph.session, graph.driver);
    // A verdict or score that cannot be converted ends the request here, before a narrative is
    // asked for.
    const auto data = http::unwrap(report_data_of(record));
    auto narrative = engine::counsel::generate_report_narrative(data);
    if (!narrative) {
        throw HttpError(500, "Report generation failed: " + narrative.error().message);
    }
    return {std::move(*narrative), std::move(record)};
}

}  // namespace

void add_report_routes(http::Router& router) {
    router.post("/report/generate", generate_report);
}

}  // namespace velmora::web::graph_health
