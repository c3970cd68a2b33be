/*
 * Handles one turn of the search for a maxim or rule. The person's words are checked first: if
 * they ask for the test or ratify, and a candidate long enough stands, the packet is built at once
 * without a model. Otherwise the track's converse function returns the reply and leaves its
 * analysis in the shared Turn, from which the packet is then built. The builders are layered,
 * result_packet on analysed_packet on opening_packet. When converse throws, the analysis is
 * replaced or salvaged before any packet reads it.
 */
#include "engine/phases/phase_two.hpp"

#include <algorithm>
#include <optional>
#include <ranges>

#include "engine/foundation/consent.hpp"
#include "engine/phases/dialectic.hpp"
#include "engine/phases/scrub.hpp"
#include "support/console.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"

namespace velmora::engine::phases {
namespace {

// A candidate of 16 is long enough, one of 15 is not.
constexpr std::size_t SHORTEST_LIVE_CANDIDATE = 16;
// Measured on the whole line, speaker label included, so it is set higher than the minimum for the
// candidate itself.
constexpr std::size_t SHORTEST_HINT_LINE = 21;
constexpr std::string_view TRANSCEPTION_FAILED = "TRANSCEPTION_FAILED";

// Accepted on both tracks; the two lists below add the wording of one track each.
constexpr std::string_view TEST_REQUESTS[] = {
    "proceed to phase 3", "proceed to phase three", "go to phase 3",
    "let's test it",      "lets test it",           "test it",
    "let us test it",     "run the test",           "advance to phase 3"};
constexpr std::string_view MAXIM_TEST_REQUESTS[] = {"test the maxim"};
constexpr std::string_view RULE_TEST_REQUESTS[] = {"test the rule", "test this rule",
                                                   "run the rights test", "run a rights test"};

// Hints are looked for in a lowercased line, so they must be written in lower case.
constexpr std::string_view MAXIM_HINTS[] = {"ought not", "ought to", "should not",
                                            "a private entity"};
constexpr std::string_view RULE_HINTS[] = {"shall", "must not", "will not", "members in",
                                           "agents in"};

// Tried in this order, each removed at most once, with the line trimmed again after each.
constexpr std::string_view SPEAKER_LABELS[] = {
    "YOU",      "VELMORA",   "User:",      "Assistant:",
    "Person: ", "Velmora: ", "Velmora > ", "Socratic Partner > "};

/// All that the frame of a turn needs to know of its track.
struct TrackRules {
    // What the confirmation calls the candidate when it speaks to the person.
    std::string_view subject;
    /// Beyond `TEST_REQUESTS`.
    text::Phrases test_requests;
    /// What marks a line of the conversation as a possible candidate.
    text::Phrases hints;
    // Runs the model's side of the turn and returns the reply. It fills in turn.analysis on the
    // way, and may throw.
    std::string (*converse)(Turn&);
};

constexpr TrackRules INDIVIDUAL{"principle", MAXIM_TEST_REQUESTS, MAXIM_HINTS, converse_individual};
constexpr TrackRules ORGANIZATION{"rule", RULE_TEST_REQUESTS, RULE_HINTS, converse_org};

// Adds the note at most once. The note itself contains "harm", so when it comes back among the
// stored constraints on a later turn it counts as noted and is not added again.
Texts constraints_with_harm_note(const Turn& turn) {
    auto constraints = scrub(turn.stored.constraints.value_or(Texts{}));
    // The words that raise the matter are more than those that count as noting it: "kill" or
    // "save" in the person's words still adds the note when a stored constraint says only "kill".
    const bool raised = text::contains_any(text::lower(turn.user_input),
                                           {"harm", "kill", "lie", "deceive", "protect", "save"});
    const bool noted = std::ranges::any_of(constraints, [](const auto& constraint) {
        return text::contains_any(text::lower(constraint), {"harm", "lie", "deception"});
    });
    if (raised && !noted) constraints.emplace_back("potential ethical tension/harm detected");
    return constraints;
}

/// The fields that every outcome has.
PhasePacket opening_packet(const Turn& turn) {
    PhasePacket packet;
    packet.entities = scrub(turn.stored.entities.value_or(Texts{}));
    packet.constraints = constraints_with_harm_note(turn);
    packet.timeline = turn.stored.timeline.value_or("unspecified");
    packet.missing_information = Texts{};
    packet.phase_complete = true;
    return packet;
}

// The end found earlier stands; before there is one, the person's current words take its place.
std::string standing_latent_end(const Turn& turn) {
    return turn.stored.latent_end.value_or(std::string(turn.user_input));
}

// Closing quotes and emphasis marks are dropped first, so a line ending in ?”** still counts as a
// question.
bool is_question(std::string_view line) {
    return text::trim_right(line, "\"'”’*_").ends_with('?');
}

/// The last line that reads like a candidate, without its speaker; empty when there is none.
std::string candidate_from_conversation(std::string_view full_context, const TrackRules& rules) {
    const auto lines = text::split(full_context, "\n");
    for (const auto& raw_line : lines | std::views::reverse) {
        auto line = text::trim(raw_line);
        if (text::length(line) < SHORTEST_HINT_LINE || is_question(line)) continue;
        if (!text::contains_any(text::lower(line), rules.hints)) continue;
        for (const auto label : SPEAKER_LABELS) line = text::trim(text::remove_prefix(line, label));
        return line;
    }
    return "";
}

/// The candidate that the person's words send to the test, if they do.
std::optional<std::string> confirmed_candidate(const Turn& turn, const TrackRules& rules) {
    const auto is_live = [](std::string_view candidate) {
        return text::length(candidate) >= SHORTEST_LIVE_CANDIDATE;
    };
    const bool wants_test = gives_consent(turn.user_input, TEST_REQUESTS) ||
                            gives_consent(turn.user_input, rules.test_requests);
    // Either an explicit request for the test or a ratification will do, but they are not equal: a
    // ratification can only confirm the previous candidate.
    if (!wants_test && !is_ratification(turn.user_input)) return std::nullopt;

    auto candidate = turn.previous_candidate();
    // Only an explicit request may fall back on the conversation. A mere agreement with no live
    // candidate could refer to anything, so it goes on to the analysis.
    if (wants_test && !is_live(candidate)) {
        candidate = candidate_from_conversation(turn.full_context, rules);
    }
    // Checked again because the search may return an empty or shortened line; the turn then
    // proceeds as an ordinary one.
    if (!is_live(candidate)) return std::nullopt;
    return candidate;
}

PhasePacket ratified_packet(const Turn& turn, const std::string& candidate,
                            const TrackRules& rules) {
    console::line("[PHASE 2]: Ratification detected. Candidate confirmed: '{}'", candidate);
    auto packet = opening_packet(turn);
    packet.latent_end = standing_latent_end(turn);
    // Both fields get the same text, so the maxim that phase three reads is exactly the candidate
    // that was confirmed.
    packet.formal_maxim = packet.candidate_maxim = candidate;
    packet.maxim_implied = true;
    packet.voice_response =
        fmt::format("The {} under examination: \"{}\". Testing it now.", rules.subject, candidate);
    return packet;
}

PhasePacket analysed_packet(const Turn& turn, std::string voice_response) {
    const auto& analysis = turn.analysis;
    auto packet = opening_packet(turn);
    packet.voice_response = std::move(voice_response);
    packet.move = analysis.move;
    // Each analysed turn goes one deeper, failed ones included; a ratified packet does not set the
    // depth.
    packet.depth = turn.depth() + 1;
    packet.latent_end = analysis.latent_end;
    packet.candidate_maxim = analysis.candidate_maxim;
    // With no candidate the placeholder is stored, which phase three refuses to test.
    packet.formal_maxim = text::or_else(analysis.candidate_maxim, NEEDS_CLARIFICATION);
    packet.epistemic_premise = analysis.epistemic_premise;
    packet.maxim_complete = packet.is_affirmed = false;
    // Set only when this turn offers a premise for ratification, so that a premise mentioned under
    // another move is not taken as pending.
    if (analysis.is(Move::Ratify)) packet.pending_ratify_premise = analysis.premise_text;
    return packet;
}

PhasePacket circuit_breaker_packet(Turn& turn, std::string_view reason) {
    console::line("[PHASE 2 CIRCUIT BREAKER]: {} — {}", TRANSCEPTION_FAILED, reason);
    // Replaces the whole analysis, so nothing that converse had filled in before it failed reaches
    // the packet.
    turn.analysis = {.latent_end = standing_latent_end(turn)};
    // The model is at fault, not the person's words, which may be sent again as they stand.
    auto packet = analysed_packet(
        turn, "The analysis could not be made just now: the language model gave no usable answer. "
              "Nothing is wrong with what you said: the same words can be sent again as they are.");
    packet.transception_status = std::string(TRANSCEPTION_FAILED);
    return packet;
}

PhasePacket result_packet(const Turn& turn, std::string voice_response) {
    const auto& analysis = turn.analysis;
    auto packet = analysed_packet(turn, std::move(voice_response));
    packet.provisional_note = analysis.provisional_note;
    // Emptied on every analysed turn and filled again only when an organisation is asked to
    // confirm, so an earlier rule does not stay up for confirmation.
    packet.awaiting_rule_confirm = "";
    if (turn.context.track == Track::Organization) {
        if (analysis.is(Move::Confirm)) packet.awaiting_rule_confirm = analysis.candidate_maxim;
        packet.graph_ready = analysis.graph_ready;
        packet.world_knowledge_claims = analysis.world_knowledge_claims;
    }
    return packet;
}

/// Keeps what can be read from a malformed reply, which never includes a candidate.
void salvage(Turn& turn) {
    // The patterns read single fields out of text that is not valid JSON. Each needs the closing
    // quote, so a value cut off halfway is not matched, and the minimum lengths discard stubs: a
    // premise of "Lie" is under 5 and is read as absent.
    static const Regex MOVE(R"re("move"\s*:\s*"([A-Z]+)")re");
    static const Regex REASONING(R"re("philosophical_analysis"\s*:\s*"([^"]{10,})")re");
    static const Regex PREMISE(R"re("premise_text"\s*:\s*"([^"]{5,})")re");
    static const Regex RECALLED(R"re("recalled_premise"\s*:\s*"([^"]{5,})")re");
    const auto found = [&](const Regex& pattern) {
        const auto match = pattern.search(turn.raw_reply);
        return match ? match->group(1) : "";
    };

    auto& analysis = turn.analysis;
    // Without a readable move the turn is treated as a question, which commits the person to
    // nothing.
    analysis.move = text::or_else(found(MOVE), to_word(Move::Question));
    analysis.reasoning = found(REASONING);
    analysis.premise_text = found(PREMISE);
    analysis.recalled_premise = found(RECALLED);
    // Cleared because converse may have set them before it threw. The empty candidate then makes
    // analysed_packet store the placeholder as the formal maxim.
    analysis.candidate_maxim.clear();
    analysis.epistemic_premise.clear();
    analysis.latent_end = standing_latent_end(turn);
}

// A move is honoured only if the text it needs was salvaged too. A Ratify without its premise
// falls through to the reasoning or a question.
std::string salvaged_reply(const Analysis& analysis) {
    if (analysis.is(Move::Ratify) && !analysis.premise_text.empty()) {
        return offer_premise(analysis.premise_text);
    }
    if (analysis.is(Move::Recall) && !analysis.recalled_premise.empty()) {
        return recall_premise(analysis.recalled_premise);
    }
    return reasoning_or_question(analysis);
}

}  // namespace

PhasePacket extract_phase_2_moral_analysis(std::string_view full_context,
                                           std::string_view user_input, StoredFacts& stored_facts,
                                           const PhaseTwoContext& context) {
    console::line("[PHASE 2/3]: Dialectical Analyst engaging...");
    const auto& rules = context.track == Track::Organization ? ORGANIZATION : INDIVIDUAL;
    Turn turn{full_context, user_input, stored_facts, context};
    // Must come before converse: a confirmed candidate goes to the test as it stands, and a model
    // call could change it.
    if (const auto candidate = confirmed_candidate(turn, rules)) {
        return ratified_packet(turn, *candidate, rules);
    }

    try {
        // The argument is evaluated before result_packet runs, so the analysis that converse fills
        // in is ready when the packet reads it.
        return result_packet(turn, rules.converse(turn));
    } catch (const NoAnalysis& failure) {
        // NoAnalysis means that there is no usable answer to salvage, so it has its own handler
        // ahead of the general one.
        return circuit_breaker_packet(turn, failure.what());
    } catch (const std::exception& failure) {
        console::line("[PHASE 2 ERROR]: {}", failure.what());
        // Must run before the packet is built, as both the reply and the packet read the salvaged
        // analysis.
        salvage(turn);
        return result_packet(turn, salvaged_reply(turn.analysis));
    }
}

std::string quote_proposed_rule(std::string_view rule) {
    // Long rules are shortened to 120, so the quoted text may not be the whole rule.
    return fmt::format("The proposed rule is: “{}”", text::ellipsize(rule, 120, "…"));
}

}  // namespace velmora::engine::phases
