#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::http {

/// The header fields of a message, in order. Names match in any letter case.
class Headers {
public:
    using Field = std::pair<std::string, std::string>;

    Headers() = default;
    Headers(std::initializer_list<Field> fields) : fields_(fields) {}

    /// The first field of that name.
    std::optional<std::string> get(std::string_view name) const;
    void add(std::string name, std::string value);
    /// Replaces every field of that name.
    void set(std::string name, std::string value);

    /// False when a control character could end a field early and start another.
    bool safe_to_send() const;

    auto begin() const { return fields_.begin(); }
    auto end() const { return fields_.end(); }

private:
    std::vector<Field> fields_;
};

/// "Too Many Requests" for 429; "Unknown Status" for a number without a name.
std::string_view status_name(int status);

}  // namespace velmora::http
