/*
 * Scores how alike two texts are by finding common blocks of code points. The constructor indexes
 * where each character occurs in the second text; ratio then has matched split the texts around
 * the longest common block again and again and add up the block sizes. The index does not change
 * after construction, so the spans handed out by places_of stay valid.
 */
#include "support/similarity.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "support/text.hpp"

namespace velmora::text {
namespace {

constexpr std::size_t LONG_TEXT = 200;

/// A half-open stretch of each text.
struct Region {
    std::size_t a_begin, a_end, b_begin, b_end;
};

struct Block {
    std::size_t a = 0;
    std::size_t b = 0;
    std::size_t size = 0;
};

class Matcher {
public:
    Matcher(std::u32string a, std::u32string b) : a_(std::move(a)), b_(std::move(b)) {
        // Positions are added in ascending order, which longest_block relies on to prefer the
        // earliest block in b.
        for (std::size_t j = 0; j < b_.size(); ++j) places_in_b_[b_[j]].push_back(j);
        if (b_.size() < LONG_TEXT) return;
        // Very frequent characters would make the search slow. With 200 characters in b the limit
        // is 200 / 100 + 1 = 3, so a character found four times leaves the index, though it stays
        // in b_ for extended to compare.
        std::erase_if(places_in_b_,
                      [&](const auto& entry) { return entry.second.size() > b_.size() / 100 + 1; });
    }

    double ratio() const {
        const auto total = a_.size() + b_.size();
        // "abcd" and "bcde" share "bcd", which gives 2 * 3 / 8 = 0.75. Two empty texts count as
        // equal, which also avoids dividing by zero.
        return total == 0 ? 1.0 : 2.0 * static_cast<double>(matched()) / static_cast<double>(total);
    }

private:
    std::size_t matched() const {
        std::size_t count = 0;
        // A list of regions still to search replaces recursion, so long texts cannot exhaust the
        // call stack. Their order does not affect the sum, because the regions are independent.
        std::vector<Region> pending{{0, a_.size(), 0, b_.size()}};
        while (!pending.empty()) {
            const auto region = pending.back();
            pending.pop_back();
            const auto block = extended(longest_block(region), region);
            if (block.size == 0) continue;
            count += block.size;
            pending.push_back({region.a_begin, block.a, region.b_begin, block.b});
            pending.push_back(
                {block.a + block.size, region.a_end, block.b + block.size, region.b_end});
        }
        return count;
    }

    Block longest_block(const Region& region) const {
        Block best{region.a_begin, region.b_begin, 0};
        // The lengths of the runs that end at the previous character of a, by their end in b.
        std::unordered_map<std::size_t, std::size_t> runs;
        for (auto i = region.a_begin; i < region.a_end; ++i) {
            std::unordered_map<std::size_t, std::size_t> next;
            for (const auto j : places_of(a_[i])) {
                if (j < region.b_begin || j >= region.b_end) continue;
                const auto run = runs.find(j);
                // A run is stored under its end, j + 1, so looking up j finds the run that ended
                // just before this character. For "ab" in "xab", 'a' stores next[2] = 1, then 'b'
                // at j = 2 finds it and stores next[3] = 2.
                const auto size = next[j + 1] = (run == runs.end() ? 0 : run->second) + 1;
                // Strictly greater, so the first of several equally long blocks stays.
                if (size > best.size) best = {i + 1 - size, j + 1 - size, size};
            }
            runs = std::move(next);
        }
        return best;
    }

    // Grows the block over equal neighbours, including characters that the index left out, but
    // never beyond the region. A block of size 0 sits at the region's beginning and can still grow
    // forward from there.
    Block extended(Block block, const Region& region) const {
        while (block.a > region.a_begin && block.b > region.b_begin &&
               a_[block.a - 1] == b_[block.b - 1]) {
            block = {block.a - 1, block.b - 1, block.size + 1};
        }
        while (block.a + block.size < region.a_end && block.b + block.size < region.b_end &&
               a_[block.a + block.size] == b_[block.b + block.size]) {
            ++block.size;
        }
        return block;
    }

    std::span<const std::size_t> places_of(char32_t character) const {
        const auto places = places_in_b_.find(character);
        if (places == places_in_b_.end()) return {};
        return places->second;
    }

    std::u32string a_;
    std::u32string b_;
    std::unordered_map<char32_t, std::vector<std::size_t>> places_in_b_;
};

}  // namespace

double similarity(std::string_view first, std::string_view second) {
    return Matcher(decode(first), decode(second)).ratio();
}

}  // namespace velmora::text
