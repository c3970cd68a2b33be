/*
 * Estimates from keywords whether an utterance asks for a change to the graph, and collects the
 * names it mentions. The text is lowered once and matched against four lists; together with the
 * names found, the matches form five signals. Their weights add up to a confidence, and 0.5 or
 * more counts as structural.
 */
#include "engine/phases/structural_intent.hpp"

#include <algorithm>

#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

constexpr std::string_view ACTION_VERBS[] = {
    "add",   "create",  "make",  "build",    "establish", "set up", "record",  "save",
    "store", "capture", "track", "maintain", "insert",    "put",    "include", "incorporate"};
constexpr std::string_view STRUCTURE_WORDS[] = {
    "graph",    "node",      "edge",   "connection", "relationship", "kingdom of ends",
    "manifold", "structure", "system", "to reflect", "to represent", "to capture"};
constexpr std::string_view PERSISTENCE_PHRASES[] = {
    "should add",  "we should", "i think we",      "perhaps we",    "i want to",
    "i'd like to", "let's",     "can we",          "i work on",     "i spend time",
    "frequently",  "often",     "important to me", "matters to me", "care about"};
constexpr std::string_view EXPLICIT_COMMANDS[] = {
    "add a node",          "add an edge",      "create a node",
    "create an edge",      "add to the graph", "put in the graph",
    "record in the graph", "add this",         "record this",
    "save this",           "ink this"};

// Quoted names come from the original text and keep their capitals, while names after a naming
// phrase come from the lowered text. A name that fits both ways is listed twice: call it "Garden"
// gives Garden and garden. Without quotes, a name runs on to the next quotation mark, full stop or
// comma.
std::vector<std::string> named_things(std::string_view user_input, std::string_view lowered) {
    static const Regex QUOTED(R"re("([^"]+)")re");
    static const Regex NAMINGS[] = {Regex(R"(call it ["']?([^"'.,]+)["']?)"),
                                    Regex(R"(named? ["']?([^"'.,]+)["']?)"),
                                    Regex(R"(label(?:ed)? ["']?([^"'.,]+)["']?)")};
    std::vector<std::string> names;
    for (const auto& match : QUOTED.find_all(user_input)) names.push_back(match.group(1));
    for (const auto& naming : NAMINGS) {
        for (const auto& match : naming.find_all(lowered)) names.push_back(match.group(1));
    }
    return names;
}

// No single signal reaches 0.5 unless the command is explicit. Two together do, except persistence
// with a name, at 0.45: an action with a name gives 0.25 + 0.2 + 0.15 = 0.6, an action with
// persistence exactly 0.5. All four add up to 1.3, hence the cap.
double weigh(const StructuralSignals& signals) {
    if (signals.is_explicit) return 1.0;
    double weight = signals.has_action ? 0.25 : 0.0;
    if (signals.has_structure_ref) weight += 0.3;
    if (signals.has_persistence_signal) weight += 0.25;
    if (signals.has_named_entity) weight += 0.2;
    if (signals.has_action && signals.has_named_entity) weight += 0.15;
    if (signals.has_persistence_signal && signals.has_structure_ref) weight += 0.15;
    return std::min(weight, 1.0);
}

}  // namespace

StructuralIntent detect_structural_intent_naturally(std::string_view user_input) {
    const auto lowered = text::lower(user_input);
    const auto names = named_things(user_input, lowered);

    StructuralIntent intent;
    intent.signals = {.has_action = text::contains_any(lowered, ACTION_VERBS),
                      .has_structure_ref = text::contains_any(lowered, STRUCTURE_WORDS),
                      .has_persistence_signal = text::contains_any(lowered, PERSISTENCE_PHRASES),
                      .has_named_entity = !names.empty(),
                      .is_explicit = text::contains_any(lowered, EXPLICIT_COMMANDS)};
    intent.confidence = weigh(intent.signals);
    intent.is_structural = intent.confidence >= 0.5;
    // Blank captures are left out and the others trimmed, since an unquoted name can end in white
    // space.
    for (const auto& name : names) {
        if (!text::is_blank(name)) intent.entities.push_back(text::trim(name));
    }
    return intent;
}

}  // namespace velmora::engine::phases
