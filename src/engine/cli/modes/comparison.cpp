/*
 * Guides a person through comparing options, one stage per message: collect the options, hear the
 * reasoning, confirm its structure, assess, then discuss. The stage lives in the session and picks
 * the handler for the next message. What the assessment finds is kept in `known`, together with
 * the brief and the history, and the discussion draws on it. While the mode is active it ends each
 * turn itself, so later steps do not see the message.
 */
#include "engine/cli/modes/comparison.hpp"

#include <algorithm>

#include "engine/assessment/single_option.hpp"
#include "engine/cli/speech.hpp"
#include "engine/decision/openings.hpp"
#include "engine/foundation/consent.hpp"
#include "engine/verdict/briefs.hpp"
#include "search/presentation.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

using Stage = ComparisonMode::Stage;

// Longer descriptions are cut to this many words in an option's name; the full text is kept beside
// it.
constexpr std::size_t WORDS_IN_NAME = 6;

// Written in lower case with curled apostrophes, because `says_ready` brings the input to that
// form before it searches. The forms without an apostrophe cover people who leave it out.
constexpr std::string_view READY_PHRASES[] = {
    "that’s all",   "thats all",     "that’s it", "thats it",
    "those are my", "those are all", "only two",  "just two",
};
constexpr std::string_view CONFIRMATIONS[] = {
    "yes", "yeah", "correct", "right",    "that's right", "thats right", "accurate",
    "ok",  "okay", "proceed", "continue", "looks good",   "good",
};

// The slash words have their own branch, since a word boundary does not hold between a space and
// "/". They must start the message or follow white space, so "and/decide" does not count.
bool asks_to_compare(std::string_view input) {
    static const Regex REQUEST(
        R"((?ix) \b(?: help\s+me\s+(?:decide|choose) | (?:deciding|choosing)\s+between
                     | should\s+i\s+(?:take|accept|go\s+with|choose)
                     | which\s+(?:job|offer|option|path|opportunity|role)\s+should
                     | two\s+(?:job|offer|option|path|opportunity)
                     | comparing\s+(?:my\s+)?options? )\b
                 | (?<!\S)/(?:decide|wisdom)\b)");
    return REQUEST.found_in(input);
}

bool says_ready(std::string_view input) {
    // Only as the last word: "Start my own business" is an option.
    static const Regex READY(R"((?i)\b(?:ready|begin|start)\W*$)");
    return READY.found_in(input) ||
           text::contains_any(text::curl_apostrophes(text::lower(input)), READY_PHRASES);
}

// The prompt offers "correct me" as the way to object, and it contains the confirmation "correct",
// so it has to be ruled out first.
bool confirms(std::string_view input) {
    return !text::contains_word(text::lower(input), "correct me") &&
           gives_consent(input, CONFIRMATIONS);
}

// Prints and also records the words, so the model has them in later turns. The prompts of the
// earlier stages are printed directly and stay out of the history.
void say(Session& session, std::string_view words) {
    session.terminal.print("\nVelmora > {}\n", words);
    session.comparison.known.history.push_back(fmt::format("Velmora: {}", words));
}

// The brief is generated once per session and reused by later comparisons. The rest of the mode is
// replaced as a whole, so no option or stage of an earlier comparison carries over.
void start(Session& session) {
    if (!session.personal_brief) {
        session.personal_brief =
            verdict::generate_unified_context_block(session.driver, session.track);
    }
    session.comparison = {.active = true,
                          .known = {.context_block = session.personal_brief.value_or("")}};
    session.terminal.print("\n┌──────────────────────────────────────────────────────┐\n"
                           "│  PRACTICAL WISDOM MODE                                │\n"
                           "├──────────────────────────────────────────────────────┤\n"
                           "│  I’ll compare options against your declared ends.     │\n"
                           "│  Describe each option in turn. Say ‘ready’ when done.  │\n"
                           "│  Type ‘done’ or ‘exit’ at any time to leave.          │\n"
                           "└──────────────────────────────────────────────────────┘\n");
    session.terminal.print("  Velmora > Tell me about the first option.\n");
}

