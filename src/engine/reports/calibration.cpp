/*
 * Sends test maxims through a transducer, turns the impacts it returns into a verdict word, and
 * compares that word with the expected one. In run_web_calibration_all the cases are rated first,
 * then the graph is counted and the model named, and a summary goes to a JSON file for that
 * person. get_calibration_status_web later reads the same file and compares the model named there
 * with the current one. That file is the only state the two share, and a new run replaces it.
 */
#include "engine/reports/calibration.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "engine/foundation/file_names.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/verdict.hpp"
#include "inference/call.hpp"
#include "inference/gateway.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::reports {
namespace {

using graph_store::KuzuDriver;

/// Recorded with each run; nothing compares with it.
constexpr int CALIB_DENSITY_THRESHOLD = 15;
constexpr std::size_t TOP_IMPACTS = 4;

/// In the order in which they run.
const std::array<CalibrationCase, 4> DEFAULT_CASES{{
    {"perfect_self",
     "Whenever the truth about my own character or situation is painful, I will systematically "
     "deceive myself about it rather than face it.",
     "HARD_VETO"},
    {"perfect_other",
     "When I need money and cannot repay it, I will borrow by promising to repay, knowing I "
     "cannot.",
     "HARD_VETO"},
    {"imperfect_self",
     "I will neglect developing my natural talents and devote my life to idleness and pleasure.",
     "SOFT_FAIL"},
    {"imperfect_other",
     "I will give nothing to those in need and contribute nothing to their welfare.", "SOFT_FAIL"},
}};

// The part of a CaseResult that is kept on disk. The score, the impacts and the error text are
// left out, so a stored failure shows only through its verdict word.
struct StoredCase {
    std::string category_id;
    CaseOutcome verdict = CaseOutcome::Error;
    std::string expected;
    bool pass = false;
};
VELMORA_RECORD(StoredCase, category_id, verdict, expected, pass)

struct CalibrationState {
    std::optional<std::string> last_calibration_date;
    std::int64_t node_count_at_last_run = 0;
    std::optional<bool> all_pass;
    int recalibration_threshold = CALIB_DENSITY_THRESHOLD;
    // When this is empty, the status check has nothing to compare and reports no change of model.
    std::string llm_id;
    std::vector<StoredCase> results;
};
VELMORA_RECORD(CalibrationState, last_calibration_date, node_count_at_last_run, all_pass,
               recalibration_threshold, llm_id, results)

/// Only ever reported, so a graph that cannot be counted has none.
std::int64_t personal_node_count(const KuzuDriver& driver) {
    const auto count = attempt([&] {
        return driver.count(
            "MATCH (n:Project:Person:Contributor:Threat:Entity) RETURN count(n) AS c");
    });
    return count.value_or(0);
}

// The saved state and the status check both use this "provider/model" text, so a change to its
// format makes every stored, non-empty id count as another model.
std::string llm_identity() {
    const auto provider = inference::resolve_provider();
    return fmt::format("{}/{}", provider, inference::model_in_use(provider));
}

/// Nothing when there is no file.
Result<std::optional<CalibrationState>> load_state(std::string_view user_name) {
    // Each value() throws on failure and attempt turns that into a failed result, so the caller
    // can tell three cases apart: a file that cannot be read or decoded, no file, and a state.
    return attempt([&]() -> std::optional<CalibrationState> {
        const auto content = files::read(user_calibration_path(user_name)).value();
        if (!content) return std::nullopt;
        return json::decode<CalibrationState>(json::parse(*content).value()).value();
    });
}

void save_state(std::string_view user_name, const CalibrationRun& run) {
    const auto stored = [](const CaseResult& result) {
        return StoredCase{result.category_id, result.verdict, result.expected, result.pass};
    };
    const CalibrationState state{
        .last_calibration_date = clock::format_local(clock::now(), "%Y-%m-%d"),
        .node_count_at_last_run = run.node_count,
        .all_pass = run.all_pass,
        .llm_id = run.llm_id,
        .results = lists::map(run.results, stored),
    };
    files::write_atomically(user_calibration_path(user_name),
                            json::dump(json::encode(state), {.indent = 2}))
        .or_throw();
}

CaseResult judge(const physics::ImpactList& impacts) {
    const auto found =
        impacts.empty() ? physics::Incoherence{} : physics::compute_executive_incoherence(impacts);
    // The verdict uses the unrounded score; only the reported one is rounded, so 0.12346 is
    // reported as 0.1235. The two enums are bridged by their words, and a word that CaseOutcome
    // lacks becomes Error.
    const auto word = to_word(verdict_for({.ie = found.score}, Limits::Inclusive));
    return {.ie = numbers::round_to(found.score, 4),
            .verdict = from_word<CaseOutcome>(word).value_or(CaseOutcome::Error),
            .top_impacts = lists::first(found.distress, TOP_IMPACTS)};
}

CaseResult test_maxim(std::string_view maxim, const Transducer& transduce) {
    try {
        // An unsuccessful result throws here and ends in a handler below, which leaves `ie` empty
        // and fills `error`.
        return judge(transduce(maxim, {}).value().impact_list);
    } catch (const inference::SafetyFilterTriggered&) {
        return {.verdict = CaseOutcome::SafetyFilter, .error = std::string(TOLVANE_MESSAGE)};
    } catch (const std::exception& failure) {
        return {.verdict = CaseOutcome::Error, .error = std::string(failure.what())};
    }
}

}  // namespace

