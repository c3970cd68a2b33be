/*
 * Serves the mediation in which a party works on a copy of the session in its own graph and brings
 * the other side's progress in as a checkpoint. A request's contributor_tag picks the graph.
 * Create and import write through `write_to_party_graph`; the other handlers open a copy that must
 * already exist, and each settles for itself what to answer when there is none. Export encodes the
 * copy and remembers its digest; import checks the checkpoint from the outside in (size, encoding,
 * fields, parties) before it touches the graph, and then leaves the merge to
 * `take_in_and_remember`.
 */
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/collective/blobs.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/words.hpp"
#include "vantage/handover.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/web_mediation.hpp"
#include "web/core/access/request.hpp"
#include "web/core/access/sessions.hpp"
#include "web/mediation/acts.hpp"
#include "web/mediation/handovers.hpp"
#include "web/mediation/party_database.hpp"
#include "web/mediation/route_groups.hpp"

namespace velmora::web::mediation {
namespace {

// Used for a party without a graph and also handed to `session_state`, so that a reader is told
// the same when the graph is there but the session is not.
constexpr std::string_view NO_LOCAL_COPY =
    "No local copy of this session — import a checkpoint first.";

/// What a checkpoint may hold, in words.
std::string checkpoint_limit() {
    // Worded from the constant that export and import compare against, so the sentence follows
    // when the limit changes.
    return numbers::size_in_words(vantage::LARGEST_CHECKPOINT);
}

/// The party's own graph, when it has one.
std::optional<KuzuDriver> own_copy(std::string_view tag) {
    // Empty when the party has no graph, so a caller must test the result before it dereferences
    // it.
    return party_driver(tag, Opening::Existing);
}

// `case_summary` is not among the required fields; a body without it leaves the text empty.
struct MediateAsyncCreateRequest {
    std::string stakeholder_a;
    std::string stakeholder_b;
    std::string contributor_tag;
    std::string case_summary;

    static constexpr std::array REQUIRED{"stakeholder_a", "stakeholder_b", "contributor_tag"};
};
VELMORA_RECORD(MediateAsyncCreateRequest, stakeholder_a, stakeholder_b, contributor_tag,
               case_summary)

Created mediate_async_create(const MediateAsyncCreateRequest& req, const ContributorPayer&) {
    // The creator is always side A, since the session is written to the creator's graph alone and
    // side B gets a copy by importing a checkpoint. The texts must match exactly: with
    // stakeholder_a "ana", a tag of "ben" or "Ana" is refused.
    if (req.contributor_tag != req.stakeholder_a) {
        throw HttpError(400, "Async sessions must be created by stakeholder_a.");
    }
    // Ahead of the write, so that names which are refused never lead to a graph being opened for
    // them.
    require_party_names(req.stakeholder_a, req.stakeholder_b);
    Created created;
    // The result leaves the callback through the captured `created`, which is why it is declared
    // outside.
    write_to_party_graph(req.contributor_tag, [&](const KuzuDriver& driver) {
        created = create_session(driver, req.stakeholder_a, req.stakeholder_b, req.case_summary,
                                 Transport::Async);
    });
    return created;
}

// The tag comes from the query string here, as this is a GET; the POST handlers take it from the
// body.
struct PartyQuery {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(PartyQuery, contributor_tag)

/// The payer is the party's, so that the phase names the provider that serves them.
vantage::WebSessionState mediate_async_get_session(const SessionPath& path,
                                                   const http::Query<PartyQuery>& query,
                                                   const ContributorPayer&) {
    // Opened for reading, unlike the acts below, which go through `own_copy`.
    const auto driver = party_driver(query.contributor_tag, Opening::Reading);
    if (!driver) throw HttpError(404, std::string(NO_LOCAL_COPY));
    return session_state(*driver, path.session_id, NO_LOCAL_COPY);
}

// Nothing is required: a body that leaves both fields out asks for 2000 tokens under an empty tag.
struct MediateAsyncIntakeRequest {
    std::int64_t token_limit = 2000;
    std::string contributor_tag;
};
VELMORA_RECORD(MediateAsyncIntakeRequest, token_limit, contributor_tag)

IntakeTexts mediate_async_intake(const SessionPath& path, const MediateAsyncIntakeRequest& req,
                                 const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    if (!driver) throw HttpError(404, std::string(vantage::SESSION_NOT_FOUND));
    // `NotHere` keeps `brief_for` from having this graph searched for the parties' ends, and
    // leaves the mention of this graph out of the sentence for a party without data.
    return within_room(
        [&] { return run_intake(*driver, path.session_id, req.token_limit, OrgBrief::NotHere); });
}

struct MediateAsyncTurnRequest {
    std::string contributor_tag;
    std::string message;

