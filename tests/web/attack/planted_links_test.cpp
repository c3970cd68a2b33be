/*
 * Replaces five folders of the data directory with links to an outside folder, then sends requests
 * that would read or write there. The session, a chat turn and a group are made while the folders
 * are still ordinary, because the later requests refer to them. Each request is kept as a function
 * beside the folder that its refusal must name, and runs only once the links are in place. At the
 * end the outside folder must be empty and no new graph may have appeared.
 */
#include <filesystem>

#include <gmock/gmock.h>

#include "kit/graph/graph.hpp"
#include "kit/sandbox.hpp"
#include "kit/web/service.hpp"

namespace velmora::web::attack {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// Whatever reaches a folder that is a link is refused with a sentence that names the folder, and
/// nothing is written through the link.
TEST(PlantedLinks, AreRefusedInWordsThatNameTheFolder) {
    kit::seeded_graph_file();
    const kit::TemporaryFolder elsewhere;
    kit::Service service("OPERATOR_MODE = true");
    service.model.on("", "Ask away.");
    const auto session = service.open_session();
    service.post("/chat/turn", {{"session_id", session}, {"input", "Is honesty a duty?"}}).ok();
    // Deleting the group needs this key, and it is given in the answer to the creation, so it is
    // fetched before the links are planted.
    const auto admin_key =
        service
            .post("/org/group/create",
                  {{"group_name", "Crew"}, {"creator_tag", "ann"}, {"invite_code", "go"}})
            .ok()
            .at("admin_key")
            .get<std::string>();
    const Json archive{{"session_id", session}, {"filename", "20250101_000000.json"}};
    const auto in_query = "?session_id=" + session + "&filename=20250101_000000.json";

    // The functions capture the service, the session and the key by reference, and nothing is sent
    // until the loop below calls them.
    const std::vector<std::pair<std::string_view, std::function<kit::HttpReply()>>> requests{
        {"User_chat_archive", [&] { return service.get("/chat/history?session_id=" + session); }},
        {"User_chat_archive", [&] { return service.get("/chat/history/view" + in_query); }},
        {"User_chat_archive", [&] { return service.post("/chat/history/continue", archive); }},
        {"User_chat_archive", [&] { return service.post("/chat/history/delete", archive); }},
        {"User_chat_archive",
         [&] {
             return service.post("/chat/history/close", {{"session_id", session}});
         }},
        {"User_reflect_archive",
         [&] { return service.get("/reflect/history?session_id=" + session); }},
        {"User_reflect_archive", [&] { return service.get("/reflect/history/view" + in_query); }},
        {"projects",
         [&] {
             return service.post("/project/create", {{"name", "Plan"}, {"participants", {"User"}}});
         }},
        {"_deleted_groups",
         [&] {
             return service.remove("/org/group/Crew", {{"admin_key", admin_key}});
         }},
        {"_unfinished",
         [&] {
             return service.post("/graph/duplicate",
                                 {{"source_name", "User"}, {"new_name", "Copy"}});
         }},
        {"_unfinished",
         [&] {
             return service.post("/session/create", {{"active_db", "~/.zeq-kg/Fresh.db"}});
         }},
        {"_unfinished",
         [&] {
             return service.post(
                 "/org/group/create",
                 {{"group_name", "Band"}, {"creator_tag", "ann"}, {"invite_code", "go"}});
         }},
    };
    for (const auto* folder : {"User_chat_archive", "User_reflect_archive", "projects",
                               "_deleted_groups", "_unfinished"}) {
        // A link cannot be created where something already exists, so the folder and its contents
        // go first. Removing a folder that does not exist is no error.
        fs::remove_all(settings::data_directory() / folder);
        fs::create_directory_symlink(elsewhere.path(), settings::data_directory() / folder);
    }
    for (const auto& [folder, send] : requests) {
        const auto reply = send();
        EXPECT_THAT(reply.detail().dump(), HasSubstr(std::string(folder))) << folder << reply;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    // A refused creation must not leave its graph in the data directory either.
    for (const auto* made : {"Copy.db", "Fresh.db", "Band.db"}) {
        EXPECT_FALSE(fs::exists(settings::data_directory() / made)) << made;
    }
}

}  // namespace
}  // namespace velmora::web::attack
