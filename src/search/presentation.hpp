#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "search/search_result.hpp"

namespace velmora::search {

/// A compact block for a prompt; empty when nothing was found or the search failed.
std::string format_for_llm(const SearchResult& results);

/// A ruled block for the person to read.
std::string format_verdict_display(const SearchResult& results);

/// A text call of the type COUNSEL, which the engine makes for us.
struct SynthesisCall {
    std::string prompt;
    int max_tokens = 600;
    double temperature = 0.3;
};

/// Gives nothing when no model answered.
using AskModel = std::function<std::optional<std::string>(const SynthesisCall&)>;

/// A short answer that leads with what matters to this person. When there is nothing to answer
/// from, or the model fails, it is the ruled block instead.
std::string synthesize_for_user(const SearchResult& results, std::string_view query,
                                std::string_view personal_brief, const AskModel& ask_model);

}  // namespace velmora::search