// "Move to Lisbon and open a small bakery" as the first option is named "Option A — Move to Lisbon
// and open a…".
void note_option(Session& session, const std::string& description) {
    auto& options = session.comparison.options;
    // Counts the options held before this one is added: none gives A, two give C.
    const auto letter = text::encode(static_cast<char32_t>(U'A' + options.size()));
    const auto words = text::words(description);
    options.push_back({fmt::format("Option {} — {}{}", letter,
                                   text::join(lists::first(words, WORDS_IN_NAME), " "),
                                   words.size() > WORDS_IN_NAME ? "…" : ""),
                       description});
    session.terminal.print("\n  [Option {} noted — {} collected.]\n", letter, options.size());
    session.terminal.print(
        options.size() == 1
            ? "  Velmora > Tell me about the next option.\n"
            : "  Velmora > Any more options, or say ‘ready’ to begin the comparison.\n");
}

// Readiness is checked first, so that "ready" is not noted as an option. With fewer than two
// options the stage stays as it is and the next message is collected.
void collect(Session& session, const std::string& input) {
    auto& mode = session.comparison;
    if (!says_ready(input)) return note_option(session, input);
    if (mode.options.size() < 2) {
        return session.terminal.print(
            "\n  Velmora > I need at least two options to compare. Tell me about another.\n");
    }
    mode.stage = Stage::Argue;
    session.terminal.print(
        "\n  Velmora > Good. Before I assess these against your graph, tell me your reasoning — "
        "why are you drawn to each option? Walk me through what appeals to you about both.\n");
}

/// Keeps and shows the structure of the person's reasoning, if the model finds one.
bool restructure(Session& session, std::string_view correction = "") {
    auto& mode = session.comparison;
    const auto structure =
        decision::restructure_arguments(mode.options, mode.raw_arguments, correction);
    // Returns before anything is stored, so after a failed revision the earlier structure is still
    // there for the assessment.
    if (!structure) return false;
    mode.known.argument_structure = *structure;
    session.terminal.print(decision::format_restructure_display(*structure));
    return true;
}

// The reasoning is kept as typed, because a later correction is worked out against it again.
void argue(Session& session, const std::string& input) {
    auto& mode = session.comparison;
    mode.raw_arguments = input;
    session.terminal.print("\n  [Analysing argument structure…]\n");
    if (restructure(session)) {
        mode.stage = Stage::Restructure;
        session.terminal.print(
            "\n  Velmora > Does this capture your reasoning?  (yes / correct me)\n");
    } else {
        // Nothing is assessed yet: the next message, whatever it says, sets it off, unless it is a
        // word that leaves the mode.
        mode.stage = Stage::AssessNow;
        session.terminal.print(
            "  [WISDOM]: Could not parse argument structure — proceeding to assessment.\n");
    }
}

// The revised structure is shown but not put to the person again; `take_turn` goes on to the
// assessment either way.
void revise(Session& session, std::string_view correction) {
    session.terminal.print("\n  [Revising…]\n");
    if (!restructure(session, correction)) {
        session.terminal.print("  [WISDOM]: Revision failed — proceeding with original.\n");
    }
    session.terminal.print("\n  Velmora > Proceeding with this analysis.\n");
}

// Builds a separate option for the assessment, so the premises are added to its description and
// the collected option stays as the person worded it.
assessment::Option with_confirmed_premises(const decision::ArguedOption& argued,
                                           const decision::Comparison& known) {
    assessment::Option option{argued.name, argued.description.value_or("")};
    if (!known.argument_structure) return option;
    const auto& arguments = known.argument_structure->options;
    // The model may give a name in shorter or longer form, so containment either way is a match:
    // "Option A" finds "Option A — Move to Lisbon…". The first match is used.
    const auto argument = std::ranges::find_if(arguments, [&](const auto& entry) {
        const auto name = entry.name.value_or("");
        return text::contains(name, option.name) || text::contains(option.name, name);
    });
    if (argument != arguments.end() && !argument->implicit_premises.empty()) {
        option.desc +=
            "\nConfirmed implicit premises: " + text::join(argument->implicit_premises, "; ");
    }
    return option;
}

