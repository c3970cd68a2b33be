/*
 * Sets up the process in order, stops with a failure code if initialization fails, and otherwise
 * returns the program's own result.
 */
#include <cstdlib>

#include "engine/cli/boot.hpp"
#include "engine/foundation/initialize.hpp"
#include "support/files.hpp"
#include "support/interrupt.hpp"
#include "support/terminal.hpp"

int main() {
    velmora::files::keep_new_files_private();
    if (!velmora::engine::initialize()) return EXIT_FAILURE;
    velmora::interrupt::install_handler();
    velmora::PosixTerminal terminal;
    return velmora::engine::cli::run_program(terminal);
}
