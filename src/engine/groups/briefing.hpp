#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/phases/org_slots.hpp"
#include "support/result.hpp"

/// The dialogues that draw out an organisation's case and a project's situation. Each function is
/// one model call and keeps no state. A text that comes back is trimmed and never empty: a model
/// that says nothing is a failure.
///
/// `context` is the transcript before `user_input`. Either may be empty, as on the opening turn.
namespace velmora::engine::groups {

// ---- An organisation's case ----

Result<std::string> run_briefing_elicitation_turn(std::string_view context,
                                                  std::string_view user_input,
                                                  std::string_view graph_audit_text);

/// The case in five labelled sections, its contested claims tagged "[CONTESTED: ...]".
Result<std::string> finalize_case_context(std::string_view elicitation_dialogue);

/// The action, conditions and affected parties that the case states. The role, and whatever could
/// not be extracted, stay open for phase two to ask about.
phases::OrgSlots extract_org_slots_from_context(std::string_view case_context);

// ---- A project's situation ----

/// From this turn on, the model is told to stop asking.
inline constexpr std::int64_t PROJECT_BRIEFING_FORCE_ADVANCE_TURN = 5;

struct ProjectBriefing {
    /// The ends proposed so far, one a line.
    std::string existing_ends_text;
    /// 0 on the opening turn.
    std::int64_t turn_count = 0;
    std::vector<std::string> participant_names;
    /// The stored brief of a project whose briefing is reopened.
    std::string existing_brief;
};

Result<std::string> run_project_briefing_turn(std::string_view context, std::string_view user_input,
                                              const ProjectBriefing& briefing = {});

/// The situation in four labelled sections, with `existing_brief` merged in. A reply that lacks one
/// of the sections is a failure.
Result<std::string> finalize_project_brief(std::string_view elicitation_dialogue,
                                           const std::vector<std::string>& participant_names = {},
                                           std::string_view existing_brief = "");

}  // namespace velmora::engine::groups
