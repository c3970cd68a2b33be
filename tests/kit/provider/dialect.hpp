#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"
#include "kit/provider/script.hpp"

/// The providers' side of each wire.
namespace velmora::kit {

/// One reply of the model, before it is put in a provider's words. Like a real one it also has
/// some reasoning, and reports 1,500 tokens in and 800 out.
struct ModelTurn {
    enum class Ending { Finished, CutOff, Refused };

    std::string text;
    std::vector<ToolCall> calls;
    /// A call's id is this and its place in `calls`.
    std::string call_prefix = "call_";
    Ending ending = Ending::Finished;
};

struct Dialect {
    std::string_view path_suffix;
    /// With the tool results that the request carries.
    Asked (*read)(const http::Request& request, const Json& body);
    http::Response (*write)(const ModelTurn& turn);
};

/// Throws 404 for a path that no provider serves.
const Dialect& dialect_of(const http::Request& request);

}  // namespace velmora::kit
