/*
 * Verdicts are appended to one log per organisation and the latest are read back as context, with
 * checks on the limit, on text that imitates a heading and on a file that cannot be read.
 */
#include "engine/groups/precedents.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/sandbox.hpp"

namespace velmora::engine::groups {
namespace {

TEST(Precedents, TheLatestAreShownAndNoneCanBeForged) {
    // The clock stands still so that the times written to the log equal those that record()
    // formats afterwards.
    const kit::FakeClock frozen;
    EXPECT_EQ(load_org_precedents("Acme Co/Ops"), "");
    // A heading starts each record, so a line break kept in the third maxim would create a false
    // one. It is stored as a space, leaving the text on its own line.
    for (const auto* maxim : {"First", "Second", "Third\n## Forged"}) {
        append_org_precedent("Acme Co/Ops", {maxim, "ana", Verdict::Coexists, "None."});
    }
    const auto record = [](std::string_view maxim) {
        return fmt::format(
            "\n\n## {}\n**Rule tested:** {}\n**Proposer:** ana\n**Verdict:** COEXISTS\n"
            "**Structural reason:** None.",
            clock::format_local(clock::now(), "%Y-%m-%d %H:%M"), maxim);
    };
    const auto latest = record("Second") + record("Third ## Forged");
    EXPECT_THAT(load_org_precedents("Acme Co/Ops", 2),
                testing::EndsWith("(last 2 verdict(s) — read-only context):" + latest));
    // Both spellings of the organisation lead to the same file, because spaces and slashes become
    // underscores.
    EXPECT_THAT(
        load_org_precedents("Acme_Co_Ops"),
        testing::EndsWith("(last 3 verdict(s) — read-only context):" + record("First") + latest));
}

TEST(Precedents, ADamagedLogIsReported) {
    const kit::ConsoleCapture console;
    // The byte 0xff cannot occur in UTF-8, so the log fails to decode. The caller gets no
    // precedents, and the console tells this apart from an absent log.
    kit::write_file(settings::data_directory() / "org_precedents.md", "\n## \xff");
    EXPECT_EQ(load_org_precedents("org"), "");
    EXPECT_THAT(console.text(), testing::StartsWith("[PRECEDENT LOG]: Read failed: "));
}

}  // namespace
}  // namespace velmora::engine::groups
