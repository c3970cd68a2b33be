/*
 * Turns what a model wrote into text or JSON, with readers of rising tolerance. The strict readers
 * take one bracketed span and parse it as it stands; `safe_atomic_parse` tries shorter spans and
 * light repairs; `safe_json_parse` works on raw text and falls back on the healer. Each tries the
 * least invasive reading first, since the repairs are plain pattern replacements that can also
 * alter good values.
 */
#include "engine/foundation/replies.hpp"

#include <array>

#include "support/attempt_aloud.hpp"
#include "support/console.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine {
namespace {

constexpr std::array<std::string_view, 5> CHAT_ROLE_MARKERS{"<|system|>", "<|user|>",
                                                            "<|assistant|>", "[/INST]", "###"};

// Passes a missing source through silently, and reports a parse error only when there is a tag. A
// JSON null that parses is a value here, not an empty result.
std::optional<Json> parsed(std::optional<std::string_view> source,
                           std::string_view error_tag = "") {
    if (!source) return std::nullopt;
    auto value = json::parse(*source);
    if (!value && !error_tag.empty()) console::line("{}{}", error_tag, value.error().message);
    return value ? std::optional<Json>(*std::move(value)) : std::nullopt;
}

std::optional<Json> read_span(const inference::Reply& reply, Json::value_t kind,
                              std::string_view opener, std::string_view closer,
                              std::string_view error_tag) {
    // Text, when there is any, settles the matter: parsed JSON is looked at only in its absence.
    // The kind needs no check here, because the brackets already fix it.
    if (reply.text()) return parsed(text::span_between(*reply.text(), opener, closer), error_tag);
    if (reply.json() && reply.json()->type() == kind) return std::optional<Json>(*reply.json());
    return std::nullopt;
}

/// From the leftmost bracket that is closed at all to the first closer of its kind.
std::optional<std::string_view> shortest_span(std::string_view source) {
    std::optional<std::string_view> leftmost;
    for (const std::string_view pair : {"{}", "[]"}) {
        const auto open = source.find(pair[0]);
        // When there is no opener, `open` is `npos` and this search fails too, so the test below
        // skips the pair before `source[open]` is touched.
        const auto close = source.find(pair[1], open);
        if (close == source.npos || (leftmost && leftmost->data() < &source[open])) continue;
        leftmost = source.substr(open, close - open + 1);
    }
    return leftmost;
}

// The short span suits a flat value followed by prose with more brackets. For `{"a": {"b": 1}}` it
// stops at the first closer and does not parse, so the wide span to the last closer is tried next.
std::optional<Json> atomic_extract_and_parse(std::string_view source) {
    if (auto flat = parsed(shortest_span(source))) return flat;
    // A bracket that is absent is found at `npos`, the largest position, and so loses to one that
    // is present.
    return parsed(source.find('{') < source.find('[') ? text::span_between(source, "{", "}")
                                                      : text::span_between(source, "[", "]"));
}

struct Repair {
    Regex pattern;
    /// Written around the pattern's group, if it has one.
    std::string_view before;
    std::string_view after;
};

// Applies the repairs in order, each to the result of the one before. The whole match is replaced,
// and only its first group survives, between `before` and `after`.
std::string repaired(std::string source, std::span<const Repair> repairs) {
    for (const auto& repair : repairs) {
        source = repair.pattern.replace(source, [&](const Match& match) {
            const auto kept = match.groups.size() > 1 ? match.group(1) : "";
            return fmt::format("{}{}{}", repair.before, kept, repair.after);
        });
    }
    return source;
}

std::string without_fences(std::string_view reply) {
    static const Regex opening_fence(R"(^```\w*\s*)");
    // Trimming comes first because the pattern is anchored to the start, where it also takes the
    // language word. Later fences go wherever they stand, even inside a string value.
    return text::replace(opening_fence.replace(text::trim(reply), ""), "```", "");
}

}  // namespace

std::string strip_llm_artifacts(std::string_view reply) {
    std::string kept(reply);
    // Each cut works on what the last one left, so the text ends before the earliest marker,
    // whatever the order of the array.
    for (const auto marker : CHAT_ROLE_MARKERS) {
        if (text::contains(kept, marker)) kept = text::trim(text::before(kept, marker));
    }
    return kept;
}

std::optional<Json> read_map(const inference::Reply& reply) {
    return read_map(reply, "");
}

