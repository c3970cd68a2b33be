// Loaded into a program under test, it kills the program the moment that a file whose path matches
// a pattern appears or goes, as a power cut at that moment would. VELMORA_KILL_WHEN holds the
// moment: "made <pattern>" for a file that is created or renamed into place, "gone <pattern>" for
// one that is removed or renamed away. The pattern is a shell glob over the whole path.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// None matches no hook, as they ask only for Made or Gone.
enum class Moment { None, Made, Gone };

struct Aim {
    Moment moment = Moment::None;
    std::string pattern;
};

const Aim& aim() {
    static const Aim chosen = [] {
        const char* when = std::getenv("VELMORA_KILL_WHEN");
        if (!when) return Aim{};
        const std::string text(when);
        const auto blank = text.find(' ');
        if (blank == std::string::npos) return Aim{};
        const auto word = text.substr(0, blank);
        const auto moment = word == "made"   ? Moment::Made
                            : word == "gone" ? Moment::Gone
                                             : Moment::None;
        return Aim{moment, text.substr(blank + 1)};
    }();
    return chosen;
}

/// The path as the process sees it, for one given relative to a folder.
std::string full_path(int folder, const char* path) {
    if (!path) return "";
    if (path[0] == '/') return path;
    // Zeroed, with the last byte held back below, because `readlink` does not end its text with a
    // null.
    char buffer[4096] = {};
    if (folder == AT_FDCWD) {
        if (!::getcwd(buffer, sizeof buffer - 1)) return path;
    } else {
        // The kernel shows each open descriptor as a link to what it was opened on, which gives
        // the folder's path.
        const auto link = "/proc/self/fd/" + std::to_string(folder);
        if (::readlink(link.c_str(), buffer, sizeof buffer - 1) < 0) return path;
    }
    // Nothing is normalized: "./a" in /tmp/x becomes "/tmp/x/./a", and the pattern has to match
    // that.
    return std::string(buffer) + "/" + path;
}

bool aims_at(Moment moment, int folder, const char* path) {
    const auto& chosen = aim();
    return chosen.moment == moment &&
           ::fnmatch(chosen.pattern.c_str(), full_path(folder, path).c_str(), 0) == 0;
}

void kill_if(bool hit) {
    // SIGKILL cannot be caught, so no handler, destructor or buffer flush runs after it.
    if (hit) ::kill(::getpid(), SIGKILL);
}

template <class Function>
Function next(const char* name) {
    // Finds the definition that comes after this library in the search order. Calling the function
    // by its plain name would land in the hook again.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool exists(int folder, const char* path) {
    return ::faccessat(folder, path, F_OK, 0) == 0;
}

int opened(int descriptor, bool is_new, int folder, const char* path) {
    // Runs after the real call, so the new file is on disk when the program dies. A failed open is
    // no hit.
    kill_if(descriptor >= 0 && is_new && aims_at(Moment::Made, folder, path));
    return descriptor;
}

mode_t mode_of(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// Must be asked before the real open, after which the file exists in any case. The disk is touched
// only when the switch waits for a file to be made.
bool creates(int folder, const char* path, int flags) {
    return (flags & O_CREAT) != 0 && aim().moment == Moment::Made && !exists(folder, path);
}

}  // namespace

extern "C" {

// The hooks have C linkage and the library's own names, so that the dynamic linker binds the
// program's calls to them. Each one makes the real call first and returns its result unchanged.
int unlink(const char* path) noexcept {
    const int done = next<int (*)(const char*)>("unlink")(path);
    kill_if(done == 0 && aims_at(Moment::Gone, AT_FDCWD, path));
    return done;
}

int unlinkat(int folder, const char* path, int flags) noexcept {
    const int done = next<int (*)(int, const char*, int)>("unlinkat")(folder, path, flags);
    kill_if(done == 0 && aims_at(Moment::Gone, folder, path));
    return done;
}

int rmdir(const char* path) noexcept {
    const int done = next<int (*)(const char*)>("rmdir")(path);
    kill_if(done == 0 && aims_at(Moment::Gone, AT_FDCWD, path));
    return done;
}

// Has its own hook because calls inside the C library need not pass through the ones for `unlink`
// and `rmdir`.
int remove(const char* path) noexcept {
    const int done = next<int (*)(const char*)>("remove")(path);
    kill_if(done == 0 && aims_at(Moment::Gone, AT_FDCWD, path));
    return done;
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to,
              unsigned flags) noexcept {
    const int done = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
        from_folder, from, to_folder, to, flags);
    // One rename is both moments: the old path goes and the new one appears. Unlike an open, it
    // counts as made even when it replaces a file.
    kill_if(done == 0 &&
            (aims_at(Moment::Gone, from_folder, from) || aims_at(Moment::Made, to_folder, to)));
    return done;
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) noexcept {
    const int done = next<int (*)(int, const char*, int, const char*)>("renameat")(
        from_folder, from, to_folder, to);
    kill_if(done == 0 &&
            (aims_at(Moment::Gone, from_folder, from) || aims_at(Moment::Made, to_folder, to)));
    return done;
}

int rename(const char* from, const char* to) noexcept {
    const int done = next<int (*)(const char*, const char*)>("rename")(from, to);
    kill_if(done == 0 &&
            (aims_at(Moment::Gone, AT_FDCWD, from) || aims_at(Moment::Made, AT_FDCWD, to)));
    return done;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = mode_of(flags, arguments);
    va_end(arguments);
    // Before the open below, for the reason given at `creates`.
    const bool is_new = creates(AT_FDCWD, path, flags);
    // The mode is passed along in every case; the real function ignores it when it creates
    // nothing.
    return opened(next<int (*)(const char*, int, ...)>("open")(path, flags, mode), is_new, AT_FDCWD,
                  path);
}

// Programs built for large files call this name instead of `open`.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = mode_of(flags, arguments);
    va_end(arguments);
    const bool is_new = creates(AT_FDCWD, path, flags);
    return opened(next<int (*)(const char*, int, ...)>("open64")(path, flags, mode), is_new,
                  AT_FDCWD, path);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = mode_of(flags, arguments);
    va_end(arguments);
    // An absolute path makes `folder` irrelevant, both to the system and to `full_path`.
    const bool is_new = creates(folder, path, flags);
    return opened(next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode),
                  is_new, folder, path);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = mode_of(flags, arguments);
    va_end(arguments);
    const bool is_new = creates(folder, path, flags);
    return opened(next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode),
                  is_new, folder, path);
}

}  // extern "C"
