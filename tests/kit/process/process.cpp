/*
 * Starts a program in a session of its own, with one two-way channel as its input, output and
 * error, and lets a test write to it and wait for what it shows. A gatherer thread reads the
 * channel into `output_` under `mutex_` and wakes whoever waits, while `seen_` marks the end of
 * the last text waited for. `exit_status_` is set once the child is reaped, and from then on its
 * id gets no more signals. A server is also polled until its port answers.
 */
#include "kit/process/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>

#include <cerrno>
#include <system_error>

#include "support/environment.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::kit {
namespace {

using Attachment = Process::Attachment;

// Also bounds how soon the gatherer notices a request to stop while the channel is quiet.
constexpr int POLL_MS = 20;
constexpr int SIGNALLED = 128;

void require(bool succeeded, const std::string& action) {
    // Reads `errno`, so the failed call must be the last one before it.
    if (!succeeded) throw std::system_error(errno, std::generic_category(), "Cannot " + action);
}

struct Channel {
    Descriptor ours;
    Descriptor theirs;
};

/// Sockets, because writing to a pipe whose reader has died would kill the test.
Channel open_pipes() {
    std::array<int, 2> ends{};
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) == 0, "open pipes");
    return {Descriptor(ends[0]), Descriptor(ends[1])};
}

Channel open_terminal() {
    // O_NOCTTY keeps the terminal from becoming the test's own, and O_CLOEXEC keeps it out of
    // other children.
    constexpr int FLAGS = O_RDWR | O_NOCTTY | O_CLOEXEC;
    Descriptor ours(::posix_openpt(FLAGS));
    std::array<char, 64> name{};
    require(ours && ::unlockpt(ours.get()) == 0 &&
                ::ptsname_r(ours.get(), name.data(), name.size()) == 0,
            "open a terminal");
    Descriptor theirs(::open(name.data(), FLAGS));
    termios modes{};
    require(theirs && ::tcgetattr(theirs.get(), &modes) == 0, "open a terminal");
    // With output processing on, the terminal would turn each "\n" into "\r\n".
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    require(::tcsetattr(theirs.get(), TCSANOW, &modes) == 0, "set up a terminal");
    return {std::move(ours), std::move(theirs)};
}

std::vector<std::string> environment_of(const Command& command) {
    std::vector<std::string> entries;
    for (auto** entry = environ; *entry; ++entry) {
        // Names that the command mentions are left out here and come back below only with a value,
        // so none appears twice and one without a value is unset.
        if (!command.environment.contains(text::before(*entry, "="))) entries.emplace_back(*entry);
    }
    for (const auto& [name, value] : command.environment) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

// The pointers reach into `texts`, which must outlive them and stay unchanged. `execve` needs the
// null at the end.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    auto pointers = lists::map(texts, [](std::string& text) { return text.data(); });
    pointers.push_back(nullptr);
    return pointers;
}

/// Between `fork` and `exec`, where nothing may allocate.
void become_program(int channel, Attachment attachment, char** arguments, char** environment) {
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Works only after `setsid`, as a terminal can be taken only by a session leader that has
    // none.
    if (attachment == Attachment::Terminal) ::ioctl(channel, TIOCSCTTY, 0);
    // A test run in the background inherits an ignored Ctrl-C.
    ::signal(SIGINT, SIG_DFL);
    // The copies do not inherit close-on-exec, so they survive `execve` while the channel's own
    // descriptor closes.
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(channel, stream);
    ::execve(arguments[0], arguments, environment);
}

