#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// One match. It owns its texts; offsets are in bytes.
struct Match {
    std::size_t begin = 0;
    std::size_t end = 0;
    /// The whole match, then each group. A group that took no part is absent.
    std::vector<std::optional<std::string>> groups;

    /// Empty for a group that took no part.
    std::string group(std::size_t index = 0) const { return groups.at(index).value_or(""); }
};

/// A PCRE2 pattern with Unicode `\w`, `\s` and `\b`. Flags go in the pattern: `(?i)`, `(?s)`,
/// `(?m)`. Compile it once, as a `static const`; any number of threads may then use it.
///
/// A malformed pattern throws `std::invalid_argument`. A match that exhausts PCRE2's limits throws
/// `std::runtime_error` rather than pass for "no match".
class Regex {
public:
    explicit Regex(std::string_view pattern);

    const std::string& pattern() const { return pattern_; }

    bool found_in(std::string_view text) const;
    std::optional<Match> search(std::string_view text, std::size_t from = 0) const;
    std::optional<Match> match_start(std::string_view text) const;
    std::optional<Match> match_whole(std::string_view text) const;
    std::vector<Match> find_all(std::string_view text) const;

    /// Replaces every match. `replacement` is taken literally.
    std::string replace(std::string_view text, std::string_view replacement) const;
    std::string replace(std::string_view text,
                        const std::function<std::string(const Match&)>& replacement) const;
    std::string replace_first(std::string_view text, std::string_view replacement) const;
    /// The pieces between the matches.
    std::vector<std::string> split(std::string_view text) const;

    /// A pattern that matches exactly `literal`.
    static std::string escape(std::string_view literal);

private:
    struct Compiled;

    std::optional<Match> run(std::string_view text, std::size_t from, unsigned options) const;

    std::string pattern_;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace velmora