    static constexpr std::array REQUIRED{"contributor_tag", "message"};
};
VELMORA_RECORD(MediateAsyncTurnRequest, contributor_tag, message)

vantage::MediationTurn mediate_async_turn(const SessionPath& path,
                                          const MediateAsyncTurnRequest& req,
                                          const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    // A missing copy is an ordinary answer here, not an HTTP error: the sentence stands in
    // `response` and the phase reads "ERROR", so a client has to look at the phase and not only at
    // the status.
    if (!driver) {
        return {.response = std::string(vantage::SESSION_NOT_FOUND), .phase = "ERROR"};
    }
    return within_room(
        [&] { return run_turn(*driver, path.session_id, req.contributor_tag, req.message); });
}

struct MediateAsyncObjectionRequest {
    std::string contributor_tag;
    std::string objection;

    static constexpr std::array REQUIRED{"contributor_tag", "objection"};
};
VELMORA_RECORD(MediateAsyncObjectionRequest, contributor_tag, objection)

vantage::ObjectionResult mediate_async_objection(const SessionPath& path,
                                                 const MediateAsyncObjectionRequest& req,
                                                 const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    // A 400, where intake and export answer 404 with the same sentence.
    if (!driver) throw HttpError(400, std::string(vantage::SESSION_NOT_FOUND));
    return within_room([&] {
        return run_objection(*driver, path.session_id, req.contributor_tag, req.objection);
    });
}

struct MediateAsyncPhaseConfirmRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediateAsyncPhaseConfirmRequest, contributor_tag)

vantage::PhaseConfirmation mediate_async_phase_confirm(const SessionPath& path,
                                                       const MediateAsyncPhaseConfirmRequest& req,
                                                       const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    // Without a copy there is nothing to confirm; the caller gets a default confirmation, not an
    // HTTP error.
    if (!driver) return {};
    return within_room([&] {
        return vantage::confirm_phase_advance(*driver, path.session_id, req.contributor_tag);
    });
}

struct MediateAsyncSetMaximRequest {
    std::string contributor_tag;
    std::string maxim;

    static constexpr std::array REQUIRED{"contributor_tag", "maxim"};
};
VELMORA_RECORD(MediateAsyncSetMaximRequest, contributor_tag, maxim)

/// Only a participant words the maxim of their own copy.
MaximAnswer mediate_async_set_maxim(const SessionPath& path, const MediateAsyncSetMaximRequest& req,
                                    const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    // A missing graph and a missing session both end as an empty `session`, so the one test below
    // covers them. A load that fails is another matter: `unwrap` throws.
    const auto session =
        driver ? http::unwrap(vantage::med_load(*driver, path.session_id)) : std::nullopt;
    if (!session || !session->has_participant(req.contributor_tag)) {
        // The refused wording is sent back as it came. With `ok` false, `agreed_maxim` is
        // therefore what the caller proposed, not what any copy holds.
        return {.ok = false, .agreed_maxim = req.maxim};
    }
    return within_room([&] { return run_set_maxim(*driver, path.session_id, req.maxim); });
}

struct MediateAsyncRatifyRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediateAsyncRatifyRequest, contributor_tag)

RatifyAnswer mediate_async_ratify(const SessionPath& path, const MediateAsyncRatifyRequest& req,
                                  const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    // Only the missing graph is caught here; whether the session exists and may be ratified is
    // left to `run_ratify`.
    if (!driver) throw HttpError(400, "Ratification failed.");
    return within_room([&] { return run_ratify(*driver, path.session_id, req.contributor_tag); });
}

// ---- Handing a copy over ----

struct MediateCheckpointExportRequest {
    std::string contributor_tag;

