#include "http/headers.hpp"

#include <algorithm>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/beast/http/status.hpp>

namespace velmora::http {
namespace {

bool holds_control(std::string_view text) {
    return std::ranges::any_of(
        text, [](unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7f; });
}

auto named(std::string_view name) {
    return [name](const Headers::Field& field) {
        return boost::iequals(field.first, name, std::locale::classic());
    };
}

}  // namespace

std::optional<std::string> Headers::get(std::string_view name) const {
    const auto found = std::ranges::find_if(fields_, named(name));
    if (found == fields_.end()) return std::nullopt;
    return found->second;
}

void Headers::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void Headers::set(std::string name, std::string value) {
    std::erase_if(fields_, named(name));
    add(std::move(name), std::move(value));
}

bool Headers::safe_to_send() const {
    return std::ranges::none_of(fields_, [](const Field& field) {
        return holds_control(field.first) || holds_control(field.second);
    });
}

std::string_view status_name(int status) {
    namespace wire = boost::beast::http;
    const auto known = wire::int_to_status(static_cast<unsigned>(status));
    if (known == wire::status::unknown) return "Unknown Status";
    return wire::obsolete_reason(known);
}

}  // namespace velmora::http
