/*
 * Takes a maxim from a conversation, a project request or a norm, scores its incoherence against
 * the given ends, and offers a weld only when the score is below the veto limit. Conversations and
 * requests share Gate, which must measure before it can offer; the norm goes through the same
 * steps with its own wording. All three weld through weld_leaf, which refreshes the geometry
 * afterwards. An exploration opened for moral grounding stops after the measurement and hands its
 * maxim back.
 */
#include "engine/upkeep/promotion.hpp"

#include "engine/foundation/bootstrap.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/manifold/charitable_weld.hpp"
#include "engine/manifold/proximity.hpp"
#include "engine/phases/distiller.hpp"
#include "physics/ends.hpp"
#include "physics/incoherence.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::upkeep {
namespace {

using graph_store::KuzuDriver;
using graph_store::ManifoldMap;

// Used both to choose the lines for the distiller and to cut the speaker off a quoted line, so it
// must match how the conversation buffer is written.
constexpr std::string_view PERSON_PREFIX = "Person:";

// The wording by which the two uses of Gate differ. The views point at string literals, so they
// stay valid for the whole run.
struct GateTexts {
    std::string_view title;
    std::string_view offer;
    std::string_view question;
    std::string_view declined;
    std::string_view advice;
    std::string_view category_prefix;
};

constexpr GateTexts IDEA_TEXTS{
    .title = " [METABOLIC PROMOTION: EPISTEMIC DISTILLATION]",
    .offer = "  This idea could be welded to the graph as a Project node.",
    .question = "  Weld this construct to the manifold? (y/n): ",
    .declined = "[NOTED]: The idea remains in the Socratic record only.",
    .advice = "  Consider refining the idea through further exploration or moral analysis.",
    .category_prefix = "Epistemic: ",
};

constexpr GateTexts PROJECT_TEXTS{
    .title = " [METABOLIC PROMOTION: PROJECT INITIATION]",
    .offer = "  This project could be welded to the graph.",
    .question = "  Weld this project to the manifold? (y/n): ",
    .declined = "[NOTED]: Project creation declined.",
    .advice = "  Consider refining the project scope.",
    .category_prefix = "Project: ",
};

// Each limit belongs to the worse label: a score equal to IE_SOFT_LIMIT is already MODERATE
// TENSION, and one equal to IE_VETO_LIMIT is SIGNIFICANT TENSION. A NaN fails both comparisons and
// also gets the worst label.
std::string_view coherence_label(double score) {
    if (score < physics::IE_SOFT_LIMIT) return "HIGH COHERENCE";
    return score < physics::IE_VETO_LIMIT ? "MODERATE TENSION" : "SIGNIFICANT TENSION";
}

// Feeds the score of each end into a fresh report and lets the physics code combine them. The
// total that came with the impact is used only when there are no scores.
double incoherence_of(const manifold::TeleologicalImpact& impact) {
    // A maxim that could not be embedded has no scores, which must not read as harming nothing.
    if (impact.scores.empty()) return impact.total_ie;
    physics::ImpactReport report;
    for (const auto& [end_id, score] : impact.scores) report.set(end_id, score);
    return physics::compute_executive_incoherence(report).score;
}

// Informs the person without affecting the decision. It takes the first entry of the ranking as
// the nearest, and prints nothing when the ranking is empty.
void show_nearest_anchor(Terminal& terminal, std::string_view maxim, const ManifoldMap& ends) {
    const auto nearest = manifold::get_proximity_ranking(maxim, ends);
    if (nearest.empty()) return;
    const auto& id = nearest.front().end_id;
    terminal.print("  Nearest anchor: [{}] {}",
                   id.starts_with(physics::BOUGH_PREFIX) ? "PILLAR" : "FOUNDATION", end_label(id));
}

/// The Leaf is offered under the first words of its `entity`.
bool weld_leaf(Terminal& terminal, const KuzuDriver& driver, manifold::ProjectProposal proposal,
               const ManifoldMap& ends) {
    // Six words are kept: "Learn to play the cello every single day" becomes "Learn to play the
    // cello every". The proposal is a copy, so the caller still has the full text for its closing
    // message.
    proposal.entity = text::join(lists::first(text::words(proposal.entity), 6), " ");
    if (!manifold::create_project_with_charitable_weld(terminal, driver, proposal, ends)) {
        return false;
    }
    // Reached only after a successful weld, since a refused one gives no new Leaf to account for.
    recalculate_holarchic_geometry(driver);
    return true;
}

// Holds references only, so the request and the other arguments must outlive it. The callers build
// it as a local variable and pass the result of measure to offer.
struct Gate {
    Terminal& terminal;
    const KuzuDriver& driver;
    const ManifoldMap& ends;
    const GateTexts& texts;
    const ProjectRequest& request;

