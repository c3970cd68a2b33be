#include "vantage/reporting.hpp"

#include "physics/ends.hpp"
#include "support/text.hpp"

namespace velmora::vantage {

std::string ask_prose(const inference::ModelEntry& model, std::string_view prompt,
                      inference::CallOptions options) {
    options.use_json = false;
    return model(prompt, options).text_or_empty();
}

bool is_pillar(std::string_view end_id) {
    return end_id.starts_with(physics::BOUGH_PREFIX);
}

std::string tiered_end_name(std::string_view end_id) {
    return text::title(text::replace(text::replace(end_id, physics::BOUGH_PREFIX, ""), "_", " "));
}

std::string domain_name(std::string_view end_id) {
    const auto* end = physics::find_end(end_id);
    return end ? text::after(end->name, ": ") : std::string(end_id);
}

}  // namespace velmora::vantage
