#pragma once

#include <cstddef>

#include <mupdf/fitz.h>

namespace velmora::web::seeding {

/// The memory of one reading of a PDF: the library's allocations, counted, and refused once they
/// would pass the budget. The library then lets go of what it keeps for later and asks again, or
/// fails the reading.
///
/// Blocks of `MAPPED_FROM` bytes or more are mapped from the system and unmapped when the library
/// frees them. Left to `malloc`, they would stay with the arena of the thread that the reading ran
/// on, once the allocator's threshold for mapping had risen past them: each request runs on a
/// thread of its own, so readings one after another on many threads would keep the memory of many
/// readings, however few of them run at once.
///
/// Belongs to one library context, and so to one thread at a time.
class PdfMemory {
public:
    static constexpr std::size_t MAPPED_FROM = std::size_t{128} << 10;

    explicit PdfMemory(std::size_t budget) : budget_(budget) {}
    PdfMemory(const PdfMemory&) = delete;
    PdfMemory& operator=(const PdfMemory&) = delete;

    /// For `fz_new_context`; valid while this lives.
    fz_alloc_context allocator() { return {this, allocate, reallocate, release}; }
    /// Whether it refused an allocation.
    bool refused() const { return refused_; }

private:
    static void* allocate(void* user, std::size_t size);
    static void* reallocate(void* user, void* old, std::size_t size);
    static void release(void* user, void* old);

    bool admits(std::size_t held, std::size_t size);

    std::size_t budget_;
    std::size_t held_ = 0;
    bool refused_ = false;
};

}  // namespace velmora::web::seeding