/// An option that was not assessed gets no score, since 0 would be the best one.
std::string finding(const assessment::OptionResult& result) {
    if (!result.assessed()) return "Could not be assessed.";
    return fmt::format("Comportment: {:.3f} | {} personal ends implicated{}", result.ie,
                       result.pc_personal.furthered_ends.size(),
                       result.verdict == Verdict::HardVeto ? " [IMPERMISSIBLE]" : "");
}

// Assesses the options one after another in the order given, showing each finding as it comes.
void assess(Session& session) {
    auto& mode = session.comparison;
    const auto count = std::to_string(mode.options.size());
    session.terminal.print("\n┌{0}┐\n│  ASSESSING {1} OPTIONS{2}│\n└{0}┘\n", rule("─", 52), count,
                           text::repeat(" ", 40 - text::width(count)));
    // The results are stored only when all are done. If one throws, the stage has not moved on,
    // and the next message starts the assessment again.
    mode.known.options = lists::map(mode.options, [&](const decision::ArguedOption& option) {
        session.terminal.print("  [{}] Running impact assessment…", option.name);
        auto result = assessment::assess_option_impact(with_confirmed_premises(option, mode.known),
                                                       session.driver, mode.known.context_block);
        session.terminal.print("  [{}] {}", option.name, finding(result));
        return result;
    });
    // Set before the opening is generated: should that fail, the next message is discussed with
    // the results at hand and the options are not assessed twice.
    mode.stage = Stage::Dialogue;
    say(session, decision::generate_wisdom_synthesis_opening(mode.known));
}

// Runs the search the model asked for and puts the person's message to it again with the results.
// Whatever goes wrong, the caller gets a text to show.
std::string answer_after_search(Session& session, std::string_view input, std::string_view query) {
    session.terminal.print("\n  [Searching: {}]", query);
    const auto searched = decision::search_and_ask_again(
        query,
        [&](std::string_view results) {
            return decision::run_wisdom_comparison_turn(session.comparison.known, input, results);
        },
        [&](const auto& found) { session.terminal.print(search::format_verdict_display(found)); });
    if (!searched) session.terminal.print("  [WISDOM SEARCH ERROR]: {}", searched.error().message);
    // Folds two cases into one: the search failed, or it worked but brought no second answer.
    const auto second = searched.value_or(std::nullopt);
    if (!second) return "[Search unavailable]";
    // Kept in the session, so that the following turns of the discussion can use these results
    // without a new search.
    session.search_context = second->search_context;
    return second->reply.response.value_or("[Search result unavailable]");
}

// The person's words enter the history before the model is asked, and the reply is added by `say`,
// which keeps the two in order.
void discuss(Session& session, const std::string& input) {
    auto& known = session.comparison.known;
    known.history.push_back("Person: " + input);
    const auto first = decision::run_wisdom_comparison_turn(known, input, session.search_context);
    // A reply without a search query must hold a response, as `value()` throws otherwise.
    say(session, first.search_query ? answer_after_search(session, input, *first.search_query)
                                    : first.response.value());
}

void take_turn(Session& session, const std::string& input) {
    switch (session.comparison.stage) {
        case Stage::Collect: return collect(session, input);
        case Stage::Argue: return argue(session, input);
        case Stage::Restructure:
            // Anything but a confirmation is taken as the correction itself, so no separate
            // message is asked for.
            if (!confirms(input)) revise(session, input);
            return assess(session);
        case Stage::AssessNow: return assess(session);
        case Stage::Dialogue: return discuss(session, input);
    }
}

}  // namespace

// The message that starts the mode is only a trigger and is not noted as an option. The leaving
// words are tested before the stage is looked at, so "done" while collecting leaves the comparison
// and does not begin the assessment.
Flow compare_options(Session& session, Turn& turn) {
    if (!session.comparison.active) {
        if (!asks_to_compare(turn.user_input)) return Flow::Continue;
        start(session);
    } else if (text::equals_any(text::lower(turn.user_input), {"done", "/done", "exit", "/exit"})) {
        // Clears options, results and history together; the personal brief is held by the session
        // itself and survives for the next comparison.
        session.comparison = {};
        session.terminal.print("\n[WISDOM]: Comparison session ended.\n");
    } else {
        take_turn(session, turn.user_input);
    }
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
