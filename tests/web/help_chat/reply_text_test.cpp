/*
 * Checks the clean-up of a model's reply before a person reads it. One part recognises lines and
 * tags in the style of the programs' consoles and cuts them out, while brackets and arrows that
 * belong to the conversation stay. The other replaces internal ids with the names that a lookup
 * function supplies and leaves the text alone where the lookup finds none. Both are also run on
 * very long input, where repeated scanning would be slow.
 */
#include "web/help_chat/reply_text.hpp"

#include <map>

#include <gtest/gtest.h>

namespace velmora::web::help_chat {
namespace {

/// Lines as the programs' consoles print them, one of each shape of tag.
constexpr std::string_view CONSOLE_LINES[] = {
    "[TIMER]: Frame prime completed in 0.40s",
    "[CI FAILURE]: the test did not run.",
    "[ROUTING]: CHAT -> OpenAI",
    "CHAT -> OpenAI",
    "CI_TEST -> Gemini",
    "[OPENAI ERROR]: CHAT failed — 429",
    "[PHASE 2.5]: readiness 0.7",
    "[PHASE 1/3]: framing",
    "[EXPLORATION EXIT?]: no",
    "[TRUTH-CLAIM]: none",
    "[I_E SCORE]: 0.31",
    "[DIRECT TEST — virtue]: starting",
    "[THINK CLOSE] the review broke off: timeout",
    "[SYNC COMPLETE]",
    "[demo/org/rights] verdict: COHERENT",
    "[seed_demo_graphs]: seeded",
    "[assess-all] 3 options",
    "[collective] WARNING: graph not found for ben",
    "[*] OBSERVATION DECK: Trace T1 committed.",
    "[!] No key",
    "[!!!] Stop",
    "[+] Leaf",
    "  -> [OK] Manifold Calibrated: 16 Basal Ends synchronized.",
    "  -> [!] WARNING: Manifold asymmetrical.",
    "[2/5] Checking Manifold Integrity...",
    "  [ENTITY MONITOR]: Consulting on wiring…",
    "[OPENAI]: CHAT completed in 0.41s",
    "[ANTHROPIC]: 500 on attempt 1/6 — waiting…",
    "!!! [GENESIS] INITIALIZING 16D TENSEGRITY MANIFOLD (KUZU v12.0) !!!",
    "[TEST COMPLETE]: 2.1s",
    "[CHECKPOINT]: /home/ann/.zeq-kg/ann.db",
    "[CHECKPOINT]: WARNING /home/ann/.zeq-kg/ann.db: the disk is full",
    "[ERROR] Intent Vectorization Failure: no model",
    "[contributors] WARNING: the log could not be written",
};

// Each line is tried at the start, in the middle and at the end of a reply, because the line
// breaks around it have to go in a different way each time.
TEST(ConsoleLines, EveryShapeOfTheConsolesTagIsCutWhereverItStands) {
    for (const auto line : CONSOLE_LINES) {
        const std::string shown(line);
        EXPECT_TRUE(is_console_line(line)) << line;
        EXPECT_EQ(without_console_lines(shown + "\nHere is your answer."), "Here is your answer.")
            << line;
        // Removing the line alone would leave two blank lines in a row; one paragraph break has to
        // remain.
        EXPECT_EQ(without_console_lines("First.\n\n" + shown + "\n\nSecond."), "First.\n\nSecond.")
            << line;
        EXPECT_EQ(without_console_lines("Here is your answer.\n" + shown), "Here is your answer.")
            << line;
    }
    std::string all;
    for (const auto line : CONSOLE_LINES) all.append(line).append("\n");
    // Many console lines in succession must close up to a single line break.
    EXPECT_EQ(without_console_lines("Hello.\n" + all + "Bye."), "Hello.\nBye.");
}

// Near misses of the lines above. The bracket alone does not decide: "[2/5] Checking Manifold
// Integrity..." is cut but "[2/5] Pack the car" stays, and "[CHECKPOINT]:" is cut before a path
// but kept before a sentence. Anyone who widens a pattern should expect a failure here first.
TEST(ConsoleLines, TheModelsAndThePersonsOwnBracketsAndArrowsStay) {
    for (const std::string_view line : {
             "[x] Pack the car",
             "[A] Stay home",
             "[✓] saved",
             "[1/3] First, the rent",
             "[2/3] Then, the lease",
             "[TODO] Pack the car",
             "[NOTE]: call mum on Sunday",
             "[Q1]: Should I move?",
             "[TIMER]x is no tag",
             "[see the guide](https://example.org)",
             "I -> you",
             "Home -> work -> home",
             "Staying -> more time with family",
             "[citation needed] is not a tag",
             "[1/5] Tell the landlord",
             "[2/5] Pack the car",
             "[DECISION]: Move to Leeds in spring",
             "[ACTION] Call mum on Sunday",
             "[Rent ERROR] was your heading, so I kept it",
             "[CHECKPOINT]: Review the budget in March",
             "Pause here. [CHECKPOINT]: how does this feel so far?",
             "You said [OK] to the move, and meant it.",
             "[ERROR]: the lease has the wrong date",
             "[WARNING]: do not sign yet",
         }) {
        EXPECT_FALSE(is_console_line(line)) << line;
        // The text must come back exactly as it was, with no blanks trimmed or joined.
        EXPECT_EQ(without_console_lines(line), line);
    }
}

TEST(ConsoleLines, ATagWithinALineGoesWithWhatTheConsolePrintedAfterIt) {
    const struct {
        std::string_view reply;
        std::string_view shown;
    } CASES[] = {
        {"…matter a great deal here. [TIMER]: 3s", "…matter a great deal here."},
        {"Looking at your graph [demo/org/rights] the care…", "Looking at your graph the care…"},
        {"step [2/5] of thinking it through -> [OK]", "step [2/5] of thinking it through"},
        {"Done. [OPENAI]: CHAT completed in 0.41s", "Done."},
        {"So [GEMINI ERROR] and [Rent ERROR] differ", "So and [Rent ERROR] differ"},
        {"I saw [TIMER] in the log.", "I saw in the log."},
        {"Here it is. [ROUTING]: CHAT -> OpenAI\nAnd more.", "Here it is.\nAnd more."},
        {"Rent first. [OPENAI ERROR]: CHAT failed — 429", "Rent first."},
        {"Both [DIRECT TEST — rights] and [1/3] stay apart", "Both and [1/3] stay apart"},
    };
    for (const auto& [reply, shown] : CASES) {
        EXPECT_EQ(without_console_lines(reply), shown) << reply;
    }
    // A model's long run of blanks is read once, not from each of its blanks again.
    const std::string blanks(200'000, ' ');
    // Only the last tag is cut, together with all the blanks before it. "[x]" is no console tag,
    // and "[TIMER]x" is none because a letter follows the bracket directly. Starting again from
    // each of 200,000 blanks would take about 20 billion steps.
    EXPECT_EQ(without_console_lines("Rent" + blanks + "[x] [TIMER]x" + blanks + "[TIMER]: 3s"),
              "Rent" + blanks + "[x] [TIMER]x");
}

TEST(IdsInTheReply, EachShapeOfIdIsShownByItsName) {
    // The transparent comparison lets the lookup search with a string_view without building a
    // string first.
    const std::map<std::string, std::string, std::less<>> names{
        {"LEAF_cycling_to_work_on_tuesdays_1798539378978", "Cycling to work on Tuesdays"},
        {"BOUGH_VITALITY", "Vitality"},
        {"EXPLORE_BRANCH_VELMORA_20261229100723_staying_physically_well",
         "Staying physically well"},
        {"BRANCH_LEARN_PIANO!_1798539378978", "Learn piano!"},
        {"B1", "Stay well"},
    };
    // An empty result means that the id is unknown, and the text then stays as written.
    // LEAF_gone_1 has the shape of an id but no entry, so it tests this.
    const NameOfId name_of = [&](std::string_view id) -> std::optional<std::string> {
        const auto found = names.find(id);
        return found == names.end() ? std::nullopt : std::optional(found->second);
    };
    // Backticks around a known id go, but plain round brackets stay. An id in an "id:" bracket
    // disappears when its name already stands before it, as in "Learn piano! [id: …] is new", and
    // otherwise gives way to the name, as with "(id: B1)". An exclamation mark can belong to the
    // id or to the sentence: the one inside BRANCH_LEARN_PIANO!_1798539378978 is part of the
    // match, the one after "physically_well" is not. An id must also stand alone, so an X attached
    // to either end prevents the replacement.
    const struct {
        std::string_view reply;
        std::string_view shown;
    } CASES[] = {
        {"I added LEAF_cycling_to_work_on_tuesdays_1798539378978.",
         "I added Cycling to work on Tuesdays."},
        {"It feeds BOUGH_VITALITY, via "
         "EXPLORE_BRANCH_VELMORA_20261229100723_staying_physically_well!",
         "It feeds Vitality, via Staying physically well!"},
        {"Under `BOUGH_VITALITY` and (BOUGH_VITALITY)", "Under Vitality and (Vitality)"},
        {"Learn piano! [id: BRANCH_LEARN_PIANO!_1798539378978] is new", "Learn piano! is new"},
        {"Your branch (id: B1) holds it", "Your branch Stay well holds it"},
        {"BRANCH_LEARN_PIANO!_1798539378978: keep going", "Learn piano!: keep going"},
        {"Names that are no id: snake_case, LEAF_gone_1, `B1x`, XBOUGH_VITALITY, "
         "BOUGH_VITALITYX",
         "Names that are no id: snake_case, LEAF_gone_1, `B1x`, XBOUGH_VITALITY, "
         "BOUGH_VITALITYX"},
    };
    for (const auto& [reply, shown] : CASES) {
        EXPECT_EQ(with_names_for_ids(reply, name_of), shown) << reply;
    }
    // A model's long run of word characters is read once, not tried in every split.
    std::string run;
    // Builds 100,000 characters that could all belong to an id, with an underscore at every second
    // place where a search might split them. No name matches, so the run must come back unchanged.
    for (int piece = 0; piece < 50'000; ++piece) run += "a_";
    run += "'x";
    EXPECT_EQ(with_names_for_ids(run, name_of), run);
}

}  // namespace
}  // namespace velmora::web::help_chat
