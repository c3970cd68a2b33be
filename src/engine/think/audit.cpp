/*
 * Asks the model to audit a graph and turns its reply into findings with unique ids.
 * run_graph_coherence_audit goes from the dump to the prompt, the call, read_reports and
 * number_findings. A reply that cannot be read stops at read_reports as a Failure, so an empty
 * result means that the model sent an empty list.
 */
#include "engine/think/audit.hpp"

#include <algorithm>

#include "engine/foundation/llm.hpp"
#include "engine/think/audit_dump.hpp"
#include "engine/think/prompts.hpp"
#include "physics/ends.hpp"
#include "support/console.hpp"
#include "support/fill.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::think {
namespace {

std::string audit_prompt(const AuditGraphDump& dump) {
    const auto coverage = text::join(physics::BOUGH_IDS, "\n", [&](std::string_view bough) {
        return fmt::format("  {}: {} branch(es)", bough,
                           std::ranges::count(dump.branches, bough, &AuditWire::target_id));
    });
    return fill(prompts::audit, {{"bough_guide", prompts::audit_bough_guide},
                                 {"coverage", coverage},
                                 {"graph", format_audit_graph(dump)}});
}

/// Only the outermost value of a text is read: an empty list further in is no clean bill.
Json outermost_value(const Reply& reply) {
    if (reply.json()) return *reply.json();
    // A text that does not parse becomes a null value, which read_reports turns down as no list.
    return json::parse(text::span_between(*reply.text(), "[{", "]}").value_or("")).value_or(Json());
}

Result<Json::array_t> read_reports(const Reply& reply) {
    if (reply.failed()) return Failure{reply.failure()->message};
    const Json answer = outermost_value(reply);
    const auto list = answer.is_object() ? json::field(answer, "findings") : json::Field(&answer);
    const auto& reports = list.items();
    // An empty list passes as no findings. One with entries needs at least one object: ["none"]
    // fails, while [{...}, "x"] passes and number_findings drops the "x".
    if (!list.value().is_array() ||
        (!reports.empty() && std::ranges::none_of(reports, &Json::is_object))) {
        return Failure{"the reply is not a list of findings"};
    }
    return reports;
}

std::string numbered_id(std::size_t number) {
    return fmt::format("audit_{:03}", number);
}

std::vector<AuditFinding> number_findings(const Json::array_t& reports) {
    std::vector<AuditFinding> findings;
    for (std::size_t k = 0; k < reports.size(); ++k) {
        if (!reports[k].is_object()) continue;
        const auto given_id = json::field(reports[k], "id").plain_or();
        // Numbered by place in the reply, skipped entries included: a third report without an id
        // becomes audit_003.
        findings.push_back(
            {.id = text::or_else(given_id, numbered_id(k + 1)), .report = reports[k]});
    }
    // The first holder of an id keeps it, and later ones are renumbered from their own place. If
    // the model calls the first finding audit_002 and gives the second no id, both start as
    // audit_002; the second then finds 002 taken and becomes audit_003.
    for (std::size_t k = 0; k < findings.size(); ++k) {
        if (lists::find(findings, findings[k].id, &AuditFinding::id) == &findings[k]) continue;
        auto number = k + 1;
        while (lists::contains(findings, numbered_id(number), &AuditFinding::id)) ++number;
        findings[k].id = numbered_id(number);
    }
    return findings;
}

}  // namespace

std::vector<std::string> AuditFinding::nodes_involved() const {
    return json::field(report, "nodes_involved").texts();
}

Json AuditFinding::to_json() const {
    Json finding = report;
    // Written after the copy, so they replace keys of the same name that the model put in its
    // report.
    finding["id"] = id;
    finding["status"] = status;
    return finding;
}

Result<std::vector<AuditFinding>> run_graph_coherence_audit(const graph_store::KuzuDriver& driver) {
    const auto reports = read_reports(
        call_llm(audit_prompt(build_audit_graph_dump(driver)),
                 {.call_type = CallType::Audit, .max_tokens = 6000, .temperature = 0.2}));
    if (!reports) {
        console::line("[AUDIT ERROR]: LLM call failed: {}", reports.error().message);
        return reports.error();
    }
    auto findings = number_findings(*reports);
    console::line("[AUDIT]: {} finding(s) identified.", findings.size());
    return findings;
}

}  // namespace velmora::engine::think
