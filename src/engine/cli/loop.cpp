/*
 * Runs the conversation: each message is reviewed, checked for an exit word and then dispatched.
 * Dispatch tries a command first, then the modes, then the stages, until one of them ends the
 * turn. They share one `Turn`, so a step can rewrite the input that later steps read.
 */
#include "engine/cli/loop.hpp"

#include <exception>

#include "engine/cli/input_review.hpp"
#include "engine/cli/tables.hpp"
#include "support/lists.hpp"
#include "support/text.hpp"

namespace velmora::engine::cli {
namespace {

/// In lower case: the first word of a message that starts with "/", else the whole message.
std::string keyword_of(std::string_view message) {
    // A message that starts with "/" has at least one word, so `front()` is valid.
    return text::lower(message.starts_with('/') ? text::words(message).front() : message);
}

/// The review and the comparison tell the person to leave them with "exit".
bool mode_takes_exit(const Session& session) {
    // During an explorer interview an active comparison does not claim the word, so "exit" then
    // ends the conversation.
    const auto explorer = session.explorer.phase();
    return explorer == seeding::ExplorerPhase::Review ||
           (session.comparison.active && explorer != seeding::ExplorerPhase::Interview);
}

// Only "exit" is left to a mode; "quit" and "q" end the conversation even there. "/quit now" ends
// it too, as its first word counts, while "quit now" does not.
bool ends_conversation(const Session& session, std::string_view message) {
    if (mode_takes_exit(session) && text::equals_any(text::lower(message), {"exit", "/exit"})) {
        return false;
    }
    return text::equals_any(text::remove_prefix(keyword_of(message), "/"), {"exit", "quit", "q"});
}

// With a tag, a failure is printed under it and ends the turn. Without one, the exception travels
// on to `take_turns`.
Flow run_step(const Step& step, Session& session, Turn& turn) {
    if (step.error_tag.empty()) return step.run(session, turn);
    const auto flow = attempt([&] { return step.run(session, turn); });
    if (!flow) session.terminal.print("{}{}", step.error_tag, flow.error().message);
    return flow.value_or(Flow::EndTurn);
}

// An unknown word is no error: the message goes on to the modes and stages, even with a leading
// "/".
Flow run_command(Session& session, Turn& turn) {
    const auto known = commands();
    const auto* command = lists::find(known, keyword_of(turn.raw_msg), &Command::word);
    if (!command) return Flow::Continue;
    if (command->only_on && command->only_on != session.track) {
        session.terminal.print(command->refusal);
        return Flow::EndTurn;
    }
    // Cut from the raw message, so the argument keeps its capitals although the word was matched
    // in lower case.
    turn.argument = text::trim(text::skip(turn.raw_msg, command->word.size()));
    return run_step({command->run, command->error_tag}, session, turn);
}

void dispatch(Session& session, const std::string& message) {
    Turn turn{.raw_msg = message, .user_input = text::trim(text::replace(message, "Person >", ""))};
    if (run_command(session, turn) == Flow::EndTurn) return;
    for (const auto table : {modes(), stages()}) {
        for (const auto& step : table) {
            if (run_step(step, session, turn) == Flow::EndTurn) return;
        }
    }
}

std::string_view kind_of(const std::exception& error) {
    if (dynamic_cast<const database::Error*>(&error)) return "DatabaseError";
    return dynamic_cast<const std::logic_error*>(&error) ? "LogicError" : "RuntimeError";
}

}  // namespace

void take_turns(Session& session) {
    while (true) {
        const auto message = read_reviewed_message(session.terminal);
        if (!message) continue;
        if (ends_conversation(session, *message)) return;
        // The try block is inside the loop, so a failed turn costs only that turn. Anything thrown
        // that is not a `std::exception` leaves the loop.
        try {
            dispatch(session, *message);
        } catch (const std::exception& error) {
            session.terminal.print("\n[ENGINE CRITICAL]: {} - {}", kind_of(error), error.what());
        }
    }
}

}  // namespace velmora::engine::cli
