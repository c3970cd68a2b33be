#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <lbug.hpp>

#include "database/value.hpp"

/// How we address LadybugDB; private to this folder, and to the benchmark that uses it bare.
namespace velmora::database {

using EngineValue = lbug::common::Value;
using EngineParameters = std::unordered_map<std::string, std::unique_ptr<EngineValue>>;

EngineParameters to_engine(const Parameters& parameters);

/// The engine's defaults take most of the machine's memory, and a thread per core, for each file.
///
/// The buffer pool is what a graph of 10,000 Leaves needs: 64 MiB could not hold a transaction that
/// wrote them, with their Branches and as many verdicts, and 128 MiB held that and every reading
/// of such a graph. The pool is only reserved until pages fill it, and the memory that an open
/// file costs whatever its size, about 130 MB, lies outside it.
///
/// What was written since the last checkpoint stays in the buffer pool, in many times the room that
/// it takes in the log: an update holds a whole vector of each column that it sets, up to 290 times
/// its log for numbers. At the default of a checkpoint per 16 MiB of log, some thousands of small
/// write transactions filled the pool, and then every statement on the file failed until it was
/// closed; at one per MiB, a few hundred that each set many numbers still did. One per 128 KiB
/// keeps that under a third of the pool.
inline lbug::main::SystemConfig engine_config() {
    constexpr std::uint64_t BUFFER_POOL_BYTES = 128ULL << 20;
    constexpr std::uint64_t THREADS = 1;
    constexpr std::uint64_t MAX_FILE_BYTES = 1ULL << 35;
    constexpr std::uint64_t LOG_BYTES_PER_CHECKPOINT = 128ULL << 10;

    lbug::main::SystemConfig config(BUFFER_POOL_BYTES, THREADS);
    config.maxDBSize = MAX_FILE_BYTES;
    config.checkpointThreshold = LOG_BYTES_PER_CHECKPOINT;
    config.enableChecksums = true;
    config.forceCheckpointOnClose = false;
    return config;
}

}  // namespace velmora::database