/// Returns once the program itself is running, so that a signal cannot reach the copy of the test.
pid_t spawn(const Command& command, const Descriptor& channel, Attachment attachment) {
    // The path serves as the first argument and as the file to run; PATH is not searched.
    std::vector<std::string> words{command.program.string()};
    lists::append(words, command.arguments);
    auto entries = environment_of(command);
    auto arguments = pointers_to(words);
    auto environment = pointers_to(entries);
    // Carries the cause if `execve` fails. If it succeeds, close-on-exec shuts the child's end
    // without a word.
    auto report = open_pipes();

    const pid_t id = ::fork();
    require(id >= 0, "fork");
    if (id == 0) {
        // Comes back only when the program could not be run.
        become_program(channel.get(), attachment, arguments.data(), environment.data());
        ::send(report.theirs.get(), &errno, sizeof(int), 0);
        ::_exit(EXIT_FAILURE);
    }
    // While the test held this copy, `recv` would never see the end and would wait for good.
    report.theirs = Descriptor();
    // Zero bytes mean that the program runs. Otherwise the child's `errno` arrives, and the child
    // is reaped before the throw.
    if (int cause = 0; ::recv(report.ours.get(), &cause, sizeof cause, 0) > 0) {
        ::waitpid(id, nullptr, 0);
        throw std::system_error(cause, std::generic_category(), "Cannot run " + words.front());
    }
    return id;
}

Command with_port(Command command, int port) {
    lists::append(command.arguments, std::array<std::string, 2>{"--port", std::to_string(port)});
    return command;
}

}  // namespace

std::filesystem::path program(std::string_view name) {
    return std::filesystem::path(VELMORA_PROGRAMS_DIR) / name;
}

std::map<std::string, std::optional<std::string>> killed_when(std::string_view moment,
                                                              std::string_view pattern) {
    // The address sanitizer's runtime would refuse to come after the switch.
    auto sanitizer = environment::get("ASAN_OPTIONS").value_or("");
    // Options are joined by colons: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0".
    if (!sanitizer.empty()) sanitizer += ":";
    return {{"LD_PRELOAD", VELMORA_KILL_SWITCH},
            {"VELMORA_KILL_WHEN", fmt::format("{} {}", moment, pattern)},
            {"ASAN_OPTIONS", sanitizer + "verify_asan_link_order=0"}};
}

Process::Process(const Command& command, Attachment attachment) : attachment_(attachment) {
    auto channel = attachment == Attachment::Terminal ? open_terminal() : open_pipes();
    id_ = spawn(command, channel.theirs, attachment);
    // `theirs` stays in the local `channel` and closes as the constructor ends; an open copy here
    // would keep the gatherer from ever seeing the output end.
    channel_ = std::move(channel.ours);
    // Started last, once the channel is in place. It is also the last member, so it is stopped and
    // joined before the members it uses go.
    gatherer_ = std::jthread([this](std::stop_token stop) { gather_output(std::move(stop)); });
}

Process::~Process() {
    // A reaped id may belong to another process by now. Otherwise the negative id below reaches
    // the whole group, which the child leads since `setsid`.
    if (exit_status_) return;
    ::kill(-id_, SIGKILL);
    ::waitpid(id_, nullptr, 0);
}

void Process::gather_output(std::stop_token stop) {
    for (bool ended = false; !ended && !stop.stop_requested();) {
        pollfd watched{channel_.get(), POLLIN, 0};
        if (::poll(&watched, 1, POLL_MS) <= 0) continue;
        std::array<char, 4096> bytes{};
        const auto count = ::read(channel_.get(), bytes.data(), bytes.size());
        // Sockets report the end as 0, a terminal as an error once its last user is gone.
        ended = count <= 0;
        // Taken only after the read, so that waiting for output never blocks the test's thread.
        const std::scoped_lock lock(mutex_);
        if (!ended) output_.append(bytes.data(), static_cast<std::size_t>(count));
        output_ended_ = ended;
        changed_.notify_all();
    }
}

