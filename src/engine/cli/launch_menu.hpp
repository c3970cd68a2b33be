#pragma once

#include <string>

#include "engine/foundation/track.hpp"
#include "graph_store/driver.hpp"
#include "support/terminal.hpp"

/// The questions with which a run begins. None is asked twice: a bad answer takes the default.
namespace velmora::engine::cli {

struct Launch {
    Track track = Track::Individual;
    /// As it is shown, so it may start with "~".
    std::string active_db;
    /// A persona of the sandbox. An organisation's contributor is chosen once its graph is open.
    std::string contributor_tag;
    std::string org_db_name;
};

/// Shows the banner, and asks for the mode and whatever that needs. It leaves no graph open.
Launch choose_launch(Terminal& terminal);

/// Never empty.
std::string choose_contributor(Terminal& terminal, const graph_store::KuzuDriver& driver);

}  // namespace velmora::engine::cli