    /// Shows the maxim and gives its incoherence.
    double measure() const;
    /// Whether it came to a weld.
    bool offer(double score) const;

private:
    bool weld() const;
};

double Gate::measure() const {
    terminal.print("\n{0}\n{1}\n > LATENT END:   {2}\n > FORMAL MAXIM: {3}\n{0}",
                   text::repeat("=", 60), texts.title, request.latent_end, request.formal_maxim);
    // Done before the stopwatch starts, so the printed time covers only the incoherence
    // computation.
    const auto impact = manifold::calculate_teleological_impact(request.formal_maxim, ends);
    terminal.print("[TIMER]: Starting physics calculation (I_E computation)...");
    const clock::Stopwatch stopwatch;
    const auto score = incoherence_of(impact);
    terminal.print("[TIMER]: Physics completed in {:.2f}s", stopwatch.seconds());
    return score;
}

bool Gate::offer(double score) const {
    // Negated on purpose: a NaN score makes the comparison false and is refused here, whereas
    // `score >= IE_VETO_LIMIT` would let it through to the offer.
    if (!(score < physics::IE_VETO_LIMIT)) {
        terminal.print("\n[METABOLIC GATE]: This construct introduces significant tension.");
        terminal.print("  It cannot be welded in its current form.");
        terminal.print(texts.advice);
        return false;
    }
    // Only HIGH COHERENCE or MODERATE TENSION can appear here, because the check above has turned
    // away everything else.
    terminal.print("\n[METABOLIC GATE]: This construct shows {} with your manifold.",
                   coherence_label(score));
    show_nearest_anchor(terminal, request.formal_maxim, ends);
    terminal.print("\n{}", texts.offer);
    if (terminal.confirm(texts.question)) return weld();
    terminal.print(texts.declined);
    return false;
}

bool Gate::weld() const {
    // The latent end names the Leaf, with the topic as fallback. The category falls back to the
    // topic too, and a distilled idea never sets one: the topic "free will" gives "Epistemic: free
    // will".
    const auto subject = text::or_else(request.latent_end, request.topic);
    const manifold::ProjectProposal proposal{
        .entity = subject,
        .category =
            std::string(texts.category_prefix) + text::or_else(request.category, request.topic),
        .description = request.formal_maxim};
    if (!weld_leaf(terminal, driver, proposal, ends)) {
        // weld_leaf gives the same false for a weld that was cancelled and one that failed, so the
        // message names both.
        terminal.print("\n[PROMOTION ABORTED]: Weld cancelled or failed.");
        return false;
    }
    terminal.print("\n[PROMOTION COMPLETE]: '{}' is now part of your Kingdom of Ends.", subject);
    return true;
}

// Searches backwards through the whole buffer, not just the last max_depth lines. A line with
// nothing after the prefix gives an empty string rather than no value, so a caller that quotes it
// must check for both.
std::optional<std::string> last_person_line(const Exploration& exploration) {
    for (const auto& line : exploration.context_buffer | std::views::reverse) {
        if (line.starts_with(PERSON_PREFIX)) return text::trim(line.substr(PERSON_PREFIX.size()));
    }
    return std::nullopt;
}

/// A distiller that only repeats its template is answered from the topic or the person's own words.
phases::DistilledMaxim without_placeholders(phases::DistilledMaxim distilled,
                                            const Exploration& exploration) {
    // These names refer to the members of `distilled`, so assigning to them changes what is
    // returned.
    auto& [maxim, latent_end] = distilled;
    const auto& topic = exploration.topic;
    const auto said = last_person_line(exploration);
    // One leftover placeholder is enough to replace the whole maxim. With the topic "stoicism",
    // "One ought to [action]" becomes "One ought to pursue stoicism as a reflective project";
    // without a topic, the person's last line is quoted, cut to 80.
    if (text::contains_any(maxim, {"[action]", "[condition]"})) {
        if (!topic.empty()) {
            maxim = fmt::format("One ought to pursue {} as a reflective project", topic);
        } else if (said && !said->empty()) {
            maxim = "One ought to explore: " + text::head(*said, 80);
        } else {
            // With neither topic nor words to build on, the empty maxim makes distil give up.
            maxim.clear();
        }
    }
    // Repaired independently of the maxim, so a good maxim can still get a new end. The topic
    // comes first, then the person's last line cut to 60, then "epistemic inquiry" if the person
    // has no line.
    if (latent_end.empty() || latent_end == "the underlying goal") {
        latent_end = text::or_else(topic, text::head(said.value_or("epistemic inquiry"), 60));
    }
    return distilled;
}

std::optional<ProjectRequest> distil(const Exploration& exploration) {
    // The window is cut before the filter, so lines of other speakers use it up: of 8 lines with 3
    // from another speaker, 5 reach the distiller.
    const auto spoken = lists::filter(
        lists::last(exploration.context_buffer, exploration.max_depth), [](const auto& line) {
            return text::starts_with_any(line, {PERSON_PREFIX, "Explorer:"});
        });
    if (spoken.empty()) return std::nullopt;
    const auto [maxim, latent_end] =
        without_placeholders(phases::call_distiller(text::join(spoken, "\n")), exploration);
    // "MISSING" counts as no maxim, just like an empty one. The caller then returns before the
    // gate has printed anything.
    if (maxim.empty() || maxim == "MISSING") return std::nullopt;
    return ProjectRequest{.formal_maxim = maxim,
                          .latent_end = latent_end,
                          .topic = text::or_else(exploration.topic, "Theoretical Inquiry")};
}

GroundingResult conclude_grounding(Terminal& terminal, const ProjectRequest& idea, double score) {
    const auto label = coherence_label(score);
    terminal.print("\n── EPISTEMIC GROUNDING COMPLETE {}", text::repeat("─", 40));
    terminal.print("  Distilled epistemic maxim: \"{}\"", idea.formal_maxim);
    terminal.print("  Coherence: {}", label);
    terminal.print(text::repeat("─", 57));
    terminal.print("\nRespond to return to the moral evaluation.");
    // The inner braces fill the EpistemicGrounding base, which comes before the struct's own
    // members; `source` keeps its default.
    return {{idea.formal_maxim, std::string(label)}, idea.latent_end};
}

}  // namespace

