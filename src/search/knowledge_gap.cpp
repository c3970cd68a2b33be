/*
 * Decides by regular expressions alone whether an input needs a web search. The input is
 * lowercased, then three groups of patterns are tried in a fixed order, and the first match ends
 * the search and supplies the quoted reason.
 */
#include "search/knowledge_gap.hpp"

#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::search {
namespace {

// Patterns here and below are written in lowercase because they run against lowered text. With the
// third, "what are recent trends" is quoted as "what are recent".
constexpr std::array TEMPORAL_MARKERS{
    R"(\b(?:today|tonight|yesterday|this\s+(?:morning|afternoon|evening|week|month|year))\b)",
    R"(\bright\s+now\b)",
    // If a line's first "what" fails, so will the rest: skipping them keeps a long paste linear.
    R"(\bwhat(?:.*recent(?:ly)?\b|.*(*SKIP)(*FAIL)))",
    R"(\brecent(?:ly)?\s+(?:news|development|announcement|event)\b)",
    R"(\bjust\s+(?:happened|announced|released|came out)\b)",
    R"(\b(?:newest|newly)\b)",
};

constexpr std::array CURRENT_INFO_PATTERNS{
    R"(\bwhat(?:'s|\s+is)\s+(?:the\s+)?(?:current|latest|live|today'?s?)\b)",
    R"(\bwho\s+(?:is|are)\s+(?:currently|now)\b)",
    R"(\bwhat\s+(?:is|are)\s+(?:the\s+)?(?:.{0,30}\s+)?currently\b)",
    R"(\bcurrently\s+(?:available|open|closed|happening|in\s+effect|active|live|trending)\b)",
    R"(\bwhat(?:'s|\s+is)\s+the\s+latest\b)",
    R"(\bshow\s+me\s+the\s+latest\b)",
    R"(\bget\s+the\s+latest\b)",
    R"(\bwhat\s+(?:happened|is\s+happening)\b)",
    R"(\bhow\s+(?:is|are)\s+.{1,30}\s+(?:doing|performing|going)\b)",
    R"(\b(?:score|result|outcome)\s+of\b)",
    R"(\bweather\s+(?:in|for|at)\b)",
    R"(\bwho\s+won\b)",
};

// The bounded gap keeps the words close together: "is the shop open" matches, since "the shop" is
// within 20 characters.
constexpr std::array LIVE_DATA_SIGNALS{
    R"(\bprice\s+of\b)",
    R"(\bhow\s+much\s+(?:is|does|costs?)\b)",
    R"(\bis\s+.{1,20}\s+(?:open|closed|available|still)\b)",
};

struct Signal {
    // The label is only a view, so its text must outlive the signal; the string literals passed
    // below do.
    Signal(std::string_view label, std::span<const char* const> sources)
        : label(label), patterns(sources.begin(), sources.end()) {}

    std::string_view label;
    std::vector<Regex> patterns;
};

}  // namespace

KnowledgeGap classify_knowledge_gap(std::string_view user_input) {
    // Static, so the patterns are compiled on the first call only. Order decides the reason:
    // "price of gold today" reports 'today' as a temporal marker and never reaches the price
    // pattern.
    static const std::array signals{
        Signal("Temporal marker", TEMPORAL_MARKERS),
        Signal("Current info request", CURRENT_INFO_PATTERNS),
        Signal("Live data request", LIVE_DATA_SIGNALS),
    };
    const auto lowered = text::lower(user_input);
    for (const auto& [label, patterns] : signals) {
        for (const auto& pattern : patterns) {
            if (const auto match = pattern.search(lowered)) {
                return {true, fmt::format("{}: '{}'", label, match->group())};
            }
        }
    }
    return {};
}

}  // namespace velmora::search
