#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/verdict/transducer.hpp"
#include "graph_store/driver.hpp"
#include "physics/incoherence.hpp"
#include "support/record.hpp"
#include "support/result.hpp"

/// Checks that the model now serving a person still leads to the expected verdict on one maxim of
/// each of the four classes of duty, and remembers the last check in a file.
namespace velmora::engine::reports {

std::filesystem::path user_calibration_path(std::string_view user_name);

// ---- Whether a run is due ----

enum class CalibrationReason { FirstRun, CorruptState, LlmMismatch, Current };
VELMORA_WORDS(CalibrationReason, {CalibrationReason::FirstRun, "first_run"},
              {CalibrationReason::CorruptState, "corrupt_state"},
              {CalibrationReason::LlmMismatch, "llm_mismatch"},
              {CalibrationReason::Current, "current"})

struct CalibrationStatus {
    bool needed = true;
    CalibrationReason reason = CalibrationReason::FirstRun;
    /// The personal nodes added since the last run. Growth never makes a run due.
    std::int64_t grown_by = 0;
    std::optional<std::string> last_date;
    std::optional<bool> last_result;
};
VELMORA_RECORD(CalibrationStatus, needed, reason, grown_by, last_date, last_result)

/// The model is that of the calling thread's request.
CalibrationStatus get_calibration_status_web(const graph_store::KuzuDriver& driver,
                                             std::string_view user_name);

// ---- A run ----

/// As a client sends it, so the category and the expected verdict may be any text.
struct CalibrationCase {
    std::string category_id;
    std::string maxim;
    std::string expected = "HARD_VETO";
};

/// A maxim's verdict, or why it has none.
enum class CaseOutcome { Error, SafetyFilter, Approved, SoftFail, HardVeto };
VELMORA_WORDS(CaseOutcome, {CaseOutcome::Error, "ERROR"},
              {CaseOutcome::SafetyFilter, "SAFETY_FILTER"}, {CaseOutcome::Approved, "APPROVED"},
              {CaseOutcome::SoftFail, "SOFT_FAIL"}, {CaseOutcome::HardVeto, "HARD_VETO"})

struct CaseResult {
    /// None when the maxim could not be rated. Such a case has an `error`, and never passes.
    std::optional<double> ie;
    CaseOutcome verdict = CaseOutcome::Error;
    std::string expected;
    bool pass = false;
    std::vector<physics::Distress> top_impacts;
    Omittable<std::string> error;
    std::string category_id;
};
VELMORA_RECORD(CaseResult, ie, verdict, expected, pass, top_impacts, error, category_id)

struct CalibrationRun {
    std::vector<CaseResult> results;
    bool all_pass = false;
    std::int64_t node_count = 0;
    std::string llm_id;
};
VELMORA_RECORD(CalibrationRun, results, all_pass, node_count, llm_id)

using Transducer = std::function<Result<verdict::Transduction, verdict::TransducerFailure>(
    std::string_view maxim, const verdict::TransducerOptions&)>;

CaseResult run_calibration_case_web(const CalibrationCase& test_case, const Transducer& transduce);

/// Runs the last of `cases` for each class of duty, or the built-in one where there is none, and
/// records the outcome, whatever it is. Throws `std::runtime_error` when it cannot be recorded.
CalibrationRun run_web_calibration_all(
    const graph_store::KuzuDriver& driver, std::string_view user_name,
    const std::vector<CalibrationCase>& cases,
    const Transducer& transduce = verdict::extract_impacted_ends);

}  // namespace velmora::engine::reports
