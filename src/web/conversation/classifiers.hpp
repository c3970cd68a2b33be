#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundation/transcript.hpp"
#include "support/record.hpp"

/// The small model calls by which Reflect notices that the talk has turned to something else. When
/// to ask is the caller's business; when no model answers, the conversation simply goes on.
namespace velmora::web::conversation {

/// Reflect suggests no other track until Branches reach this many Boughs.
inline constexpr std::size_t ROUTING_BOUGH_FLOOR = 2;

enum class Intent { None, Test, Decide };
VELMORA_WORDS(Intent, {Intent::None, "none"}, {Intent::Test, "test"}, {Intent::Decide, "decide"})

struct RoutingIntent {
    Intent intent = Intent::None;
    /// One line on what is at stake, if the model wrote one.
    Omittable<std::string> summary;
};
VELMORA_RECORD(RoutingIntent, intent, summary)

/// Whether the person has a candidate action on the table, or is comparing options.
RoutingIntent detect_routing_intent(const engine::Transcript& history);

/// Neither text is empty.
struct TestOffer {
    std::string maxim;
    std::string offer_text;
};

/// The person's candidate action as a maxim, and the philosopher's offer to test it.
std::optional<TestOffer> formulate_test_offer(const engine::Transcript& history);

/// Whether `user_input`, which `prior_history` does not hold yet, asks about the application.
bool detect_system_question(std::string_view user_input, const engine::Transcript& prior_history);

/// Answers from the user guide; an empty `user_input` gets a short check-in. Never empty.
std::string answer_system_question_in_think(std::string_view user_input,
                                            const engine::Transcript& history);

/// The user guide as a prompt opens with it, or a line saying that it is unavailable.
std::string guide_for_prompt();

}  // namespace velmora::web::conversation
