#include "web/seeding/pdf_memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velmora::web::seeding {
namespace {

/// Each block starts with its size, where the library's own alignment is kept. Blocks are
/// zeroed, since the library reads some of them before it writes them.
constexpr std::size_t HEADER = alignof(std::max_align_t);
/// No block is larger, so that a size with its header and its last page cannot wrap.
constexpr std::size_t LARGEST = SIZE_MAX / 2;

bool is_mapped(std::size_t size) {
    return size >= PdfMemory::MAPPED_FROM;
}

std::size_t mapped_length(std::size_t size) {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (HEADER + size + page - 1) / page * page;
}

std::byte* block_of(void* given) {
    return static_cast<std::byte*>(given) - HEADER;
}

std::size_t size_of(const std::byte* block) {
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return size;
}

void* given(std::byte* block, std::size_t size) {
    std::memcpy(block, &size, sizeof size);
    return block + HEADER;
}

/// Zeroed; nothing when there is no room.
std::byte* new_block(std::size_t size) {
    if (!is_mapped(size)) return static_cast<std::byte*>(std::calloc(1, HEADER + size));
    void* mapped = ::mmap(nullptr, mapped_length(size), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<std::byte*>(mapped);
}

void free_block(std::byte* block) {
    const auto size = size_of(block);
    if (is_mapped(size)) {
        ::munmap(block, mapped_length(size));
    } else {
        std::free(block);
    }
}

/// Nothing, with the block left as it was, when there is no room. A mapped block moves by a copy
/// rather than by remapping it, which the thread sanitizer does not follow: it would take the next
/// block mapped at the old place for one that the earlier thread had written.
std::byte* resized_block(std::byte* block, std::size_t size) {
    const auto old = size_of(block);
    if (!is_mapped(old) && !is_mapped(size)) {
        return static_cast<std::byte*>(std::realloc(block, HEADER + size));
    }
    auto* moved = new_block(size);
    if (!moved) return nullptr;
    std::memcpy(moved + HEADER, block + HEADER, std::min(old, size));
    free_block(block);
    return moved;
}

PdfMemory& of(void* user) {
    return *static_cast<PdfMemory*>(user);
}

}  // namespace

/// Never more than the budget is held, so the difference cannot wrap.
bool PdfMemory::admits(std::size_t held, std::size_t size) {
    const bool fits = size <= budget_ - held && size <= LARGEST;
    refused_ = refused_ || !fits;
    return fits;
}

void* PdfMemory::allocate(void* user, std::size_t size) {
    auto& memory = of(user);
    if (!memory.admits(memory.held_, size)) return nullptr;
    auto* block = new_block(size);
    if (!block) return nullptr;
    memory.held_ += size;
    return given(block, size);
}

void* PdfMemory::reallocate(void* user, void* old, std::size_t size) {
    if (!old) return allocate(user, size);
    auto& memory = of(user);
    auto* block = block_of(old);
    const auto held_before = memory.held_ - size_of(block);
    if (!memory.admits(held_before, size)) return nullptr;
    auto* moved = resized_block(block, size);
    if (!moved) return nullptr;
    memory.held_ = held_before + size;
    return given(moved, size);
}

void PdfMemory::release(void* user, void* old) {
    if (!old) return;
    auto* block = block_of(old);
    of(user).held_ -= size_of(block);
    free_block(block);
}

}  // namespace velmora::web::seeding
