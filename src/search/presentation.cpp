/*
 * Turns a search result into text, either numbered sources for a prompt or a ruled block for a
 * person. The synthesis puts the first into a prompt for the model and falls back on the second
 * whenever no usable reply comes back.
 */
#include "search/presentation.hpp"

#include "search/prompts.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::search {
namespace {

constexpr std::size_t ANCHORS_SHOWN = 3;
constexpr std::size_t FACT_SHOWN = 200;
constexpr const char* RULE = "----------------------------------------";

}  // namespace

std::string format_for_llm(const SearchResult& results) {
    std::vector<std::string> lines;
    if (!results.direct_answer.empty()) {
        // The extra newline, together with the one that the join adds, leaves a blank line before
        // the sources.
        lines.push_back("Search result: " + results.direct_answer + "\n");
    }
    if (!results.truth_anchors.empty()) lines.emplace_back("Supporting sources:");
    for (int number = 0; const auto& anchor : lists::first(results.truth_anchors, ANCHORS_SHOWN)) {
        lines.push_back(fmt::format("{}. {}", ++number, anchor.title));
        lines.push_back("   " + text::head(anchor.fact, FACT_SHOWN));
        if (!anchor.source.empty()) lines.push_back("   Source: " + anchor.source);
    }
    return text::join(lines, "\n");
}

std::string format_verdict_display(const SearchResult& results) {
    std::vector<std::string> lines{"", RULE, "[SEARCH RESULT]"};
    if (!results.direct_answer.empty()) lines.push_back("  " + results.direct_answer);
    if (!results.truth_anchors.empty()) {
        // Counts all the anchors held, though at most three are listed: five anchors give "Sources
        // (5 found):" above three entries.
        lines.push_back(fmt::format("\n  Sources ({} found):", results.truth_anchors.size()));
    }
    for (const auto& anchor : lists::first(results.truth_anchors, ANCHORS_SHOWN)) {
        lines.push_back("  - " + anchor.title);
        lines.push_back("    " + anchor.source);
    }
    lines.emplace_back(RULE);
    return text::join(lines, "\n");
}

std::string synthesize_for_user(const SearchResult& results, std::string_view query,
                                std::string_view personal_brief, const AskModel& ask_model) {
    const auto search_context = format_for_llm(results);
    // With neither an answer nor anchors there is nothing to ground a reply on, so the model is
    // not called.
    if (text::is_blank(search_context)) return format_verdict_display(results);

    const auto prompt = fill(
        prompts::synthesis,
        {{"personal_brief", personal_brief}, {"query", query}, {"search_context", search_context}});
    // No answer from the model becomes an empty text, which is not reported; only a call that
    // fails reaches the console line.
    const auto reply = attempt([&] { return ask_model({.prompt = prompt}).value_or(""); });
    if (!reply) console::line("[SEARCH SYNTHESIS ERROR]: {}", reply.error().message);
    // Trimming first makes a reply of mere whitespace count as empty, so it too gives way to the
    // ruled block.
    return text::or_else(text::trim(reply.value_or("")), format_verdict_display(results));
}

}  // namespace velmora::search
