/*
 * Puts a maxim to the virtue or the rights test without a dialogue. The mode and maxim come from
 * the argument, or from questions if the argument has no maxim, and a maxim that is too short ends
 * the command. A maxim for the virtue test may then be reconstructed, with the user's consent,
 * before the test is run. The rights test takes the words as they were given.
 */
#include "engine/cli/commands/direct_test.hpp"

#include "engine/cli/commands/virtue_test.hpp"
#include "engine/cli/prompts.hpp"
#include "engine/cli/speech.hpp"
#include "engine/cli/verdict_panels.hpp"
#include "engine/counsel/rights.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/orchestrator/rule_test.hpp"
#include "engine/phases/restatement.hpp"
#include "engine/verdict/track_notes.hpp"
#include "inference/provider.hpp"
#include "support/fill.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

constexpr std::size_t MIN_MAXIM_LENGTH = 10;

enum class TestMode { Virtue, Rights };
VELMORA_WORDS(TestMode, {TestMode::Virtue, "virtue"}, {TestMode::Rights, "rights"})

struct TestRequest {
    TestMode mode = TestMode::Virtue;
    std::string maxim;

    // The limit itself is long enough: ten characters pass and nine do not.
    bool too_short() const { return text::length(maxim) < MIN_MAXIM_LENGTH; }
};

// The first word counts as a mode only if it is one of the mode words; otherwise the whole
// argument is the maxim and the mode stays Virtue. "rights Lie when it pays" gives Rights and "Lie
// when it pays", while "Lie when it pays" is kept whole.
TestRequest parse_request(const std::string& argument) {
    const auto first = argument.empty() ? "" : text::words(argument).front();
    const auto mode = from_word<TestMode>(text::lower(first));
    if (!mode) return {.maxim = argument};
    // Cutting off as many characters as the word has is right only if the argument starts with
    // that word, so it must come without leading blanks.
    return {*mode, text::trim(argument.substr(first.size()))};
}

// The maxim changes only if the user asks for help, the model answers and the user accepts the
// result. Each other way out returns the original.
std::string offer_refinement(Terminal& terminal, const std::string& maxim) {
    if (!terminal.confirm("  Would you like help refining this maxim? (y/n): ")) return maxim;
    terminal.print("\n  [REFINING]: Consulting {}…", inference::resolved_provider_label());
    const auto reply = ask_text(fill(prompts::refine_maxim, {{"maxim", maxim}}),
                                {.max_tokens = 200, .temperature = 0.3, .thinking = Thinking::None},
                                {.min_length = MIN_MAXIM_LENGTH + 1});
    if (!reply) {
        terminal.print("  [REFINE ERROR]: Could not refine. Using original maxim.");
        return maxim;
    }
    // Only the first line of the reply is used, so any explanation the model adds below it is
    // dropped.
    const auto refined = text::trim(text::lines(*reply).front());
    terminal.print("\n  [REFINED MAXIM]: {}", refined);
    if (terminal.confirm("  Proceed with this maxim? (y/n): ")) return refined;
    terminal.print("  [TEST]: Using your original maxim.");
    return maxim;
}

std::optional<TestRequest> ask_for_request(Terminal& terminal) {
    terminal.print("\n  Test modes:");
    terminal.print("    virtue — CI universalization + IE physics (Doctrine of Virtue)");
    terminal.print("    rights — IIS/KS path analysis");
    // Values in braces are evaluated from left to right, so the mode is asked for before the
    // maxim. An answer that is no mode word counts as Virtue.
    TestRequest request{from_word<TestMode>(terminal.ask_lower("  Mode [virtue/rights]: "))
                            .value_or(TestMode::Virtue),
                        terminal.ask("  Enter your maxim: ")};
    // Tested before the offer to refine, so the model is not asked to work on a maxim that is too
    // short.
    if (request.too_short()) {
        terminal.print("[ERROR]: Maxim too short.");
        return std::nullopt;
    }
    if (request.mode == TestMode::Virtue) request.maxim = offer_refinement(terminal, request.maxim);
    terminal.print();
    return request;
}

