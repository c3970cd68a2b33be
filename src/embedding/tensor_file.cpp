/*
 * Maps a weights file into memory and hands out views of its tensors without copying them. The
 * constructor splits the mapping into a header length, a JSON header and the data behind it. A
 * later call to `floats` finds a tensor in that header and checks its type, shape, range, size and
 * alignment before it returns a pointer into the data, so a bad tensor shows only when it is asked
 * for.
 */
#include "embedding/tensor_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "support/descriptor.hpp"
#include "support/record.hpp"

namespace velmora::embedding {
namespace {

static_assert(std::endian::native == std::endian::little, "the file's numbers are used in place");

struct Entry {
    std::string dtype;
    std::vector<std::size_t> shape;
    std::vector<std::size_t> data_offsets;
};
VELMORA_RECORD(Entry, dtype, shape, data_offsets)

void require(bool holds, std::string_view subject, std::string_view problem) {
    if (!holds) throw std::runtime_error(fmt::format("{} {}", subject, problem));
}

[[noreturn]] void throw_errno(const std::filesystem::path& file) {
    // Copied first, since building the string below could overwrite `errno`.
    const int cause = errno;
    throw std::system_error(cause, std::generic_category(), file.filename().string());
}

/// By division, since the product of a hostile shape can overflow.
bool fills_exactly(const std::vector<std::size_t>& shape, std::size_t bytes) {
    // Shape {2, 3} with 24 bytes goes 24, 12, 4 and ends at the size of one float, so it fits. A
    // zero extent is refused before it can divide, and an empty shape fits exactly one float.
    for (const auto extent : shape) {
        if (extent == 0 || bytes % extent != 0) return false;
        bytes /= extent;
    }
    return bytes == sizeof(float);
}

}  // namespace

TensorFile::TensorFile(const std::filesystem::path& file) {
    const Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!descriptor || ::fstat(descriptor.get(), &status) != 0) throw_errno(file);

    const auto name = file.filename().string();
    const auto size = static_cast<std::size_t>(status.st_size);
    std::uint64_t header_size = 0;
    // Comes before the mapping, because `mmap` refuses a length of zero and the copy below reads
    // eight bytes.
    require(size >= sizeof header_size, name, "is cut short");

    void* const start = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor.get(), 0);
    if (start == MAP_FAILED) throw_errno(file);
    // The mapping outlasts the descriptor. The deleter carries the size because `munmap` needs it.
    mapping_.reset(static_cast<char*>(start), [size](char* bytes) { ::munmap(bytes, size); });

    std::memcpy(&header_size, start, sizeof header_size);
    const auto rest = std::string_view(mapping_.get(), size).substr(sizeof header_size);
    // Compared with what is left after the length field, so no sum can overflow.
    require(header_size <= rest.size(), name, "is cut short");
    auto header = json::parse(rest.substr(0, header_size));
    require(header && header->is_object(), name, "has a damaged header");
    header_ = std::move(*header);
    data_ = rest.substr(header_size);
}

std::span<const float> TensorFile::floats(std::string_view name,
                                          const std::vector<std::size_t>& shape) const {
    const auto entry = json::decode<Entry>(json::field(header_, name).value());
    require(entry && entry->data_offsets.size() == 2, name, "is missing from the weights");
    require(entry->dtype == "F32", name, "does not hold 32-bit reals");
    require(entry->shape == shape, name, "has the wrong shape");

    const auto begin = entry->data_offsets[0];
    const auto end = entry->data_offsets[1];
    // The order of the two ends is settled first, so `end - begin` cannot wrap below. Both count
    // from the end of the header.
    require(begin <= end && end <= data_.size(), name, "lies outside the file");
    require(fills_exactly(shape, end - begin), name, "has the wrong size");
    const char* const bytes = data_.data() + begin;
    // The mapping starts on a page boundary, so alignment hangs on the header's length as well as
    // on `begin`.
    require(reinterpret_cast<std::uintptr_t>(bytes) % alignof(float) == 0, name, "is misaligned");
    return {reinterpret_cast<const float*>(bytes), (end - begin) / sizeof(float)};
}

}  // namespace velmora::embedding
