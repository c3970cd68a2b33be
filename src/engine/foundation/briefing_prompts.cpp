/*
 * Keeps two prompt templates for the life of the process and fills their placeholders on request.
 * Loading swaps both for the deployer's files, or for the built-in text where a file is of no use.
 * The templates are shared without a lock, which is why loading must be over before another thread
 * asks for a prompt.
 */
#include "engine/foundation/briefing_prompts.hpp"

#include <vector>

#include "engine/foundation/prompts.hpp"
#include "engine/foundation/registers.hpp"
#include "support/files.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine {
namespace {

struct Templates {
    std::string organization{prompts::briefing_elicitation};
    std::string project{prompts::project_briefing_elicitation};
};

// Starts out with the built-in texts on first use, so a prompt asked for before loading still
// works.
Templates& templates() {
    static Templates current;
    return current;
}

std::string read_prompt_file(std::string_view name, std::string_view built_in) {
    const auto content = files::read(files::resource_directory() / name).value_or(std::nullopt);
    if (!content || !text::is_valid_utf8(*content)) return std::string(built_in);
    auto lines = text::lines(*content);
    // Only a "#" in the first column counts, so Markdown headings are dropped too, while an
    // indented "#" stays.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with('#'); });
    return text::trim(text::join(lines, "\n"));
}

/// In one pass, like `fill`, but lenient, since the template is not ours.
std::string fill_placeholders(std::string_view pattern, const std::vector<Filling>& fillings) {
    static const Regex placeholder(R"(\{(\w+)\})");
    // Filled text is not scanned again, so braces inside an audit stay as they are; a name without
    // a filling, such as {other}, is put back unchanged.
    return placeholder.replace(pattern, [&](const Match& match) {
        const auto* filling = lists::find(fillings, match.group(1), &Filling::name);
        return filling ? filling->text : match.group();
    });
}

}  // namespace

void load_briefing_prompts() {
    templates() = {
        .organization =
            read_prompt_file("briefing_elicitation_prompt.md", prompts::briefing_elicitation),
        .project = read_prompt_file("project_briefing_elicitation_prompt.md",
                                    prompts::project_briefing_elicitation),
    };
}

std::string briefing_elicitation_prompt(std::string_view graph_audit) {
    return fill_placeholders(templates().organization, {{"graph_audit", graph_audit}});
}

std::string project_briefing_prompt(std::string_view existing_ends) {
    return fill_placeholders(templates().project,
                             {{"pillar_guide", PILLAR_GUIDE}, {"existing_ends", existing_ends}});
}

}  // namespace velmora::engine
