#include "demo_graphs/seeding.hpp"
#include "settings/settings.hpp"
#include "support/console.hpp"
#include "support/files.hpp"

/// Makes the sample graphs of the demonstrations in the data directory; exits 1, with the reason on
/// standard error, when it cannot.
int main() {
    using namespace velmora;
    files::keep_new_files_private();
    const auto made = demo_graphs::seed_demo_graphs(settings::data_directory());
    if (!made) {
        console::log_error(made.error().message);
        return 1;
    }
    for (const auto& file : *made) console::line("[seed_demo_graphs]: made {}", file);
    return 0;
}
