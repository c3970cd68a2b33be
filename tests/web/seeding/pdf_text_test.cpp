#include <chrono>

#include <gmock/gmock.h>

#include "kit/web/pdf.hpp"
#include "web/seeding/pdf_text.hpp"

namespace velmora::web::seeding {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(PdfText, ReadsThePagesInOrderUntilItHasEnough) {
    const auto three = kit::pdf_saying({"First page", "Second page", "Third page"});
    const auto all = pdf_text(three, 10'000);
    ASSERT_TRUE(all);
    EXPECT_THAT(*all, testing::MatchesRegex("First page\\s+Second page\\s+Third page\\s*"));

    const auto first = pdf_text(three, 1);
    ASSERT_TRUE(first);
    EXPECT_THAT(*first, HasSubstr("First page"));
    EXPECT_THAT(*first, Not(HasSubstr("Second")));

    EXPECT_FALSE(pdf_text("%PDF-1.4 broken", 10'000));
    EXPECT_FALSE(pdf_text("", 10'000));
}

TEST(PdfText, StopsEarlyInABillionEmptyPages) {
    const auto text = pdf_text(kit::pdf_of_doubling_pages(30), 2'000);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::string(2'000, '\n'));
}

TEST(PdfText, StopsWhenItsBudgetIsSpent) {
    const auto pages = pdf_text(kit::pdf_of_doubling_pages(30), 1'000'000, {.pages = 100});
    ASSERT_TRUE(pages);
    EXPECT_EQ(*pages, std::string(99, '\n'));

    // Its blanks would take the library many seconds to inflate and read through.
    const auto bomb = kit::pdf_of_inflating_page(std::size_t{1} << 28);
    const auto started = std::chrono::steady_clock::now();
    const auto text = pdf_text(bomb, 1'000'000, {.time = std::chrono::milliseconds(200)});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(text, std::optional<std::string>(""));
}

}  // namespace
}  // namespace velmora::web::seeding
