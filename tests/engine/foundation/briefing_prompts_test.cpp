#include "engine/foundation/briefing_prompts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/registers.hpp"
#include "kit/sandbox.hpp"
#include "support/files.hpp"

namespace velmora::engine {
namespace {

using testing::HasSubstr;

std::string prompt_from_file(std::string_view content, std::string_view graph_audit) {
    const auto file = files::resource_directory() / "briefing_elicitation_prompt.md";
    kit::write_file(file, content);
    load_briefing_prompts();
    auto prompt = briefing_elicitation_prompt(graph_audit);
    files::remove(file).or_throw();
    load_briefing_prompts();
    return prompt;
}

TEST(BriefingPrompts, ADeployersFileReplacesTheBuiltInText) {
    EXPECT_EQ(prompt_from_file("# Title\r\n\r\n{graph_audit}\r\n\r\n #{x} {graph_audit}\r\n", "A"),
              "A\n\n #{x} A");
    EXPECT_EQ(prompt_from_file("## Only comments\n", "A"), "");
    EXPECT_THAT(prompt_from_file("caf\xe9", "A"), HasSubstr("GRAPH DATA:\nA\n\nBegin"));
}

TEST(BriefingPrompts, WhatIsFilledInIsNeverReadAsAPlaceholder) {
    EXPECT_THAT(project_briefing_prompt("{pillar_guide}"),
                testing::EndsWith(std::string(PILLAR_GUIDE) + "\n\n{pillar_guide}\n\nBegin now."));
}

}  // namespace
}  // namespace velmora::engine
