#pragma once

#include <string>

#include "http/router.hpp"
#include "support/record.hpp"

namespace velmora::web::mediation {

struct MediationPath {
    std::string session_id;
};
VELMORA_RECORD(MediationPath, session_id)

using SessionPath = http::Path<MediationPath>;

/// On the organisation's graph, which both parties reach.
void add_live_routes(http::Router& router);
/// On each party's own copy, handed over as a checkpoint.
void add_async_routes(http::Router& router);

}  // namespace velmora::web::mediation
