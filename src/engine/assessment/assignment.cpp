/*
 * Assesses the tasks for each participant against that participant's own graph, then judges the
 * plan in two ways: who or what is ruled out by vetoes, and how unevenly the burden falls. The
 * assessments are gathered in one table first and both judgements read it, so neither starts a new
 * one. With no tasks or no participants the plan is returned as it was created, and if nothing
 * could be assessed the outcome is a failure.
 */
#include "engine/assessment/assignment.hpp"

#include <algorithm>
#include <ranges>

#include "engine/assessment/single_option.hpp"
#include "physics/rights.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/spread.hpp"

namespace velmora::engine::assessment {
namespace {

using Cells = OrderedMap<std::string, FitnessCell>;
/// By participant, then by task.
using FitnessData = OrderedMap<std::string, Cells>;

// At or below this mean, the ratio in `weigh_burdens` would be swollen by a tiny divisor or divide
// by zero, so it is taken as 0.
constexpr double LEAST_DIVISIBLE_MEAN = 0.001;
/// The greater of two means lies exactly on the limit, where rounding must not tip it over.
constexpr double BURDEN_TOLERANCE = 1e-9;

// Names are the keys, so tasks or participants that share a name also share a place in the table.
FitnessData assess_everybody(const std::vector<Option>& tasks,
                             const std::vector<Participant>& participants) {
    FitnessData data;
    for (const auto& [name, driver] : participants) {
        Cells cells;
        for (const auto& task : tasks)
            cells.set(task.name, compute_assignment_fitness(task, driver));
        data.set(name, std::move(cells));
        console::line("  [ASSIGN] {}: {} task(s) assessed", name, tasks.size());
    }
    return data;
}

// An unknown cell is no veto, so a single one keeps a person or task from being ruled out. An
// empty row would count as vetoed, but empty lists have been turned away before this is reached.
bool all_vetoed(const Cells& cells) {
    return std::ranges::all_of(cells | std::views::values, [](const FitnessCell& cell) {
        return cell.verdict == Verdict::HardVeto;
    });
}

/// Only of those who have an assessed cell.
physics::AgentValues mean_fitness(const FitnessData& data) {
    physics::AgentValues means;
    for (const auto& [name, cells] : data) {
        std::vector<double> assessed;
        for (const auto& cell : cells | std::views::values) {
            if (cell.verdict != Verdict::Unknown) assessed.push_back(cell.fitness);
        }
        // Someone with only unknown cells is left out, since a mean of zero would pass for a real
        // result and shift the others' limit.
        if (!assessed.empty()) means.set(name, numbers::spread_of(assessed).mean);
    }
    return means;
}

void lay_out_matrix(AssignmentPlan& plan, const std::vector<Option>& tasks,
                    const FitnessData& data) {
    // Turns the table round, from participant then task to task then participant.
    for (const auto& task : tasks) {
        auto& row = plan.matrix.emplace_back(AssignmentRow{task.name});
        for (const auto& [name, cells] : data) row.per_participant.set(name, cells.at(task.name));
        if (all_vetoed(row.per_participant)) plan.unassignable.push_back(task.name);
    }
    for (const auto& [name, cells] : data) {
        if (all_vetoed(cells)) plan.excluded.push_back(name);
    }
    // Exclusion of a person outranks an unassignable task when both occur, though both lists stay
    // filled.
    if (!plan.excluded.empty()) {
        plan.verdict = PlanVerdict::StructuralExclusion;
    } else if (!plan.unassignable.empty()) {
        plan.verdict = PlanVerdict::Unassignable;
    }
}

void weigh_burdens(AssignmentPlan& plan, const physics::AgentValues& means) {
    const auto [mean, deviation] = numbers::spread_of(lists::map(means | std::views::values));
    for (const auto& [name, own_mean] : means) {
        // Means of 0.2, 0.2 and 0.8 have a mean of 0.4 and a deviation of about 0.283, so the
        // limit is 0.683 and the third is flagged. With 0.2 and 0.6 the limit is 0.6 itself, and
        // nobody is.
        if (own_mean > mean + deviation + BURDEN_TOLERANCE) plan.burden_flags.push_back(name);
    }
    const double variation = mean > LEAST_DIVISIBLE_MEAN ? deviation / mean : 0.0;
    plan.ks_delta = physics::round_score(variation);
    // Judged on the unrounded value, so that rounding for display cannot move it across a
    // threshold.
    plan.ks_verdict = physics::verdict_for_distance(variation);
}

}  // namespace

FitnessCell compute_assignment_fitness(const Option& task, const graph_store::KuzuDriver& driver) {
    const auto result = assess_option_impact(task, driver);
    return {result.ie, result.verdict};
}

Result<AssignmentPlan> compute_assignment_plan(const std::vector<Option>& options,
                                               const std::vector<Participant>& participants) {
    AssignmentPlan plan;
    if (options.empty() || participants.empty()) return plan;
    const auto data = assess_everybody(options, participants);
    const auto means = mean_fitness(data);
    // Must precede the weighing, which would otherwise take the spread of an empty list.
    if (means.empty()) return Failure{"No task could be assessed for any participant."};
    lay_out_matrix(plan, options, data);
    weigh_burdens(plan, means);
    return plan;
}

}  // namespace velmora::engine::assessment
