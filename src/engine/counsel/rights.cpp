/*
 * Turns the result of the rights test into text for people: a counsel on the verdict, a box naming
 * the agents who are fully blocked, and a question that sends the proposer back for another means.
 * The counsel and the question take the same route: small helpers render the result as indented
 * lines, a prompt template is filled with them, and ask_counsel gets a fallback text built from
 * the same result. The box is put together without a model. Nothing is kept between calls, so the
 * caller has to count the attempts.
 */
#include "engine/counsel/rights.hpp"

#include <array>
#include <set>

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/counsel/wording.hpp"
#include "engine/foundation/agent_names.hpp"
#include "engine/foundation/registers.hpp"
#include "engine/foundation/verdict.hpp"
#include "settings/settings.hpp"
#include "support/fill.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

// The tone of one tier: its verdict in a line, and the instructions that go with it. Both are
// views, so a frame may only refer to text that lives as long as the program, such as literals.
struct Frame {
    Verdict verdict;
    std::string_view verdict_line;
    std::string_view instructions;
};

// The δ limits appear here as wording only; no code in this file compares δ with them. If the
// limits behind the verdicts change, these sentences must be changed by hand. A verdict without a
// row gets no model-written counsel.
constexpr std::array<Frame, 4> FRAMES{{
    {Verdict::StructuralExclusion,
     "STRUCTURAL EXCLUSION — this rule eliminates all declared freedom paths for at least one "
     "member.",
     prompts::rights_exclusion},
    {Verdict::Disproportionate,
     "DISPROPORTIONATE BURDEN — this rule imposes severely disproportionate freedom restriction (δ "
     "> 0.50).",
     prompts::rights_disproportionate},
    {Verdict::Asymmetric,
     "ASYMMETRIC BURDEN — this rule imposes measurably uneven freedom restriction (δ > 0.10).",
     prompts::rights_asymmetric},
    {Verdict::Coexists,
     "COEXISTS — this rule’s burden on declared paths is approximately proportional across members "
     "(δ ≤ 0.10).",
     prompts::rights_coexists},
}};

/// By the share of freedom that is left; a limit belongs to its band.
constexpr std::array<Band, 4> BURDENS{{
    {0.1, "heavy burden"},
    {0.5, "moderate burden"},
    {0.9, "light burden"},
    {UNLIMITED, "minimal burden"},
}};

std::string conflict_line(const physics::Conflict& conflict) {
    return fmt::format("  — {} ({})", agent_name(conflict.contributor), conflict.node);
}

// The share becomes words, so the model never sees the figure. With less_equal a share of 0.5 is
// still a "moderate burden", while 0.6 is a "light burden" and 0.95 a "minimal burden".
std::string burden_line(const Share& share) {
    return fmt::format("  — {}: {}", agent_name(share.first),
                       words_for(share.second, BURDENS, std::less_equal{}));
}

// Conflicts win over shares: when there are any, up to five are listed and the shares are left
// out. That is why the heading over the shares can say that no member is fully blocked.
std::string structural_data(const physics::RightsResult& rights) {
    if (!rights.conflicts.empty())
        return text::join(lists::first(rights.conflicts, 5), "\n", conflict_line);
    // Checked before the heading is written, which would otherwise stand over an empty list.
    if (rights.ks_fractions.empty()) return "  — (no specific burden data available)";
    return "Relative burden under this rule (IIS clear — no member fully blocked):\n" +
           text::join(most_burdened_first(rights.ks_fractions), "\n", burden_line);
}

// Needs no model, and so serves twice: as the whole answer for a verdict without a frame, and as
// the fallback when the model's reply is unusable. It names the contributors of the first three
// conflicts; without conflicts it points to the data instead.
std::string bare_finding(const physics::RightsResult& rights) {
    const auto names =
        text::join(lists::first(rights.conflicts, 3), ", ",
                   [](const auto& conflict) { return agent_name(conflict.contributor); });
    auto finding =
        fmt::format("Structural finding ({}): {}. A rule is rightful if it can coexist with all "
                    "affected agents to continue pursuing their registered ends.",
                    rights.verdict, text::or_else(names, "see data above"));
    // Holds for every verdict but Coexists, including those that have no frame.
    if (rights.verdict != Verdict::Coexists) {
        finding += " Coexistence would require narrowing the policy’s scope or reaching explicit "
                   "agreement with the affected stakeholders before proceeding.";
    }
    return finding;
}

// Shared by the box, the prompt and the fallback, so that an agent goes by the same name in all
// three.
std::string blocked_name(const physics::IisSet& blocked) {
    return agent_name(blocked.agent);
}

// The set drops repeats and sorts, so edges to B, A and B give "A, B" whatever order they come in.
std::string blocked_boughs(const physics::IisSet& blocked) {
    std::set<std::string> boughs;
    for (const auto& edge : blocked.blocking_edges) boughs.insert(edge.bough);
    return text::join(boughs, ", ");
}