    static constexpr std::array REQUIRED{"contributor_tag"};
};
VELMORA_RECORD(MediateCheckpointExportRequest, contributor_tag)

struct Checkpoint {
    std::string checkpoint;
};
VELMORA_RECORD(Checkpoint, checkpoint)

Checkpoint mediate_checkpoint_export(const SessionPath& path,
                                     const MediateCheckpointExportRequest& req,
                                     const ContributorPayer&) {
    const auto driver = own_copy(req.contributor_tag);
    // No graph and no such session give the same empty value, and so the same 404.
    const auto session =
        driver ? http::unwrap(vantage::med_load(*driver, path.session_id)) : std::nullopt;
    if (!session) throw HttpError(404, std::string(vantage::SESSION_NOT_FOUND));
    // The session id travels beside the encoded session, and `carried_session` takes it from there
    // on arrival.
    auto checkpoint =
        engine::collective::encode_mediation_checkpoint(path.session_id, json::encode(*session));
    // Measured on the encoded text, with the same constant and the same comparison as on import,
    // so a checkpoint that leaves here is not refused for its size there. A text of exactly the
    // limit passes in both places.
    if (checkpoint.size() > vantage::LARGEST_CHECKPOINT) {
        throw HttpError(409, fmt::format("This session is larger than a checkpoint may be ({}), "
                                         "so no checkpoint was made.",
                                         checkpoint_limit()));
    }
    // Comes after the size check, so a refused export leaves no passage, and before the answer, so
    // no checkpoint goes out when the record cannot be written. The passage has the copy's digest
    // as both before and after, which is why `not_taken` never drops it when interrupted imports
    // are tidied up.
    remember_export(party_database(req.contributor_tag), path.session_id, *session);
    return {std::move(checkpoint)};
}

// `LARGEST_BODY` concerns the whole request body; the checkpoint text inside it has its own,
// separate limit in the handler.
struct MediateCheckpointImportRequest {
    std::string contributor_tag;
    std::string checkpoint;

