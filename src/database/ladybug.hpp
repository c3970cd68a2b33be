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
/// What was written since the last checkpoint stays in the buffer pool, in many times the room that
/// it takes in the log: at the default of a checkpoint per 16 MiB of log, some thousands of small
/// write transactions filled the pool, and then every statement on the file failed until it was
/// closed. A checkpoint per MiB of log keeps that well inside the pool.
inline lbug::main::SystemConfig engine_config() {
    constexpr std::uint64_t BUFFER_POOL_BYTES = 256ULL << 20;
    constexpr std::uint64_t THREADS = 1;
    constexpr std::uint64_t MAX_FILE_BYTES = 1ULL << 35;
    constexpr std::uint64_t LOG_BYTES_PER_CHECKPOINT = 1ULL << 20;

    lbug::main::SystemConfig config(BUFFER_POOL_BYTES, THREADS);
    config.maxDBSize = MAX_FILE_BYTES;
    config.checkpointThreshold = LOG_BYTES_PER_CHECKPOINT;
    config.enableChecksums = true;
    config.forceCheckpointOnClose = false;
    return config;
}

}  // namespace velmora::database
