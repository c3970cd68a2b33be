#pragma once

#include <array>
#include <string_view>

#include "engine/foundation/file_names.hpp"
#include "graph_store/group_admin.hpp"
#include "web/core/files/archives.hpp"
#include "web/core/files/checkin_clock.hpp"
#include "web/core/files/personal_files.hpp"
#include "web/core/files/usage.hpp"
#include "web/core/payer/key_files.hpp"

namespace velmora::web {

/// Every kind of file or folder that may lie beside a graph, by what it adds to the graph's name.
inline constexpr std::array SIDE_FILE_SUFFIXES{
    ONBOARDED_FILE.suffix(),         USAGE_FILE.suffix(),         CHECKIN_FILE.suffix(),
    CONTEXT_FILE.suffix(),           LEDGER_FILE.suffix(),        DECIDE_LOG_FILE.suffix(),
    THINK_OPENINGS_FILE.suffix(),    REFLECT_STORE.live.suffix(), REFLECT_STORE.folder.suffix(),
    CHAT_STORE.live.suffix(),        CHAT_STORE.folder.suffix(),  KEY_FILE_SUFFIX,
    graph_store::GROUP_ADMIN_SUFFIX, engine::CALIBRATION_SUFFIX,  engine::PRECEDENTS_SUFFIX,
};

}  // namespace velmora::web
