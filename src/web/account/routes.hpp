#pragma once

#include "http/router.hpp"

/// What a person does around their conversations.
namespace velmora::web::account {

/// All of those below.
void add_routes(http::Router& router);

/// First launch, and the person's name.
void add_setup_routes(http::Router& router);
/// Checking and saving a provider key. No answer ever holds one.
void add_key_routes(http::Router& router);
/// Checks on the model: its calibration, and a second look at a verdict.
void add_check_routes(http::Router& router);
/// Inspecting, resetting and closing a session; backing up and wiping its graph.
void add_session_control_routes(http::Router& router);
/// The personal context and the ledger.
void add_journal_routes(http::Router& router);

}  // namespace velmora::web::account
