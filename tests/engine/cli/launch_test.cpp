/*
 * Checks the choices of the launch menu and whole runs of the program in this process, from the
 * first answer to the exit code. The typed lines are given to a scripted terminal in advance. The
 * files and leaves have to be in place before the menu is asked, since they decide which number
 * stands for what.
 */
#include <gmock/gmock.h>

#include "engine/cli/boot.hpp"
#include "engine/cli/launch_menu.hpp"
#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/scripted_terminal.hpp"

namespace velmora::engine::cli {
namespace {

using kit::ScriptedTerminal;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

// Compared with the very end of the output, so nothing may be printed after it.
constexpr const char* GOODBYE = "\nConnection closed. Coherence maintained. Goodbye.\n";

TEST(Launch, OrganisationsAreListedByCodePointWithoutTheSystemsOwn) {
    const auto folder = settings::data_directory();
    for (const auto* name :
         {"alpha.db", "Beta.db", "shared.db", "sandbox.db", ".x.db", "a.db.bak"}) {
        kit::write_file(folder / name, "");
    }
    // A link under a harmless name must not bring the sandbox into the list.
    create_symlink(folder / "sandbox.db", folder / "link.db");

    // Beta comes before alpha because capitals have lower code points. The list ends at 3, so 4
    // falls back to zeq-org, as do the empty and the oversized answer. A leading zero is accepted,
    // a plus sign is not.
    const std::pair<std::string, std::string> cases[] = {
        {"1", "zeq-org"},  {"2", "Beta"},     {"03", "alpha"}, {"4", "zeq-org"},
        {"+2", "zeq-org"}, {"01", "zeq-org"}, {"", "zeq-org"}, {"99999999999999999999", "zeq-org"}};
    for (const auto& [answer, name] : cases) {
        ScriptedTerminal terminal{" o ", answer};
        EXPECT_EQ(choose_launch(terminal).org_db_name, name) << answer;
    }
}

TEST(Launch, APersonaOrContributorIsChosenByNumberOrByName) {
    const auto graph = kit::seeded_graph("sandbox.db");
    kit::add_leaf(graph, "L1", "Plan", "", {{"contributor", "bob"}});
    kit::add_leaf(graph, "L2", "Walk", "", {{"contributor", "ann"}});

    // The names are sorted, so ann is 1 although bob was added first. Unlike above, "+2" counts as
    // a number. Whole numbers that fit nobody lead to a question for the name, answered with
    // "typed", while "2.0" is no whole number and is taken as a name.
    const std::pair<std::string, std::string> cases[] = {
        {"1", "ann"},       {"+2", "bob"},  {"3", "typed"},    {"-1", "typed"},
        {"carol", "carol"}, {"2.0", "2.0"}, {"", "Anonymous"}, {"99999999999999999999", "typed"}};
    for (const auto& [answer, tag] : cases) {
        ScriptedTerminal persona{"t", answer, "typed"};
        EXPECT_EQ(choose_launch(persona).contributor_tag, tag) << answer;
        ScriptedTerminal contributor{answer, "typed"};
        EXPECT_EQ(choose_contributor(contributor, graph), tag) << answer;
    }
}

TEST(Boot, EveryWayOutOfTheDialogueSaysGoodbye) {
    kit::seeded_graph_file();
    // After the empty line the input ends.
    for (const auto* last : {"quit", ScriptedTerminal::CTRL_C, ""}) {
        ScriptedTerminal terminal{"I", last};
        EXPECT_EQ(run_program(terminal), 0);
        EXPECT_THAT(terminal.output(), AllOf(HasSubstr("Current system integrity: I_E = 0.000"),
                                             Not(HasSubstr("FAILURE")), EndsWith(GOODBYE)));
    }
}

TEST(Boot, AGraphThatCannotBeOpenedIsAFailure) {
    // The file exists but is no database, so opening it fails: the exit code is 1 and no goodbye
    // is shown.
    kit::write_file(settings::data_directory() / "User.db", std::string(8192, 'x'));
    ScriptedTerminal terminal{"I"};
    EXPECT_EQ(run_program(terminal), 1);
    EXPECT_THAT(terminal.output(),
                AllOf(HasSubstr("\n[CRITICAL BOOT FAILURE]: "), Not(HasSubstr(GOODBYE))));
}

}  // namespace
}  // namespace velmora::engine::cli
