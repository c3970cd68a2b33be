/*
 * Puts a person's tension statistics to a model in two separate calls, one to name the tension and
 * one to classify the leading pair. Each fills a prompt, asks, and on a usable answer writes a
 * digest for the matching read function. The synthesis is stored as plain text, the classification
 * as JSON, so reading the latter can also fail on its form. A failed write is printed, and the
 * finding still goes to the caller.
 */
#include "web/conversation/tension_locus.hpp"

#include "engine/foundation/llm.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/regex.hpp"
#include "support/text.hpp"
#include "web/conversation/prompts.hpp"

namespace velmora::web::conversation {
namespace {

using engine::Digest;
using engine::Thinking;
using graph_store::KuzuDriver;

constexpr std::size_t MAX_QUOTES = 5;
constexpr std::size_t MAX_QUOTE_LENGTH = 200;

// One Bough of the pair is enough for an event to be quoted. The first five with text are taken in
// the order of `events`, so tests come before choices and may fill all the places.
std::string evidence_for(const BoughPair& pair, const std::vector<TensionEvent>& events) {
    const auto telling = lists::filter(events, [&](const TensionEvent& event) {
        return !event.text.empty() && (lists::contains(event.boughs, pair.first) ||
                                       lists::contains(event.boughs, pair.second));
    });
    if (telling.empty()) return "  (no specific text recorded)";
    return text::join(lists::first(telling, MAX_QUOTES), "\n", [](const TensionEvent& event) {
        return "  - " + text::head(event.text, MAX_QUOTE_LENGTH);
    });
}

/// What follows the colon on the first line that opens with `heading`, in any case.
std::string line_headed(std::string_view reply, std::string_view heading) {
    // Just the line is put in capitals, so `heading` must come in capitals already. Text on the
    // lines below it is not picked up.
    for (const auto& line : text::lines(reply)) {
        if (text::upper(text::trim(line)).starts_with(heading)) {
            return text::trim(text::after(line, ":"));
        }
    }
    return "";
}

/// In the order of the enum, wherever they stand and however they are spelt.
std::vector<TensionKind> kinds_named(std::string_view passage) {
    static const Regex separators(R"([\s\-]+)");
    // A run of spaces and hyphens becomes one underscore: "Principled - conflict" turns into
    // "PRINCIPLED_CONFLICT" and matches.
    const auto normalised = separators.replace(text::upper(passage), "_");
    std::vector<TensionKind> kinds;
    for (const auto& [kind, word] : WORDS<TensionKind>) {
        if (text::contains(normalised, word)) kinds.push_back(kind);
    }
    return kinds;
}

/// The classification line comes first, since a rationale may name the label that it rejects.
std::optional<TensionKind> kind_in(std::string_view reply) {
    auto kinds = kinds_named(line_headed(reply, "CLASSIFICATION:"));
    // With no label on that line, or with both, the whole reply is searched instead; if both stand
    // there too, the enum's order makes it PrincipledConflict.
    if (kinds.size() != 1) kinds = kinds_named(reply);
    if (kinds.empty()) return std::nullopt;
    return kinds.front();
}

}  // namespace

std::optional<std::string> generate_tension_locus_synthesis(const KuzuDriver& driver,
                                                            const TensionStats& stats) {
    const auto pairs = text::join(stats.top_pairs, "; ", [](const BoughPair& pair) {
        return pair.first + " and " + pair.second;
    });
    // There may be Boughs but no pairs, since `top_pairs` leaves out those that do not recur; the
    // prompt then says so in words.
    const auto prompt =
        fill(prompts::tension_locus, {{"boughs", text::join(stats.top_boughs, ", ")},
                                      {"pairs", text::or_else(pairs, "none observed")}});
    auto synthesis = engine::ask_text(
        prompt, {.max_tokens = 120, .thinking = Thinking::None, .must_be_whole = true});
    if (!synthesis) return std::nullopt;

    if (const auto kept = engine::write_digest(driver, Digest::TensionLocus, *synthesis); !kept) {
        console::line("[TENSION LOCUS]: Cache write failed — {}", kept.error().message);
    }
    return synthesis;
}

std::optional<std::string> read_tension_locus_digest(const KuzuDriver& driver,
                                                     std::int64_t max_age_ms) {
    return engine::read_digest(driver, Digest::TensionLocus, max_age_ms);
}

std::optional<TensionClassification> classify_tension_locus(const KuzuDriver& driver,
                                                            const TensionStats& stats) {
    // Must precede `front()`, which is undefined on an empty list. The pairs are ranked, so the
    // front one is the most frequent.
    if (stats.top_pairs.empty()) return std::nullopt;
    const auto& pair = stats.top_pairs.front();
    const auto prompt =
        fill(prompts::tension_classification, {{"first", pair.first},
                                               {"second", pair.second},
                                               {"evidence", evidence_for(pair, stats.events)}});
    const auto reply = engine::ask_text(
        prompt,
        {.max_tokens = 150, .temperature = 0.1, .thinking = Thinking::None, .must_be_whole = true});
    const auto kind = reply ? kind_in(*reply) : std::nullopt;
    if (!kind) return std::nullopt;

    // A reply without a rationale line is kept whole as the rationale.
    TensionClassification finding{
        .boughs = {pair.first, pair.second},
        .classification = *kind,
        .rationale = text::or_else(line_headed(*reply, "RATIONALE:"), *reply),
    };
    const auto kept = engine::write_digest(driver, Digest::TensionClassification,
                                           json::dump(json::encode(finding)));
    if (!kept) {
        console::line("[TENSION CLASSIFICATION]: Cache write failed — {}", kept.error().message);
    }
    return finding;
}

std::optional<TensionClassification> read_tension_classification_digest(const KuzuDriver& driver,
                                                                        std::int64_t max_age_ms) {
    const auto content = engine::read_digest(driver, Digest::TensionClassification, max_age_ms);
    if (!content) return std::nullopt;
    // Text that is not JSON is decoded as null, so the check below covers it along with a record
    // that does not fit.
    auto finding = json::decode<TensionClassification>(json::parse(*content).value_or(nullptr));
    if (!finding) return std::nullopt;
    return *std::move(finding);
}

}  // namespace velmora::web::conversation
