/*
 * A collective assessment travels between machines as two encoded texts: an invite with the
 * options and the situation, and an artifact with one participant's results. One handler writes
 * the invite from the project, another assesses the options on the participant's own graph, and a
 * third takes the artifact back. That last one decodes and checks the artifact, compares its size
 * with the project, finds whom it answers for, and then stores it in a single transaction. An
 * unreadable text ends in a 400, a repeated assessment in a 409.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assessment/agentic.hpp"
#include "engine/collective/blobs.hpp"
#include "engine/collective/local_assessment.hpp"
#include "graph_store/manifold.hpp"
#include "project_store/decisions.hpp"
#include "project_store/project_state.hpp"
#include "project_store/projects.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "web/collective/handlers.hpp"
#include "web/collective/people.hpp"
#include "web/core/access/errors.hpp"
#include "web/core/access/request.hpp"

namespace velmora::web::collective {
namespace {

using engine::assessment::Option;
using engine::collective::Artifact;

// The options and the situation come from the same source, either the request or the invite; the
// two are not mixed.
struct Chosen {
    std::vector<Option> options;
    std::string situation;
};

HttpError invalid_invite(std::string_view reason) {
    return HttpError(400, fmt::format("Invalid invite: {}", reason));
}

// Decoding, the option list and the situation can each fail, and each failure becomes a 400 with
// its own reason.
Chosen chosen_by_invite(std::string_view blob) {
    const auto invite = engine::collective::decode_collective_invite(blob);
    if (!invite) throw invalid_invite(invite.error().message);
    // Nameless entries are dropped here, so the list can be shorter than the one in the invite.
    // The count is tested later, in chosen_for.
    auto options = option_entries(invite->at("options"));
    if (!options) throw invalid_invite(options.error().message);
    // A situation that is missing or null becomes empty text; a number or a list is refused.
    const auto situation = json::field(*invite, "situation");
    if (situation.given() && !situation.value().is_string()) {
        throw invalid_invite("the situation must be text");
    }
    return {std::move(*options), situation.given() ? situation.value().get<std::string>() : ""};
}

Chosen chosen_for(const CollectiveParticipantAssessRequest& req) {
    // The minimum of 0 switches off the count check in read_options, so that the test below serves
    // both sources. An invite with three entries of which two are nameless leaves one, and is
    // refused there. A malformed element answers 422 from the request's own list but 400 from an
    // invite.
    auto chosen = req.invite.empty() ? Chosen{read_options(req.options, 0), req.situation}
                                     : chosen_by_invite(req.invite);
    if (chosen.options.size() < 2) throw HttpError(400, "At least two options required.");
    return chosen;
}

HttpError invalid_artifact(std::string_view reason) {
    return HttpError(400, fmt::format("Invalid artifact: {}", reason));
}

/// Severities are read in any letter case, as ratings are everywhere, and stored in their own.
/// A word that names none is left for the decoder to refuse.
void spell_severities(Json& ratings) {
    // Anything but a list is left as it is, so that the decoder reports the wrong shape.
    if (!ratings.is_array()) return;
    for (auto& rating : ratings) {
        if (!rating.is_object() || !rating.contains("severity")) continue;
        auto& severity = rating["severity"];
        if (!severity.is_string()) continue;
        if (const auto known = physics::parse_severity(severity.get<std::string>())) {
            severity = to_word(*known);
        }
    }
}

/// The payload as the decoder should read it: an option whose name is null has no name, like one
/// without it, and its severities are in their own spelling.
Json for_decoding(Json payload) {
    // Changes the entries in place, in a copy of the payload since the parameter is taken by
    // value. The caller has to make sure that the options are a list. Entries that are not objects
    // pass through untouched for the decoder to refuse.
    for (auto& entry : payload.at("options")) {
        if (!entry.is_object()) continue;
        if (entry.contains("name") && entry["name"].is_null()) entry.erase("name");
        if (entry.contains("impact_list")) spell_severities(entry["impact_list"]);
    }
    return payload;
}

// Covers the three places where an artifact holds such numbers: the weights under its furthers,
// the score of an option and the impact of each rating. NaN needs this explicit test, since its
// ordered comparisons are false and a range check could let it through. An artifact without
// entries passes.
bool all_finite(const Artifact& artifact) {
    const auto finite = [](double value) { return std::isfinite(value); };
    for (const auto& [anchor, weights] : artifact.furthers) {
        for (const auto& [bough, weight] : weights) {
            if (!finite(weight)) return false;
        }
    }
    for (const auto& option : artifact.options) {
        if (!finite(option.ie)) return false;
        for (const auto& entry : option.impact_list) {
            if (!finite(entry.impact)) return false;
        }
    }
    return true;
}

/// The whole payload, typed, before anything of it is stored.
Artifact read_artifact(std::string_view blob) {
    const auto payload = engine::collective::decode_collective_artifact(blob);
    if (!payload) throw invalid_artifact(payload.error().message);
    // Has to precede for_decoding, which walks the options as a list.
    if (!payload->at("options").is_array()) throw invalid_artifact("the options must be a list");
    auto artifact = json::decode<Artifact>(for_decoding(*payload));
    if (!artifact) throw invalid_artifact(artifact.error().message);
    // Works on typed fields, so it can run only after the decoding has succeeded.
    if (!all_finite(*artifact)) throw invalid_artifact("a score or weight is not a finite number");
    // The name is checked but not trimmed, and holder_of compares it with the registered names
    // exactly as it came.
    require_printable("participant_name", artifact->participant_name);
    for (const auto& option : artifact->options) require_printable("An option's name", option.name);
    return std::move(*artifact);
}

/// An artifact answers the options of an invite: as many as the project has registered, or as
/// Decide weighs at once when it has fewer.
void require_known_number_of_options(const Project& project, const Artifact& artifact) {
    // A project with more registered options than MOST_OPTIONS takes as many as it has registered;
    // one with fewer, or none, takes MOST_OPTIONS. Only the number is compared, not whether the
    // names are those of the registered options.
    const auto registered = project_store::get_project_state(project.store, project.id).options;
    const auto most = std::max(engine::assessment::MOST_OPTIONS, registered.size());
    if (artifact.options.size() > most) {
        throw invalid_artifact(fmt::format("it holds {} options, and this project takes at most {}",
                                           artifact.options.size(), most));
    }
}

/// The registered participant whom the artifact answers for: the one of its name, else the one
/// whose graph on this machine it was made from. Its own name for a newcomer. Opens graphs, so it
/// runs before the project's transaction.
std::string holder_of(const Project& project, const Artifact& artifact) {
    const auto& name = artifact.participant_name;
    // A registered name wins before any graph is looked at. Otherwise the first participant whose
    // graph matches the artifact's furthers is taken: an artifact named “home” that was made from
    // the graph of the registered “Lead” is recorded for “Lead”. Participants without a graph here
    // are passed over.
    const auto participants = project_store::load_participants(project.store, project.id);
    if (lists::contains(lists::map(participants, &project_store::Participant::name), name)) {
        return name;
    }
    for (const auto& participant : participants) {
        const auto graph = graph_of(participant);
        if (graph && made_from(*graph, name, artifact.furthers)) return participant.name;
    }
    return name;
}

/// A graph is assessed once, whether here or by an artifact, and whatever name reached it: two
/// people who share a machine may both answer from the graph of one of them.
void refuse_second_assessment(const Project& project, const std::string& holder,
                              const Artifact& artifact) {
    // Read again inside the transaction, and not handed down from holder_of, so that an artifact
    // stored in the meantime is noticed.
    const auto participants = project_store::load_participants(project.store, project.id);
    const auto found = std::ranges::find(participants, holder, &project_store::Participant::name);
    const auto assessments =
        project_store::get_project_state(project.store, project.id).assessments_done;
    // Either sign is enough. The furthers are needed as well as the assessments because
    // store_artifact saves them even when every option is nameless and no assessment is written.
    const bool assessed =
        (found != participants.end() && !found->furthers_json.empty()) ||
        std::ranges::find(assessments, holder, &project_store::ProjectState::Assessment::person) !=
            assessments.end();
    if (!assessed) return;
    // The artifact's own name is a graph file's, which the person may never have seen.
    const auto made_as = holder == artifact.participant_name
                             ? std::string()
                             : fmt::format("This artifact was made on this computer, from the "
                                           "graph of “{}”. ",
                                           holder);
    throw HttpError(409, fmt::format("{}An assessment from the graph of “{}” is recorded in this "
                                     "project already, so this one is not counted again. If it "
                                     "comes from someone else, ask them to answer the invite on "
                                     "a graph of their own.",
                                     made_as, holder));
}

void store_artifact(const Project& project, const Artifact& artifact, const std::string& name) {
    // Everything is written or nothing is: when the refusal or a later write throws, no
    // half-recorded participant remains.
    project.store.transaction([&] {
        // Must stay ahead of the writes. Saved furthers count as an assessment, so after them this
        // artifact would be refused because of itself.
        refuse_second_assessment(project, name, artifact);
        // Comes before the furthers and the assessments so that a newcomer is registered by the
        // time they refer to the name.
        project_store::upsert_participant(project.store, project.id, name, "");
        project_store::save_participant_furthers(project.store, project.id, name,
                                                 artifact.furthers);
        for (const auto& option : artifact.options) {
            auto option_name = text::trim(option.name);
            // An assessment is stored under its option's name, so one whose name is blank after
            // trimming is passed over and the rest are still saved.
            if (option_name.empty()) continue;
            project_store::save_assessment(project.store, project.id,
                                           {.participant_name = name,
                                            .option_name = std::move(option_name),
                                            .ratings = option.impact_list,
                                            .ie_score = option.ie,
                                            .verdict = option.verdict});
        }
    });
}

}  // namespace

ParticipantAssessment collective_participant_assess_endpoint(
    const SessionGraph& graph, const CollectiveParticipantAssessRequest& req) {
    // Prepares the schema before the assessment reads the graph.
    graph_store::initialize_manifold_schema_kuzu(graph.driver);
    // Refuses a bad invite or too few options before the assessment is started.
    const auto [options, situation] = chosen_for(req);
    // The graph file's name without its extension: “home.db” gives “home”. It need not be the name
    // that the coordinator registered, which is why a submission looks for the holder.
    const auto participant = std::filesystem::path(graph.session->active_db).stem().string();
    const auto artifact = needing_tools([&] {
        return engine::collective::run_local_collective_assessment(options, graph.driver, situation,
                                                                   participant);
    });
    return {engine::collective::encode_collective_artifact(artifact), participant,
            artifact.options.size()};
}

ProjectInvite generate_project_invite_endpoint(const ProjectName& path) {
    const auto project = open_project(path.name);
    const auto options = project_store::get_project_state(project.store, project.id).options;
    // The same minimum that chosen_for applies on the participant's side, where an invite with
    // fewer options would be turned down.
    if (options.size() < 2) {
        throw HttpError(400, "At least two options must be registered first — use POST "
                             "/project/{name}/options.");
    }
    // The project's description travels as the situation of the invite.
    const auto situation = project_store::get_project_description(project.store, project.id);
    return {project.key,
            engine::collective::encode_collective_invite(project.key, options, situation)};
}

SubmittedArtifact collective_participant_submit_endpoint(
    const ProjectName& path, const CollectiveArtifactSubmitRequest& req) {
    const auto project = open_project(path.name);
    const auto artifact = read_artifact(req.artifact);
    // Cheap checks come first: a payload that is malformed or too long is refused before holder_of
    // opens any graph.
    require_known_number_of_options(project, artifact);
    const auto holder = holder_of(project, artifact);
    store_artifact(project, artifact, holder);
    project.store.checkpoint();
    // Names the participant under whom the results were recorded, which can differ from the name
    // inside the artifact.
    return {project.key, holder, artifact.options.size()};
}

}  // namespace velmora::web::collective
