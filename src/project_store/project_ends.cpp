/*
 * Keeps the ends proposed for a project, the participants' reviews of them and the contestations
 * against them, as records that carry the end's id. An end starts as proposed; ratifying works
 * from that status alone, while contesting works from whichever status the end has. Functions that
 * test an end before writing hold the store's lock from the test to the write, so the answer still
 * holds when they act on it. Reviews are overwritten in place, one for each participant and end,
 * whereas contestations pile up and are closed one by one.
 */
#include "project_store/project_ends.hpp"

#include "project_store/schema.hpp"

namespace velmora::project_store {
namespace {

// Empty when no end has this id, which the callers also use as their test that the end exists.
std::optional<EndStatus> status_of(const ProjectDriver& store, std::string_view end_id) {
    return store.query_one<EndStatus>("MATCH (e:ZeqProjectEnd) WHERE e.id = $eid RETURN e.status",
                                      {{"eid", end_id}});
}

// An id that matches nothing changes nothing and raises no error, so callers ask `status_of`
// first.
void set_status(const ProjectDriver& store, std::string_view end_id, EndStatus status) {
    store.execute("MATCH (e:ZeqProjectEnd) WHERE e.id = $eid SET e.status = $s",
                  {{"eid", end_id}, {"s", status}});
}

/// The caller holds the store's lock.
std::string upsert_review(const ProjectDriver& store, std::string_view project_id,
                          std::string_view end_id, std::string_view participant_name,
                          Response response) {
    // Without the caller's lock, two threads could both find no review here and both add one for
    // the same participant.
    const auto existing = store.query_one<std::string>(
        "MATCH (r:ZeqEndReview) WHERE r.end_id = $eid AND r.participant_name = $pn "
        "RETURN r.id AS id LIMIT 1",
        {{"eid", end_id}, {"pn", participant_name}});
    if (!existing) {
        return add_record(store, END_REVIEW, project_id,
                          {{"end_id", end_id},
                           {"participant_name", participant_name},
                           {"response", response},
                           {"responded_at", now()}});
    }
    // The review keeps its id but takes a new time, so a participant who answers again moves to
    // the end of the order in `get_end_reviews`.
    store.execute(
        "MATCH (r:ZeqEndReview) WHERE r.id = $rid SET r.response = $resp, r.responded_at = $ts",
        {{"rid", *existing}, {"resp", response}, {"ts", now()}});
    return *existing;
}

}  // namespace

std::string propose_project_end(const ProjectDriver& store, std::string_view project_id,
                                const EndProposal& proposal) {
    // `add_record` sets the id and the project's id itself, so neither is listed here.
    return add_record(store, PROJECT_END, project_id,
                      {{"leaf_name", proposal.leaf_name},
                       {"leaf_desc", proposal.leaf_desc},
                       {"branch_name", proposal.branch_name},
                       {"bough_id", proposal.bough_id},
                       {"proposed_by", proposal.proposed_by},
                       {"proposed_at", now()},
                       {"status", EndStatus::Proposed},
                       {"coherence_note", proposal.coherence_note}});
}

bool ratify_project_end(const ProjectDriver& store, std::string_view end_id) {
    const auto held = store.lock();
    // An empty optional is unequal to `Proposed`, so a missing end returns false just as a
    // ratified or contested one does. A second call for the same end finds `Ratified` and returns
    // false.
    if (status_of(store, end_id) != EndStatus::Proposed) return false;
    set_status(store, end_id, EndStatus::Ratified);
    return true;
}

std::optional<std::string> contest_project_end(const ProjectDriver& store,
                                               std::string_view project_id, std::string_view end_id,
                                               std::string_view contested_by,
                                               std::string_view reason) {
    const auto held = store.lock();
    if (!status_of(store, end_id)) return std::nullopt;
    // Status, review and contestation are written together or not at all; otherwise a failure
    // halfway could leave an end contested with no contestation to resolve.
    return store.transaction([&] {
        set_status(store, end_id, EndStatus::Contested);
        upsert_review(store, project_id, end_id, contested_by, Response::Contested);
        // The empty `resolution` marks the contestation as open for `has_open_end_contestation`.
        // Contesting twice adds two of these records, though the contester still has one review.
        return add_record(store, END_CONTESTATION, project_id,
                          {{"end_id", end_id},
                           {"contested_by", contested_by},
                           {"reason", reason},
                           {"contested_at", now()},
                           {"resolved_at", ""},
                           {"resolution", ""}});
    });
}

std::optional<std::string> record_end_review(const ProjectDriver& store,
                                             std::string_view project_id, std::string_view end_id,
                                             std::string_view participant_name, Response response) {
    const auto held = store.lock();
    if (!status_of(store, end_id)) return std::nullopt;
    // A `Contested` response given this way leaves the end's status as it is and opens no
    // contestation; `contest_project_end` does both.
    return upsert_review(store, project_id, end_id, participant_name, response);
}

std::optional<std::string> abstain_project_end(const ProjectDriver& store,
                                               std::string_view project_id, std::string_view end_id,
                                               std::string_view participant_name) {
    return record_end_review(store, project_id, end_id, participant_name, Response::Abstained);
}

// One unresolved contestation is enough: of two, with one withdrawn, the other still makes this
// true.
bool has_open_end_contestation(const ProjectDriver& store, std::string_view end_id) {
    return store.exists("MATCH (c:ZeqEndContestation) WHERE c.end_id = $eid AND c.resolution = '' "
                        "RETURN c.id AS id LIMIT 1",
                        {{"eid", end_id}});
}

void resolve_end_contestation(const ProjectDriver& store, std::string_view contestation_id,
                              Resolution resolution) {
    // Filling in `resolution` is what closes the contestation. Resolving it again replaces both
    // the time and the word.
    store.execute(
        "MATCH (c:ZeqEndContestation) WHERE c.id = $cid SET c.resolved_at = $ts, c.resolution = $r",
        {{"cid", contestation_id}, {"ts", now()}, {"r", resolution}});
}

std::vector<EndReview> get_end_reviews(const ProjectDriver& store, std::string_view end_id) {
    return store.query<EndReview>(
        "MATCH (r:ZeqEndReview) WHERE r.end_id = $eid "
        "RETURN r.participant_name, r.response, r.responded_at ORDER BY r.responded_at",
        {{"eid", end_id}});
}

std::vector<ProjectEnd> get_project_ends(const ProjectDriver& store, std::string_view project_id,
                                         std::optional<EndStatus> status) {
    // Held across the list and the review queries that follow, so that no review changes between
    // them.
    const auto held = store.lock();
    const auto stored = store.query<StoredEnd>(
        "MATCH (e:ZeqProjectEnd) WHERE e.project_id = $pid RETURN e.id, e.leaf_name, e.leaf_desc, "
        "e.branch_name, e.bough_id, e.proposed_by, e.proposed_at, e.status, e.coherence_note "
        "ORDER BY e.proposed_at",
        {{"pid", project_id}});
    std::vector<ProjectEnd> ends;
    for (const auto& end : stored) {
        // Without a status every end is kept. Reviews are fetched only for the ends that pass:
        // with ten ends of which three match, three review queries run.
        if (!status || end.status == status) ends.push_back({end, get_end_reviews(store, end.id)});
    }
    return ends;
}

}  // namespace velmora::project_store
