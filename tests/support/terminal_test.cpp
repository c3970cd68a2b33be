#include "support/terminal.hpp"

#include <pty.h>

#include <csignal>
#include <deque>

#include <gtest/gtest.h>

#include "kit/scripted_terminal.hpp"
#include "support/console.hpp"
#include "support/descriptor.hpp"
#include "support/interrupt.hpp"

namespace velmora {
namespace {

constexpr const char* CTRL_C = "\x03";
constexpr const char* CTRL_D = "\x04";

/// A real pseudo-terminal, at which the next of `keys` is typed whenever a prompt appears.
class TerminalOnPty : public testing::Test {
protected:
    void SetUp() override {
        int keyboard = -1;
        int input = -1;
        ASSERT_EQ(::openpty(&keyboard, &input, nullptr, nullptr, nullptr), 0);
        keyboard_ = Descriptor(keyboard);
        input_ = Descriptor(input);
        terminal.emplace(input);
        interrupt::install_handler();
        before_ = console::exchange_sink([this](std::string_view prompt) {
            shown += prompt;
            // When the keys run out, Ctrl+D ends the input, so an unexpected extra prompt fails
            // the test instead of hanging it.
            type(keys.empty() ? CTRL_D : keys.front());
            if (!keys.empty()) keys.pop_front();
        });
    }

    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is.
        console::exchange_sink(before_);
        std::signal(SIGINT, SIG_DFL);
    }

    void type(std::string_view typed) {
        // This is not the test's controlling terminal, so it would signal nobody.
        if (typed == CTRL_C) return void(std::raise(SIGINT));
        ASSERT_EQ(::write(keyboard_.get(), typed.data(), typed.size()), std::ssize(typed));
    }

    void type_ahead(std::string_view typed) {
        type(typed);
        // Waiting until the line can be read makes sure there is type-ahead to discard when the
        // prompt comes.
        ASSERT_TRUE(interrupt::wait_readable(input_.get(), clock::Seconds(10)));
    }

    std::optional<PosixTerminal> terminal;
    std::deque<std::string> keys;
    std::string shown;

private:
    Descriptor keyboard_;
    Descriptor input_;
    console::Sink before_;
};

TEST_F(TerminalOnPty, ReadsOneCleanMessageHoweverItWasTyped) {
    // Escape sequences and tabs vanish, and an invalid byte becomes U+FFFD. Lines waiting together
    // are joined by blanks as a paste, but blank lines do not make one. A trailing backslash asks
    // for another line, and the result is then no paste, even if two lines had arrived together.
    const struct {
        std::deque<std::string> keys;
        std::string_view text;
        bool was_paste;
    } cases[] = {
        {{" a\x1b[Db\tc \n"}, "abc", false},
        {{"caf\xe9\n"}, "caf\uFFFD", false},
        {{"one\n\n two \n"}, "one two", true},
        {{"one\n \n\n"}, "one", false},
        {{"one \\\n", "\\\n", " two\n"}, "one two", false},
        {{"one\ntwo\\\n", "\n"}, "one two", false},
    };
    for (const auto& expected : cases) {
        keys = expected.keys;
        const auto input = terminal->collect_user_input();
        EXPECT_EQ(input.text, expected.text);
        EXPECT_EQ(input.was_paste, expected.was_paste) << expected.text;
    }
}

TEST_F(TerminalOnPty, DiscardsTypeAheadAndAsksAgainAfterABareEnter) {
    type_ahead("yes\n");
    // The up arrow cleans to nothing, so it counts as a bare Enter and brings the prompt back; the
    // backslash brings a prompt of blanks.
    keys = {"\x1b[A\n", "go\\\n", "on\n"};
    EXPECT_EQ(terminal->collect_user_input().text, "go on");
    EXPECT_EQ(shown, "\nPerson > \nPerson >          ");
}

TEST_F(TerminalOnPty, TellsCtrlCFromTheEndOfInputAndReadsOnAfterEither) {
    // Ctrl+C comes at the continuation prompt and drops the unfinished "one"; Ctrl+D then meets a
    // fresh prompt.
    keys = {"one\\\n", CTRL_C, CTRL_D, "Y\n"};
    EXPECT_THROW(terminal->collect_user_input(), Interrupted);
    EXPECT_THROW(terminal->collect_user_input(), EndOfInput);
    EXPECT_TRUE(terminal->confirm("Sure? "));
}

TEST(TerminalOnPipe, LosesNoLineAndTakesThoseWaitingAsAPaste) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const Descriptor input(ends[0]);
    const std::string_view lines = "I\none\ntwo";
    // The temporary descriptor closes the writing end once the write is done; without that the
    // reader would wait for more after "two".
    ASSERT_EQ(::write(Descriptor(ends[1]).get(), lines.data(), lines.size()), std::ssize(lines));

    PosixTerminal terminal(input.get());
    EXPECT_EQ(terminal.ask("Mode? "), "I");
    // The first question must take no more than its own line from the pipe, or "one" would be lost
    // here. The last line counts without a newline.
    EXPECT_EQ(terminal.collect_user_input().text, "one two");
    EXPECT_THROW(terminal.ask("More? "), EndOfInput);
}

TEST(ScriptedTerminal, BehavesAsAPersonWould) {
    kit::ScriptedTerminal terminal{"one\ntwo", "n", kit::ScriptedTerminal::CTRL_C};
    EXPECT_TRUE(terminal.collect_user_input().was_paste);
    EXPECT_FALSE(terminal.confirm("Send? "));
    // The script's answers are echoed into the output as a real terminal would show them.
    EXPECT_EQ(terminal.output(), "\nPerson > one\ntwo\nSend? n\n");
    EXPECT_THROW(terminal.ask(""), Interrupted);
    EXPECT_THROW(terminal.ask(""), EndOfInput);
}

}  // namespace
}  // namespace velmora
