#pragma once

#include <string>
#include <string_view>

namespace velmora::search {

struct KnowledgeGap {
    bool needs_search = false;
    /// Quotes the words that decided it; empty when no search is needed.
    std::string reason;
};

/// Judges by wording alone whether the input asks for what no model can know from its training:
/// today's events, live prices, opening hours.
KnowledgeGap classify_knowledge_gap(std::string_view user_input);

}  // namespace velmora::search