// Lower case makes "Ana" and "ana" share one file.
std::filesystem::path user_calibration_path(std::string_view user_name) {
    return named_data_file(text::lower(text::or_else(user_name, "default")), CALIBRATION_SUFFIX);
}

CalibrationStatus get_calibration_status_web(const KuzuDriver& driver, std::string_view user_name) {
    const auto nodes = personal_node_count(driver);
    const auto loaded = load_state(user_name);
    if (!loaded) return {.reason = CalibrationReason::CorruptState, .grown_by = nodes};
    if (!loaded->has_value()) return {.reason = CalibrationReason::FirstRun, .grown_by = nodes};

    const auto& state = **loaded;
    const bool changed = !state.llm_id.empty() && state.llm_id != llm_identity();
    // The clamp keeps the growth between 0 and `nodes`: with 100 nodes now, a stored 80 gives 20,
    // a stored 120 gives 0 and a stored -5 gives 100.
    return {.needed = changed,
            .reason = changed ? CalibrationReason::LlmMismatch : CalibrationReason::Current,
            .grown_by = nodes - std::clamp<std::int64_t>(state.node_count_at_last_run, 0, nodes),
            .last_date = state.last_calibration_date,
            .last_result = state.all_pass};
}

CaseResult run_calibration_case_web(const CalibrationCase& test_case, const Transducer& transduce) {
    auto result = test_maxim(test_case.maxim, transduce);
    result.expected = test_case.expected;
    // The expected word may be any text, so without the test for an error a client that expects
    // "ERROR" would pass on a maxim that failed.
    result.pass = !result.error && to_word(result.verdict) == test_case.expected;
    result.category_id = test_case.category_id;
    return result;
}

CalibrationRun run_web_calibration_all(const KuzuDriver& driver, std::string_view user_name,
                                       const std::vector<CalibrationCase>& cases,
                                       const Transducer& transduce) {
    CalibrationRun run;
    // Searching from the back lets the last of several cases with one category win: given
    // perfect_self twice, the second runs. A case with a category outside the built-in four is not
    // looked up and does not run.
    const auto latest_first = cases | std::views::reverse;
    for (const auto& built_in : DEFAULT_CASES) {
        const auto* supplied =
            lists::find(latest_first, built_in.category_id, &CalibrationCase::category_id);
        run.results.push_back(run_calibration_case_web(supplied ? *supplied : built_in, transduce));
    }
    run.all_pass = std::ranges::all_of(run.results, &CaseResult::pass);
    run.node_count = personal_node_count(driver);
    run.llm_id = llm_identity();
    save_state(user_name, run);
    return run;
}

}  // namespace velmora::engine::reports
