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
/// old text. Throws `SessionFull`, from `change` too, when the session is handed over and would
/// take more of a checkpoint than `growth` may.
Result<bool> med_save(const graph_store::KuzuDriver& driver, std::string_view session_id,
                      const std::function<void(MediationSession&)>& change,
                      Growth growth = Growth::Act);

/// Takes the checkpoint into the copy that the graph holds, or makes the copy when there is none,
/// as `take_in` rules; a refused checkpoint changes nothing. `remember` is told of the passage
/// before the copy is written, under the graph's lock, so that what the installation remembers is
/// never behind the copy; when it throws, nothing is written.
Result<ImportOutcome> med_import(const graph_store::KuzuDriver& driver,
                                 const CheckpointArrival& arrival,
                                 const std::function<void(const Passage&)>& remember);

}  // namespace velmora::vantage
