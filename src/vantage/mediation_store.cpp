/*
 * Reads and writes mediation sessions as graph nodes whose columns are the fields of the record.
 * Each write takes the driver's lock, compares the stored session with the wanted one, and upserts
 * the columns that differ. The lock spans both the read and the write, since the comparison would
 * otherwise rest on an outdated copy. Failures come back as a `Result`, except that `med_save`
 * lets `SessionFull` reach its caller.
 */
#include "vantage/mediation_store.hpp"

#include "graph_store/upsert.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"
#include "vantage/reporting.hpp"

namespace velmora::vantage {
namespace {

using graph_store::KuzuDriver;
using graph_store::Properties;

constexpr std::string_view TABLE = "MediationSession";
constexpr std::string_view SAVE_ERROR = "[MED SAVE ERROR]: ";

Properties columns_of(const MediationSession& session) {
    Properties columns;
    for_each_field(session, [&](std::string_view name, const auto& value) {
        columns.set(std::string(name), value);
    });
    return columns;
}

// Both records give the same set of names, so `at` finds a partner for every column. Compared with
// a default record, this leaves out the columns that are still at their defaults.
Properties changed_columns(const MediationSession& before, const MediationSession& after) {
    const auto stored = columns_of(before);
    Properties changed;
    for (const auto& [name, value] : columns_of(after)) {
        if (value != stored.at(name)) changed.set(name, value);
    }
    return changed;
}

std::optional<MediationSession> read_session(const KuzuDriver& driver, std::string_view id) {
    // Built once from the fields of an empty record, so a field added to the record is read
    // without a change here.
    static const auto QUERY =
        "MATCH (m:MediationSession {id: $id}) RETURN " +
        text::join(columns_of({}), ", ", [](const auto& column) { return "m." + column.first; });
    return driver.query_one<MediationSession>(QUERY, {{"id", id}});
}

// The caller must hold the lock until the node is written, or two sessions could get the same id.
// The number is in seconds: 1700000000999 ms gives MED_1700000000, and if that is taken
// MED_1700000001 is tried.
std::string unused_id(const KuzuDriver& driver, std::int64_t now_ms) {
    for (auto number = now_ms / 1000;; ++number) {
        auto id = fmt::format("MED_{}", number);
        if (!graph_store::node_exists(driver, {TABLE, id})) return id;
    }
}

void withdraw(JsonColumn<SignOffs>& column) {
    auto sign_offs = column.get();
    // A column without sign-offs is left alone, so that withdrawing nothing does not count as a
    // change.
    if (sign_offs.empty()) return;
    for (auto& [party, signed_off] : sign_offs) signed_off = false;
    column.set(sign_offs);
}

bool save(const KuzuDriver& driver, std::string_view session_id,
          const std::function<void(MediationSession&)>& change, Growth growth) {
    const auto lock = driver.lock();
    const auto before = read_session(driver, session_id);
    if (!before) return false;

    auto after = *before;
    change(after);
    // Compares the text and not its column: when the candidate is copied to `agreed_maxim`
    // unchanged, the sign-offs stand.
    if (after.text_to_ratify() != before->text_to_ratify()) {
        withdraw(after.ratifications);
        withdraw(after.phase_confirmations);
    }
    auto updates = changed_columns(*before, after);
    // Leaves before the room check and the new `updated_at`, so a change that alters nothing
    // leaves no trace.
    if (updates.empty()) return true;
    require_room(after, growth);
    updates.set("updated_at", clock::now_ms());
    graph_store::upsert_node(driver, TABLE, session_id, updates);
    return true;
}

}  // namespace

Result<std::string> med_create(const KuzuDriver& driver, MediationSession session) {
    return attempt_tagged(SAVE_ERROR, [&] {
        const auto lock = driver.lock();
        session.created_at = session.updated_at = clock::now_ms();
        session.id = unused_id(driver, *session.created_at);
        graph_store::upsert_node(driver, TABLE, session.id, changed_columns({}, session));
        return session.id;
    });
}

Result<std::optional<MediationSession>> med_load(const KuzuDriver& driver,
                                                 std::string_view session_id) {
    return attempt_tagged("[MED LOAD ERROR]: ", [&] { return read_session(driver, session_id); });
}

Result<bool> med_save(const KuzuDriver& driver, std::string_view session_id,
                      const std::function<void(MediationSession&)>& change, Growth growth) {
    // A session without room is the caller's to answer, not a failure of the store.
    std::optional<SessionFull> full;
    auto saved = attempt_tagged(SAVE_ERROR, [&] {
        try {
            return save(driver, session_id, change, growth);
        } catch (const SessionFull& refused) {
            // Caught inside the attempt, which would otherwise report it as a failure of the
            // store. The `false` below never reaches the caller, since the exception is thrown
            // again after the attempt.
            full = refused;
            return false;
        }
    });
    if (full) throw *full;
    return saved;
}

Result<ImportOutcome> med_import(const KuzuDriver& driver, const CheckpointArrival& arrival,
                                 const std::function<void(const Passage&)>& remember) {
    return attempt_tagged(SAVE_ERROR, [&] {
        const auto lock = driver.lock();
        const auto copy = read_session(driver, arrival.carried.id);
        const auto taken = take_in(copy, arrival);
        if (taken.outcome != ImportOutcome::Written) return taken.outcome;
        remember({.before = copy ? std::optional(session_digest(*copy)) : std::nullopt,
                  .after = session_digest(taken.session)});
        const auto updates = changed_columns(copy.value_or(MediationSession{}), taken.session);
        // A missing node is always written; an existing copy that already matches is left alone.
        if (!copy || !updates.empty()) {
            graph_store::upsert_node(driver, TABLE, taken.session.id, updates);
        }
        return ImportOutcome::Written;
    });
}

}  // namespace velmora::vantage
