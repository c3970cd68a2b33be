#pragma once

#include "kit/process/process.hpp"

/// What a running program holds of the machine's memory.
namespace velmora::bench {

/// The most that it has held at once, in megabytes.
double peak_megabytes(const kit::Process& process);
/// What it holds now, in megabytes.
double resident_megabytes(const kit::Process& process);

}  // namespace velmora::bench
