/*
 * Has a model rate all options in one conversation with tools, then scores each option from its
 * ratings. Authorization comes first, then the feasibility checks, then the conversation, which is
 * held anew until each option has a usable entry or the attempts run out. Options, checks and
 * ratings are parallel lists tied together by position, so none of them may be reordered or
 * filtered on the way.
 */
#include "engine/assessment/agentic.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "engine/assessment/feasibility.hpp"
#include "engine/assessment/graph_tools.hpp"
#include "engine/assessment/prompts.hpp"
#include "engine/assessment/scoring.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/replies.hpp"
#include "inference/context.hpp"
#include "support/clock.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::assessment {
namespace {

constexpr int MOST_ATTEMPTS = 3;
constexpr clock::Seconds RETRY_PAUSE{3};
constexpr std::size_t PREVIEW_LENGTH = 200;

std::string rating_prompt(const std::vector<Option>& options, std::string_view situation) {
    std::string options_block;
    for (int number = 0; const auto& option : options) {
        options_block += fmt::format("\n  Option {}: {}\n", ++number, option.name);
        if (!option.desc.empty()) options_block += fmt::format("  Description: {}\n", option.desc);
    }
    return fill(
        prompts::agentic_assessment,
        {{"options", options_block},
         {"situation", prompt_section("SITUATION (the decision context the person described):\n",
                                      text::trim(situation))}});
}

/// Models echo the prompt's "Option 2:" before a name. A name that is nothing but such a label
/// keeps it, or all such options would be one.
std::string norm_opt_name(std::string_view name) {
    static const Regex label(R"(^option\s*\d+\s*[:.\-]?\s*)");
    // ` Stay ` and `Option 2: Stay` both become `stay`, while a bare `Option 2` stays `option 2`.
    // Lowering comes first because the pattern is written in lower case.
    const auto lowered = text::lower(text::trim(name));
    return text::or_else(label.replace_first(lowered, ""), lowered);
}

/// Nothing for an entry so malformed that reading it as "no harm" would be a guess. A bare name is
/// not: the model is told to leave neutral ratings out.
std::optional<WrittenRatings> ratings_in(const Json& entry) {
    // An entry with only a name therefore gives an empty list, which counts as rated. An entry
    // with a name and some other field, but no impacts, fails the array test below.
    if (entry.size() == 1 && entry.contains("name")) return WrittenRatings();
    const auto impacts = json::field(entry, "impacts");
    const auto is_undecided = [](const Json& rating) {
        return json::field(rating, "severity").is_null();
    };
    if (!impacts.value().is_array() || !are_legible(impacts.items())) return std::nullopt;
    // A single rating without a severity spoils the whole entry, so the model is asked again
    // instead of the rating being skipped.
    if (std::ranges::any_of(impacts.items(), is_undecided)) return std::nullopt;
    return impacts.items();
}

/// The ratings of each option, or nothing when one has none. An option takes the last entry of its
/// name, or else the one at its position, unless that bears another option's name.
std::optional<std::vector<WrittenRatings>> match_ratings(const std::vector<Option>& options,
                                                         const Json::array_t& entries) {
    const auto names =
        lists::map(options, [](const Option& one) { return norm_opt_name(one.name); });
    const auto name_of = [](const Json& entry) {
        return norm_opt_name(json::field(entry, "name").plain_or());
    };
    OrderedMap<std::string, const Json*> by_name;
    // The map holds pointers into `entries`, which must stay unchanged until the loop below is
    // done.
    for (const auto& entry : entries) by_name.set(name_of(entry), &entry);

    std::vector<WrittenRatings> matched;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Covers a name the model has reworded. For options `stay` and `move`, the entries
        // `remain` and `move` let `stay` take the first one. Had the entries come as `move` and
        // `remain`, `stay` would find `move` at its position, which belongs to the other option,
        // and go unmatched.
        const bool position_free =
            k < entries.size() && !lists::contains(names, name_of(entries[k]));
        const auto* entry = by_name.get_or(names[k], position_free ? &entries[k] : nullptr);
        auto ratings = entry ? ratings_in(*entry) : std::nullopt;
        // One option without ratings voids the whole reply, because the options are meant to be
        // weighed together and not pieced together from several conversations.
        if (!ratings) return std::nullopt;
        matched.push_back(*std::move(ratings));
    }
    return matched;
}

