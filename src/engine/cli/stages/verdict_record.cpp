/*
 * Gathers what is known about a judged maxim into one record and has it stored together with the
 * verdict and its pulse. The test supplies the scores and findings, the turn the message and the
 * argument audit, and the session the transcript, category and contributor. Nested details are
 * written as JSON text and long passages are cut to fixed lengths. The caller learns from the
 * result whether everything was stored, except that a failed pulse is thrown as a database error.
 */
#include "engine/cli/stages/verdict_record.hpp"

#include "database/error.hpp"
#include "engine/manifold/pulse.hpp"
#include "physics/incoherence.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using orchestrator::MaximTest;

// Keeps letters outside ASCII as they are instead of escaping them, for the details that carry
// free text.
constexpr json::Style READABLE{.ascii = false};

// Pairs a limit with its name, so that the trigger and the stored thresholds call it the same.
struct Limit {
    std::string_view name;
    double value;
};

constexpr Limit IE_VETO{"IE_VETO_LIMIT", physics::IE_VETO_LIMIT};
constexpr Limit IE_SOFT{"IE_SOFT_LIMIT", physics::IE_SOFT_LIMIT};
constexpr Limit DELTA{"DELTA_CRIT", physics::DELTA_CRIT};
constexpr Limit PEAK_STRAIN{"PEAK_STRAIN_MAX", physics::PEAK_STRAIN_MAX};

std::string exceeded(const Limit& limit, double score) {
    return fmt::format("{} ({:.4f} > {})", limit.name, score, numbers::shortest(limit.value));
}

std::string trigger_of(const MaximTest& test) {
    // A rights result takes precedence: the trigger is then described from it alone, and the
    // scores below are not read.
    if (test.rights) {
        const auto iis = is_refusal(test.verdict)
                             ? fmt::format("IIS: {}, ", json::literal(test.rights->iis_found))
                             : "";
        return fmt::format("{} ({}δ={:.4f})", test.verdict, iis, test.rights->ks_delta);
    }
    // A soft fail without a rights result must carry an `ie_score`, since it is dereferenced
    // unchecked.
    if (test.verdict == Verdict::SoftFail) return exceeded(IE_SOFT, *test.ie_score);
    if (test.verdict != Verdict::HardVeto) return "NONE";
    // The first limit exceeded in this order is the one named, so a veto that breaks both the IE
    // and the strain limit is put down to IE. Both optional scores are read while the list is
    // built, so a hard veto needs them set even if the first one decides.
    for (const auto& [limit, score] : {std::pair{IE_VETO, *test.ie_score},
                                       {DELTA, *test.predictive_delta},
                                       {PEAK_STRAIN, test.turn.peak_strain}}) {
        if (score > limit.value) return exceeded(limit, score);
    }
    // No single score lies strictly above its limit; one that equals its limit does not count as
    // exceeding it.
    return "HARD_VETO (compound)";
}

// Stored with each record, so that an old verdict can still be read against the limits it was
// judged by after the constants change.
std::string thresholds() {
    Json limits;
    for (const auto& limit : {IE_VETO, IE_SOFT, DELTA, PEAK_STRAIN}) {
        limits[std::string(limit.name)] = limit.value;
    }
    return json::dump(limits);
}

std::string impact_detail(const physics::ImpactList& impacts) {
    auto detail = Json::array();
    for (const auto& rating : impacts) {
        detail.push_back({{"id", rating.id},
                          {"severity", to_word(rating.severity)},
                          {"impact", rating.impact},
                          {"reason", rating.reason.value_or("")}});
    }
    return json::dump(detail, READABLE);
}

// Keeps only the first ten conflicts, which bounds the size of the record.
std::string rights_detail(const physics::RightsResult& rights) {
    return json::dump({{"verdict", to_word(rights.verdict)},
                       {"rights_score", rights.rights_score},
                       {"max_conflict", 0.0},
                       {"conflicts", json::encode(lists::first(rights.conflicts, 10))},
                       {"ks_delta", rights.ks_delta}},
                      READABLE);
}

/// The six entries before the determination.
std::string dialogue_excerpt(const std::vector<std::string>& transcript) {
    // Takes seven entries and drops the newest, which is the determination itself. A transcript of
    // three gives two entries, but a single entry is kept so that the excerpt is not empty.
    auto entries = lists::last(transcript, 7);
    if (entries.size() > 1) entries.pop_back();
    return text::head(text::join(entries, "\n"), 2000);
}

graph_store::Properties properties_of(const Session& session, const Turn& turn,
                                      const MaximTest& test, const VerdictNotes& notes) {
    // The maxim and the verdict each appear under two keys, which have to stay in step. A test
    // without a rights result is recorded with the neutral one, so `rights_detail` has the same
    // shape in each record.
    return {
        {"depth", notes.depth},
        {"formal_maxim", test.formal_maxim},
        {"maxim", test.formal_maxim},
        {"input_text", text::head(turn.user_input, 500)},
        {"verdict", test.verdict},
        {"status", test.verdict},
        {"ie_score", test.ie_score},
        {"predictive_delta", test.predictive_delta},
        {"peak_strain", test.turn.peak_strain},
        {"category", session.dialogue.stored_data.human_category.value_or("Uncategorized")},
        {"impact_vector", json::dump(manifold::impact_list_to_vector(test.impact_list))},
        {"ci_analysis", text::head(test.finding, 3000)},
        {"counsel_text", text::head(notes.counsel, 3000)},
        {"dialogue_excerpt", dialogue_excerpt(session.context_buffer)},
        {"impact_detail", impact_detail(test.impact_list)},
        {"distress_detail", json::dump(json::encode(test.turn.distress_report()), READABLE)},
        {"verdict_trigger", trigger_of(test)},
        {"thresholds_json", thresholds()},
        {"rights_detail", rights_detail(test.rights.value_or(physics::neutral_rights_result()))},
        {"oic_detail", turn.argument_audit},
    };
}

}  // namespace

bool write_verdict_record(const Session& session, const Turn& turn, const MaximTest& test,
                          const VerdictNotes& notes) {
    orchestrator::ManifoldPoint record{.id = crypto::uuid4(),
                                       .properties = properties_of(session, turn, test, notes)};
    // Without a contributor tag the record keeps its default owner, and the `contributor` property
    // below follows whatever `owner_id` then holds.
    if (!session.contributor_tag.empty()) {
        record.owner_label = "Contributor";
        record.owner_id = session.contributor_tag;
    }
    record.properties.set("contributor", record.owner_id);

    const auto written = orchestrator::keep_verdict(
        session.driver, test, {.pulse = notes.pulse, .justification = record}, {.pulse = ""});
    // The pulse has no guard of its own at the terminal: its failure ends the turn.
    if (!written && written.error().write == orchestrator::VerdictWrite::Pulse) {
        throw database::Error(written.error().message);
    }
    // Other failed writes are only reported here and returned as false, so the turn can go on
    // without a stored record.
    if (written) {
        session.terminal.print("[MJR]: Verdict record {}... persisted.", record.id.substr(0, 8));
    } else {
        session.terminal.print("[MJR ERROR]: {}", written.error().message);
    }
    return written.ok();
}

}  // namespace velmora::engine::cli
