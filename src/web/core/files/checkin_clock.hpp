#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/record.hpp"
#include "web/core/files/side_file.hpp"

namespace velmora::web {

struct CheckinState {
    Omittable<bool> checkin_opt_out;
    /// Whether the person may be asked what they have abandoned; absent until they answer.
    Omittable<bool> abandonment_consent;
    /// Of the last offer, or of the clock's start.
    Omittable<std::string> last_checkin_at;
    /// The offers made so far.
    Omittable<int> checkin_cycle;
};
VELMORA_RECORD(CheckinState, checkin_opt_out, abandonment_consent, last_checkin_at, checkin_cycle)

inline constexpr JsonSideFile<CheckinState> CHECKIN_FILE{"_checkin.json"};

enum class CheckinType { Completed, AbandonmentConsent, Abandonment };
VELMORA_WORDS(CheckinType, {CheckinType::Completed, "completed"},
              {CheckinType::AbandonmentConsent, "abandonment_consent"},
              {CheckinType::Abandonment, "abandonment"})

struct CheckinOffer {
    CheckinType type = CheckinType::Completed;
    int cycle = 0;
};
VELMORA_RECORD(CheckinOffer, type, cycle)

/// The offer that is due, which counts as made. The first call only starts the clock.
std::optional<CheckinOffer> next_checkin_offer(std::string_view active_db);

}  // namespace velmora::web
