/*
 * Lists the newest tested maxims with their verdicts and scores. A read merges each dialogue
 * record with the trace of the same test, and the display numbers the resulting entries and prints
 * two lines for each. The optional contributor steers both the query and the wording: nothing and
 * an empty text both read everybody's maxims, but only a given value, even an empty one, brings
 * the doctrine title and the proposers.
 */
#include "vantage/maxim_registry.hpp"

#include "support/clock.hpp"
#include "support/layout.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"
#include "vantage/reporting.hpp"
#include "vantage/verdict_labels.hpp"

namespace velmora::vantage {
namespace {

constexpr Rule RULE{"═", 70};

constexpr std::size_t ENTRIES_SHOWN = 50;

/// Every test leaves a trace, which has only a `formal_maxim`. The terminal's dialogue then adds a
/// record, and the two are one entry. A point that the perspectival analysis never stamped holds
/// the column's default of 0, which is no score.
std::vector<RegistryEntry> read_registry(const graph_store::KuzuDriver& driver,
                                         std::string_view contributor) {
    // On equal timestamps false sorts before true, so a record comes ahead of its trace, as the
    // merging below needs.
    constexpr auto QUERY = R"(
        MATCH (p:ManifoldPoint)
        WHERE p.maxim IS NOT NULL AND ($contributor = '' OR p.contributor = $contributor)
        RETURN p.id STARTS WITH 'TRACE_' AS is_trace, p.formal_maxim,
               p.maxim, p.status, p.ie_score,
               CASE WHEN coalesce(p.perspectival_breakdown, '') = '' THEN NULL
                    ELSE p.perspectival_ie END,
               p.contributor, p.timestamp_ms
        ORDER BY p.timestamp_ms DESC, is_trace LIMIT $rows)";
    std::vector<RegistryEntry> entries;
    bool follows_record = false;
    // An entry may take up two rows, so twice as many are read: 100 rows still give 50 entries
    // when each is a record with its trace.
    for (const auto& row :
         driver.cells(QUERY, {{"contributor", contributor}, {"rows", 2 * ENTRIES_SHOWN}})) {
        const auto is_trace = database::read_row<bool>({row[0]});
        // The first two cells serve only the merging and the trace's wording; the entry is read
        // from the third cell on, in the order of the RETURN columns.
        auto entry = database::read_row<RegistryEntry>({row.begin() + 2, row.end()});
        if (is_trace) entry.maxim = database::read_row<std::string>({row[1]});
        // A trace is dropped only right after a record with the same verdict. Record, trace,
        // trace, all of one verdict, give two entries, since a record absorbs one trace at most.
        // `entries.back()` exists whenever it is reached, because a record is always pushed.
        if (!is_trace || !follows_record || entries.back().verdict != entry.verdict) {
            entries.push_back(std::move(entry));
        }
        follows_record = !is_trace;
    }
    return lists::first(entries, ENTRIES_SHOWN);
}

std::string title(const std::optional<std::string>& contributor) {
    if (!contributor) return "MAXIM REGISTRY — PERSONAL HISTORY";
    return "MAXIM REGISTRY — DOCTRINE OF RIGHT" +
           (contributor->empty() ? "" : " [" + *contributor + "]");
}

std::string particulars(const Display& display, const RegistryEntry& entry, bool with_proposer) {
    const auto verdict = text::or_else(entry.verdict, "UNKNOWN");
    const auto label = registry_label(verdict);
    // Padded before it is painted, so that the colour sequences do not count towards the 24
    // columns.
    auto line = "       Verdict: " + display.paint(label.ink, text::pad_right(label.text, 24));
    // A test that failed has no score, and 0 would be the best of all.
    if (entry.ie_score) line += fmt::format("  IE: {:.4f}", *entry.ie_score);
    if (entry.perspectival_ie) line += fmt::format("  Persp.IE: {:.4f}", *entry.perspectival_ie);
    if (with_proposer) line += "  Proposer: " + text::or_else(entry.contributor, "—");
    // A timestamp of 0 stands for no known time, and the date is left out.
    if (entry.ts != 0) {
        line += "  (" + clock::format_local(clock::from_ms(entry.ts), "%Y-%m-%d %H:%M") + ")";
    }
    return line;
}

}  // namespace

Result<std::vector<RegistryEntry>> get_maxim_registry(const graph_store::KuzuDriver& driver,
                                                      std::string_view contributor) {
    return attempt_tagged("[REGISTRY ERROR]: ", [&] { return read_registry(driver, contributor); });
}

Status display_registry(const graph_store::KuzuDriver& driver, Display& display,
                        const std::optional<std::string>& contributor) {
    const auto registry = get_maxim_registry(driver, contributor.value_or(""));
    // A failed read returns before the banner, so no panel is left open.
    if (!registry) return registry.error();

    display.banner(title(contributor), RULE);
    int number = 0;
    for (const auto& entry : *registry) {
        display.line("\n  {} {}", display.bold(fmt::format("[{:02}]", ++number)),
                     text::head(entry.maxim, 80));
        display.line(particulars(display, entry, contributor.has_value()));
    }
    display.line(registry->empty() ? "  No maxims recorded yet." : "");
    display.close(RULE);
    return {};
}

}  // namespace velmora::vantage
