#pragma once

#include <filesystem>
#include <string_view>

#include "graph_store/driver.hpp"
#include "vantage/handover.hpp"

/// What a party's installation remembers of the checkpoints that passed through it, each with the
/// party's copy just before and just after. It lies beside the party's graph, since the checkpoint
/// itself is read by the other installation and takes nothing new. Thread-safe. A record that
/// cannot be read, is a link, is not JSON of passages or holds none, is never taken for an empty
/// one: whatever would read it throws `ExpectedFailure` with a sentence that names the file. Throws
/// `std::runtime_error` when the file cannot be written.
namespace velmora::web::mediation {

/// Takes the checkpoint into the party's copy in `graph`, whose file is `file`, and remembers its
/// passage: both or neither, also when a crash or a failure cuts the import short, so that a
/// checkpoint that went in is never taken for one that did not. Throws as `vantage::med_import`
/// fails.
vantage::ImportOutcome take_in_and_remember(const graph_store::KuzuDriver& graph,
                                            const std::filesystem::path& file,
                                            const vantage::CheckpointArrival& arrival);

/// That the party's copy of the session went out, as it stands, as a checkpoint.
void remember_export(const std::filesystem::path& file, std::string_view session_id,
                     const vantage::MediationSession& copy);

/// Forgets every checkpoint that passed through the graph, as when the graph itself is undone.
void forget_handovers(const std::filesystem::path& file);

/// Finishes each import that a crash cut short: a passage remembered for a copy that still stands
/// as it was before it is forgotten. The service calls it as it starts; it may run while imports
/// do, since like them it takes the party's graph before the record beside it.
void finish_interrupted_imports();

}  // namespace velmora::web::mediation