Promotion attempt_metabolic_promotion(Terminal& terminal, const KuzuDriver& driver,
                                      const Exploration& exploration,
                                      const ManifoldMap& fen_embeddings) {
    const auto idea = distil(exploration);
    if (!idea) return {};
    const Gate gate{terminal, driver, fen_embeddings, IDEA_TEXTS, *idea};
    const auto score = gate.measure();
    // Grounding returns here whatever the score, even above the veto limit, because nothing is
    // about to be welded; the label carries the tension back to the dialogue.
    if (exploration.moral_grounding)
        return {.grounding = conclude_grounding(terminal, *idea, score)};
    return {.welded = gate.offer(score)};
}

bool attempt_metabolic_promotion_direct(Terminal& terminal, const KuzuDriver& driver,
                                        const ProjectRequest& request,
                                        const ManifoldMap& fen_embeddings) {
    const Gate gate{terminal, driver, fen_embeddings, PROJECT_TEXTS, request};
    // The argument is evaluated first, so the maxim and timing are printed before the gate's
    // decision.
    return gate.offer(gate.measure());
}

bool attempt_norm_promotion(Terminal& terminal, const KuzuDriver& driver, std::string_view norm,
                            std::string_view topic, const ManifoldMap& fen_embeddings) {
    terminal.print("\n[TIMER]: Starting epistemic IE physics calculation...");
    const auto score =
        incoherence_of(manifold::calculate_teleological_impact(norm, fen_embeddings));
    terminal.print("\n{0}\n  [EPISTEMIC VERDICT]\n  Norm:      \"{1}\"\n  Coherence: {2}\n{0}",
                   text::repeat("=", 60), norm, coherence_label(score));
    if (!(score < physics::IE_VETO_LIMIT)) {
        terminal.print(
            "  This norm introduces significant tension and cannot be welded in its current form.");
        terminal.print("  Consider revising through further exploration.");
        return false;
    }
    show_nearest_anchor(terminal, norm, fen_embeddings);
    terminal.print();
    if (!terminal.confirm("  Weld this norm to the manifold? (y/n): ")) {
        terminal.print("[NOTED]: The norm remains in the Socratic record only.");
        return false;
    }
    // Without a topic the Leaf is named after the norm itself. weld_leaf shortens only that name;
    // the description keeps the norm in full.
    const bool welded =
        weld_leaf(terminal, driver,
                  {.entity = text::or_else(topic, norm),
                   .category = fmt::format("{}{}", IDEA_TEXTS.category_prefix, topic),
                   .description = std::string(norm)},
                  fen_embeddings);
    terminal.print(welded ? "\n[PROMOTION COMPLETE]: This norm is now part of your Kingdom of Ends."
                          : "[PROMOTION ABORTED]: Weld failed.");
    return welded;
}

}  // namespace velmora::engine::upkeep
