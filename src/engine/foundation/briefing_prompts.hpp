#pragma once

#include <string>
#include <string_view>

/// The two prompts that a deployer may replace without rebuilding, by a Markdown file in the
/// resource folder. Lines that begin with "#" are comments. A file may leave a placeholder out, and
/// any other braces in it are ordinary text.
namespace velmora::engine {

/// Reads both files; one that is missing, unreadable or not UTF-8 leaves the built-in text. Part of
/// `initialize`, and so only before other threads start.
void load_briefing_prompts();

/// briefing_elicitation_prompt.md, with {graph_audit} filled.
std::string briefing_elicitation_prompt(std::string_view graph_audit);

/// project_briefing_elicitation_prompt.md, with {pillar_guide} and {existing_ends} filled.
std::string project_briefing_prompt(std::string_view existing_ends);

}  // namespace velmora::engine