Json::array_t ask_for_entries(std::string_view prompt, const graph_store::KuzuDriver& driver,
                              int attempt_number) {
    const auto reply =
        call_llm_with_tools(prompt, decide_tool_schemas(), decide_tool_executor(driver),
                            {.max_tokens = 3000, .max_iterations = 14});
    // A failed call leaves at once and is not retried by `rate_options`. Only a reply that arrived
    // but cannot be used leads to another attempt.
    if (!reply) throw AgenticToolsUnavailable(reply.error().message);
    // An unreadable reply becomes an empty object and so yields no entries, which `match_ratings`
    // then rejects like any other incomplete answer.
    const Json parsed = read_map(Reply::of(*reply)).value_or(Json::object());
    const auto entries = json::field(parsed, "options");
    // Writing the preview as a JSON literal escapes its line breaks and keeps the log entry on one
    // line.
    console::line("[DECIDE] attempt={}  raw_len={}  options_parsed={}  preview={}", attempt_number,
                  text::length(*reply), entries.items().size(),
                  json::literal(text::head(*reply, PREVIEW_LENGTH)));
    return entries.items();
}

std::vector<WrittenRatings> rate_options(const std::vector<Option>& options,
                                         const graph_store::KuzuDriver& driver,
                                         std::string_view situation) {
    const auto prompt = rating_prompt(options, situation);
    // Needs no end condition, since the last attempt either returns or throws. Each attempt sends
    // the same prompt and knows nothing of the reply before it. Three failures cost two pauses, as
    // the last one throws before the wait.
    for (int attempt_number = 1;; ++attempt_number) {
        const auto entries = ask_for_entries(prompt, driver, attempt_number);
        if (auto ratings = match_ratings(options, entries)) return *std::move(ratings);
        if (attempt_number == MOST_ATTEMPTS) {
            // A reply of the wrong shape is a failed call, though the exchange went well.
            constexpr auto UNRATED = "The model did not rate every option. Please try again.";
            inference::note_model_failure(UNRATED);
            throw ExpectedFailure(UNRATED);
        }
        console::line("[DECIDE] {} — retrying in 3s",
                      entries.empty() ? "parse yielded 0 options" : "an option was left unrated");
        clock::sleep_for(RETRY_PAUSE);
    }
}

}  // namespace

OptionResults assess_options_agentic(const std::vector<Option>& options,
                                     const graph_store::KuzuDriver& driver,
                                     std::string_view situation) {
    // Stands before the checks and the conversation, so that a refusal ends the work before either
    // begins.
    if (const auto allowed = inference::authorize_inference(); !allowed) {
        throw AgenticToolsUnavailable(allowed.error().message);
    }
    // Trimmed once here, so that the prompt, the checks and the results all use the same names.
    const auto trimmed = lists::map(options, [](const Option& option) {
        return Option{text::trim(option.name), text::trim(option.desc)};
    });
    const auto checks = lists::map(trimmed, [&](const Option& option) {
        // Without a name or a situation there is nothing to compare, and the default result stands
        // in to keep the positions aligned.
        const bool checkable = !option.name.empty() && !text::is_blank(situation);
        return checkable ? check_option_feasibility(option, situation) : Feasibility{};
    });
    const auto ratings = rate_options(trimmed, driver, situation);

    OptionResults results;
    for (std::size_t k = 0; k < trimmed.size(); ++k) {
        auto& result = results.emplace_back(score_option(trimmed[k], ratings[k], driver));
        // Only an outright flag makes an option infeasible. The check is recorded beside the score
        // and does not enter it, since `score_option` is not given it.
        result.feasible = checks[k].flag != FeasibilityFlag::Flagged;
        result.feasibility_note = checks[k].issue.value_or("");
    }
    return results;
}

}  // namespace velmora::engine::assessment
