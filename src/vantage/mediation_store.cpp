#include "vantage/mediation_store.hpp"

#include <algorithm>
#include <ranges>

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

Properties changed_columns(const MediationSession& before, const MediationSession& after) {
    const auto stored = columns_of(before);
    Properties changed;
    for (const auto& [name, value] : columns_of(after)) {
        if (value != stored.at(name)) changed.set(name, value);
    }
    return changed;
}

std::optional<MediationSession> read_session(const KuzuDriver& driver, std::string_view id) {
    static const auto QUERY =
        "MATCH (m:MediationSession {id: $id}) RETURN " +
        text::join(columns_of({}), ", ", [](const auto& column) { return "m." + column.first; });
    return driver.query_one<MediationSession>(QUERY, {{"id", id}});
}

std::string unused_id(const KuzuDriver& driver, std::int64_t now_ms) {
    for (auto number = now_ms / 1000;; ++number) {
        auto id = fmt::format("MED_{}", number);
        if (!graph_store::node_exists(driver, {TABLE, id})) return id;
    }
}

void withdraw_ratifications(MediationSession& session) {
    auto ratifications = session.ratifications.get();
    if (ratifications.empty()) return;
    for (auto& [party, ratified] : ratifications) ratified = false;
    session.ratifications.set(ratifications);
}

/// Whether the checkpoint's history is a strict beginning of the copy's: an older export.
bool is_behind(const MediationSession& checkpoint, const MediationSession& copy) {
    const auto theirs = checkpoint.dialogue_history.get();
    const auto ours = copy.dialogue_history.get();
    if (theirs.size() >= ours.size()) return false;
    return std::ranges::equal(theirs, ours | std::views::take(theirs.size()),
                              [](const HistoryEntry& a, const HistoryEntry& b) {
                                  return json::encode(a) == json::encode(b);
                              });
}

void set_sign_off(JsonColumn<SignOffs>& column, const std::string& tag, bool signed_off) {
    auto sign_offs = column.get();
    if (!sign_offs.contains(tag) && !signed_off) return;
    sign_offs.set(tag, signed_off);
    column.set(sign_offs);
}

/// The importer's flags as their own graph holds them, and only while the checkpoint is of the
/// same text and the same phase; else they have not signed off.
void keep_own_sign_offs(MediationSession& checkpoint, const std::optional<MediationSession>& copy,
                        std::string_view importer) {
    const std::string tag(importer);
    bool ratified = false;
    bool confirmed = false;
    if (copy) {
        ratified = copy->text_to_ratify() == checkpoint.text_to_ratify() &&
                   copy->ratifications.get().get_or(tag, false);
        confirmed = copy->current_phase() == checkpoint.current_phase() &&
                    copy->phase_confirmations.get().get_or(tag, false);
    }
    set_sign_off(checkpoint.ratifications, tag, ratified);
    set_sign_off(checkpoint.phase_confirmations, tag, confirmed);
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
                      const std::function<void(MediationSession&)>& change) {
    return attempt_tagged(SAVE_ERROR, [&] {
        const auto lock = driver.lock();
        const auto before = read_session(driver, session_id);
        if (!before) return false;

        auto after = *before;
        change(after);
        if (after.text_to_ratify() != before->text_to_ratify()) withdraw_ratifications(after);
        auto updates = changed_columns(*before, after);
        if (updates.empty()) return true;
        updates.set("updated_at", clock::now_ms());
        graph_store::upsert_node(driver, TABLE, session_id, updates);
        return true;
    });
}

Result<ImportOutcome> med_import(const KuzuDriver& driver, MediationSession session,
                                 const std::vector<std::string>& columns,
                                 std::string_view importer) {
    return attempt_tagged(SAVE_ERROR, [&] {
        const auto lock = driver.lock();
        const auto stored = read_session(driver, session.id);
        if (stored && (stored->stakeholder_a != session.stakeholder_a ||
                       stored->stakeholder_b != session.stakeholder_b)) {
            return ImportOutcome::AnotherSession;
        }
        if (stored && is_behind(session, *stored)) return ImportOutcome::Older;
        keep_own_sign_offs(session, stored, importer);
        const auto all = columns_of(session);
        Properties named;
        for (const auto& column : columns) named.set(column, all.at(column));
        graph_store::upsert_node(driver, TABLE, session.id, named);
        return ImportOutcome::Written;
    });
}

}  // namespace velmora::vantage
