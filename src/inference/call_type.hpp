#pragma once

#include <string_view>

#include "support/words.hpp"

namespace velmora::inference {

/// The kind of work that a prompt asks for. It decides limits and reasoning effort, never the
/// provider.
enum class CallType {
    Light,
    Socratic,
    CiTest,
    Transduction,
    Epistemic,
    Counsel,
    Scribe,
    ResearchSynthesis,
    Mediation,
    E2Seed,
    E2Operational,
    Report,
    // Only ever named by a caller.
    Chat,
    Audit,
    Think,
};
VELMORA_WORDS(CallType, {CallType::Light, "LIGHT"}, {CallType::Socratic, "SOCRATIC"},
              {CallType::CiTest, "CI_TEST"}, {CallType::Transduction, "TRANSDUCTION"},
              {CallType::Epistemic, "EPISTEMIC"}, {CallType::Counsel, "COUNSEL"},
              {CallType::Scribe, "SCRIBE"}, {CallType::ResearchSynthesis, "RESEARCH_SYNTHESIS"},
              {CallType::Mediation, "MEDIATION"}, {CallType::E2Seed, "E2_SEED"},
              {CallType::E2Operational, "E2_OPERATIONAL"}, {CallType::Report, "REPORT"},
              {CallType::Chat, "CHAT"}, {CallType::Audit, "AUDIT"}, {CallType::Think, "THINK"})

/// Recognises a prompt by marker phrases, in any case and even inside longer words. The person's
/// own words count too, so a caller that names no call type must accept text in place of JSON.
CallType classify_call_type(std::string_view prompt);

}  // namespace velmora::inference
