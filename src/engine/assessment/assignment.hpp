#pragma once

#include <string>
#include <vector>

#include "engine/assessment/option.hpp"
#include "support/result.hpp"
#include "support/words.hpp"

/// How well a project's tasks fit its participants. It names what is wrong with an allocation, and
/// prescribes none.
namespace velmora::engine::assessment {

struct FitnessCell {
    /// The task's incoherence with the person's ends, so lower is better. It means nothing beside
    /// the verdict `Unknown`.
    double fitness = 0.0;
    Verdict verdict = Verdict::Unknown;
};
VELMORA_RECORD(FitnessCell, fitness, verdict)

struct AssignmentRow {
    std::string option_name;
    OrderedMap<std::string, FitnessCell> per_participant;
};
VELMORA_RECORD(AssignmentRow, option_name, per_participant)

enum class PlanVerdict { Ready, StructuralExclusion, Unassignable };
VELMORA_WORDS(PlanVerdict, {PlanVerdict::Ready, "READY"},
              {PlanVerdict::StructuralExclusion, "STRUCTURAL_EXCLUSION"},
              {PlanVerdict::Unassignable, "UNASSIGNABLE"})

struct AssignmentPlan {
    PlanVerdict verdict = PlanVerdict::Ready;
    std::vector<AssignmentRow> matrix;
    /// The participants for whom every task is vetoed.
    std::vector<std::string> excluded;
    /// The tasks that are vetoed for everybody.
    std::vector<std::string> unassignable;
    /// Those whose mean fitness lies more than one deviation above the group's.
    std::vector<std::string> burden_flags;
    /// How unevenly the load falls: the coefficient of variation of the participants' means.
    double ks_delta = 0.0;
    Verdict ks_verdict = Verdict::Coexists;
};
VELMORA_RECORD(AssignmentPlan, verdict, matrix, excluded, unassignable, burden_flags, ks_delta,
               ks_verdict)

FitnessCell compute_assignment_fitness(const Option& task, const graph_store::KuzuDriver& driver);

/// One model call for each participant and task. A cell that could not be assessed is in the matrix
/// but in no mean; the plan fails when that is true of every cell.
Result<AssignmentPlan> compute_assignment_plan(const std::vector<Option>& options,
                                               const std::vector<Participant>& participants);

}  // namespace velmora::engine::assessment
