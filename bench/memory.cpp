/*
 * Reads the memory of a process from Linux's /proc, in megabytes of a million bytes, and resets
 * this process's own peak.
 */
#include "bench/memory.hpp"

#include <fstream>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "kit/sandbox.hpp"
#include "support/regex.hpp"

namespace velmora::bench {

double status_megabytes(std::string_view process, std::string_view field) {
    const Regex pattern(fmt::format(R"({}:\s*(\d+) kB)", field));
    const auto status = kit::read_file(fmt::format("/proc/{}/status", process));
    // The kernel's kB is 1024 bytes, so 200000 kB gives 204.8.
    return std::stod(pattern.search(status).value().group(1)) * 1024 / 1e6;
}

double peak_megabytes(const kit::Process& process) {
    return status_megabytes(std::to_string(process.id()), "VmHWM");
}

double resident_megabytes(const kit::Process& process) {
    return status_megabytes(std::to_string(process.id()), "VmRSS");
}

void forget_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    // Writing 5 sets the peak back to what is resident now. The flush brings a refusal to light
    // here.
    clear << "5";
    if (!clear.flush()) throw std::runtime_error("The peak of resident memory cannot be reset.");
}

}  // namespace velmora::bench
