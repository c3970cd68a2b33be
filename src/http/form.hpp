#pragma once

#include <string>
#include <vector>

#include "http/message.hpp"

namespace velmora::http {

struct Upload {
    /// As the client gave it, so never fit for a path.
    std::string filename;
    /// The bytes as they came.
    std::string content;
};

using Uploads = std::vector<Upload>;

struct FormContent {
    Parameters fields;
    OrderedMap<std::string, Uploads> files;
};

/// Reads a multipart or URL-encoded body; any other is an empty form. Throws 400 for a multipart
/// body that is malformed or cut short.
FormContent parse_form(const Request& request);

}  // namespace velmora::http