std::optional<Json> read_map(const inference::Reply& reply, std::string_view error_tag) {
    return read_span(reply, Json::value_t::object, "{", "}", error_tag);
}

std::optional<Json> read_list(const inference::Reply& reply) {
    return read_list(reply, "");
}

std::optional<Json> read_list(const inference::Reply& reply, std::string_view error_tag) {
    return read_span(reply, Json::value_t::array, "[", "]", error_tag);
}

std::optional<Json> safe_atomic_parse(const inference::Reply& reply) {
    if (reply.json() && reply.json()->is_structured()) return std::optional<Json>(*reply.json());
    if (!reply.text()) return std::nullopt;

    // A model may echo the type from the schema instead of a value: `"name": "string"` becomes
    // `"name": ""`, and `"age": "integer"` becomes `"age": 0`.
    static const std::array<Repair, 2> copied_type_names{{
        {Regex(R"(:\s*"string")"), R"(: "")"},
        {Regex(R"(:\s*"integer")"), ": 0"},
    }};
    const auto source = repaired(*reply.text(), copied_type_names);
    if (auto value = atomic_extract_and_parse(source)) return value;
    // The last resort, since it breaks any value that holds an apostrophe.
    return atomic_extract_and_parse(text::replace(source, "'", "\""));
}

std::string velmora_json_healer(std::string_view raw_text) {
    // The order counts. `{'a': 'b',}` first gets the double quote that opens its value, then the
    // one that closes it, then its key's quotes, and last loses the comma, which gives `{"a":
    // "b"}`.
    static const std::array<Repair, 10> repairs{{
        {Regex(R"(^\{\{+)"), "{"},
        {Regex(R"(^\[\[+)"), "["},
        {Regex(R"(:\s*True)"), ": true"},
        {Regex(R"(:\s*False)"), ": false"},
        {Regex(R"(:\s*None)"), ": null"},
        {Regex(R"(:\s*\')"), ": \""},
        {Regex(R"(\'\s*([,\}\]]))"), "\""},
        {Regex(R"(\'(\w+)\'\s*:)"), "\"", "\":"},
        {Regex(R"(:\s*\'(.*?)\'(?=\s*[,\]\}]))"), ": \"", "\""},
        {Regex(R"(,\s*([\}\]]))"), ""},
    }};
    const auto span = text::span_between(raw_text, "{[", "}]");
    // Without a span, only text that holds one of these two keys is taken for a map that lost its
    // brackets.
    if (!span && !text::contains_any(raw_text, {"\"id\":", "\"formal_maxim\":"})) return "{}";

    // Adding braces to text that still has its opener is harmless: `{"id": 1` becomes `{{"id":
    // 1}`, and the first repair collapses the doubled brace.
    auto healed = repaired(span ? std::string(*span) : "{" + text::trim(raw_text) + "}", repairs);
    // At most one closer is added, to match the first character: `{"a": [1]` becomes `{"a": [1]}`.
    if (healed.starts_with('{') && !healed.ends_with('}')) healed += '}';
    if (healed.starts_with('[') && !healed.ends_with(']')) healed += ']';
    return healed;
}

std::string heal_json_with_markdown(std::string_view raw_text) {
    return velmora_json_healer(without_fences(raw_text));
}

Json safe_json_parse(std::string_view raw_text) {
    // Valid JSON of any kind is returned here, a list or a bare number included, and so never
    // meets the healer.
    if (auto valid = parsed(without_fences(raw_text))) return *std::move(valid);
    const auto healed = attempt_aloud("[INTERNAL SENSING ERROR] JSON parsing logic failed: ",
                                      [&] { return heal_json_with_markdown(raw_text); });
    if (!healed) return Json::object();
    if (auto value = parsed(*healed)) return *std::move(value);
    console::line("[SAFE_JSON]: Syntax is unrecoverable. Returning empty set.");
    return Json::object();
}

std::string plain_field(const Json& map, std::string_view key, std::string_view when_missing) {
    const auto field = json::field(map, key);
    return field.absent() ? std::string(when_missing) : json::plain(field.value());
}

std::vector<std::string> present_items(json::Field list) {
    // The filter must see the JSON values, since a zero turned into text would no longer look
    // empty.
    return lists::map(lists::filter(list.items(), json::truthy), json::plain);
}

}  // namespace velmora::engine
