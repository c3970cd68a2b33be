#include "vantage/reporting.hpp"

#include "physics/ends.hpp"

namespace velmora::vantage {

std::string ask_prose(const inference::ModelEntry& model, std::string_view prompt,
                      inference::CallOptions options) {
    options.use_json = false;
    return model(prompt, options).text_or_empty();
}

bool is_pillar(std::string_view end_id) {
    return end_id.starts_with(physics::BOUGH_PREFIX);
}

}  // namespace velmora::vantage
