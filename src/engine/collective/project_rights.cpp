/*
 * Tests one option of a project against the paths of its participants, then words the result for
 * clients, for a one-line display and for a model's narrative. Participants and assessments are
 * loaded first. Paths are then gathered, from a stored summary where one can be read and otherwise
 * from the participant's graph. Those paths give the ideal points, while blocking is worked out
 * for one participant at a time, and the two meet in `judge_rights`. Each early exit prints its
 * reason and gives no result.
 */
#include "engine/collective/project_rights.hpp"

#include <optional>
#include <stdexcept>
#include <vector>

#include "database/error.hpp"
#include "engine/collective/freedom_paths.hpp"
#include "engine/collective/prompts.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/ratings.hpp"
#include "project_store/decisions.hpp"
#include "project_store/participant_graph.hpp"
#include "project_store/projects.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/result.hpp"
#include "support/text.hpp"

namespace velmora::engine::collective {
namespace {

using physics::AgentFurthers;
using physics::ProjectPaths;
using physics::RightsResult;
using project_store::Participant;

// Bad JSON and JSON of the wrong shape both come back as a failure, so the caller has one error
// path for either.
Result<ProjectPaths> parse_summary(std::string_view summary) {
    const auto value = json::parse(summary);
    if (!value) return value.error();
    auto paths = json::decode<ProjectPaths>(*value);
    if (!paths) return Failure{paths.error().message};
    return *std::move(paths);
}

// A corrupt summary is treated like a missing one after a notice, which lets `gather_paths` go on
// to the graph.
std::optional<ProjectPaths> stored_paths(const Participant& participant) {
    if (participant.furthers_json.empty()) return std::nullopt;
    auto paths = parse_summary(participant.furthers_json);
    if (paths) return *std::move(paths);
    console::line("[COLLECTIVE RIGHTS]: Stored FURTHERS summary for {} is corrupt: {} — falling "
                  "back to live graph.",
                  participant.name, paths.error().message);
    return std::nullopt;
}

/// Nothing when the data directory holds no such graph. A graph that another program holds ends
/// the test, which without that participant would pass for one on everybody.
Result<std::optional<ProjectPaths>> live_paths(const Participant& participant) {
    try {
        const auto file = project_store::participant_graph_file(participant.db_path);
        const auto driver = file ? graph_store::get_existing_driver(*file) : std::nullopt;
        // No graph is a success with an empty optional. `gather_paths` needs to tell it from a
        // failure, because only a failure can make it throw.
        if (!driver) return std::optional<ProjectPaths>();
        return query_personal_furthers_collective(*driver, participant.name).at(participant.name);
    } catch (const database::InUse&) {
        // Handlers are tried in order, so this one has to stay above the general one. Turned into
        // a `Failure`, a graph in use would merely cause the participant to be skipped.
        throw;
    } catch (const std::exception& unread) {
        return Failure{unread.what()};
    }
}

AgentFurthers gather_paths(const std::vector<Participant>& participants) {
    AgentFurthers agents;
    // Keeps the latest read failure, which matters only if nobody's paths were found. With A's
    // summary stored and B's graph unreadable, B is printed and left out and the test runs on A.
    // Were A without a summary and a `db_path`, B's message would be thrown.
    std::optional<Failure> unread;
    for (const auto& participant : participants) {
        const auto& name = participant.name;
        // A readable summary wins, and the participant's graph is then not opened at all.
        if (auto stored = stored_paths(participant)) {
            agents.set(name, *std::move(stored));
        } else if (participant.db_path.empty()) {
            console::line("[COLLECTIVE RIGHTS]: {} has no db_path or stored summary — skipping.",
                          name);
        } else if (const auto live = live_paths(participant); live && *live) {
            // Two layers are unwrapped: the result of the read, then the optional that is empty
            // when there is no graph.
            agents.set(name, **live);
        } else {
            console::line("[COLLECTIVE RIGHTS]: Cannot open graph for {}: {}", name,
                          live ? "no such graph in the data directory" : live.error().message);
            // A graph that does not exist is printed but not remembered as a failure, so on its
            // own it leads to an empty map and not to a throw.
            if (!live) unread = live.error();
        }
    }
    // With nobody to test the option would coexist by default.
    if (agents.empty() && unread) throw std::runtime_error(unread->message);
    return agents;
}

/// Only a participant's own ratings can block them.
physics::IisResult find_blocked(const AgentFurthers& agents, const OptionRatings& assessments) {
    physics::IisResult all;
    // Each pass builds a group of one, with that participant's paths and ratings. If A's ratings
    // block A's paths and B's ratings block nothing, only A is listed, even where A's ratings
    // would have struck B's paths too. A participant without an assessment is tested with an empty
    // list.
    for (const auto& [name, paths] : agents) {
        const AgentFurthers alone{{name, paths}};
        const auto own = physics::compute_org_iis(
            alone, physics::build_org_hinders(assessments.get_or(name, {}), alone,
                                              physics::HinderView::Iis));
        lists::append(all.iis_sets, own.iis_sets);
        lists::append(all.affected_agents, own.affected_agents);
    }
    // Derived from the merged sets, so the flag holds as soon as one participant contributed a
    // set.
    all.iis_found = !all.iis_sets.empty();
    return all;
}

// Lets a caller print its reason and return in one statement.
std::nullopt_t nothing_to_test(std::string_view notice) {
    console::line("{}", notice);
    return std::nullopt;
}

// Participants without harms are left out, and the remaining entries are joined with bars. If
// nobody is left, a sentence says so.
std::string domain_impacts(const OptionRatings& assessments) {
    std::vector<std::string> lines;
    for (const auto& [name, ratings] : assessments) {
        const auto harms = list_harms(ratings);
        if (!harms.empty()) lines.push_back(name + " — " + harms);
    }
    return text::or_else(text::join(lines, " | "),
                         "no significant domain interference detected for any participant");
}

// Turns retained fractions into whole percentages: 0.456 becomes 45.6 and is shown as 46%.
std::string burdens(const physics::AgentValues& fractions) {
    if (fractions.empty()) return "no burden data available";
    return text::join(fractions, "; ", [](const auto& retained) {
        return fmt::format("{}: retains {}% of usual freedom", retained.first,
                           numbers::round_to_integer(retained.second * 100));
    });
}

}  // namespace

std::optional<RightsResult> compute_project_rights_verdict(
    const project_store::ProjectDriver& store, std::string_view project_id,
    std::string_view option_name) {
    const auto participants = project_store::load_participants(store, project_id);
    if (participants.empty()) {
        return nothing_to_test("[COLLECTIVE RIGHTS]: No participants — COEXISTS by default.");
    }
    // Loaded before any paths, so an option that nobody has assessed ends the call without a
    // participant's graph being opened.
    const auto assessments = project_store::load_option_assessments(store, project_id, option_name);
    if (assessments.empty()) {
        return nothing_to_test(
            "[COLLECTIVE RIGHTS]: No assessment data for option — cannot run physics.");
    }
    const auto agents = gather_paths(participants);
    if (agents.empty()) {
        return nothing_to_test(
            "[COLLECTIVE RIGHTS]: No personal graph data available — COEXISTS by default.");
    }

    // Computed from everyone whose paths were gathered, and used twice: for the distance and in
    // the final judgement.
    const auto ideal = physics::compute_org_ideal_points(agents);
    auto result =
        physics::judge_rights(find_blocked(agents, assessments),
                              physics::compute_collective_ks_distance(assessments, ideal), ideal);
    // Emptied before the report, so neither the console nor the caller gets flags from this test.
    result.coverage_flags.clear();
    physics::report_rights_verdict(result, "[COLLECTIVE RIGHTS]", "participant(s)");
    return result;
}

// Encodes the whole record and then removes one key, so a field newly added to the encoding
// reaches clients unless it is erased here too.
Json collective_rights_json(const RightsResult& result) {
    Json answer = json::encode(result);
    answer.erase("coverage_flags");
    return answer;
}

std::string format_collective_rights_verdict(const RightsResult& result) {
    if (!result.iis_found) return fmt::format("{} (δ={:.3f})", result.verdict, result.ks_delta);
    return "STRUCTURAL_EXCLUSION — fully blocks: " +
           text::or_else(text::join(result.affected_agents, ", "), "unknown");
}

std::string generate_collective_rights_narrative(std::string_view option_name,
                                                 const RightsResult& result,
                                                 const OptionRatings& assessments) {
    // Impacts, burdens and blocked names each have a wording for the empty case, so the model
    // reads a statement where there would be a gap.
    const auto prompt =
        fill(prompts::rights_narrative,
             {
                 {"option_name", option_name},
                 {"domain_impacts", domain_impacts(assessments)},
                 {"burdens", burdens(result.ks_fractions)},
                 {"delta", numbers::fixed(result.ks_delta, 3)},
                 {"verdict", result.verdict},
                 {"exclusion_found", result.iis_found ? "True" : "False"},
                 {"blocked", text::or_else(text::join(result.affected_agents, ", "), "none")},
             });
    // The verdict is already settled at this point. The model only puts it into words, and its
    // answer does not flow back into the result.
    return ask_text(prompt, {.call_type = CallType::Counsel, .max_tokens = 350, .temperature = 0.3})
        .value_or("");
}

}  // namespace velmora::engine::collective
