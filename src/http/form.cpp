#include "http/form.hpp"

#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

constexpr std::string_view LINE_BREAK = "\r\n";
constexpr std::string_view BLANK_LINE = "\r\n\r\n";

[[noreturn]] void refuse() {
    throw HttpError(400, "There was an error parsing the body");
}

/// Those of a header value such as `form-data; name="files"; filename="a;b.pdf"`.
Parameters parameters_of(std::string_view header) {
    static const Regex parameter(R"re(;\s*([\w*-]+)\s*=\s*(?:"([^"]*)"|([^;\s]*)))re");
    Parameters parameters;
    for (const auto& match : parameter.find_all(header)) {
        parameters.set(text::lower(match.group(1)), match.group(2) + match.group(3));
    }
    return parameters;
}

/// `part` is all that lies between two boundaries.
void read_part(std::string_view part, FormContent& form) {
    static const Regex disposition_line(R"((?i)\r\ncontent-disposition:([^\r\n]*))");
    const auto head_size = part.find(BLANK_LINE);
    if (head_size == std::string_view::npos) refuse();
    const auto line = disposition_line.search(text::repair_utf8(part.substr(0, head_size)));
    const auto disposition = parameters_of(line ? line->group(1) : "");
    const auto* const name = disposition.find("name");
    if (!name) refuse();

    const auto content = part.substr(head_size + BLANK_LINE.size());
    const auto* const filename = disposition.find("filename");
    if (!filename) return form.fields.set(*name, text::repair_utf8(content));
    // A browser sends a nameless, empty file for an input in which nothing was chosen.
    if (filename->empty() && content.empty()) return;
    form.files[*name].push_back({*filename, std::string(content)});
}

FormContent parse_multipart(std::string_view body, std::string_view boundary) {
    const auto delimiter = fmt::format("{}--{}", LINE_BREAK, boundary);
    const auto opening = std::string_view(delimiter).substr(LINE_BREAK.size());
    const auto start = body.find(opening);
    if (boundary.empty() || start == std::string_view::npos) refuse();
    body.remove_prefix(start + opening.size());

    FormContent form;
    while (!body.starts_with("--")) {
        const auto end = body.find(delimiter);
        if (end == std::string_view::npos) refuse();
        read_part(body.substr(0, end), form);
        body.remove_prefix(end + delimiter.size());
    }
    return form;
}

}  // namespace

FormContent parse_form(const Request& request) {
    const auto header = request.headers.get("Content-Type").value_or("");
    const auto type = text::lower(text::trim(text::before(header, ";")));
    if (type == "application/x-www-form-urlencoded") return {.fields = decode_form(request.body)};
    if (type != "multipart/form-data") return {};
    return parse_multipart(request.body, parameters_of(header).get_or("boundary", ""));
}

}  // namespace velmora::http