std::optional<TestRequest> read_request(Terminal& terminal, const std::string& argument) {
    const auto request = parse_request(argument);
    // A mode word alone, such as "rights", also leaves the maxim empty. The questions then start
    // afresh and ask for the mode again.
    if (request.maxim.empty()) return ask_for_request(terminal);
    if (!request.too_short()) return request;
    terminal.print("[ERROR]: Maxim too short.");
    terminal.print("  Usage: /test virtue <maxim>  — Doctrine of Virtue (CI + IE physics)");
    terminal.print("         /test rights <maxim>  — IIS/KS physics");
    return std::nullopt;
}

// Shows the user a reconstruction only if it differs meaningfully from the maxim; otherwise the
// original is returned without a question.
std::string offer_reconstruction(Terminal& terminal, const std::string& maxim) {
    const auto restated = phases::reformulate_maxim_lsd(maxim);
    if (!phases::lsd_meaningfully_changed(maxim, restated)) return maxim;

    terminal.print("\n  I'd like to run your maxim as stated, but it's missing some");
    terminal.print("  structure I need to test it. I've tried to reconstruct it myself,");
    terminal.print("  though I'm not entirely confident I've understood you correctly:\n");
    terminal.print("    Original       : {}", maxim);
    terminal.print("    Reconstruction : {}\n", restated);
    const auto answer =
        terminal.ask("  Accept the reconstruction? (y/n, or type your own revision): ");
    terminal.print();
    // Pressing Enter accepts the reconstruction, just as "y" does.
    if (text::equals_any(text::lower(answer), {"", "y", "yes"})) return restated;
    // "n" keeps the original, and any other answer is itself the new maxim. Lower case is used
    // only for comparing, so a typed revision keeps its capitals.
    return text::equals_any(text::lower(answer), {"n", "no"}) ? maxim : answer;
}

void run_rights_test(const Session& session, std::string_view rule_text) {
    auto& terminal = session.terminal;
    terminal.print("[ROUTING]: Transduction → IIS/KS pipeline...");
    const auto test = orchestrator::test_rule(session.driver, rule_text,
                                              {.proposer_id = session.contributor_tag});
    if (!test) {
        const auto& failure = test.error();
        terminal.print("[RIGHTS TEST ERROR]: {}", failure.message);
        // The message alone is enough for a failure at another step. One in the rating step is
        // followed by a text made from its shortfall.
        if (failure.step != orchestrator::RuleTestFailure::Step::Rating) return;
        return terminal.print(verdict::unassessed_text(failure.shortfall));
    }

    const auto& rights = test->rights;
    terminal.print(completion_heading(test->rating_seconds, rights.verdict));
    // A conflict is shown with its sets. Without one, the verdict and the distance are printed
    // with the legend that explains them.
    if (rights.iis_found) {
        terminal.print(counsel::format_iis_conflict_display(rights.iis_sets, rights.ks_delta));
    } else {
        terminal.print("  {} — KS distance δ = {:.4f}\n{}", rights.verdict, rights.ks_delta,
                       RIGHTS_LEGEND);
    }
    terminal.print(rule() + "\n");
}

}  // namespace

Flow test_directly(Session& session, Turn& turn) {
    auto request = read_request(session.terminal, turn.argument);
    if (!request) return Flow::EndTurn;
    // The names refer to the parts of `request`, so the reconstruction assigned below is what both
    // the printed line and the test receive.
    auto& [mode, maxim] = *request;
    if (mode == TestMode::Virtue) maxim = offer_reconstruction(session.terminal, maxim);
    session.terminal.print("[DIRECT TEST — {}]: Bypassing dialogue...", text::upper(to_word(mode)));
    session.terminal.print("[MAXIM]: {}\n", maxim);

    if (mode == TestMode::Virtue) return run_virtue_test(session, turn, maxim);
    run_rights_test(session, maxim);
    return Flow::EndTurn;
}

}  // namespace velmora::engine::cli
