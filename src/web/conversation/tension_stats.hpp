#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graph_store/driver.hpp"
#include "support/ordered_map.hpp"
#include "web/conversation/decide_log.hpp"

/// Which Boughs come under strain again and again, and which together, across the maxims that a
/// person has tested and the options that they chose. Boughs go by their names, such as "Care".
namespace velmora::web::conversation {

enum class Channel { Test, Decide };

struct TensionEvent {
    Channel channel = Channel::Test;
    /// Distinct, in alphabetical order, and never empty.
    std::vector<std::string> boughs;
    /// The person's own words: the maxim or the situation. It may be empty.
    std::string text;
};

/// In alphabetical order.
using BoughPair = std::pair<std::string, std::string>;

struct TensionStats {
    /// The tests, newest first, and then the choices, oldest first.
    std::vector<TensionEvent> events;
    OrderedMap<std::string, int> freq;
    OrderedMap<BoughPair, int> pair_freq;
    /// At most four, the most frequent first; of equals, the one met first.
    std::vector<std::string> top_boughs;
    /// Those of the three most frequent pairs that recur.
    std::vector<BoughPair> top_pairs;
};

/// Over the last twenty tests and the last twenty choices; nothing for fewer than three events. A
/// graph that cannot be read is reported on the console and leaves the choices alone to count.
std::optional<TensionStats> compute_tension_locus_stats(const graph_store::KuzuDriver& driver,
                                                        const DecideLog& log);

}  // namespace velmora::web::conversation
