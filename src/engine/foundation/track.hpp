#pragma once

#include <optional>
#include <string_view>

#include "support/open_word.hpp"
#include "support/words.hpp"

namespace velmora::engine {

/// Which doctrine a dialogue applies: Virtue to a person's maxim, or Right to a group's rule.
///
/// `Test` is a web session's sandbox. It speaks and reasons as `Individual` does but is offered
/// nothing and keeps no ledger, so `!= Organization` and `== Individual` are different questions.
enum class Track { Individual, Organization, Test };
VELMORA_WORDS(Track, {Track::Individual, "individual"}, {Track::Organization, "organization"},
              {Track::Test, "test"})

/// A track's word as a client gave it: a session's mode, which may name no track.
using ModeWord = OpenWord<Track>;

/// A mode that names no track behaves as `Test`.
Track track_of_mode(const ModeWord& mode);

/// The track that the person asks for, when their whole message is a switch phrase. A phrase that
/// names a track selects it, even if it is `current`; the others toggle.
std::optional<Track> requested_track(std::string_view message, Track current);

}  // namespace velmora::engine
