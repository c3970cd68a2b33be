#pragma once

namespace velmora::engine {

/// Readies the engine: the settings, the embedding model and the deployer's prompt files; and,
/// before any graph is opened, takes up the writes that a crash cut short and that nobody holds.
/// Each program calls it once, first in `main` and before any thread starts. False after a
/// configuration error, which has been printed: the program should end with status 1.
[[nodiscard]] bool initialize();

}  // namespace velmora::engine
