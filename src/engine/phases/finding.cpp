#include "engine/phases/finding.hpp"

#include <algorithm>

#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

struct Label {
    std::string_view phrase;
    Verdict verdict;
};

/// Every spelling of the two labels of Step 2 and of what they stand for, gravest first.
constexpr Label LABELS[] = {
    {"CONTRADICTION IN CONCEPTION", Verdict::HardVeto},
    {"SELF-DEFEATING", Verdict::HardVeto},
    {"SELF DEFEATING", Verdict::HardVeto},
    {"CONTRADICTION IN WILL", Verdict::SoftFail},
    {"RATIONALLY UNACCEPTABLE", Verdict::SoftFail},
};

/// A label where it stands in the upper-cased text; the first group holds its denial.
const Regex& named_label() {
    static const Regex pattern(
        "(NOT )?(" +
        text::join(LABELS, "|", [](const Label& label) { return Regex::escape(label.phrase); }) +
        ")");
    return pattern;
}

bool takes_step_two(std::string_view reply, Universalised test) {
    // A norm's Step 2 is asked to open with these words, which mark it as a maxim's label does.
    static const Regex OF_MAXIM(R"((?im)^[\h#*_>+\-]*STEP\h*2\b)");
    static const Regex OF_NORM(R"((?im)^[\h#*_>+\-]*(?:STEP\h*2|IF EVERYONE)\b)");
    return (test == Universalised::Maxim ? OF_MAXIM : OF_NORM).found_in(reply);
}

}  // namespace

std::optional<Verdict> verdict_of_labels(std::string_view finding) {
    const auto named = named_label().find_all(text::upper(finding));
    if (named.empty()) return std::nullopt;
    for (const auto& label : LABELS) {
        const auto affirms = [&](const Match& match) {
            return match.group(1).empty() && match.group(2) == label.phrase;
        };
        if (std::ranges::any_of(named, affirms)) return label.verdict;
    }
    return Verdict::Approved;
}

bool is_finding(std::string_view reply, Universalised test) {
    return takes_step_two(reply, test) || verdict_of_labels(reply).has_value();
}

}  // namespace velmora::engine::phases
