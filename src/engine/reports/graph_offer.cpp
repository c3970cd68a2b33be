/*
 * Words the offer, sorts the person's reply into yes, no or neither, and asks the model to
 * describe the maxim as a node. The functions share no state, so it is the caller who has to ask,
 * read the reply and extract, in that order. Nothing here writes to the graph; the extracted node
 * is only returned.
 */
#include "engine/reports/graph_offer.hpp"

#include "engine/foundation/consent.hpp"
#include "engine/foundation/end_labels.hpp"
#include "engine/foundation/llm.hpp"
#include "engine/foundation/replies.hpp"
#include "engine/reports/prompts.hpp"
#include "physics/ends.hpp"
#include "support/fill.hpp"

namespace velmora::engine::reports {
namespace {

// clang-format off
constexpr std::string_view GRAPH_OFFER_YES[] = {
    "yes", "yeah", "yep", "sure", "please", "add it", "add this", "add to graph", "commit",
    "yes please", "sounds good", "go ahead", "do it", "ok", "okay", "add", "i'd like that",
    "id like that", "i would", "absolutely", "definitely", "great", "y",
};

// Entries such as "maybe later" and "leave it" count only as whole answers, since
// is_graph_offer_no does not look for them as openings.
constexpr std::string_view GRAPH_OFFER_NO[] = {
    "no", "nope", "not now", "skip", "don't", "dont", "no thanks", "not yet", "pass", "maybe later",
    "not interested", "n", "no thank you", "leave it", "never mind", "nevermind",
};
// clang-format on

std::string_view verdict_note(Verdict verdict) {
    switch (verdict) {
        case Verdict::Approved: return "The maxim passed — the commitment is fully permissible.";
        case Verdict::SoftFail:
            return "The maxim produced soft friction — the commitment is permitted but "
                   "imperfect-duty latitude applies.";
        default: return "The maxim was evaluated.";
    }
}

std::optional<OfferedNode> read_node(const Json& record) {
    const auto member = [&](std::string_view key) {
        return text::trim(json::field(record, key).plain_or());
    };
    OfferedNode node{
        .name = text::head(member("name"), 80),
        .description = text::head(member("description"), 400),
        .node_type = from_word<NodeType>(json::field(record, "node_type").text_or())
                         .value_or(NodeType::PersonalEnd),
        .bough = text::upper(member("candidate_bough")),
    };
    // Only the name and the Bough can reject the record. An unknown node type has already become
    // PersonalEnd, and an empty description is accepted.
    if (node.name.empty() || !physics::is_bough(node.bough)) return std::nullopt;
    return node;
}

}  // namespace

std::string build_graph_offer_text(Verdict verdict) {
    if (verdict == Verdict::Approved) {
        return "\n\nThis end is permissible. Would you like to add it to your graph as an ongoing "
               "commitment? (yes / no)";
    }
    // Every verdict other than Approved gets this text, so the caller decides whether an offer is
    // fitting at all.
    return "\n\nWould you like to add this to your graph as a commitment? The system will record "
           "that you chose it with open eyes. (yes / no)";
}

bool is_graph_offer_yes(std::string_view reply) {
    return is_whole_answer(reply, GRAPH_OFFER_YES) ||
           opens_with_word(reply, {"yes", "add", "sure", "ok", "okay"});
}

bool is_graph_offer_no(std::string_view reply) {
    // These are bare prefixes, so "nope" and "not today" both match through "no". None may overlap
    // the openings of a yes, or one reply would count as both.
    return is_whole_answer(reply, GRAPH_OFFER_NO) ||
           text::starts_with_any(text::lower(text::trim(reply)), {"no", "skip", "pass", "not"});
}

std::optional<OfferedNode> extract_node_from_maxim(std::string_view maxim_text, Verdict verdict) {
    // Only the first 600 characters of the maxim are used, which bounds the prompt however long
    // the text is.
    const auto prompt = fill(prompts::node_extraction,
                             {{"maxim", text::curl_apostrophes(text::head(maxim_text, 600))},
                              {"verdict_note", verdict_note(verdict)},
                              {"boughs", bough_id_list()}});
    const auto reply =
        call_llm(prompt, {.call_type = CallType::Light, .max_tokens = 400, .temperature = 0.2});
    const auto record = read_map(reply, "[GRAPH OFFER EXTRACT ERROR]: ");
    return record ? read_node(*record) : std::nullopt;
}

}  // namespace velmora::engine::reports
