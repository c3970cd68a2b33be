/*
 * Checks a session's state and the manager that owns a set of sessions. A session gathers context
 * and dialogue state, which two resets clear to different depths. The manager creates, lists,
 * removes and sweeps sessions by idle time, while a locked session gives one turn at a time sole
 * use of the state.
 */
#include <future>

#include <gmock/gmock.h>

#include "kit/sandbox.hpp"
#include "sessions/manager.hpp"

namespace velmora::sessions {
namespace {

using testing::ElementsAre;

TEST(Session, EachResetKeepsWhatOutlastsIt) {
    VelmoraSession session({.contributor_tag = "ann"});
    // A reference to the session's own member, so the checks after each reset see the state as the
    // reset left it.
    auto& state = session.dialogue_state;
    session.push_context(PERSON, "Hello");
    state.moral.current_phase = engine::phases::Phase::Verification;
    state.questions.ask(GraphOffer{});
    state.cascade.pending = true;
    state.alternative.awaiting_mprime = true;
    state.think.continued_from_archive = "old.json";

    // The lighter reset clears the context, phase, open question and cascade but leaves the
    // alternative waiting. The fuller one below clears that too, and still keeps the archive link
    // and the contributor.
    session.reset_after_verdict();
    EXPECT_EQ(session.build_full_context(), "");
    EXPECT_EQ(state.moral.current_phase, engine::phases::Phase::Opening);
    EXPECT_FALSE(state.questions.is_open<GraphOffer>() || state.cascade.pending);
    EXPECT_TRUE(state.alternative.awaiting_mprime);

    session.reset_dialogue();
    EXPECT_FALSE(state.alternative.awaiting_mprime);
    EXPECT_EQ(state.think.continued_from_archive, "old.json");
    EXPECT_EQ(state.contributor_id, "ann");
}

TEST(Session, ContextIsTheLatestTurnsOrAll) {
    VelmoraSession session;
    for (int turn = 1; turn <= 12; ++turn) session.push_context(PERSON, std::to_string(turn));
    // Of twelve turns the default context starts at the third, so it holds the latest ten. Passing
    // no limit gives them all.
    EXPECT_THAT(session.build_full_context(), testing::StartsWith("Person: 3\nPerson: 4\n"));
    EXPECT_THAT(session.build_full_context(std::nullopt), testing::StartsWith("Person: 1\n"));
}

TEST(SessionManager, SweepsOnlyWhatHasBeenIdleTooLong) {
    kit::FakeClock time;
    SessionManager manager;
    const auto first = manager.create(), touched = manager.create(), third = manager.create();
    // Exactly 7200 seconds idle is still allowed; one second more is too long. The touch in
    // between leaves the second session idle for only one second, so it stays.
    time.advance(clock::Seconds(7200));
    EXPECT_THAT(manager.cleanup_stale(), testing::IsEmpty());

    touched->touch();
    time.advance(clock::Seconds(1));
    EXPECT_THAT(manager.cleanup_stale(), ElementsAre(first, third));
    EXPECT_EQ(manager.require(first->session_id).error().message,
              "Session not found: " + first->session_id);
    EXPECT_TRUE(manager.remove(touched->session_id));
    EXPECT_FALSE(manager.remove(touched->session_id));
}

TEST(SessionManager, ATurnExcludesOtherTurnsButNotAListing) {
    SessionManager manager;
    const auto shared = manager.create();
    // Declared outside the block on purpose. A future from std::async waits in its destructor, so
    // inside the block it would wait for a turn that is itself waiting for the lock still held
    // there.
    std::future<int> second_turn;
    {
        const LockedSession session(shared);
        second_turn = std::async(std::launch::async, [&] {
            return ++LockedSession(shared)->dialogue_state.moral.depth;
        });
        // The listing runs on another thread while this one holds the session. If it needed the
        // session's lock, get() would never return.
        EXPECT_EQ(
            std::async(std::launch::async, [&] { return manager.all_sessions(); }).get().size(), 1);
        session->dialogue_state.moral.depth = 5;
    }
    // The second turn must find the 5 written under the lock and return 6. Had it slipped in
    // before, it would have counted from the old depth.
    EXPECT_EQ(second_turn.get(), 6);
    EXPECT_EQ(manager.all_sessions().at(0).depth, 6);
}

}  // namespace
}  // namespace velmora::sessions
