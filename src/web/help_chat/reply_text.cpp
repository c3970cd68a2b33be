#include "web/help_chat/reply_text.hpp"

#include <vector>

#include "engine/foundation/end_labels.hpp"
#include "graph_store/branches.hpp"
#include "graph_store/leaves.hpp"
#include "inference/call_type.hpp"
#include "inference/provider.hpp"
#include "physics/ends.hpp"
#include "support/console_tags.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"
#include "web/help_chat/turn.hpp"

namespace velmora::web::help_chat {
namespace {

/// What a tag's hole holds: one of its fills, or any words where it names none.
std::string hole_pattern(const console::Tag& tag) {
    if (tag.fills.empty()) return R"([^\]\n]+)";
    return fmt::format("(?:{})", text::join(tag.fills, "|", &Regex::escape));
}

/// The bracketed tag, with the marks that lead it in the console's lines.
std::string bracket_pattern(const console::Tag& tag) {
    const auto lead = tag.lead.empty() ? std::string(R"((?:->[ \t]*)?)")
                                       : Regex::escape(text::trim_right(tag.lead)) + R"([ \t]*)";
    std::vector<std::string> fixed;
    for (const auto& piece : text::split(tag.text, "{}")) fixed.push_back(Regex::escape(piece));
    return fmt::format(R"({}\[{}\])", lead, text::join(fixed, hole_pattern(tag)));
}

/// One of the console's tags at the head of what it printed: a tag alone, followed by a colon, a
/// blank or the end of the line; a tag of prose only with the words that follow it there, and then
/// the rest of the line.
std::string console_tag_pattern(std::string_view after_tag) {
    std::vector<std::string> alone;
    std::vector<std::string> worded;
    for (const auto& tag : console::TAGS) {
        if (tag.then.empty()) {
            alone.push_back(bracket_pattern(tag));
        } else {
            worded.push_back(bracket_pattern(tag) + Regex::escape(tag.then));
        }
    }
    return fmt::format(R"((?:(?:{})(?=[:\s]|$){}|(?:{})[^\n]*))", text::join(alone, "|"), after_tag,
                       text::join(worded, "|"));
}

/// A line that begins with a console tag, maybe after blanks.
const Regex& console_line() {
    static const Regex line(fmt::format(R"(^[ \t]*{})", console_tag_pattern("")));
    return line;
}

/// A tag later in a line, with the blanks before it: followed by a colon, it begins what the
/// console printed, up to the end of the line; otherwise it stands alone.
const Regex& console_tag_in_line() {
    static const Regex tag(fmt::format(R"([ \t]*{})", console_tag_pattern(R"((?::[^\n]*)?)")));
    return tag;
}

/// The routing line without its tag, as "CHAT -> OpenAI": a call type and a provider.
const Regex& routing_line() {
    static const Regex routing([] {
        std::vector<std::string> call_types;
        for (const auto& word : WORDS<inference::CallType>) call_types.emplace_back(word.text);
        std::vector<std::string> providers;
        for (const auto& word : WORDS<inference::Provider>)
            providers.emplace_back(inference::provider_label(word.value));
        return fmt::format(R"([ \t]*(?:{}) -> (?:{})[ \t]*)", text::join(call_types, "|"),
                           text::join(providers, "|"));
    }());
    return routing;
}

/// A run of what may stand in an id, which white space, brackets, quotes and the marks that join
/// words in prose end; in backticks, or as "[id: …]", whatever the marks hold.
const Regex& id_in_prose() {
    static const Regex id(R"( ?[\[(]id:[ \t]*([^\s\])]+)[ \t]*[\])])"
                          R"(|`([^\s`]+)`)"
                          R"(|(?<![^\s`()\[\]{}<>"*,;:=/])([^\s`()\[\]{}<>"*,;:=/]++))");
    return id;
}

bool is_alphanumeric(char letter) {
    return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
           (letter >= '0' && letter <= '9');
}

/// A word of prose is an id only if it holds an "_" and begins and ends with a letter or digit,
/// before the marks that end a sentence.
std::optional<std::string> named_word(std::string_view word, const NameOfId& name_of) {
    auto id = word;
    while (!id.empty() && !is_alphanumeric(id.back())) id.remove_suffix(1);
    if (id.empty() || !is_alphanumeric(id.front()) || id.find('_') == id.npos) return std::nullopt;
    const auto after = word.substr(id.size());
    if (after.find_first_not_of(".!?'") != after.npos && after != "’") return std::nullopt;
    const auto name = name_of(id);
    return name ? std::optional(*name + std::string(after)) : std::nullopt;
}

/// Where the name already stands before "[id: …]", the bracket only repeats it.
std::string in_place_of_bracket(std::string_view before, std::string_view name) {
    return text::trim_right(before).ends_with(name) ? "" : fmt::format(" {}", name);
}

std::string named(std::string_view reply, const Match& found, const NameOfId& name_of) {
    if (found.groups.at(1)) {
        const auto name = name_of(found.group(1));
        return name ? in_place_of_bracket(reply.substr(0, found.begin), *name) : found.group();
    }
    const auto name =
        found.groups.at(2) ? name_of(found.group(2)) : named_word(found.group(3), name_of);
    return name.value_or(found.group());
}

}  // namespace

bool is_console_line(std::string_view line) {
    return console_line().match_start(line) || routing_line().match_whole(line);
}

std::string without_console_lines(std::string_view reply) {
    std::vector<std::string> kept;
    bool after_cut = false;
    for (auto& line : text::lines(reply)) {
        if (is_console_line(line)) {
            after_cut = true;
            continue;
        }
        line = console_tag_in_line().replace(line, "");
        const bool blank = text::is_blank(line);
        // A cut line leaves one break between the paragraphs around it, not two.
        if (blank && after_cut && (kept.empty() || text::is_blank(kept.back()))) continue;
        if (!blank) after_cut = false;
        kept.push_back(std::move(line));
    }
    return text::trim(text::join(kept, "\n"));
}

std::string with_names_for_ids(std::string_view reply, const NameOfId& name_of) {
    return id_in_prose().replace(reply,
                                 [&](const Match& found) { return named(reply, found, name_of); });
}

NameOfId names_in_graph(const graph_store::KuzuDriver& driver) {
    return [&driver](std::string_view id) -> std::optional<std::string> {
        if (physics::find_end(id)) return engine::end_label(id);
        if (const auto branch = graph_store::find_branch(driver, id);
            branch && !branch->name.empty())
            return branch->name;
        if (const auto leaf = graph_store::find_leaf(driver, id);
            leaf && leaf->name && !leaf->name->empty())
            return leaf->name;
        return std::nullopt;
    };
}

void name_the_ids(ChatTurn& turn) {
    auto& reply = turn.answer.response;
    reply = with_names_for_ids(reply, names_in_graph(turn.driver));
}

}  // namespace velmora::web::help_chat
