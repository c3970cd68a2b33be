#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kit/process/test_client.hpp"
#include "support/clock.hpp"
#include "support/descriptor.hpp"
#include "support/text.hpp"

/// Real programs under test. Whatever fails or runs out of patience throws, with the program's
/// output in the message, which fails the test.
namespace velmora::kit {

/// One of this build's programs. The test program needs `add_dependencies` on it.
std::filesystem::path program(std::string_view name);

struct Command {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    /// Laid over the test's own environment, which has its temporary home; no value unsets.
    std::map<std::string, std::optional<std::string>> environment;
};

/// What makes a program kill itself the moment that a file whose whole path matches `pattern` (a
/// shell glob) is `made` (created, or renamed into place) or `gone` (removed, or renamed away), as
/// a power cut at that moment would. Lay it over a command's environment.
std::map<std::string, std::optional<std::string>> killed_when(std::string_view moment,
                                                              std::string_view pattern);

/// A child whose standard output and error are gathered as one text. It is killed when this object,
/// or the thread that made it, goes.
class Process {
public:
    enum class Attachment { Pipes, Terminal };

    static constexpr clock::Seconds PATIENCE{60};

    explicit Process(const Command& command, Attachment attachment = Attachment::Pipes);
    ~Process();

    pid_t id() const { return id_; }

    void write(std::string_view text);
    /// A terminal takes at most 4,095 bytes a line.
    void send_line(std::string_view line);
    /// At a terminal this is Ctrl-D, which ends the input only at the start of a line.
    void end_input();
    void press_ctrl_c();
    void send_signal(int signal);

    /// Waits for `text` to appear after the last text waited for, and gives all up to its end.
    std::string wait_for(std::string_view text, clock::Seconds patience = PATIENCE);
    /// The same for whichever of them comes first.
    std::string wait_for_any(text::Phrases texts, clock::Seconds patience = PATIENCE);
    /// The exit status, or 128 plus the signal that ended it.
    int wait_for_exit(clock::Seconds patience = PATIENCE);
    /// SIGTERM, then the exit status.
    int terminate();
    /// SIGKILL, as a power cut would have it; returns when the program is gone.
    void kill();

    /// Everything so far. A terminal echoes what is typed; its line breaks are plain "\n".
    std::string output() const;

protected:
    /// Says whether the program ended within that time.
    bool ends_within(clock::Seconds patience);
    [[noreturn]] void fail(std::string_view problem) const;

private:
    void gather_output(std::stop_token stop);

    Attachment attachment_;
    Descriptor channel_;
    pid_t id_ = -1;
    std::optional<int> exit_status_;
    std::size_t seen_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool output_ended_ = false;
    std::jthread gatherer_;
};

/// A program with a person at its terminal.
class TerminalProcess : public Process {
public:
    explicit TerminalProcess(const Command& command) : Process(command, Attachment::Terminal) {}

    /// Waits for the prompt, types the line and gives what was shown up to the prompt.
    std::string answer(std::string_view prompt, std::string_view line);
};

/// A program that is given "--port" and a free port, and is listening there once constructed.
class ServerProcess : public Process {
public:
    explicit ServerProcess(Command command, int port = free_port());

    int port() const { return port_; }
    TestClient client() const { return TestClient(port_); }

private:
    int port_;
};

}  // namespace velmora::kit
