/*
 * Reads a process's memory figures out of the kernel's status file under /proc, picking the wanted
 * field by pattern.
 */
#include "bench/process_memory.hpp"

#include "kit/sandbox.hpp"
#include "support/regex.hpp"

namespace velmora::bench {
namespace {

double megabytes(const kit::Process& process, std::string_view field) {
    const Regex pattern(fmt::format(R"({}:\s*(\d+) kB)", field));
    const auto status = kit::read_file(fmt::format("/proc/{}/status", process.id()));
    // The kernel's kB is 1024 bytes, and a megabyte here is 1e6: 50000 kB becomes 51.2.
    return std::stod(pattern.search(status).value().group(1)) * 1024 / 1e6;
}

}  // namespace

double peak_megabytes(const kit::Process& process) {
    return megabytes(process, "VmHWM");
}

double resident_megabytes(const kit::Process& process) {
    return megabytes(process, "VmRSS");
}

}  // namespace velmora::bench
