#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/result.hpp"
#include "vantage/handover.hpp"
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
/// A change of the text to be ratified withdraws every ratification and confirmation given on the
/// old text.
Result<bool> med_save(const graph_store::KuzuDriver& driver, std::string_view session_id,
                      const std::function<void(MediationSession&)>& change);

/// Takes the checkpoint into the copy that the graph holds, or makes the copy when there is none,
/// as `take_in` rules; a refused checkpoint changes nothing. The digest is of the copy as written.
struct Imported {
    ImportOutcome outcome = ImportOutcome::Written;
    std::string digest;
};
Result<Imported> med_import(const graph_store::KuzuDriver& driver,
                            const CheckpointArrival& arrival);

}  // namespace velmora::vantage
