#pragma once

#include <array>
#include <span>
#include <string_view>

/// The tags with which the programs' console lines begin, declared once. `console::line` does not
/// build with a bracketed tag at the head of its text that this table does not hold, so whatever
/// tells the console's lines from other text (the help chat, which leaves them out of a model's
/// reply) reads the same list that the console prints from.
namespace velmora::console {

/// The words that fill the hole of a tag such as "[{} ERROR]".
using Fills = std::span<const std::string_view>;

/// A tag as it stands at the head of a console line: "[ROUTING]" in "[ROUTING]: CHAT -> OpenAI".
struct Tag {
    /// Between the brackets. A "{}" is a hole, which one of `fills` fills, or any words where
    /// `fills` is empty and the rest of the tag tells it apart.
    std::string_view text;
    /// The marks before the bracket, which the console always prints: "-> " in "  -> [OK] …".
    std::string_view lead = "";
    /// For a tag that is also a word of prose or a step ("[OK]", "[CHECKPOINT]", "[2/5]"): the
    /// fixed words that follow it in the console's line. Without them the tag is the writer's own.
    std::string_view then = "";
    Fills fills = {};
};

/// The providers, as their wires name themselves on the console: "[OPENAI]", "[CLAUDE ERROR]".
inline constexpr std::array<std::string_view, 7> PROVIDER_TAGS{
    "GEMINI", "VERTEX", "VERTEX AI", "CLAUDE", "ANTHROPIC", "OPENAI", "DEEPSEEK"};

inline constexpr std::array<std::string_view, 4> REFLECT_TAGS{"THINK", "ORG THINK", "THINK REFINE",
                                                              "ORG THINK REFINE"};
inline constexpr std::array<std::string_view, 2> SEEDING_TAGS{"E2 BRANCH", "E2 COMMIT"};
inline constexpr std::array<std::string_view, 2> DATABASE_TAGS{"checkpoint", "contributors"};
inline constexpr std::array<std::string_view, 2> TIERS{"PILLAR", "FOUNDATION"};

// clang-format off
inline constexpr Tag TAGS[] = {
    // Marks of notices and warnings.
    {"*"}, {"!"}, {"+"}, {"!!!"}, {"~"},
    {"!", "-> "}, {"!", "> "}, {"OK", "-> "}, {"GENESIS", "!!! "}, {"Velmora Note", "> "},
    // The providers' wires.
    {.text = "{}", .fills = PROVIDER_TAGS}, {.text = "{} ERROR", .fills = PROVIDER_TAGS},
    {.text = "{} SAFETY", .fills = PROVIDER_TAGS}, {.text = "{} TOOLS", .fills = PROVIDER_TAGS},
    {.text = "{} WARNING", .fills = PROVIDER_TAGS}, {.text = "{} JSON", .fills = PROVIDER_TAGS},
    {.text = "{} JSON ERROR", .fills = PROVIDER_TAGS},
    {.text = "{} JSON WARNING", .fills = PROVIDER_TAGS},
    {"AUTH BLOCKED"}, {"ROUTING"}, {"ROUTING ERROR"}, {"TIMER"}, {"SAFE_JSON"}, {"REPAIR"},
    {"EMBEDDING"}, {"VECTOR ERROR"}, {"SETTINGS"},
    // Tags that are words of prose, in the console's lines only.
    {.text = "STATUS", .then = ": MANIFOLD"}, {.text = "CRITICAL", .then = ": MANIFOLD"},
    {.text = "DEBUG", .then = ": IE Score"}, {.text = "WARNING", .then = ": Transducer returned"},
    {.text = "SEARCH", .then = ": No TAVILY_API_KEY"},
    {.text = "{}", .then = " ID:", .fills = TIERS},
    {.text = "ERROR", .then = " Intent Vectorization Failure"},
    {.text = "CHECKPOINT", .then = ": /"}, {.text = "CHECKPOINT", .then = ": WARNING"},
    {.text = "{}", .then = " WARNING:", .fills = DATABASE_TAGS},
    // The service.
    {"API BOOT"}, {"API SHUTDOWN"}, {"STARTUP CLEANUP"}, {"UNFINISHED WRITES"},
    {"SESSION CLEANUP"}, {"LADYBUG"}, {"KUZU INTEGRITY WARNING"}, {"GROUP ADMIN"},
    {"SETUP STATUS ERROR"}, {"PDF"},
    {"assess-all"}, {"branches/create"}, {"collective"}, {"demo/collective"}, {"demo/org/rights"},
    {"nodes/create"}, {"project/groups"}, {"seed_demo_graphs"}, {"org/coverage"},
    {"org/commitments"}, {"individual/decide/assess"}, {"org/decide/turn"},
    {"individual/decide/turn"}, {"individual/decide/analyse"}, {"wire-delete"},
    {"hinders-delete"}, {"10s pause before next assessment"},
    {"IE HISTORY ERROR"}, {"HEALTH"}, {"HEALTH HISTORY ERROR"}, {"HEALTH SCORE ERROR"},
    {"HEALTH SCORE all_incoherence ERROR"}, {"HEALTH SCORE bough_coverage ERROR"},
    {"HEALTH SCORE leaf_density ERROR"}, {"HEALTH SCORE owned_coherence ERROR"}, {"FIEDLER"},
    {"VOICE SYNTHESIS ERROR"}, {"PULSE LOG ERROR"}, {"COHERENCE SYNTHESIS"},
    {"COHERENCE SYNTHESIS ERROR"}, {"DIALOGUE LEDGER DRAFT ERROR"}, {"/test VOICE ERROR"},
    {"/test PULSE LOG ERROR"}, {"/test COHERENCE SYNTHESIS ERROR"}, {"/test LEDGER DRAFT ERROR"},
    {"/test PHYSICS ERROR"}, {"ORG SLOTS PRE-FILL"}, {"BUILD TEST OFFER ERROR"},
    {"LEAF INTERVIEW WRITE ERROR"}, {"LEAF INTERVIEW EXTRACT ERROR"},
    {"LEAF INTERVIEW QUESTION ERROR"}, {"ADD LEAVES ERROR"}, {"CHAT ADD_BRANCH DEDUP"},
    {"CHAT DECIDE TOOL ERROR"}, {"CHAT FABRICATION GUARD"}, {"CHAT SEARCH ERROR"},
    {"CLAIM OWNERSHIP ERROR"}, {"READY INTERCEPT"}, {"READINESS"}, {"READINESS RESET"},
    {"TRANSDUCER CACHE"}, {"GCA"}, {"GCA ERROR"}, {"GCA NORMALIZE"}, {"GCA WARN"}, {"GCA WRITE"},
    {"RIGHTS CHECK ERROR"}, {"MED LOAD ERROR"}, {"MED SAVE ERROR"}, {"MEDIATION ERROR"},
    {"MEDIATE"}, {"MEDIATE RATIFY"}, {"WEB INVITATION ERROR"},
    {"CONTRIBUTOR TAGS INDIVIDUAL ERROR"},
    {"CONTRIBUTOR TAGS ORG ERROR"}, {"CONTRIBUTOR TAGS PROJECTS ERROR"}, {"COHESION QUERY ERROR"},
    {.text = "{} PARSE ERROR", .fills = REFLECT_TAGS}, {"THINK CLOSE"}, {"ORG THINK CLOSE"},
    {"THINK ERROR"}, {"ORG THINK ERROR"}, {"THINK TOOL ERROR"},
    // The dialogue's phases and the test of a maxim.
    {"TRIAGE"}, {"CLASSIFICATION LLM ERROR"}, {"CASUAL RESPONSE ERROR"},
    {"PHASE 1 ERROR"}, {"PHASE 1 MORAL OPENING ERROR"}, {"PHASE 1/3"}, {"PHASE 2"},
    {"PHASE 2/3"}, {"PHASE 2 CIRCUIT BREAKER"}, {"PHASE 2 CLEANUP"}, {"PHASE 2 ERROR"},
    {"PHASE 2 FAST PATH"}, {"PHASE 2 MOVE"}, {"PHASE 2 READINESS"}, {"PHASE 3/3"},
    {"PHASE 3 ERROR"}, {"EPISTEMIC PHASE 3/3"}, {"EPISTEMIC PHASE 3 ERROR"}, {"ARGUMENT AUDIT"},
    {"ARGUMENT AUDIT ERROR"}, {"ARGUMENT AUDIT SKIP"}, {"LSD CLARIFICATION"}, {"LSD SKIP"},
    {"DISTILLER ERROR"}, {"RESEARCH SYNTHESIS ERROR"}, {"RECONCILIATION"},
    {"RECONCILIATION ERROR"}, {"CI DISCREPANCY"}, {"CI GRAPH OFFER COMMIT ERROR"},
    {"LLM VERDICT"}, {"DETERMINISTIC"}, {"TRANSDUCER"}, {"TRANSDUCER DEBUG"},
    {"TRANSDUCER ERROR"}, {"TRANSDUCER FORM"}, {"TRANSDUCER OUTPUT"}, {"TRANSDUCER STASIS"},
    {"ECHO"}, {"ECHO REVISION"}, {"NARRATIVE"}, {"PHYSICS ERROR"}, {"INTERNAL SENSING ERROR"},
    {"TENSEGRITY BRIDGE ERROR"}, {"COMMIT ERROR"}, {"GEOMETRY ERROR"}, {"GRAPH TRACE ERROR"},
    {"TRACE FINALISE ERROR"}, {"PC_PERSONAL"}, {"ID SANITIZER"}, {"TENSION CLASSIFICATION"},
    {"TENSION LOCUS"}, {"TENSION QUERY ERROR"}, {"UPAYA TOOL ERROR"}, {"PILLAR LOADING ERROR"},
    {"RELEASE STRUCTURAL NOTE ERROR"}, {"METABOLISM"}, {"METABOLIC CRITICAL"}, {"SYNC COMPLETE"},
    {"GENESIS WARNING"}, {"SUBTASK COMMIT"}, {"SUBTASK WIRING ERROR"}, {"ENTITY MONITOR"},
    {"PRECEDENT LOG"}, {"FORECAST WRITE ERROR"},
    // Seeding, search, decisions and the collective.
    {"E2"}, {"E2 BRANCH"}, {"E2 COMMIT"}, {"E2 DEDUP"}, {"E2 DISTILLATION ERROR"},
    {"E2 OPERATIONAL ERROR"},
    {"E2 REFINEMENT CALL A ERROR"}, {"E2 REFINEMENT CALL B ERROR"}, {"E3 EXTRACTION ERROR"},
    {.text = "{} WARNING", .fills = SEEDING_TAGS}, {"SEED COMMIT ERROR"}, {"SEED SEARCH ERROR"},
    {"SEARCH CLIENT"}, {"SEARCH ERROR"}, {"SEARCH SYNTHESIS ERROR"},
    {"GRAPH AUG REACT ERROR"}, {"ORG GRAPH AUG REACT ERROR"}, {"GRAPH RELEVANCE CHECK ERROR"},
    {"GAP DETECTION ERROR"}, {"DECIDE"}, {"DECIDE LOG"}, {"DECIDE NARRATIVE ERROR"},
    {"ASSIGN"}, {"ASSESS ERROR"}, {"ORG ASSESS"}, {"ORG VERDICT"}, {"AUDIT"}, {"AUDIT ERROR"},
    {"AUDIT CHAT A ERROR"}, {"AUDIT CHAT B ERROR"}, {"COLLECTIVE RIGHTS"},
    {"COLLECTIVE NARRATIVE ERROR"}, {"COHERENCE CHECK ERROR"}, {"TEAM COMPARISON CALL A ERROR"},
    {"TEAM COMPARISON CALL B ERROR"}, {"LAW CASCADE"}, {"CASCADE KEEP"}, {"CASCADE RETIRE"},
    {"CASCADE TRANSFORM"}, {"DELIBERATION"}, {"PROJECT END CLASSIFY ERROR"},
    {"SYNTHESIS CALL A ERROR"}, {"SYNTHESIS CALL B ERROR"}, {"WISDOM CALL A ERROR"},
    {"WISDOM CALL B ERROR"},
    // The terminal program's own lines.
    {.text = "1/5", .then = " Connecting to Knowledge Graph"},
    {.text = "1/5", .then = " Running Metabolic Pulse"},
    {.text = "2/5", .then = " Checking Manifold Integrity"},
    {.text = "3/5", .then = " Calibrating Field of Force"},
    {.text = "4/5", .then = " Running Teleological X-Ray"},
    {.text = "5/5", .then = " Launching Velmora Interface"},
    {"TEST COMPLETE"}, {"CI FAILURE"}, {"I_E SCORE"}, {"REVISED I_E SCORE"}, {"PHASE 2.5"},
    {"TRUTH-CLAIM"}, {"KNOWLEDGE-GAP"}, {"EXPLORATION EXIT?"}, {"EXPLORATION EXIT"},
    {"EXPLORATION CONTINUED"}, {"EXPLORATION DECAY"}, {"EXPLORATION ESCALATION"},
    {"EXPLORATION RESUMED"}, {"DIRECT TEST — {}"}, {"CRITICAL BOOT FAILURE"},
    {"CRITICAL AUDIT ERROR"}, {"ENGINE CRITICAL"}, {"USER INTERRUPT"}, {"STARTUP SANITY CHECK"},
    {"EPISTEMIC EXPLORER ENGAGED"}, {"EPISTEMIC VERIFICATION"}, {"EXPLORER CALL A ERROR"},
    {"EXPLORER CALL B ERROR"}, {"EXPLORER ERROR"}, {"ORG EXPLORER ERROR"}, {"EXPLORER MODE"},
    {"GRAPH CONTEXT ERROR"}, {"ORG COMMIT ERROR"}, {"ORG DB"}, {"MJR ERROR"},
    {"ORIENTATION ERROR"}, {"PATH B ERROR"}, {"PROMOTION ABORTED"}, {"PROMOTION COMPLETE"},
    {"METABOLIC GATE"}, {"BIP ALARM"}, {"STICKY-STATE"}, {"STRUCTURAL NOTARY"},
    {"REFINE ERROR"}, {"UPAYA ERROR"}, {"WISDOM SEARCH ERROR"}, {"RIGHTS TEST ERROR"},
    {"VERIFICATION RESPONSE GENERATED"}, {"DEBUG-S9"},
};
// clang-format on

/// Whether `tag`, the text between the brackets of a head, is a step such as "2/5" or "{}/{}",
/// which is no tag of the console's own.
constexpr bool is_step(std::string_view tag) {
    if (tag.find('/') == tag.npos) return false;
    for (const char mark : tag) {
        if ((mark < '0' || mark > '9') && mark != '/' && mark != '{' && mark != '}') return false;
    }
    return true;
}

/// Whether `tag` is `declared`, as it stands or with its hole filled.
constexpr bool fits(const Tag& declared, std::string_view tag) {
    const auto hole = declared.text.find("{}");
    if (hole == std::string_view::npos) return declared.text == tag;
    const auto before = declared.text.substr(0, hole);
    const auto after = declared.text.substr(hole + 2);
    if (tag.size() < before.size() + after.size() || !tag.starts_with(before) ||
        !tag.ends_with(after)) {
        return false;
    }
    const auto filled = tag.substr(before.size(), tag.size() - before.size() - after.size());
    if (filled == "{}" || declared.fills.empty()) return !filled.empty();
    for (const auto word : declared.fills) {
        if (word == filled) return true;
    }
    return false;
}

constexpr bool is_declared(std::string_view tag) {
    for (const auto& declared : TAGS) {
        if (fits(declared, tag)) return true;
    }
    return is_step(tag);
}

/// Whether the text that a console line is formatted from begins with a declared tag, or with
/// none: after line breaks and blanks, maybe after "-> ", "> " or "!!! ".
constexpr bool is_declared_head(std::string_view format) {
    const auto start = format.find_first_not_of("\n ");
    if (start == format.npos) return true;
    format.remove_prefix(start);
    for (const std::string_view lead : {"-> ", "> ", "!!! "}) {
        if (format.starts_with(lead)) format.remove_prefix(lead.size());
    }
    const auto close = format.find(']');
    if (!format.starts_with('[') || close == format.npos) return true;
    return is_declared(format.substr(1, close - 1));
}

}  // namespace velmora::console
