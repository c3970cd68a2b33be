/*
 * Sets the Boughs that a project's ratified ends target against those that its saved ratings
 * strengthen. The project's store is opened first, then both collections are read from it, and
 * each targeted Bough lands either among the covered ones or among the gaps. Without a store, a
 * project or a target, the default report is returned.
 */
#include "engine/assessment/project_coverage.hpp"

#include <set>

#include "engine/foundation/end_labels.hpp"
#include "project_store/decisions.hpp"
#include "project_store/project_ends.hpp"
#include "project_store/projects.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"

namespace velmora::engine::assessment {
namespace {

using project_store::ProjectDriver;

// Ends without a Bough are skipped and repeats kept once, so the size of this list can serve as
// the denominator of the coverage.
std::vector<std::string> targeted_boughs(const ProjectDriver& store, std::string_view project_id) {
    std::vector<std::string> boughs;
    for (const auto& end :
         get_project_ends(store, project_id, project_store::EndStatus::Ratified)) {
        if (!end.bough_id.empty()) lists::add_once(boughs, end.bough_id);
    }
    return boughs;
}

// One Strengthen rating is enough to count a Bough, whatever other ratings say of it.
std::set<std::string> strengthened_ends(const ProjectDriver& store, std::string_view project_id) {
    std::set<std::string> ends;
    for (const auto& rating : load_all_ratings(store, project_id)) {
        if (rating.severity == physics::Severity::Strengthen) ends.insert(rating.id);
    }
    return ends;
}

}  // namespace

CoverageReport identify_coverage_gaps(const std::vector<Option>& options,
                                      std::string_view project_name) {
    const auto store = ProjectDriver::open_existing(project_store::project_file(project_name));
    const auto project_id = store ? first_project_id(*store) : std::nullopt;
    if (!project_id) return {};
    const auto targeted = targeted_boughs(*store, *project_id);
    // Also keeps the division below from having a zero denominator.
    if (targeted.empty()) return {};

    CoverageReport report{.targeted_boughs = targeted, .graph_ready = true};
    const auto strengthened = strengthened_ends(*store, *project_id);
    for (const auto& bough : targeted) {
        if (strengthened.contains(bough)) {
            report.covered_boughs.push_back(bough);
        } else {
            report.gaps.push_back({bough, end_label(bough, LabelStyle::BoughOrId), options.size()});
        }
    }
    std::ranges::sort(report.covered_boughs);
    report.gap_count = report.gaps.size();
    // With three targeted Boughs and two of them covered, this gives 0.667.
    report.coverage_fraction = numbers::round_to(
        static_cast<double>(report.covered_boughs.size()) / static_cast<double>(targeted.size()),
        3);
    return report;
}

}  // namespace velmora::engine::assessment
