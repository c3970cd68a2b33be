/*
 * Runs the two halves of a turn over one helper that makes the call and reports a failure. The
 * structure half passes a failure on to its caller, while the voice half hides it behind the
 * fallback.
 */
#include "engine/foundation/two_call_turn.hpp"

#include "engine/foundation/replies.hpp"
#include "support/console.hpp"
#include "support/text.hpp"

namespace velmora::engine {
namespace {

Reply call_and_report(std::string_view prompt, const CallOptions& options,
                      std::string_view error_tag) {
    auto reply = call_llm(prompt, options);
    if (reply.failed()) console::line("{}{}", error_tag, reply.failure()->message);
    return reply;
}

}  // namespace

Result<Json> ask_structure(std::string_view prompt, const CallOptions& options,
                           std::string_view error_tag) {
    const auto reply = call_and_report(prompt, options, error_tag);
    if (reply.failed()) return Failure{reply.failure()->message};
    auto structure = read_map(reply);
    // The second reader gets its chance when the plain span does not parse, for instance because
    // of single quotes.
    if (!structure) structure = safe_atomic_parse(reply);
    // That reader may also find a list, which is replaced by an empty map.
    return structure && structure->is_object() ? *std::move(structure) : Json::object();
}

std::string ask_voice(std::string_view prompt, CallOptions options, std::string_view error_tag,
                      std::string_view fallback) {
    // `options` is a copy, so the caller's own setting stays as it was.
    options.use_json = false;
    const auto voice = call_and_report(prompt, options, error_tag).text_or_empty();
    return text::or_else(text::trim(voice), fallback);
}

}  // namespace velmora::engine
