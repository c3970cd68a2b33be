#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

namespace velmora::inference {

/// In US dollars for a million tokens.
struct Price {
    std::string_view model;
    double input = 0;
    double output = 0;
};

struct Spend {
    std::int64_t calls = 0;
    std::int64_t input = 0;
    std::int64_t output = 0;
    double usd = 0;
};

/// What one reply of the model cost.
Spend cost_of(const Price& price, std::int64_t input_tokens, std::int64_t output_tokens);

/// Running totals. Thread-safe.
class SpendMeter {
public:
    /// Returns the totals with `spend` in them.
    Spend add(const Spend& spend);
    Spend totals() const;

private:
    mutable std::mutex mutex_;
    Spend totals_;
};

}  // namespace velmora::inference
