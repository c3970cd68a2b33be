#pragma once

#include <string_view>

#include "bench/timing.hpp"
#include "kit/process/process.hpp"

/// What a process holds, from the kernel's account of it.
namespace velmora::bench {

/// A field of `/proc/<process>/status` given in kB, such as "VmRSS" or "VmHWM", in megabytes.
double status_megabytes(std::string_view process, std::string_view field);

/// The most that a running program has held at once, in megabytes.
double peak_megabytes(const kit::Process& process);
/// What it holds now, in megabytes.
double resident_megabytes(const kit::Process& process);

/// Lowers this process's recorded peak to what it holds now.
void forget_peak();

/// The most that this process held while `work` ran, against what it held before.
template <class Work>
Figure resident_during(Work&& work) {
    forget_peak();
    const double before = status_megabytes("self", "VmRSS");
    work();
    return {status_megabytes("self", "VmHWM"), before};
}

}  // namespace velmora::bench
