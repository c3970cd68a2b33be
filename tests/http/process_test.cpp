/*
 * Runs real programs through pipes or a terminal and checks the dialogue with them and the exit
 * code reported. Text is awaited before the next step, so a test follows the program's pace and
 * not a fixed delay.
 */
#include "kit/process/process.hpp"

#include <csignal>

#include <gmock/gmock.h>

namespace velmora::kit {
namespace {

using namespace testing;

TEST(Process, HoldsADialogueAtARealTerminal) {
    // The shell asks its question only if its input is a terminal, so plain pipes would never get
    // past the first wait.
    TerminalProcess shell({.program = "/bin/sh",
                           .arguments = {"-c", R"(test -t 0 && printf "$ASK " && read name
                                                  echo "hello $name"; cat; exit 3)"},
                           .environment = {{"ASK", "Name?"}}});
    shell.answer("Name? ", "Ada");
    // The terminal echoes the typed "Ada", so it comes before the program's own line.
    EXPECT_EQ(shell.wait_for("hello Ada\n"), "Ada\nhello Ada\n");
    shell.end_input();
    EXPECT_EQ(shell.wait_for_exit(), 3);
    // Once the program has exited the text can't come any more; the error shows what was printed.
    EXPECT_THAT([&] { shell.wait_for("Name?"); },
                ThrowsMessage<std::runtime_error>(HasSubstr("hello Ada")));
}

TEST(Process, TellsHowAProgramWasEnded) {
    for (const auto attachment : {Process::Attachment::Pipes, Process::Attachment::Terminal}) {
        Process interrupted({.program = "/bin/cat"}, attachment);
        interrupted.press_ctrl_c();
        // A program ended by a signal reports 128 plus the signal's number, as shells do.
        EXPECT_EQ(interrupted.wait_for_exit(), 128 + SIGINT);
        Process killed({.program = "/bin/cat"}, attachment);
        killed.kill();
        EXPECT_EQ(killed.wait_for_exit(), 128 + SIGKILL);
    }
    EXPECT_THROW(Process({.program = "/no/such/program"}), std::system_error);
}

}  // namespace
}  // namespace velmora::kit
