/*
 * Holds the pattern tables by which triage sorts an utterance. In the first three, one match
 * settles the type, and they are tried in the order in which they stand here. The other four are
 * counted, one point for each pattern that matches, so a pattern that overlaps another raises the
 * score for the same words. Patterns must be written in lower case to match the lowered text, and
 * one without a word boundary can also match inside a longer word.
 */
#pragma once

#include <string_view>

/// Each is searched for anywhere in the lower-cased utterance.
namespace velmora::engine::phases {

// The first match in this order is the one quoted in the reasoning. Where a pattern asks for
// single words, a longer name doesn't fit: "link trust to duty" matches, "link mutual trust to
// duty" does not.
inline constexpr std::string_view GRAPH_COMMANDS[] = {
    R"(add\s+(?:a\s+)?node)",
    R"(create\s+(?:a\s+)?node)",
    R"(add\s+.+\s+to\s+(?:the\s+)?graph)",
    R"(add\s+to\s+(?:the\s+)?graph)",
    R"(create\s+(?:an?\s+)?edge)",
    R"(link\s+\w+\s+to\s+\w+)",
    R"(connect\s+\w+\s+(?:to|and)\s+\w+)",
    R"(track\s+.+\s+in\s+(?:the\s+)?graph)",
    R"(\bink\s+this\b)",
    R"(record\s+this\s+in\s+(?:the\s+)?graph)",
    R"(capture\s+this)",
    R"(let'?s\s+track)",
    R"(add\s+.*\s+as\s+(?:a\s+)?(?:node|end|project))",
};

/// The group, where there is one, is the name of the project.
inline constexpr std::string_view PROJECT_STARTS[] = {
    R"((?:start|begin|launch|initiate|kick\s*off)\s+(?:a\s+)?(?:new\s+)?project\s+(?:for|on|about|called|named)\s+(.+))",
    R"((?:start|begin|launch|initiate|kick\s*off)\s+(?:a\s+)?(?:new\s+)?project\s+(.+))",
    R"((?:new|create\s+a)\s+project\s+(?:for|on|about|called|named)\s+(.+))",
    R"(i\s+(?:want|need)\s+(?:a\s+)?(?:new\s+)?project\s+(?:for|on|about)\s+(.+))",
    R"((?:let'?s|can\s+we)\s+(?:start|begin|create)\s+(?:a\s+)?project\s+(?:for|on|about)\s+(.+))",
    R"((?:start|begin|launch|initiate|kick\s*off)\s+(?:a\s+)?(?:new\s+)?project)",
};

// These outrank moral and epistemic wording, so a broad pattern added here takes utterances away
// from both. The speaker must stand right before the verb: "she said" matches, "my friend said"
// does not.
inline constexpr std::string_view TRUTH_CLAIMS[] = {
    R"((?:my|someone|they|he|she)\s+(?:said|told|sent|showed|shared))",
    R"((?:heard|read|saw|watched)\s+(?:that|a|an)\s+(?:video|article|post|news))",
    R"((?:video|article|news|post|report)\s+(?:saying|claiming|about))",
    R"((?:is|are|will\s+be)\s+(?:moving|leaving|closing|shutting|opening|expanding))",
    R"((?:moving|relocating|transferring)\s+to)",
    R"(is\s+it\s+(?:true|false|real|accurate)\s+(?:that|about))",
    R"((?:really|actually|truly)\s+(?:happening|moving|closing))",
    R"((?:confirm|verify|check)\s+(?:if|that|whether))",
};

/// A person's dilemma first, then an organisation's rule.
inline constexpr std::string_view MORAL_INDICATORS[] = {
    R"(\bmaxim\b)",
    R"(\bci\s+test\b)",
    R"(\buniversaliz)",
    R"(should\s+i\s+)",
    R"(ought\s+(?:i|we)\s+)",
    R"(is\s+it\s+(?:right|wrong|okay|permissible|acceptable))",
    R"(may\s+i\s+)",
    R"(must\s+i\s+)",
    R"((?:moral|ethical)\s+(?:dilemma|question|issue))",
    R"(duty)",
    R"(obligation)",
    R"(permissible)",
    R"(forbidden)",
    R"(imperative)",
    R"(\bshall\b)",
    R"(\bsourced\s+exclusively\b)",
    R"(\breductions?\s+shall\b)",
    R"(\ballocation\s+rule\b)",
    R"(\bproposed\s+rule\b)",
    R"(\bpolicy\b)",
    R"(\baffected\s+(?:parties|members|contributors)\b)",
    R"(\bno\s+member\s+shall\b)",
    R"(\ball\s+members?\s+(?:must|shall|are\s+required)\b)",
    R"(\bexclusively\s+from\s+members\b)",
    R"(\bfor\s+the\s+duration\s+of\b)",
    R"(\bdefined\s+as\b.*\befficiency\b)",
    R"(\brule\s*:\s*\w)",
    R"(\blaw\s+of\b)",
    R"(\bright\s+of\b)",
    R"(\b(?:our|the)\s+(?:collective|organisation|organization|cooperative|co-?op|collective)\b)",
    R"(\b(?:members?|contributors?|stakeholders?)\s+(?:are|have|need|want|disagree|conflict)\b)",
    R"(\bwe\s+(?:need\s+to\s+(?:decide|figure|work\s+out|address)|are\s+considering|are\s+facing|are\s+thinking\s+about)\b)",
    R"(\b(?:allocat|distribut|restrict|limit|requir|mandat)\w*\s+(?:water|resource|access|usage|allocation)\b)",
    R"(\b(?:fairness|fair\s+allocation|equit|burden|shared\s+(?:cost|obligation|responsibility))\b)",
};

// Some of these overlap with the moral patterns on purpose of the count: "should i believe this"
// scores one on each side, and the tie makes it epistemic. "should i adopt this policy" scores two
// moral points against one and is moral.
inline constexpr std::string_view COMMITTAL_PATTERNS[] = {
    R"(how\s+should\s+(?:i|we)\s+decide)",
    R"(help\s+(?:me|us)\s+devise)",
    R"(should\s+(?:i|we)\s+(?:believe|adopt|pursue|publish|commit\s+to))",
    R"(which\s+(?:theory|view|position|belief)\s+should)",
    R"(how\s+(?:can|do)\s+(?:i|we)\s+know\s+(?:for\s+)?(?:certain|sure))",
    R"(what\s+should\s+(?:i|we)\s+believe\s+about)",
    R"(help\s+me\s+(?:choose|select)\s+(?:between|among))",
};

inline constexpr std::string_view EXPLORATORY_PATTERNS[] = {
    R"(i'?m?\s+thinking\s+(?:that|about))",
    R"(i\s+have\s+a\s+(?:theory|hypothesis|idea)\s+(?:that|about))",
    R"(what'?s?\s+the\s+(?:evidence|argument)\s+for)",
    R"(help\s+me\s+(?:understand|think\s+through))",
    R"(how\s+(?:would|could)\s+(?:you|we)\s+explain)",
    R"(working\s+on\s+a\s+(?:theory|hypothesis))",
    R"(it\s+seems\s+to\s+me\s+that)",
};

// These count only when there is no moral or epistemic evidence: "tell me about rivers" is casual
// at 0.85, while "tell me about duty" is moral through "duty". A match here also spares the call
// to the model.
inline constexpr std::string_view INFORMATION_REQUESTS[] = {
    R"(what\s+(?:do\s+you\s+know|is)\s+)",
    R"(tell\s+me\s+about)",
    R"(do\s+you\s+know\s+(?:anything\s+)?about)",
};

}  // namespace velmora::engine::phases
