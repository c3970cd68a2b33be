#include "web/conversation/divergence.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "support/clock.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::web::conversation {
namespace {

constexpr std::size_t WINDOW = 20;
/// Per day: a choice counts half after about 69 days.
constexpr double DECAY = 0.01;
/// Ten fresh choices, each as far as can be from the best, make the highest score.
constexpr double NORM = 10.0;

struct Band {
    double up_to;
    std::string_view label;
};

constexpr std::array<Band, 4> BANDS{{
    {0.0, "consistently chooses the option their own trade-off analysis recommends"},
    {0.1,
     "mostly chooses the option their own trade-off analysis recommends, with rare exceptions"},
    {0.3, "sometimes chooses an option their own trade-off analysis had advised against"},
    {1.0, "often chooses differently than what their own trade-off analysis recommends"},
}};

/// How much worse than the best the chosen option was; 0 when it was never ranked.
double gap_of(const Choice& choice) {
    const auto* chosen = choice.chosen_option();
    if (!chosen || !chosen->assessed()) return 0.0;
    double gap = 0.0;
    for (const auto& option : choice.options) {
        if (option.assessed()) gap = std::max(gap, chosen->ie - option.ie);
    }
    return gap;
}

/// A date that lies ahead, or cannot be read, is today's. A time of day after it is ignored.
double age_in_days(std::string_view date, std::chrono::sys_days today) {
    const auto day = clock::parse_iso(text::head(date, std::string_view("yyyy-mm-dd").size()));
    return day ? std::max<double>(0.0, (today - clock::local_date(*day)).count()) : 0.0;
}

}  // namespace

double calculate_decide_divergence(const DecideLog& log) {
    const auto today = clock::local_date(clock::now());
    const double total = lists::sum(lists::last(log, WINDOW), [&](const Choice& choice) {
        return gap_of(choice) * std::exp(-DECAY * age_in_days(choice.date, today));
    });
    return std::min(1.0, numbers::round_to(total / NORM, 4));
}

std::optional<std::string_view> decide_divergence_label(const DecideLog& log) {
    if (log.empty()) return std::nullopt;
    return std::ranges::lower_bound(BANDS, calculate_decide_divergence(log), {}, &Band::up_to)
        ->label;
}

}  // namespace velmora::web::conversation
