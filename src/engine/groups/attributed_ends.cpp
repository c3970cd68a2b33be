/*
 * Takes an end that one contributor records for another from its writing to its review. A new Leaf
 * is stored as Attributed and wired to its Bough; the listing functions find ends by that status,
 * and accepting or contesting moves them on to Confirmed or Disputed, after which they are no
 * longer listed. Contesting also reaches the pulses that counted on the end. The helpers throw,
 * and the public functions that return a Result or Status turn this into a printed failure through
 * attempt_aloud. The writing ones hold the driver's lock around check and write.
 */
#include "engine/groups/attributed_ends.hpp"

#include <stdexcept>

#include "engine/foundation/new_leaf.hpp"
#include "engine/groups/notifications.hpp"
#include "graph_store/stored_values.hpp"
#include "graph_store/upsert.hpp"
#include "support/attempt_aloud.hpp"
#include "support/clock.hpp"
#include "support/crypto.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::groups {
namespace {

using graph_store::KuzuDriver;

constexpr double ATTRIBUTED_WEIGHT = 0.5;
constexpr std::size_t QUOTED_MAXIM_LENGTH = 80;

std::vector<AttributedEnd> awaiting_review(const KuzuDriver& driver, NodeType table,
                                           std::string_view owner) {
    // A Branch has no column for its owner, so an attributed one keeps the tag as its category.
    const auto* owner_column = table == NodeType::Project ? "contributor" : "category";
    // Cypher takes no parameter for a label or property name, so those two are formatted in, while
    // the values go as parameters. The columns stand in the order of AttributedEnd's fields.
    return driver.query<AttributedEnd>(
        fmt::format("MATCH (n:{}) WHERE n.{} = $cid AND n.attestation_status = $status "
                    "RETURN label(n), n.id, n.name, n.desc_text, n.attributed_by",
                    table, owner_column),
        {{"cid", owner}, {"status", Attestation::Attributed}});
}

struct ReviewedEnd {
    std::string name;
    std::string attributed_by;
};

// Accept and contest call this before `attest`, whose MATCH would simply find nothing for an
// unknown id and report no error.
ReviewedEnd require_end(const KuzuDriver& driver, NodeType table, std::string_view id) {
    const auto end = driver.query_one<ReviewedEnd>(
        fmt::format("MATCH (n:{} {{id: $id}}) RETURN n.name, n.attributed_by", table),
        {{"id", id}});
    if (!end) throw std::invalid_argument(fmt::format("No such {}: {}", table, id));
    return *end;
}

void attest(const KuzuDriver& driver, NodeType table, std::string_view id, Attestation status) {
    driver.execute(
        fmt::format("MATCH (n:{} {{id: $id}}) SET n.attestation_status = $status", table),
        {{"id", id}, {"status", status}});
}

struct CountedPulse {
    std::string id;
    std::string attributed_end_ids;
    std::string verdict;
    std::string maxim;

    // Compares whole ids from the parsed list, so contesting proj_a_1 leaves alone a pulse that
    // lists proj_a_12. Text that does not parse is treated as an empty Json.
    bool counted_on(std::string_view end_id) const {
        const auto ids = json::parse(attributed_end_ids).value_or(Json());
        return lists::contains(json::Field(&ids).texts(), end_id);
    }
};

// Returns just the pulses that this call flags. Those flagged earlier are left out by the query,
// so a second contest of the same end does not report them again.
std::vector<CountedPulse> invalidate_pulses(const KuzuDriver& driver, std::string_view end_id) {
    auto pulses = driver.query<CountedPulse>(
        "MATCH (m:MetabolicPulse) WHERE m.attributed_end_ids <> '[]' AND m.invalidated = false "
        "RETURN m.id, m.attributed_end_ids, m.verdict, m.maxim_text");
    std::erase_if(pulses, [&](const CountedPulse& pulse) { return !pulse.counted_on(end_id); });
    driver.execute("MATCH (m:MetabolicPulse) WHERE m.id IN $ids SET m.invalidated = true",
                   {{"ids", lists::map(pulses, &CountedPulse::id)}});
    return pulses;
}

void notify_attributor(const KuzuDriver& driver, std::string_view end_id, const ReviewedEnd& end,
                       std::string_view owner, std::vector<CountedPulse> invalidated) {
    // Without an attributor there is nobody to tell. This also covers an end that could not be
    // found, whose fields are still empty.
    if (end.attributed_by.empty()) return;
    // An empty pulse stands in when no verdict is affected, so the loop still sends one notice;
    // its empty verdict leaves out the second sentence.
    if (invalidated.empty()) invalidated.emplace_back();
    for (const auto& pulse : invalidated) {
        auto message = fmt::format("'{}' (attributed to {}) was contested.",
                                   text::or_else(end.name, end_id), owner);
        if (!pulse.verdict.empty()) {
            message += fmt::format(" Verdict '{}' on maxim '{}' is now flagged.", pulse.verdict,
                                   text::head(pulse.maxim, QUOTED_MAXIM_LENGTH));
        }
        write_notification(driver, {.recipient = end.attributed_by,
                                    .sender = std::string(owner),
                                    .type = NotificationType::Contestation,
                                    .message = message,
                                    .maxim_text = pulse.maxim,
                                    .verdict = pulse.verdict,
                                    .pulse_id = pulse.id,
                                    .attributed_end_id = std::string(end_id)});
    }
}

// Looks at the party and the exact name, not at the status, so a Leaf that its owner has disputed
// also counts as a duplicate.
std::optional<std::string> find_duplicate(const KuzuDriver& driver, const Attribution& end) {
    return driver.query_one<std::string>(
        "MATCH (p:Project) WHERE p.contributor = $cid AND p.name = $name RETURN p.id LIMIT 1",
        {{"cid", end.party}, {"name", end.name}});
}

std::string create_wired_leaf(const KuzuDriver& driver, const Attribution& end) {
    const graph_store::NodeRef bough{"BasalEnd", end.bough};
    if (!graph_store::node_exists(driver, bough)) {
        throw std::invalid_argument("No such BasalEnd: " + end.bough);
    }
    const auto id = fmt::format("proj_{}_{}", end.party, crypto::random_hex(8));
    auto leaf = new_leaf_properties(end.name, end.desc, ATTRIBUTED_WEIGHT, clock::now_ms());
    leaf.set("contributor", end.party);
    leaf.set("attestation_status", Attestation::Attributed);
    leaf.set("attributed_by", end.attributed_by);
    // Leaf and edge are written together, so a failure between them leaves no Leaf without its
    // Bough.
    driver.transaction([&] {
        graph_store::upsert_node(driver, "Project", id, leaf);
        graph_store::upsert_rel(driver, {"Project", id}, "FURTHERS", bough,
                                {{"weight", ATTRIBUTED_WEIGHT}});
    });
    return id;
}

}  // namespace

