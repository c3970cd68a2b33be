/*
 * Serves the viewer's page, its static files and a JSON snapshot of the graph, and can ask the
 * desktop to open the page. The routes are built before the server that takes them, so a missing
 * page ends the constructor before there is a server.
 */
#include "viewer/viewer.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <stdexcept>

#include "http/origin.hpp"
#include "http/router.hpp"
#include "support/environment.hpp"
#include "support/files.hpp"
#include "viewer/snapshot.hpp"

namespace velmora::viewer {
namespace {

http::Application application(const graph_store::KuzuDriver& driver) {
    const auto folder = files::resource_directory() / "web";
    const auto page = folder / "viewer.html";
    if (!std::filesystem::exists(page)) {
        throw std::runtime_error(fmt::format("The viewer's page is missing: {}", page.string()));
    }
    http::Router router;
    router.mount("/static", folder);
    router.page("/", [page] { return http::not_cached(http::file_response(page)); });
    // The handler captures its own copy of the driver, since it runs long after this function has
    // returned, and builds a new snapshot for each request.
    router.page("/snapshot", [driver] {
        return http::not_cached(http::json_response(json::encode(build_graph_snapshot(driver))));
    });
    return http::own_origin_only(http::application_of(std::move(router)));
}

/// The browser must inherit neither the terminal nor our files and sockets, and outlive Ctrl-C.
void open_on_desktop(std::string address) {
    // After -c and the script, sh takes the next argument as $0, so the address reaches xdg-open
    // as one quoted word and is not parsed as shell code. The array's fifth element stays null,
    // which ends the argument list.
    std::string shell = "/bin/sh", option = "-c", script = R"(setsid xdg-open "$0" &)";
    const std::array<char*, 5> arguments{shell.data(), option.data(), script.data(),
                                         address.data()};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
    }
    // Closes everything from descriptor 3 up, after the three standard streams have been pointed
    // at /dev/null.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    if (pid_t child = 0;
        posix_spawn(&child, shell.c_str(), &actions, nullptr, arguments.data(), environ) == 0) {
        // The shell puts the browser in the background and exits, so this wait is short; it reaps
        // the shell, which would otherwise stay a zombie.
        waitpid(child, nullptr, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace

Viewer::Viewer(const graph_store::KuzuDriver& driver, int port)
    : server_(application(driver), {.port = port}) {}

void Viewer::open_browser() const {
    if (environment::get("DISPLAY") || environment::get("WAYLAND_DISPLAY")) open_on_desktop(url());
}

}  // namespace velmora::viewer
