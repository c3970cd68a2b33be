/*
 * Checks that a request still waiting for the model when its graph is deleted cannot write
 * afterwards, neither into the place left empty nor into a new graph of the same name. A table
 * holds the kinds of request, each with what must happen before it and the prompt at which it is
 * held. One loop runs them all: it sends the request on a second thread, waits until the model has
 * been asked, deletes and where possible replaces the graph, and then releases the model. The
 * request must be refused and its side files must be absent.
 */
#include <functional>
#include <future>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "kit/provider/dialogue.hpp"
#include "kit/provider/ratings.hpp"
#include "kit/web/service.hpp"
#include "settings/settings.hpp"

namespace velmora::web {
namespace {

namespace fs = std::filesystem;

// Proposed by the model in the dialogue and also typed in by the /test case, so both verdicts are
// of the same text.
constexpr std::string_view MAXIM = "One may promise falsely when in need";

/// The graph of a session, and how it is deleted and, where its name can be taken again, taken.
struct Doomed {
    // Opened before the deletion, so it belongs to the old graph even once another has the name.
    std::string session;
    std::function<void()> delete_and_replace;
};

// Makes the graph as a copy of User, which must exist by then. The function it returns deletes the
// identity and copies User again under the same name, so the old session faces a new graph.
Doomed an_identity(const kit::Service& service, const std::string& name) {
    // The name is captured by value because this lambda is kept in the returned function and
    // outlives the call. The service is held by reference and must outlive both.
    const auto copy = [&service, name] {
        service.post("/graph/duplicate", {{"source_name", "User"}, {"new_name", name}}).ok();
    };
    copy();
    return {service.open_session({{"active_db", "~/.zeq-kg/" + name + ".db"}}),
            [&service, name, copy] {
                service.remove("/identity/" + name).ok();
                copy();
            }};
}

// Deletes without a replacement, since the name of a deleted group stays taken. The admin key is
// given when the group is created and is needed for the deletion, so it is kept in the function
// returned.
Doomed a_group(const kit::Service& service, const std::string& name) {
    const auto created =
        service.post("/org/group/create",
                     {{"group_name", name}, {"creator_tag", "ann"}, {"invite_code", "open"}});
    const auto admin_key = json::plain(created.ok().at("admin_key"));
    return {service.open_session({{"velmora_mode", "organization"},
                                  {"contributor_tag", "ann"},
                                  {"active_db", "~/.zeq-kg/" + name + ".db"}}),
            [&service, name, admin_key] {
                service.remove("/org/group/" + name, {{"admin_key", admin_key}}).ok();
            }};
}

/// A request that is answered by the model only after its graph was deleted and, where it can be,
/// another graph took the graph's name.
struct LateWrite {
    std::string writer;
    /// What the session has done before, which is written before the deletion; it gives what more
    /// the request needs.
    std::function<Json(const kit::Service&, const std::string&)> before;
    // A piece of the prompt by which the model's call is recognised. It has to occur in the prompt
    // of the request under test, or the wait for that call would not end.
    std::string held_prompt;
    std::string path;
    Json input;
    // Endings put after the graph's name, as "_chat.json" for Ann4_chat.json. Empty where the
    // request writes into the graph itself; the status and the old session are then what is
    // checked.
    std::vector<std::string> side_files;
    Doomed (*graph)(const kit::Service&, const std::string&) = an_identity;
    /// What the model answers to the held prompt before it goes back to its usual answer.
    std::vector<kit::Answer> answers_first = {};
};

// Takes the fields by value, so the caller's input stays as it was, and puts the session's id over
// any that was there.
Json with_session(const std::string& session, Json more) {
    more["session_id"] = session;
    return more;
}

// Returns an empty object because the request that follows needs nothing from it. The same goes
// for the other preparations except those that archive.
Json start_reflect(const kit::Service& service, const std::string& session) {
    service.post("/explore/think/start", with_session(session, Json::object())).ok();
    return Json::object();
}

Json reflect_once(const kit::Service& service, const std::string& session) {
    start_reflect(service, session);
    service.post("/explore/think/turn", with_session(session, {{"input", "I sit all day."}})).ok();
    return Json::object();
}

Json nothing(const kit::Service&, const std::string&) {
    return Json::object();
}

/// So that Reflect opens with the model's words rather than its own for an empty graph.
Json add_a_branch(const kit::Service& service, const std::string& session) {
    service
        .post("/branches/create",
              {{"session_id", session}, {"name", "Family"}, {"basal_connections", {"BOUGH_CARE"}}})
        .ok();
    return Json::object();
}

/// An archived conversation, and a live one that reopening it archives first: `talk` says
/// something, `close` archives it, and `history` lists the archive.
Json archive_one(const kit::Service& service, const std::string& session,
                 Json (*talk)(const kit::Service&, const std::string&), std::string_view close,
                 std::string_view history) {
    // The first talk is closed into the archive and the second leaves a live conversation, so
    // reopening has something to archive first. The file name returned is what the reopening
    // request asks for.
    talk(service, session);
    service.post(close, with_session(session, Json::object())).ok();
    const auto archives =
        service.get(fmt::format("{}?session_id={}", history, session)).ok().at("sessions");
    talk(service, session);
    return {{"filename", archives.at(0).at("filename")}};
}

Json archive_a_reflection(const kit::Service& service, const std::string& session) {
    return archive_one(service, session, reflect_once, "/explore/think/close", "/reflect/history");
}

Json lead_up_to_a_rating(const kit::Service& service, const std::string& session) {
    // Three turns bring the dialogue to the point where the next "yes", sent by the test itself,
    // makes the model rate the maxim.
    for (const auto* line :
         {"Should I make a promise I cannot keep?", "I need the money for rent.", "yes"}) {
        service.post("/dialogue/turn", with_session(session, {{"input", line}})).ok();
    }
    return Json::object();
}

Json chat_once(const kit::Service& service, const std::string& session) {
    service.post("/chat/turn", with_session(session, {{"input", "Hello"}})).ok();
    return Json::object();
}

Json archive_a_chat(const kit::Service& service, const std::string& session) {
    return archive_one(service, session, chat_once, "/chat/history/close", "/chat/history");
}

TEST(LateWrites, AWriteThatEndsAfterItsGraphWasDeletedIsRefusedAndLeavesNothing) {
    // Requests that wait for a title at a close or a reopening are listed besides plain turns,
    // because they move a conversation to the archive and so could leave two kinds of file behind.
    const std::vector<LateWrite> writers{
        {"the opening of Reflect",
         add_a_branch,
         "THINK MODE",
         "/explore/think/start",
         Json::object(),
         {"_reflect.json", "_think_openings.json"}},
        {"a turn of Reflect",
         start_reflect,
         "THINK MODE",
         "/explore/think/turn",
         {{"input", "Still sitting."}},
         {"_reflect.json"}},
        {"the close of Reflect",
         reflect_once,
         "produce a short title",
         "/explore/think/close",
         Json::object(),
         {"_reflect.json", "_reflect_archive"}},
        {"the reopening of an archived Reflect conversation",
         archive_a_reflection,
         "produce a short title",
         "/reflect/history/continue",
         Json::object(),
         {"_reflect.json", "_reflect_archive"}},
        {"a help-chat turn",
         nothing,
         "AVAILABLE BOUGH IDs",
         "/chat/turn",
         {{"input", "Hello"}},
         {"_chat.json"}},
        {"the close of a help chat",
         chat_once,
         "produce a short title",
         "/chat/history/close",
         Json::object(),
         {"_chat.json", "_chat_archive"}},
        {"the reopening of an archived help chat",
         archive_a_chat,
         "produce a short title",
         "/chat/history/continue",
         Json::object(),
         {"_chat.json", "_chat_archive"}},
        {"the verdict of a dialogue, which is kept in the graph",
         lead_up_to_a_rating,
         kit::RATE_MAXIM,
         "/dialogue/turn",
         {{"input", "yes"}},
         {}},
        {"the verdict of a /test, which is kept in the graph",
         nothing,
         kit::RATE_MAXIM,
         "/dialogue/turn",
         {{"input", "/test virtue " + std::string(MAXIM)}},
         {}},
        {"a help-chat turn on a group",
         nothing,
         "AVAILABLE BOUGH IDs",
         "/chat/turn",
         {{"input", "Hello"}},
         {"_chat.json"},
         a_group,
         {"", ""}},
    };
    kit::Service service;
    // Gives the model its usual answers for a whole dialogue: a maxim, a rating of it and a
    // proposed node. The cases about a verdict need these to get as far as writing.
    kit::propose_maxim(service.model, std::string(MAXIM))
        .on(kit::RATE_MAXIM, kit::ratings({{"ROOT_CONNECTION", "STRENGTHEN"}}))
        .on("GRAPH AUGMENTATION",
            kit::Answer::after_tools({{"propose_node", {{"name", "Walk"}, {"bough", "vitality"}}}},
                                     ""));
    // an_identity copies from User, and nothing else in this test sets up a session or a graph for
    // it.
    service.open_session();
    const auto data = settings::data_directory();
    for (const auto& late : writers) {
        // A name of its own, since the graphs of each case stay.
        const auto name = "Ann" + std::to_string(&late - writers.data());
        const auto doomed = late.graph(service, name);
        const auto& session = doomed.session;
        // What the preparation returned is merged in, such as the file name of an archive to
        // reopen.
        auto input = late.input;
        input.update(late.before(service, session));

        if (!late.answers_first.empty()) {
            auto answers = late.answers_first;
            answers.emplace_back(kit::PROSE);
            service.model.in_turn(late.held_prompt, answers);
        }
        // Counted after the preparation, which may have used the same prompt already: archiving a
        // conversation asks for a title too. Waiting for one call more than this is sure to catch
        // the request under test.
        const auto asked = service.model.calls(late.held_prompt).size();
        service.model.hold(late.held_prompt);
        // The launch policy is named so that the request runs on its own thread. A deferred one
        // would start at get(), and the wait below would stand still. The lambda uses locals by
        // reference, which last until get() has returned.
        auto answer = std::async(std::launch::async, [&] {
            return service.post(late.path, with_session(session, input));
        });
        service.model.wait_for_calls(late.held_prompt, asked + 1);
        // Done between the model's being asked and its answering, which is the moment the whole
        // test is about.
        doomed.delete_and_replace();
        service.model.release();

        const auto answered = answer.get();
        EXPECT_EQ(answered.status, 410) << late.writer << ": " << answered;
        // The new graph has the same name, so a file found here would show the old conversation to
        // the new owner.
        for (const auto& suffix : late.side_files) {
            EXPECT_FALSE(fs::exists(data / (name + suffix))) << late.writer << ": " << suffix;
        }
        // Even a fresh request is refused: the session is bound to the graph it was opened on, not
        // to the name.
        EXPECT_EQ(
            service.post("/explore/think/start", with_session(session, Json::object())).status, 410)
            << late.writer << ": the old session works on the new graph";
    }
}

}  // namespace
}  // namespace velmora::web
