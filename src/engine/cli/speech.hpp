#pragma once

#include <string>
#include <string_view>

#include "engine/cli/session.hpp"
#include "support/layout.hpp"

/// The frames in which the engine speaks.
namespace velmora::engine::cli {

inline constexpr std::string_view PARTNER = "Socratic Partner > ";

/// A line across the screen; the default frames a panel.
inline std::string rule(std::string_view stroke = "=", text::Width width = 60) {
    return text::repeat(stroke, width);
}

/// The rule of the collective panels and of the help.
inline std::string wide_rule() {
    return rule("─", 62);
}

/// A blank line, then the speaker and their words between two rules of hyphens.
std::string reply_block(std::string_view words, text::Width width = 40,
                        std::string_view speaker = PARTNER);

/// Shows a `reply_block`, and adds its middle to the transcript.
void reply(Session& session, std::string_view words, text::Width width = 40,
           std::string_view speaker = PARTNER);

/// Shows "Velmora: " and the words between blank lines, and adds them to the transcript.
void remark(Session& session, std::string_view words);

}  // namespace velmora::engine::cli
