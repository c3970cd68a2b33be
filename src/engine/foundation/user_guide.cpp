/*
 * Loads the guide from the resource directory and evens out its line breaks.
 */
#include "engine/foundation/user_guide.hpp"

#include "support/files.hpp"
#include "support/text.hpp"

namespace velmora::engine {

std::optional<std::string> read_user_guide() {
    const auto guide =
        files::read(files::resource_directory() / "VELMORA_GUIDE.md").value_or(std::nullopt);
    if (!guide || !text::is_valid_utf8(*guide)) return std::nullopt;
    return text::normalize_newlines(*guide);
}

}  // namespace velmora::engine
