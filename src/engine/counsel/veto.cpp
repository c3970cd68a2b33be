/*
 * Writes what follows a verdict on a person's maxim: the counsel itself, and a short insight for
 * their ledger. For the counsel, the verdict picks a prompt together with its fallback, and the
 * optional parts of the case become blocks that drop out when their text is empty. The ledger
 * draft has no fixed text to fall back on and comes back empty instead. The two share no state and
 * can be asked for in either order.
 */
#include "engine/counsel/veto.hpp"

#include <fmt/format.h>

#include "engine/counsel/prompts.hpp"
#include "engine/counsel/wording.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/prompt_blocks.hpp"
#include "engine/foundation/registers.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::counsel {
namespace {

// Keeps a prompt and its fallback together, so that a soft fail is not answered with the words of
// a hard veto when the model gives nothing usable.
struct Register {
    std::string_view prompt;
    std::string_view fallback;
};

constexpr Register HARD_VETO{prompts::hard_veto_counsel,
                             "This principle cannot be universalized without undermining the "
                             "conditions it depends on. The concern behind it may still be worth "
                             "pursuing — shall we look at what it’s really trying to protect?"};
constexpr Register SOFT_FAIL{
    prompts::soft_fail_counsel,
    "This principle creates some friction when universalized, but does not collapse — it’s in the "
    "domain of imperfect duty. That’s your call to make."};

std::string background(const VetoCase& veto) {
    return paragraph(veto.context_block) +
           fill_if_given(prompts::veto_personal_context, {{"text", veto.personal_context}}) +
           fill_if_given(prompts::veto_prior_insights, {{"text", veto.ledger_context}});
}

// A report of 20 characters or fewer, not counting the space around it, is treated as none, and
// its label is left out with it. A longer one is cut to 600 characters.
std::string universalized_world(std::string_view consequence) {
    if (text::length(text::trim(consequence)) <= 20) return "";
    return fmt::format("\nUNIVERSALIZED WORLD: {}\n",
                       text::curl_apostrophes(text::head(consequence, 600)));
}

// Gives the ledger prompt a phrase instead of the verdict's own name. Approved and Permitted read
// the same here; a verdict without a case of its own goes through in_prose.
std::string in_plain_words(Verdict verdict) {
    switch (verdict) {
        case Verdict::HardVeto: return "a contradiction in conception";
        case Verdict::SoftFail: return "a contradiction in will";
        case Verdict::Approved:
        case Verdict::Permitted: return "permissible";
        default: return in_prose(verdict);
    }
}

}  // namespace

std::string generate_veto_response(const VetoCase& veto) {
    const auto& voice = veto.verdict == Verdict::SoftFail ? SOFT_FAIL : HARD_VETO;
    // One list of values serves both prompts, so a placeholder added to either needs its value
    // here. An empty finding is replaced by a general sentence, whereas the other optional parts
    // may stay blank.
    const auto prompt =
        fill(voice.prompt,
             {
                 {"register", CCL_REGISTER},
                 {"background", background(veto)},
                 {"user_input", veto.user_input},
                 {"formal_maxim", veto.formal_maxim},
                 {"latent_end", veto.latent_end},
                 {"finding", text::or_else(text::head(veto.ci_finding, 500),
                                           "The principle undermines itself when universalized.")},
                 {"world", universalized_world(veto.consequence_report)},
                 {"structure", framed("STRUCTURAL CONTEXT: ", veto.topological_brief)},
                 {"history", fill_if_given(prompts::veto_history, {{"text", veto.history_digest}})},
             });
    return ask_counsel(prompt, 2500, voice.fallback);
}

std::string generate_ledger_draft(std::string_view formal_maxim, Verdict verdict,
                                  const std::vector<physics::Distress>& distress_report,
                                  std::string_view latent_end) {
    // Takes the first three as they come, without sorting, so the order of the report decides
    // which domains are named. An empty report gives "the manifold".
    const auto affected = lists::map(lists::first(distress_report, 3), &physics::Distress::node);
    const auto prompt = fill(
        prompts::ledger_draft,
        {
            {"formal_maxim", formal_maxim},
            {"finding", in_plain_words(verdict)},
            {"latent_end", latent_end},
            {"domains", text::or_else(end_labels(affected, LabelStyle::Pillar), "the manifold")},
        });
    // The minimum of 21 characters keeps a bare "OK" from becoming an insight. Callers should take
    // an empty result to mean that there is no draft to confirm.
    return ask_text(prompt,
                    {.call_type = CallType::Counsel,
                     .max_tokens = 200,
                     .temperature = 0.2,
                     .thinking = Thinking::None},
                    {.min_length = 21})
        .value_or("");
}

}  // namespace velmora::engine::counsel
