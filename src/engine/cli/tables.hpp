#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/cli/turn.hpp"

/// Everything that a message can be for, in the order in which the loop asks.
namespace velmora::engine::cli {

/// A command that returns `Continue` hands its turn, and its `user_input`, on to the modes.
struct Command {
    std::string_view word;
    Handler* run;
    /// On the other track the person is shown `refusal`.
    std::optional<Track> only_on;
    std::string_view refusal;
    /// As a `Step`'s.
    std::string_view error_tag;
};

struct Step {
    Handler* run;
    /// Leads the line for what `run` throws, in place of the loop's general report.
    std::string_view error_tag;
};

std::span<const Command> commands();
/// What may catch a message before it is taken as conversation.
std::span<const Step> modes();
/// The natural-language path.
std::span<const Step> stages();

}  // namespace velmora::engine::cli
