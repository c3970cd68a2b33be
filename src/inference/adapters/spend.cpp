/*
 * Prices single replies and sums them into totals that threads can share.
 */
#include "inference/adapters/spend.hpp"

namespace velmora::inference {

Spend cost_of(const Price& price, std::int64_t input_tokens, std::int64_t output_tokens) {
    const auto millions = [](std::int64_t tokens) { return static_cast<double>(tokens) / 1e6; };
    // At 5.00 and 30.00 dollars, 10,000 tokens in and 2,000 out cost 0.05 + 0.06 = 0.11.
    return {.calls = 1,
            .input = input_tokens,
            .output = output_tokens,
            .usd = millions(input_tokens) * price.input + millions(output_tokens) * price.output};
}

Spend SpendMeter::add(const Spend& spend) {
    // Held until the totals are copied out, so no other addition slips in between.
    const std::scoped_lock lock(mutex_);
    totals_.calls += spend.calls;
    totals_.input += spend.input;
    totals_.output += spend.output;
    totals_.usd += spend.usd;
    return totals_;
}

Spend SpendMeter::totals() const {
    const std::scoped_lock lock(mutex_);
    return totals_;
}

}  // namespace velmora::inference
