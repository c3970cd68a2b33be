/*
 * Runs a mediation between two contributors at the terminal. A party with an open session may
 * resume it; otherwise two tested maxims are chosen and a session on them is stored. In each round
 * the model proposes a bridging maxim, both parties vote, and the result is saved, with the
 * rejections passed on to the next proposal. The session ends at the first round without a
 * rejection, or is closed when the rounds run out.
 */
#include "vantage/terminal_mediation.hpp"

#include <stdexcept>

#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/numbered.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "vantage/briefs.hpp"
#include "vantage/maxim_registry.hpp"
#include "vantage/mediation_store.hpp"
#include "vantage/reporting.hpp"
#include "vantage/terminal_resume.hpp"
#include "vantage/terminal_round.hpp"

namespace velmora::vantage {
namespace {

// Bounds the loop and also appears in the round heading and the closing message.
constexpr int MAX_MEDIATION_ROUNDS = 5;
constexpr Rule RULE{"═", 60};

/// The verdicts, on either track, that leave a maxim standing.
constexpr auto ELIGIBLE_VERDICTS = std::to_array<std::string_view>(
    {"APPROVED", "PERMITTED", "SOFT_FAIL", "COEXISTS", "ASYMMETRIC", "DISPROPORTIONATE"});

// Sessions that have a phase are left out, even when they are open and wait for this party. The
// newest comes first.
std::vector<PendingMediation> read_pending(const graph_store::KuzuDriver& driver,
                                           std::string_view tag) {
    constexpr auto QUERY = R"(
        MATCH (m:MediationSession)
        WHERE m.status = 'OPEN' AND m.pending_response_from = $tag AND m.phase IS NULL
        RETURN m.id, m.stakeholder_a, m.stakeholder_b, m.round
        ORDER BY m.created_at DESC)";
    return driver.query<PendingMediation>(QUERY, {{"tag", tag}});
}

/// The id of the session that the party chooses to resume, if any.
std::optional<std::string> offer_pending(Sitting& sitting, std::string_view tag) {
    if (tag.empty()) return std::nullopt;
    // A failed query has been printed by now and counts as nothing pending, so the party can still
    // start a new session.
    const auto pending = get_pending_mediation_sessions(sitting.driver, tag).value_or({});
    if (pending.empty()) return std::nullopt;

    auto& display = sitting.display;
    display.line("\n  {}", display.paint(Ink::Yellow, "Open session(s) pending your response:"));
    int number = 0;
    for (const auto& session : pending) {
        display.line("  [{}] {} ↔ {}  —  Round {}", ++number, session.stakeholder_a,
                     session.stakeholder_b, session.round);
    }
    display.line("  [N] Start a new session instead");
    const auto answer = sitting.terminal.ask_lower("\n>>> Resume (number) or new (N)? ");
    // The numbers shown start at 1, and the same list has to be used for display and lookup. No
    // match gives null.
    if (const auto* chosen = numbered(pending, answer)) {
        return chosen->id;
    }
    // An answer that is neither a listed number nor N also leads to a new session, but with a
    // notice.
    if (answer != "n") display.line("[MEDIATION]: Invalid choice — starting new session.");
    return std::nullopt;
}

// The contributor is needed to tell the two sides apart, and the text because it is what the
// parties negotiate over.
bool is_eligible(const RegistryEntry& entry) {
    return text::equals_any(entry.verdict, ELIGIBLE_VERDICTS) && !entry.contributor.empty() &&
           !entry.maxim.empty();
}

// Numbers refer to the list passed in, so the second choice is numbered afresh over the filtered
// entries. There is one attempt: a wrong answer ends the selection.
std::optional<RegistryEntry> select_maxim(Sitting& sitting, std::string_view heading,
                                          std::string_view prompt,
                                          const std::vector<RegistryEntry>& entries) {
    auto& display = sitting.display;
    display.line("\n  {}\n", display.bold(heading));
    int number = 0;
    for (const auto& entry : entries) {
        display.line("  [{:02}] [{}] {}  ({})", ++number, text::pad_right(entry.contributor, 20),
                     text::head(entry.maxim, 70), entry.verdict);
    }
    const auto answer = sitting.terminal.ask(prompt);
    if (const auto* chosen = numbered(entries, answer)) return *chosen;
    // An integer that is not on the list, such as 99 among five entries, is an invalid selection;
    // text such as abc is invalid input.
    display.line(numbers::parse_integer(answer) ? "[MEDIATION]: Invalid selection."
                                                : "[MEDIATION]: Invalid input.");
    return std::nullopt;
}

// Sets both parties and both maxim texts, which the later steps dereference without a check.
MediationSession session_between(const RegistryEntry& a, const RegistryEntry& b) {
    auto session = blank_session(a.contributor, b.contributor);
    // A timestamp of 0 counts as missing, and the id is then left as the blank session has it.
    if (a.ts != 0) session.maxim_a_id = std::to_string(a.ts);
    if (b.ts != 0) session.maxim_b_id = std::to_string(b.ts);
    session.maxim_a_text = a.maxim;
    session.maxim_b_text = b.maxim;
    session.pending_response_from = a.contributor;
    session.round = 1;
    session.status.set(MediationStatus::Open);
    return session;
}

/// The unsaved session on the two maxims that the parties choose. Says why when there is none.
std::optional<MediationSession> choose_maxims(Sitting& sitting) {
    auto& display = sitting.display;
    // Unlike the query for pending sessions, a failed read is not treated as an empty list here.
    const auto passed = lists::filter(get_maxim_registry(sitting.driver).value(), is_eligible);
    // Only a first check on numbers. Two maxims by the same contributor pass it and are caught
    // after the first choice, when no other contributor is left.
    if (passed.size() < 2) {
        display.line("\n  At least two tested maxims from different contributors are required.");
        display.line("  Run a dialogue as each stakeholder group first, then return here.");
        display.close(RULE);
        return std::nullopt;
    }
    const auto a = select_maxim(
        sitting, "Select Maxim A (first stakeholder group):", "\n>>> Maxim A: ", passed);
    if (!a) return std::nullopt;

    // Drops all entries by the first contributor, not just the chosen one, so nobody can mediate
    // with themselves.
    const auto others = lists::filter(
        passed, [&](const auto& entry) { return entry.contributor != a->contributor; });
    if (others.empty()) {
        display.line("\n  No maxims from a different contributor than ‘{}’.", a->contributor);
        return std::nullopt;
    }
    const auto b = select_maxim(
        sitting, "Select Maxim B (different stakeholder group):", "\n>>> Maxim B: ", others);
    if (!b) return std::nullopt;
    return session_between(*a, *b);
}

/// How the voting on one proposal stands.
struct Ballot {
    std::string candidate;
    // Set by any revision that is not empty, even one that repeats the candidate word for word.
    bool edited = false;
    /// The parties who have accepted the candidate in its present wording.
    std::vector<std::string> accepted;
    // From this round only; the next proposal is made in answer to them.
    std::vector<Rejection> rejections;
    /// The parties who have yet to vote, the next one first.
    std::vector<std::string> to_vote;
};

void show_candidate(Sitting& sitting, const Ballot& ballot) {
    sitting.display.line("\n  Current candidate:\n  \"{}\"", ballot.candidate);
}

// Runs before the editor's own acceptance is recorded, so the editor is not among those sent back
// to vote. An empty revision changes nothing, and an unchanged one is announced but costs no
// acceptance. In each of these cases the caller then counts the editor as accepting.
void take_edit(Sitting& sitting, Ballot& ballot) {
    show_candidate(sitting, ballot);
    const auto revision = ask_revision(sitting);
    if (revision.empty()) return;
    ballot.edited = true;
    announce_edit(sitting);
    if (revision == ballot.candidate) return;
    ballot.candidate = revision;
    // With no earlier acceptance to withdraw, those still in the queue will vote on the new
    // wording anyway.
    if (ballot.accepted.empty()) return;
    // Nobody is held to a wording that they have not accepted.
    lists::append(ballot.to_vote, std::exchange(ballot.accepted, {}));
    show_candidate(sitting, ballot);
}

// Asks the parties in turn until the queue is empty. If A accepts and B then changes the wording,
// A returns to the queue and B counts as accepting; the vote ends when A answers again. A further
// edit by A would send B back in the same way, with no limit on the exchanges. A party who rejects
// is not asked again in this round, even after an edit.
Ballot hold_vote(Sitting& sitting, const MediationSession& session, std::string candidate) {
    Ballot ballot{.candidate = std::move(candidate),
                  .to_vote = {*session.stakeholder_a, *session.stakeholder_b}};
    while (!ballot.to_vote.empty()) {
        // Copied, not referenced, because the entry is erased next and an edit may append to the
        // same queue.
        const auto party = ballot.to_vote.front();
        ballot.to_vote.erase(ballot.to_vote.begin());
        const auto vote = ask_vote(sitting, party);
        if (vote == Vote::Reject) {
            ballot.rejections.push_back(ask_rejection(sitting, party));
            continue;
        }
        if (vote == Vote::Edit) take_edit(sitting, ballot);
        // Reached by an edit as well as by a plain acceptance, since proposing a wording implies
        // accepting it.
        ballot.accepted.push_back(party);
    }
    return ballot;
}

// Saves twice: the proposal before the vote, so that the stored session shows what is being voted
// on, and the outcome after it. The session passed in is not updated, which is why the earlier
// rejections come as a separate argument.
Ballot play_round(Sitting& sitting, const MediationSession& session, int round,
                  std::string_view graph_brief, const std::vector<Rejection>& rejections) {
    auto& display = sitting.display;
    // The colour opened here runs on through the heading and is ended by the plain code on the
    // next line.
    display.line("\n{}{}", display.code(Ink::Cyan), draw(THIN_RULE));
    display.line("  Round {} of {} — synthesis in progress…{}\n", round, MAX_MEDIATION_ROUNDS,
                 display.code(Ink::Plain));
    const auto candidate = propose_bridge(sitting, session, graph_brief, rejections);
    save_mediation_session(sitting, session.id, [&](MediationSession& stored) {
        stored.current_candidate = candidate;
        stored.round = round;
    });

    const auto ballot = hold_vote(sitting, session, candidate);
    save_mediation_session(sitting, session.id, [&](MediationSession& stored) {
        stored.current_candidate = ballot.candidate;
        for (const auto& rejection : ballot.rejections) note_rejection(stored, rejection);
        // The order matters: an edited candidate that nobody rejects ends as accepted, because the
        // second status replaces the first. With an edit and a rejection, the pending edit
        // remains.
        if (ballot.edited) stored.status.set(MediationStatus::DirectEditPending);
        if (ballot.rejections.empty()) stored.status.set(MediationStatus::Accepted);
    });
    return ballot;
}

void announce_consensus(Display& display, const MediationSession& session, int round,
                        const std::string& maxim) {
    display.banner(fmt::format("CONSENSUS REACHED — Round {}", round), RULE, Ink::Green);
    display.line("\n  {}", display.bold("Agreed maxim:"));
    display.line("  \"{}\"", maxim);
    display.line("\n  Both groups ({} and {}) have accepted.", *session.stakeholder_a,
                 *session.stakeholder_b);
    display.line("\n  Next step — run the CI test on this maxim:");
    // The command is only printed, for the user to enter; no test is run here.
    display.line("\n  {}\n", display.paint(Ink::Cyan, "/test " + maxim));
}

void announce_round_limit(Display& display) {
    display.banner(fmt::format("ROUND LIMIT REACHED ({} rounds)", MAX_MEDIATION_ROUNDS), RULE,
                   Ink::Yellow);
    display.line("  No consensus reached. Session closed.");
    display.line("  Consider direct negotiation or refer to a human mediator.");
    display.line("  The original maxims remain in the registry unchanged.\n");
}

void show_maxim(Display& display, char side, std::string_view party, std::string_view maxim) {
    display.line("\n  {}", display.bold(fmt::format("Maxim {} — {}:", side, party)));
    display.line("    \"{}\"", maxim);
}

void mediate(Sitting& sitting, MediationSession session) {
    const auto id = med_create(sitting.driver, session);
    // Each later save finds the session by its id, so without a stored session the mediation
    // cannot go on.
    if (!id) throw std::runtime_error(fmt::format("{}{}", SAVE_FAILED, id.error().message));
    session.id = *id;

    auto& display = sitting.display;
    show_maxim(display, 'A', *session.stakeholder_a, *session.maxim_a_text);
    show_maxim(display, 'B', *session.stakeholder_b, *session.maxim_b_text);
    display.line("\n{}", display.paint(Ink::Cyan, "  Building graph brief…"));
    // Built once and used for each round.
    const auto brief =
        get_mediation_graph_brief(sitting.driver, *session.stakeholder_a, *session.stakeholder_b);

    // Declared outside the loop to carry the rejections over. The first round starts with none,
    // and each later one sees those of the round before it, not the whole history.
    Ballot ballot;
    for (int round = 1; round <= MAX_MEDIATION_ROUNDS; ++round) {
        ballot = play_round(sitting, session, round, brief, ballot.rejections);
        if (ballot.rejections.empty()) {
            // Returns before the closing save below, which would otherwise replace the accepted
            // status.
            return announce_consensus(display, session, round, ballot.candidate);
        }
    }
    save_mediation_session(sitting, session.id, [](MediationSession& stored) {
        stored.status.set(MediationStatus::Closed);
    });
    announce_round_limit(display);
}

}  // namespace

Result<std::vector<PendingMediation>> get_pending_mediation_sessions(
    const graph_store::KuzuDriver& driver, std::string_view tag) {
    return attempt_tagged("[MEDIATION]: Session query failed: ",
                          [&] { return read_pending(driver, tag); });
}

void mediation_session(const graph_store::KuzuDriver& driver, const inference::ModelEntry& model,
                       Terminal& terminal, std::string_view contributor_tag) {
    Sitting sitting{driver, model, terminal};
    sitting.display.banner("MEDIATION ENGINE — DOCTRINE OF RIGHT", RULE);
    // Resuming replaces the choice of maxims altogether. When the choice is abandoned, nothing has
    // been stored yet, so no unfinished session is left behind.
    if (const auto id = offer_pending(sitting, contributor_tag)) {
        return resume_mediation_session(sitting, std::string(contributor_tag), *id);
    }
    if (auto session = choose_maxims(sitting)) mediate(sitting, std::move(*session));
}

}  // namespace velmora::vantage
