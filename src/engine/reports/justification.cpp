/*
 * Reads one stored verdict from the graph and lays it out as a framed text report. generate_mjr
 * fetches the record, then passes one Box through the add_ functions, which append to it, so the
 * order of the calls is the order on the page. The detail columns hold JSON, which `parsed` turns
 * into null when it is unusable, and a section without usable data is shortened or left out. The
 * forecast comes from a separate query and is optional; without a record there is no box at all.
 */
#include "engine/reports/justification.hpp"

#include <algorithm>
#include <array>

#include "engine/foundation/verdict.hpp"
#include "engine/reports/box.hpp"
#include "physics/impact.hpp"
#include "support/clock.hpp"
#include "support/fit.hpp"
#include "support/json.hpp"
#include "support/lists.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace velmora::engine::reports {
namespace {

using graph_store::KuzuDriver;
using physics::Severity;

constexpr text::Width BOX_WIDTH = 62;
// Two columns of indent on the left and two left free on the right: 2 + 58 + 2 = 62.
constexpr text::Width TEXT_WIDTH = 58;
// The labels in the identity and verdict sections take 15 columns, so a full value just reaches
// the border: 15 + 47 = 62.
constexpr std::size_t VALUE_LENGTH = 47;
// add_words also compares the stored excerpt with this text to leave out an empty dialogue, so a
// new wording here changes what is skipped there.
constexpr std::string_view NOT_RECORDED = "(not recorded)";

// ---- The record ----

struct VerdictRecord {
    // The fields stand in the order of the columns in read_record; keep the two in step.
    std::string id;
    std::int64_t timestamp_ms = 0;
    std::string contributor, category, formal_maxim, maxim, verdict;
    double ie_score = 0.0, predictive_delta = 0.0, peak_strain = 0.0;
    std::string verdict_trigger, graph_hash, ci_analysis, counsel_text, dialogue_excerpt;
    /// JSON without a prefix.
    std::string thresholds_json, impact_detail, distress_detail, rights_detail;
};

std::optional<VerdictRecord> read_record(const KuzuDriver& driver, std::string_view record_id) {
    static const std::string COLUMNS =
        " RETURN p.id, p.timestamp_ms, p.contributor, p.category, p.formal_maxim, p.maxim, "
        "p.verdict, p.ie_score, p.predictive_delta, p.peak_strain, p.verdict_trigger, "
        "p.graph_hash, p.ci_analysis, p.counsel_text, p.dialogue_excerpt, p.thresholds_json, "
        "p.impact_detail, p.distress_detail, p.rights_detail";
    // A given id is looked up whatever its verdict, even an empty one. Without an id, points with
    // no verdict are passed over and the newest of the rest is taken.
    if (!record_id.empty()) {
        return driver.query_one<VerdictRecord>("MATCH (p:ManifoldPoint {id: $id})" + COLUMNS,
                                               {{"id", record_id}});
    }
    return driver.query_one<VerdictRecord>(
        "MATCH (p:ManifoldPoint) WHERE p.verdict IS NOT NULL AND p.verdict <> ''" + COLUMNS +
        " ORDER BY p.timestamp_ms DESC LIMIT 1");
}

/// Null when the column is empty or holds no JSON.
Json parsed(std::string_view column) {
    // Non-finite numbers are let through, so that one NaN or Infinity does not cost the whole
    // column.
    return json::parse(column, {.allow_non_finite = true}).value_or(Json());
}

std::string timestamp_text(std::int64_t milliseconds) {
    const auto time = clock::from_ms(milliseconds);
    // A value outside the clock's range does not survive the trip there and back, which is how it
    // is noticed. Zero does survive, and gives "1970-01-01 00:00 UTC".
    if (clock::to_ms(time) != milliseconds) return "unknown";
    return clock::format_utc(time, "%Y-%m-%d %H:%M UTC");
}

/// A zero is "+0.0000", whichever sign it was stored with.
std::string with_sign(double value) {
    return fmt::format("{:+.4f}", value == 0.0 ? 0.0 : value);
}

// ---- The sections that every record has ----

void add_paragraph(Box& box, std::string_view paragraph, std::optional<std::string_view> if_blank) {
    const auto lines = text::wrap(text::trim_left(paragraph), TEXT_WIDTH);
    for (const auto& line : lines) box.row("  " + line);
    // For a blank paragraph, an absent `if_blank` prints nothing, while an empty one prints a row
    // with just the indent, which keeps the gap visible.
    if (lines.empty() && if_blank) box.row(fmt::format("  {}", *if_blank));
}

void add_identity(Box& box, const VerdictRecord& record) {
    const auto shown = [](std::string_view value, std::string_view fallback) {
        return text::head(text::or_else(value, fallback), VALUE_LENGTH);
    };
    box.row("  Record ID  : " + shown(record.id, "unknown"));
    box.row("  Timestamp  : " + timestamp_text(record.timestamp_ms));
    box.row("  Author     : " + shown(record.contributor, "VELMORA_01"));
    box.row("  Category   : " + shown(record.category, "Uncategorized"));
    box.section("  MAXIM UNDER TEST");
    add_paragraph(box, text::or_else(record.formal_maxim, record.maxim), NOT_RECORDED);
}

void add_verdict(Box& box, const VerdictRecord& record) {
    box.section("  VERDICT");
    box.row("  Result     : " + text::or_else(record.verdict, to_word(Verdict::Unknown)));
    // Such a record has no figures, and their defaults would read as a perfect score.
    if (record.verdict == to_word(Verdict::TransducerError)) {
        box.row("  IE Score   : not assessed");
        return;
    }
    box.row("  IE Score   : " + numbers::fixed(record.ie_score, 4));
    box.row("  IE Delta   : " + with_sign(record.predictive_delta));
    box.row("  Peak Strain: " + numbers::fixed(record.peak_strain, 4));
    if (!record.verdict_trigger.empty()) {
        box.row("  Trigger    : " + text::head(record.verdict_trigger, VALUE_LENGTH));
    }
    if (!record.graph_hash.empty()) box.row("  Graph Hash : " + record.graph_hash);
}

void add_words(Box& box, const VerdictRecord& record) {
    box.section("  CI FINDING");
    add_paragraph(box, record.ci_analysis, NOT_RECORDED);
    if (!record.counsel_text.empty()) {
        box.section("  COUNSEL");
        add_paragraph(box, record.counsel_text, std::nullopt);
    }
    if (record.dialogue_excerpt.empty() || record.dialogue_excerpt == NOT_RECORDED) return;
    box.section("  DIALOGUE EXCERPT (last turns)");
    // The limit counts stored lines, not rows: a long line wraps, so eight lines can fill more
    // than eight rows.
    for (const auto& line : lists::first(text::split(record.dialogue_excerpt, "\n"), 8)) {
        add_paragraph(box, line, "");
    }
}

// ---- Sections from stored JSON; each ends where its data stops making sense ----

void add_thresholds(Box& box, const Json& thresholds) {
    if (!thresholds.is_object()) return;
    const auto stored = [&](std::string_view key) {
        return json::field(thresholds, key).plain_or("—");
    };
    box.section("  THRESHOLDS APPLIED");
    box.row("  IE Veto Limit  : " + stored("IE_VETO_LIMIT"));
    box.row("  IE Soft Limit  : " + stored("IE_SOFT_LIMIT"));
    box.row("  Delta Crit     : " + stored("DELTA_CRIT"));
    box.row("  Peak Strain Max: " + stored("PEAK_STRAIN_MAX"));
}

/// The worst first, and any other word last.
std::ptrdiff_t severity_rank(const Json& impact) {
    constexpr std::array ORDER{Severity::Destroy, Severity::Degrade, Severity::Strain,
                               Severity::Neutral, Severity::Strengthen};
    // A missing severity ranks as neutral, at 3, though its row shows "?". A word outside ORDER
    // gets 5, the position past the end.
    const auto word = json::field(impact, "severity").plain_or(to_word(Severity::Neutral));
    return std::ranges::find(ORDER, word, to_word<Severity>) - ORDER.begin();
}

void add_impacts(Box& box, const Json& impacts) {
    if (!impacts.is_array() || impacts.empty()) return;
    box.section("  STRUCTURAL IMPACT BY DIMENSION");
    const auto& entries = json::Field(&impacts).items();
    // One entry that is not an object stops the whole list. The heading is already in the box by
    // then and stays there alone.
    if (!std::ranges::all_of(entries, &Json::is_object)) return;
    for (const auto& entry : lists::sorted(entries, severity_rank)) {
        const auto cell = [&](std::string_view key, std::string_view fallback) {
            return text::fit(json::field(entry, key).plain_or(fallback), 24);
        };
        // The columns add up to the room between the borders: 2 + 10 + 1 + 24 + 1 + 24 = 62.
        box.row(fmt::format("  {} {} {}",
                            text::pad_right(json::field(entry, "severity").plain_or("?"), 10),
                            cell("id", "?"), cell("reason", "")));
    }
}

void add_distress(Box& box, const Json& distress) {
    if (!distress.is_object() || distress.empty()) return;
    box.section("  DISTRESS NODES (exceeded threshold)");
    int room = 8;
    for (const auto& [node, stored] : distress.items()) {
        const auto amplitude = json::to_number(stored);
        // `room` counts down from 8 and the ninth node meets the 0, so at most eight are shown. A
        // stored value that is no number ends the list at once, and the nodes after it are not
        // shown either.
        if (!amplitude || room-- == 0) return;
        box.row(fmt::format("  {} Δ = {}", text::pad_right(node, 30),
                            text::pad_right(with_sign(*amplitude), 25)));
    }
}

void add_rights(Box& box, const Json& rights) {
    constexpr std::array FINDINGS{Verdict::RightsConflict, Verdict::StructuralExclusion,
                                  Verdict::Disproportionate, Verdict::Asymmetric};
    const auto verdict = json::field(rights, "verdict").text_or();
    if (!lists::contains(FINDINGS, verdict, to_word<Verdict>)) return;
    box.section("  RIGHTS DETAIL: " + verdict);
    const auto stored = json::field(rights, "ks_delta");
    // An absent value counts as 0 and prints "0.0000"; one that is present but no number ends the
    // section under its heading.
    const auto ks_delta = stored.absent() ? 0.0 : json::to_number(stored.value());
    if (!ks_delta) return;
    box.row("  KS δ : " + numbers::fixed(*ks_delta, 4));
    for (const auto& conflict : lists::first(json::field(rights, "conflicts").items(), 5)) {
        box.row("  " + text::head(json::plain(conflict), TEXT_WIDTH));
    }
}

// ---- The forecast ----

struct Forecast {
    std::string risk = "STABLE";
    /// JSON lists of names.
    std::string fault_line_a, fault_line_b, axis;
    std::int64_t veto_count = 0;
    double variance = 0.0;
};

/// The nearest one that is less than a minute away.
std::optional<Forecast> read_forecast(const KuzuDriver& driver, std::int64_t timestamp_ms) {
    // A forecast is matched to its verdict by time alone, whether before or after it: 59,999 ms
    // away counts, 60,000 does not. The aliases differ from the field names, so the columns must
    // keep the order of the fields in Forecast.
    return driver.query_one<Forecast>(
        "MATCH (f:ManifoldForecast) WHERE abs(f.timestamp_ms - $ts) < 60000 "
        "RETURN f.bisection_risk AS br, f.fault_line_a AS fa, f.fault_line_b AS fb, "
        "f.pca_axis AS pa, f.veto_count AS vn, f.pc1_variance AS pv "
        "ORDER BY abs(f.timestamp_ms - $ts) LIMIT 1",
        {{"ts", timestamp_ms}});
}

std::string first_names(std::string_view column, std::size_t count) {
    // Field is given a pointer to this value, so the parsed list has to stay in a local while its
    // names are read.
    const auto names = parsed(column);
    return text::head(text::join(lists::first(json::Field(&names).texts(), count), ", "), 36);
}

void add_forecast(Box& box, const Forecast& forecast) {
    const auto axis = first_names(forecast.axis, 2);
    if (axis.empty() && !text::equals_any(forecast.risk, {"FRAGILE", "CRITICAL"})) return;
    box.section("  STRUCTURAL FORECAST (at time of verdict)");
    box.row("  Fragmentation Risk : " + forecast.risk);

    const auto side_a = first_names(forecast.fault_line_a, 3);
    const auto side_b = first_names(forecast.fault_line_b, 3);
    if (!side_a.empty() || !side_b.empty()) {
        box.row("  Fault Line A       : " + text::or_else(side_a, "—"));
        box.row("  Fault Line B       : " + text::or_else(side_b, "—"));
    }
    // The axis rows need at least three vetoes. With two, an axis still opens the section, but
    // these rows are left out.
    if (axis.empty() || forecast.veto_count < 3) return;
    box.row("  Recurring Axis     : " + axis);
    box.row("  Past Vetoes        : " + std::to_string(forecast.veto_count));
    box.row("  PC1 Variance       : " + numbers::percent(forecast.variance, 1));
}

}  // namespace

std::string generate_mjr(const KuzuDriver& driver, std::string_view record_id) {
    // A query that throws becomes the error line below, so the caller gets a text to show either
    // way.
    const auto found = attempt([&] { return read_record(driver, record_id); });
    if (!found) return "[MJR ERROR]: " + found.error().message;
    if (!found->has_value()) return "[MJR]: No verdict records found. Run a maxim test first.";
    const auto& record = **found;

    Box box(BOX_WIDTH, "  MORAL JUSTIFICATION REPORT");
    add_identity(box, record);
    add_verdict(box, record);
    add_thresholds(box, parsed(record.thresholds_json));
    add_impacts(box, parsed(record.impact_detail));
    add_distress(box, parsed(record.distress_detail));
    add_rights(box, parsed(record.rights_detail));
    add_words(box, record);
    // A failed forecast query only costs this last section; the report on the verdict still
    // appears.
    const auto forecast = attempt([&] { return read_forecast(driver, record.timestamp_ms); });
    if (forecast && forecast->has_value()) add_forecast(box, **forecast);
    return box.closed();
}

}  // namespace velmora::engine::reports
