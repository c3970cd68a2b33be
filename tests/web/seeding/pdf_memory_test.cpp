/*
 * Exercises the allocator that PdfMemory hands out, whose functions take its user pointer first.
 * Blocks lie on the heap or in mappings depending on their size, and all count against one budget.
 * The tests cover resizing between the two kinds and refusal past the budget.
 */
#include "web/seeding/pdf_memory.hpp"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace velmora::web::seeding {
namespace {

constexpr std::size_t MAPPED = PdfMemory::MAPPED_FROM;

bool holds(const void* block, std::size_t size, unsigned char byte) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + size, [&](unsigned char each) { return each == byte; });
}

TEST(PdfMemory, ABlockKeepsItsBytesWhicheverWayItIsResized) {
    // Leaves room for the old and new block together, at most a little over 4 * MAPPED here.
    PdfMemory memory(8 * MAPPED);
    auto allocator = memory.allocator();
    void* block = allocator.malloc(allocator.user, 100);
    ASSERT_TRUE(block);
    EXPECT_TRUE(holds(block, 100, 0));
    std::size_t filled = 100;
    std::memset(block, 'a', filled);
    // From the heap to a mapping and back, and within each.
    for (const std::size_t size :
         {MAPPED + 1, 3 * MAPPED, MAPPED, MAPPED - 1, std::size_t{50}, std::size_t{200}}) {
        block = allocator.realloc(allocator.user, block, size);
        ASSERT_TRUE(block) << size;
        // Only the smaller of the two sizes can survive: growing from 100 bytes checks 100,
        // shrinking to 50 checks 50.
        EXPECT_TRUE(holds(block, std::min(filled, size), 'a')) << size;
        filled = size;
        std::memset(block, 'a', filled);
    }
    allocator.free(allocator.user, block);
    EXPECT_FALSE(memory.refused());
}

TEST(PdfMemory, RefusesWhatWouldPassItsBudgetAndCountsWhatIsFreed) {
    PdfMemory memory(4 * MAPPED);
    auto allocator = memory.allocator();
    void* first = allocator.malloc(allocator.user, 3 * MAPPED);
    ASSERT_TRUE(first);
    // 3 + 2 would pass the budget of 4.
    EXPECT_FALSE(allocator.malloc(allocator.user, 2 * MAPPED));
    EXPECT_FALSE(allocator.realloc(allocator.user, first, 5 * MAPPED));
    EXPECT_TRUE(memory.refused());
    // A refused resize leaves the old block valid and unchanged.
    EXPECT_TRUE(holds(first, 3 * MAPPED, 0));
    allocator.free(allocator.user, first);
    // Fits exactly, and only if the freed 3 were given back.
    void* second = allocator.malloc(allocator.user, 4 * MAPPED);
    EXPECT_TRUE(second);
    allocator.free(allocator.user, second);
}

}  // namespace
}  // namespace velmora::web::seeding