std::string display_entry(const physics::IisSet& blocked, bool debug) {
    if (!debug) return fmt::format("  [{}]  — all established paths closed", blocked_name(blocked));
    return fmt::format("  [{}]\n    All {} path(s) blocked. Domains: {}", blocked_name(blocked),
                       blocked.total_paths, blocked_boughs(blocked));
}

// Unlike the box, this line carries the Boughs whether or not debugging is on, since the model
// needs them to look for a narrower rule.
std::string closed_paths_line(const physics::IisSet& blocked) {
    return fmt::format("  — {}: paths to {} fully closed", blocked_name(blocked),
                       blocked_boughs(blocked));
}

}  // namespace

// The verdict line and the instructions come from the same frame, so the prompt cannot announce
// one tier and argue for another.
std::string generate_rights_conflict_response(const ProposedRule& rule,
                                              const physics::RightsResult& rights) {
    const auto* frame = lists::find(FRAMES, rights.verdict, &Frame::verdict);
    // To lend it another tier's frame would have the model confirm what no test has found.
    if (!frame) return bare_finding(rights);
    const auto prompt =
        fill(prompts::rights_counsel, {
                                          {"register", CCL_REGISTER},
                                          {"kantian_register", KANTIAN_REGISTER},
                                          {"verdict_line", frame->verdict_line},
                                          {"formal_maxim", rule.formal_maxim},
                                          {"latent_end", rule.latent_end},
                                          {"user_input", rule.user_input},
                                          {"structural_data", structural_data(rights)},
                                          {"instructions", frame->instructions},
                                      });
    // The fallback is built before the model is asked, whether or not it will be needed.
    return ask_counsel(prompt, 2500, bare_finding(rights));
}

// The lines are joined with a newline at the end, so a "\n" inside one of them makes a blank line.
// An empty `iis_sets` still yields the full box with nobody named in it; call this only when
// someone is blocked.
std::string format_iis_conflict_display(const std::vector<physics::IisSet>& iis_sets,
                                        std::optional<double> ks_delta) {
    // Read once per call, so that all entries of a box show the same amount of detail.
    const bool debug = settings::current().velmora_debug;
    const auto rule = text::repeat("=", 60);
    std::vector<std::string> lines{
        "\n" + rule,
        "  RIGHTS CHECK: STRUCTURAL CONFLICT",
        rule,
        "  The following agent(s) have no remaining path to",
        "  any of their registered ends under this action:\n",
    };
    for (const auto& blocked : iis_sets) lines.push_back(display_entry(blocked, debug));
    // δ needs both: debugging switched on and a value from the caller.
    if (debug && ks_delta) {
        lines.push_back(
            fmt::format("\n  KS distance δ = {:.4f} (max — IIS is a hard block)", *ks_delta));
    }
    lines.push_back(rule);
    lines.push_back("\n  Under the Universal Principle of Right, this action\n"
                    "  structurally prohibits the named agent(s) from pursuing\n"
                    "  any of their registered ends. This is not a restriction\n"
                    "  — it is a structural prohibition of freedom.");
    return text::join(lines, "\n");
}

std::string generate_iis_adjudication_prompt(std::string_view formal_maxim,
                                             const std::vector<physics::IisSet>& iis_sets,
                                             int attempt, std::string_view latent_end) {
    // `attempt` counts from zero. With a maximum of 3, attempts 0 and 1 get no note; attempt 2
    // gives 2 + 1 >= 3, and the note is filled with 3. The >= keeps the note for any higher count
    // as well.
    const bool is_last = attempt + 1 >= MAX_ADJUDICATION_ATTEMPTS;
    const auto blocked = text::join(lists::first(iis_sets, 3), "\n", closed_paths_line);
    // An absent aim is replaced before the cut, so "your goal" goes through the same steps as a
    // given one. The maxim is held to 500 characters and the aim to 200, which keeps long input
    // from crowding out the request.
    const auto prompt =
        fill(prompts::iis_adjudication,
             {
                 {"register", CCL_REGISTER},
                 {"action", text::curl_apostrophes(text::head(formal_maxim, 500))},
                 {"blocked", text::or_else(blocked, "  — (see display above)")},
                 {"goal",
                  text::curl_apostrophes(text::head(text::or_else(latent_end, "your goal"), 200))},
                 {"attempt_note",
                  is_last ? fill(prompts::iis_last_attempt, {{"attempt", attempt + 1}}) : ""},
             });
    // The fallback names two agents at most, where the prompt lists three, as the names stand
    // inside a sentence.
    const auto names = text::join(lists::first(iis_sets, 2), "; ", blocked_name);
    const auto fallback =
        fmt::format("Your proposed action completely blocks {} from pursuing any of their "
                    "registered ends. Is there an alternative — a different means to your goal — "
                    "that would leave their paths open?",
                    text::or_else(names, "others"));
    return ask_counsel(prompt, 800, fallback);
}

}  // namespace velmora::engine::counsel