Result<std::vector<AttributedEnd>> get_attributed_ends_for_contributor(
    const KuzuDriver& driver, std::string_view contributor_id) {
    return attempt_aloud("[ATTRIBUTION]: Query failed: ", [&] {
        // A query that throws fails the whole call, so the caller is not handed the Leaves alone
        // as if there were no Branches to review.
        auto ends = awaiting_review(driver, NodeType::Project, contributor_id);
        lists::append(ends, awaiting_review(driver, NodeType::PersonalEnd, contributor_id));
        return ends;
    });
}

std::vector<std::string> attributed_leaf_ids(const KuzuDriver& driver) {
    return driver.query<std::string>(
        "MATCH (p:Project) WHERE p.attestation_status = $status RETURN p.id",
        {{"status", Attestation::Attributed}});
}

Status accept_attributed_end(const KuzuDriver& driver, std::string_view end_id,
                             NodeType node_type) {
    return attempt_aloud(fmt::format("[ATTRIBUTION]: accept failed for {}: ", end_id), [&] {
        // Taken before the check, so that nothing can change the end between finding it and
        // marking it.
        const auto lock = driver.lock();
        require_end(driver, node_type, end_id);
        attest(driver, node_type, end_id, Attestation::Confirmed);
    });
}

Status contest_attributed_end(const KuzuDriver& driver, std::string_view end_id, NodeType node_type,
                              std::string_view contesting_contributor) {
    const auto lock = driver.lock();
    // Both are filled by the first two steps and read by the third. If the end is not found, `end`
    // stays empty and no notice goes out; if the invalidation fails, `invalidated` stays empty and
    // the attributor gets the single plain notice.
    ReviewedEnd end;
    std::vector<CountedPulse> invalidated;
    // The elements of a braced list are evaluated in order, so the marking comes before the
    // invalidation and that before the notices. Each attempt catches its own error, which is why
    // the later ones still run.
    const Status steps[] = {
        attempt_aloud(fmt::format("[ATTRIBUTION]: contest mark failed for {}: ", end_id),
                      [&] {
                          end = require_end(driver, node_type, end_id);
                          attest(driver, node_type, end_id, Attestation::Disputed);
                      }),
        attempt_aloud("[ATTRIBUTION]: pulse invalidation failed: ",
                      [&] { invalidated = invalidate_pulses(driver, end_id); }),
        attempt_aloud(
            "[ATTRIBUTION]: notification creation failed: ",
            [&] { notify_attributor(driver, end_id, end, contesting_contributor, invalidated); }),
    };
    // Gives back the first failure; further ones have just been printed.
    const auto* failed = lists::find(steps, false, &Status::ok);
    return failed ? *failed : Status();
}

Result<std::string> write_attributed_end(const KuzuDriver& driver, const Attribution& end) {
    console::line("[GCA WRITE]: '{}' ({}) → {} | DB: {}", end.name, end.party, end.bough,
                  driver.db_path());
    return attempt_aloud(fmt::format("[GCA]: Write failed for {}: ", end.name), [&] {
        const auto lock = driver.lock();
        // The lock spans search and creation; otherwise two calls for the same end could both find
        // no duplicate and both write. A hit is returned as a success, and the description and
        // Bough of the request are then ignored.
        if (auto existing = find_duplicate(driver, end)) {
            console::line("[GCA]: Skipped duplicate — '{}' ({}) already in graph", end.name,
                          end.party);
            return *existing;
        }
        auto id = create_wired_leaf(driver, end);
        console::line("[GCA]: Attributed end written — {} ({}) → {}", end.name, end.party,
                      end.bough);
        return id;
    });
}

}  // namespace velmora::engine::groups