void Process::write(std::string_view text) {
    while (!text.empty()) {
        // MSG_NOSIGNAL turns a dead reader into an error instead of a SIGPIPE. Either call may
        // take only part of the text, hence the loop.
        const auto count = attachment_ == Attachment::Terminal
                               ? ::write(channel_.get(), text.data(), text.size())
                               : ::send(channel_.get(), text.data(), text.size(), MSG_NOSIGNAL);
        if (count < 0) fail("The program takes no more input.");
        text.remove_prefix(static_cast<std::size_t>(count));
    }
}

void Process::send_line(std::string_view line) {
    write(std::string(line) + "\n");
}

void Process::end_input() {
    // Without a terminal, only the writing half is shut, so output still arrives.
    if (attachment_ == Attachment::Terminal) return write("\x04");
    ::shutdown(channel_.get(), SHUT_WR);
}

void Process::press_ctrl_c() {
    // The terminal turns this byte into SIGINT for its foreground group; without one the signal
    // goes to the program alone.
    if (attachment_ == Attachment::Terminal) return write("\x03");
    send_signal(SIGINT);
}

void Process::send_signal(int signal) {
    if (!exit_status_) ::kill(id_, signal);
}

std::string Process::wait_for(std::string_view text, clock::Seconds patience) {
    return wait_for_any({text}, patience);
}

std::string Process::wait_for_any(text::Phrases texts, clock::Seconds patience) {
    std::unique_lock lock(mutex_);
    auto end = std::string::npos;
    // The text that ends first wins. For "ready\nlistening" and both words, the ends are 5 and 15,
    // so "ready" is returned, and "listening" can still be waited for. Text that came before the
    // call counts too, if it lies after `seen_`.
    changed_.wait_for(lock, patience, [&] {
        for (const auto text : texts) {
            const auto place = output_.find(text, seen_);
            if (place != std::string::npos) end = std::min(end, place + text.size());
        }
        return end != std::string::npos || output_ended_;
    });
    if (end == std::string::npos) {
        // `fail` takes the same mutex through `output`, and locking it twice would hang.
        lock.unlock();
        fail(fmt::format("The program did not show \"{}\".", text::join(texts, "\" or \"")));
    }
    const auto start = std::exchange(seen_, end);
    return output_.substr(start, seen_ - start);
}

// Goes by the end of the output and does not reap the child.
bool Process::ends_within(clock::Seconds patience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [this] { return output_ended_; });
}

int Process::wait_for_exit(clock::Seconds patience) {
    // A child can be reaped only once, so later calls get the stored status.
    if (exit_status_) return *exit_status_;
    if (!ends_within(patience)) fail("The program did not end.");
    int status = 0;
    require(::waitpid(id_, &status, 0) == id_, "wait for the program");
    // An exit code stays as it is; SIGKILL, signal 9, gives 137.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : SIGNALLED + WTERMSIG(status);
    return *exit_status_;
}

int Process::terminate() {
    send_signal(SIGTERM);
    return wait_for_exit();
}

void Process::kill() {
    // Takes the program's own children along, unless they have left its group.
    if (!exit_status_) ::kill(-id_, SIGKILL);
    wait_for_exit();
}

std::string Process::output() const {
    const std::scoped_lock lock(mutex_);
    return output_;
}

void Process::fail(std::string_view problem) const {
    throw std::runtime_error(fmt::format("{} Its output:\n{}", problem, output()));
}

std::string TerminalProcess::answer(std::string_view prompt, std::string_view line) {
    // Waiting first puts the terminal's echo of the line after the returned text, so it belongs to
    // the next wait.
    auto shown = wait_for(prompt);
    send_line(line);
    return shown;
}

ServerProcess::ServerProcess(Command command, int port)
    : Process(with_port(std::move(command), port)), port_(port) {
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!is_listening(port)) {
        // Doubles as the pause between two tries, and notices a server that has already given up.
        if (ends_within(std::chrono::milliseconds(POLL_MS))) fail("The server ended at once.");
        if (std::chrono::steady_clock::now() > deadline) fail("The server did not listen.");
    }
}

}  // namespace velmora::kit
