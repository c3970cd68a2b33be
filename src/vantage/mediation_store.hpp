#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"
#include "vantage/mediation_record.hpp"

/// The one way to a MediationSession node. Thread-safe; every failure is also printed.
namespace velmora::vantage {

/// Stores a new session under an id that no other has, and returns that id.
Result<std::string> med_create(const graph_store::KuzuDriver& driver, MediationSession session);

/// Nothing when no session has the id.
Result<std::optional<MediationSession>> med_load(const graph_store::KuzuDriver& driver,
                                                 std::string_view session_id);

/// Loads the session, lets `change` work on it and stores what it changed, all or nothing. Nobody
/// else writes in between, so `change` must not wait for a model or a person. False when no session
/// has the id.
///
/// A change of the text to be ratified withdraws every ratification.
Result<bool> med_save(const graph_store::KuzuDriver& driver, std::string_view session_id,
                      const std::function<void(MediationSession&)>& change);

enum class ImportOutcome {
    Written,
    /// The graph holds a session of other parties under the same id, and it was left alone.
    AnotherSession,
    /// The graph's copy has gone on from where the checkpoint's history ends, and was left alone.
    Older,
};

/// Writes a session that another installation made under its own id, creating it when it is new.
/// Only the `columns` named are written; on a new node the rest stay null. A copy of the same
/// session is replaced, unless the checkpoint's history is a strict beginning of the copy's. The
/// importer's own confirmations and ratification stay as their graph holds them, whatever the
/// checkpoint says of them, since its checksum proves nothing of who wrote it.
Result<ImportOutcome> med_import(const graph_store::KuzuDriver& driver, MediationSession session,
                                 const std::vector<std::string>& columns,
                                 std::string_view importer);

}  // namespace velmora::vantage
