#pragma once

/// What a crash may leave in the data directory, looked at from outside the service.
namespace velmora::web::attack {

/// Every side file is UTF-8, and every JSON file or JSON line parses.
void expect_readable_side_files();

/// No draft of an atomic write is left, anywhere below the data directory.
void expect_no_drafts();

}  // namespace velmora::web::attack
