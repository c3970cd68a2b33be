#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/record.hpp"

namespace velmora::search {

/// One page that the service found.
struct TruthAnchor {
    /// The start of the page's content.
    std::string fact;
    std::string title;
    std::string source;
    /// The service's relevance score, to two places.
    double pedigree = 0.0;
};
VELMORA_RECORD(TruthAnchor, fact, title, source, pedigree)

/// Whether the service answered directly, only found pages (or nothing), or was not reached.
enum class ClaimValidity { Verified, Partial, Unknown };
VELMORA_WORDS(ClaimValidity, {ClaimValidity::Verified, "VERIFIED"},
              {ClaimValidity::Partial, "PARTIAL"}, {ClaimValidity::Unknown, "UNKNOWN"})

struct SearchVerdict {
    std::string summary;
    /// The first anchor's pedigree.
    double confidence = 0.0;
    ClaimValidity claim_validity = ClaimValidity::Unknown;
};
VELMORA_RECORD(SearchVerdict, summary, confidence, claim_validity)

struct SearchResult {
    std::string query;
    Omittable<double> ie_score_at_query;
    std::string direct_answer;
    /// At most five, in the service's order.
    std::vector<TruthAnchor> truth_anchors;
    SearchVerdict verdict;
    /// The address of every page found, anchor or not.
    std::vector<std::string> sources;
    /// Present when the search failed, which is not the same as finding nothing.
    Omittable<std::string> error;

    bool failed() const { return error.has_value(); }
};
VELMORA_RECORD(SearchResult, query, ie_score_at_query, direct_answer, truth_anchors, verdict,
               sources, error)

}  // namespace velmora::search
