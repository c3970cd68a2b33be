/*
 * Carries the steps that terminal mediations share: asking the model for a bridge, asking a party
 * for a vote, a revision or a reason, and storing the outcome. propose_bridge fills the prompt
 * from the session and the earlier rejections, then picks the maxim out of the model's prose. The
 * questions only return what was answered. note_rejection changes a session in memory, and such a
 * change lasts only when it is made inside save_mediation_session.
 */
#include "vantage/terminal_round.hpp"

#include <stdexcept>

#include "support/fill.hpp"
#include "support/text.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/prompts.hpp"
#include "vantage/reporting.hpp"

namespace velmora::vantage {
namespace {

// Without rejections the template is left out of the prompt altogether. A rejection by North with
// the reason “too vague” becomes the line “North: too vague”.
std::string rejection_block(const std::vector<Rejection>& rejections) {
    if (rejections.empty()) return "";
    const auto lines = text::join(rejections, "\n", [](const Rejection& rejection) {
        return rejection.party + ": " + rejection.reason;
    });
    return fill(prompts::synthesis_rejections, {{"rejections", lines}});
}

std::string run_synthesis_call(const inference::ModelEntry& model, const MediationSession& session,
                               std::string_view graph_brief,
                               const std::vector<Rejection>& rejections) {
    const auto party_a = session.stakeholder_a.value_or("");
    const auto party_b = session.stakeholder_b.value_or("");
    const auto prompt =
        fill(prompts::synthesis, {
                                     {"graph_brief", graph_brief},
                                     {"party_a", party_a},
                                     {"party_b", party_b},
                                     {"party_a_upper", text::upper(party_a)},
                                     {"party_b_upper", text::upper(party_b)},
                                     {"maxim_a", session.maxim_a_text.value_or("")},
                                     {"maxim_b", session.maxim_b_text.value_or("")},
                                     {"rejection_block", rejection_block(rejections)},
                                 });
    return ask_prose(model, prompt,
                     {.max_tokens = 1500, .temperature = 0.6, .must_be_whole = true});
}

/// The whole synthesis when no line is labelled.
std::string bridge_maxim(const std::string& synthesis) {
    constexpr std::string_view LABEL = "BRIDGE MAXIM:";
    // The first line that starts with the label wins, indented or not: “  BRIDGE MAXIM: Share the
    // well” gives “Share the well”. A label with nothing after it gives an empty string, which
    // propose_bridge refuses.
    for (const auto& line : text::lines(synthesis)) {
        if (text::trim(line).starts_with(LABEL)) return text::trim(text::replace(line, LABEL, ""));
    }
    return synthesis;
}

}  // namespace

std::string propose_bridge(Sitting& sitting, const MediationSession& session,
                           std::string_view graph_brief, const std::vector<Rejection>& rejections) {
    const auto synthesis = run_synthesis_call(sitting.model, session, graph_brief, rejections);
    // Shown before the check, so the people can read the reasoning even when no maxim comes of it.
    sitting.display.line(synthesis);
    auto candidate = bridge_maxim(synthesis);
    if (text::is_blank(candidate)) {
        throw std::runtime_error(
            "[MEDIATION]: The model proposed no bridge maxim. The session stays as last saved.");
    }
    return candidate;
}

Vote ask_vote(Sitting& sitting, std::string_view party) {
    auto& display = sitting.display;
    display.line("\n{}", display.paint(Ink::Cyan, draw(THIN_RULE)));
    display.line("\n  {} — respond to this proposal:", display.bold(party));
    display.line("  (A) Accept    (R) Reject    (E) Edit the proposed maxim");
    const auto answer = sitting.terminal.ask_lower(fmt::format("\n  [{}] >>> ", party));
    // The whole answer is compared, so “A” accepts but “accept” rejects, and so does plain Enter.
    if (answer == "a") return Vote::Accept;
    return answer == "e" ? Vote::Edit : Vote::Reject;
}

std::string ask_revision(Sitting& sitting) {
    sitting.display.line("\n  Enter revised maxim (Enter to keep as-is):");
    return sitting.terminal.ask("  >>> ");
}

// An empty reason is returned as it is; stored_rejections drops it when the session is resumed.
Rejection ask_rejection(Sitting& sitting, const std::string& party) {
    sitting.display.line("\n  What specifically doesn’t work for {}?", party);
    return {party, sitting.terminal.ask(fmt::format("  [{}] >>> ", party))};
}

void announce_edit(Sitting& sitting) {
    auto& display = sitting.display;
    display.line(
        "\n  {}",
        display.paint(Ink::Yellow, "Edit recorded. Both groups must ratify before the CI test."));
}

// Whoever is not stakeholder A is treated as B, so an unknown name gets A as the other party. A
// name missing from the session gives an empty string.
std::string other_party(const MediationSession& session, std::string_view party) {
    return (session.stakeholder_a == party ? session.stakeholder_b : session.stakeholder_a)
        .value_or("");
}

// There is one reason per party, so a second rejection replaces the first. Call it inside a save,
// or the change stays in memory.
void note_rejection(MediationSession& session, const Rejection& rejection) {
    auto& reason = session.stakeholder_a == rejection.party ? session.rejection_reason_a
                                                            : session.rejection_reason_b;
    reason = rejection.reason;
    session.pending_response_from = other_party(session, rejection.party);
}

void save_mediation_session(Sitting& sitting, std::string_view session_id,
                            const std::function<void(MediationSession&)>& change) {
    const auto saved = med_save(sitting.driver, session_id, change);
    // An error brings its own message, false means that there was no such session to change, and
    // true is the one way to return normally.
    if (saved && *saved) return;
    throw std::runtime_error(
        fmt::format("{}{}", SAVE_FAILED, saved ? "it no longer exists" : saved.error().message));
}

}  // namespace velmora::vantage