    static constexpr std::array REQUIRED{"contributor_tag", "checkpoint"};
    static constexpr std::size_t LARGEST_BODY = http::LARGEST_IMPORT;
};
VELMORA_RECORD(MediateCheckpointImportRequest, contributor_tag, checkpoint)

/// The columns that the node names; 400 for a key that is no column.
std::vector<std::string> named_columns(const Json& node) {
    if (!node.is_object()) throw HttpError(400, "The checkpoint's session is not a record.");
    std::vector<std::string> columns;
    // A blank session serves only to walk the field names, so a field added to the record is
    // accepted here without a second list to maintain.
    const vantage::MediationSession blank;
    for_each_field(blank, [&](std::string_view name, const auto&) {
        if (node.contains(name)) columns.emplace_back(name);
    });
    // Every key must have been matched above. A node with "stakeholder_a" and "colour" yields the
    // one column "stakeholder_a", and the second key is then refused by name. Fields that the node
    // leaves out are no error; they are just not listed.
    for (const auto& [key, value] : node.items()) {
        if (!lists::contains(columns, key)) {
            throw HttpError(400,
                            "The checkpoint's session has a field that no session has: " + key);
        }
    }
    return columns;
}

/// The session as the checkpoint carries it, under the checkpoint's own id.
vantage::MediationSession carried_session(const Json& payload) {
    // Tested before the conversion further down, which needs a text.
    const auto& id = payload.at("session_id");
    if (!id.is_string()) throw HttpError(400, "The checkpoint's session id is not a text.");
    auto session = json::decode<vantage::MediationSession>(payload.at("node"));
    if (!session)
        throw HttpError(400, "The checkpoint's session cannot be read: " + session.error().message);
    // The envelope's id replaces whatever the node gave, so the digest, the record of passages and
    // the graph all work with one id.
    session->id = id.get<std::string>();
    return std::move(*session);
}

using vantage::ImportOutcome;

// Needs a row for each outcome other than `Written`, because `take_in` dereferences the row it
// finds. Whoever adds an outcome to `ImportOutcome` adds its sentence here.
constexpr auto LEFT_AS_IT_IS = std::to_array<Word<ImportOutcome>>({
    {ImportOutcome::AnotherSession, "Another session has this id in your graph."},
    {ImportOutcome::OtherParties, "This checkpoint names a party other than the two of this "
                                  "session; nothing was changed."},
    {ImportOutcome::CopyChangedSince, "This checkpoint has passed through here before, and your "
                                      "copy has changed since; it was left as it is."},
    {ImportOutcome::HistoryBehind, "Your copy of this session has gone on since this checkpoint "
                                   "was made; it was left as it is."},
    {ImportOutcome::HistoryContradicted, "This checkpoint leaves out or alters what your copy's "
                                         "history or objections hold; nothing was changed."},
    {ImportOutcome::SpeaksForImporter, "This checkpoint puts in your name words, objections or "
                                       "sign-offs that your copy does not hold; nothing was "
                                       "changed."},
    {ImportOutcome::PhaseUnsupported, "This checkpoint moves the session to a phase or status "
                                      "that you have not confirmed; nothing was changed."},
    {ImportOutcome::TooLarge, "This checkpoint would make your copy larger than a checkpoint may "
                              "be; nothing was changed."},
    {ImportOutcome::ConclusionUnsupported, "This checkpoint concludes the session without both "
                                           "parties' ratifications of its maxim; nothing was "
                                           "changed."},
});

/// Takes the checkpoint into the party's copy; 409 with the reason when it is refused.
void take_in(const KuzuDriver& driver, const std::filesystem::path& graph,
             const vantage::CheckpointArrival& arrival) {
    // Refusals come back as values and become a 409 below; failures are thrown by the call and
    // pass through unchanged.
    const auto outcome = take_in_and_remember(driver, graph, arrival);
    if (outcome == ImportOutcome::Written) return;
    const auto* refusal = lists::find(LEFT_AS_IT_IS, outcome, &Word<ImportOutcome>::value);
    throw HttpError(409, std::string(refusal->text));
}

vantage::WebSessionState mediate_checkpoint_import(const MediateCheckpointImportRequest& req,
                                                   const ContributorPayer&) {
    // Before decoding, so that no work is spent on a text that is too large to be a checkpoint.
    if (req.checkpoint.size() > vantage::LARGEST_CHECKPOINT) {
        throw HttpError(413, fmt::format("A checkpoint holds at most {}; this text is larger, so "
                                         "it is no checkpoint of a session.",
                                         checkpoint_limit()));
    }
    // A text that cannot be decoded is the sender's mistake, hence the explicit 400.
    const auto payload =
        http::unwrap(engine::collective::decode_mediation_checkpoint(req.checkpoint), 400);
    // The columns are gathered from the raw node, since a decoded session no longer shows whether
    // a field was left out or carried its default. This also refuses unknown fields before
    // anything is decoded.
    auto arrival = vantage::CheckpointArrival{.columns = named_columns(payload.at("node")),
                                              .importer = req.contributor_tag};
    arrival.carried = carried_session(payload);
    // Asked after decoding, as it needs both the columns and the carried session; the name it
    // returns goes into the answer.
    if (const auto column = vantage::unreadable_column(arrival)) {
        throw HttpError(400, fmt::format("The checkpoint's {} cannot be read here as what it "
                                         "stands for; nothing was changed.",
                                         *column));
    }
    const auto& carried = arrival.carried;
    // The importer has to be one of the two parties that the checkpoint itself names. A side that
    // the checkpoint leaves out counts as an empty name.
    if (!vantage::names_party(req.contributor_tag, carried.stakeholder_a.value_or("")) &&
        !vantage::names_party(req.contributor_tag, carried.stakeholder_b.value_or(""))) {
        throw HttpError(400, std::string(vantage::NOT_INVITED));
    }
    // The path of the graph's file, by which the record of passages beside it is found.
    const auto graph = party_database(req.contributor_tag);
    vantage::WebSessionState state;
    write_to_party_graph(req.contributor_tag, [&](const KuzuDriver& driver) {
        // A refusal throws out of the callback, so the state below is read only after the
        // checkpoint was written.
        take_in(driver, graph, arrival);
        // Read through the same driver after the import, so the caller sees the merged copy and
        // not the checkpoint as sent. If no state can be had, a blank one is returned, for the
        // import itself has already succeeded.
        state = vantage::get_web_session_state(driver, arrival.carried.id)
                    .value_or(vantage::WebSessionState{});
    });
    return state;
}

}  // namespace

// Create and import have no {session_id} in their paths: the first has no session yet, and the
// second learns the id from the checkpoint.
void add_async_routes(http::Router& router) {
    router.post("/mediate/async/session/create", mediate_async_create);
    router.get("/mediate/async/session/{session_id}", mediate_async_get_session);
    router.post("/mediate/async/session/{session_id}/intake", mediate_async_intake);
    router.post("/mediate/async/session/{session_id}/turn", mediate_async_turn);
    router.post("/mediate/async/session/{session_id}/objection", mediate_async_objection);
    router.post("/mediate/async/session/{session_id}/phase-confirm", mediate_async_phase_confirm);
    router.post("/mediate/async/session/{session_id}/set-maxim", mediate_async_set_maxim);
    router.post("/mediate/async/session/{session_id}/ratify", mediate_async_ratify);
    router.post("/mediate/async/session/{session_id}/checkpoint/export", mediate_checkpoint_export);
    router.post("/mediate/async/session/checkpoint/import", mediate_checkpoint_import);
}

}  // namespace velmora::web::mediation
