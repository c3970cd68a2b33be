#pragma once

#include <string_view>

#include "http/message.hpp"
#include "sessions/identity.hpp"

/// Who pays for the model calls of the present request. Keys come from the service's own records,
/// never from what a client sent.
namespace velmora::web {

/// Carries the first model call of a request that failed, percent-encoded, whatever the answer's
/// status and body, so that the pages can say so in one way.
inline constexpr std::string_view MODEL_FAILURE_HEADER = "X-Model-Failure";

/// Starts every request with no payer and no key, so that a handler which names none spends
/// nothing, and leaves nothing of one request for the next on its thread. The answer carries
/// `MODEL_FAILURE_HEADER` when a model call failed while it was made, and the request's key is
/// masked in the body of a 500.
http::Handler denied_by_default(http::Handler handler);

/// The key pays, with its choice of model; if it is empty, the deployment if it offers to. The one
/// key from a client that may be given here is a new one, for the call that checks it.
void pay_with(const sessions::ProviderKey& key);

/// The owner's own key pays, else the deployment if it offers to, else for a demonstration the key
/// of a machine's single user. A session keeps the key that it found first.
void apply_session_api_key(sessions::SessionIdentity& session);

/// Pays for a demonstration that has no key of its own: the deployment if it offers to; else
/// `demonstrations_key`. Gives the key that pays, empty unless a saved one does.
sessions::ProviderKey pay_for_demonstration();

/// The saved key that pays for a demonstration: on a single-user machine that no deployment pays
/// for, the key that was saved last; else none.
sessions::ProviderKey demonstrations_key();

/// Whether `pay_for_demonstration` would find a payer, so that a page offers only what can run.
bool demonstration_is_paid();

/// An id that names no session leaves the request without a payer.
void authorize_by_session_id(std::string_view session_id);

/// The key of `contributors_key` pays, with the provider's default model, so that a contributor's
/// requests are paid as the key status answers for them; else the deployment if it offers to.
void authorize_by_contributor(std::string_view tag);

/// One person uses this machine, and no deployment pays for them.
bool single_user_no_deployer();

/// The key that pays for a contributor's sessions on the organisation's graph: their own, or on one
/// person's machine, when they saved none, the key of the device's person.
sessions::ProviderKey contributors_key(std::string_view contributor_tag);

}  // namespace velmora::web
