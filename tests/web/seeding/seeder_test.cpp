/*
 * Posts multipart forms to /seed/generate and checks both ends: the prompt that reaches the
 * scripted model and the answer made from its reply. Uploaded documents become text in the prompt,
 * or entries in the answer's unread list when reading them would cost too much. The scripted reply
 * and the recorded prompt are looked up by the same phrase.
 */
#include <atomic>
#include <future>
#include <latch>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kit/search_service.hpp"
#include "kit/web/pdf.hpp"
#include "kit/web/service.hpp"

namespace velmora::web {
namespace {

using testing::HasSubstr;
using testing::Not;

struct Part {
    std::string name;
    std::string value;
    std::string filename;
};

// Mixes ends that survive with ends that do not. The lower-case rel and the end at B1 are dropped
// from the answer, while a weight of 5.0 passes unchanged. The second stakeholder's project has no
// basal_ends at all and gets an empty list.
constexpr auto PROPOSAL = R"({"stakeholders": [
    {"id": "x", "name": "The port", "contributor_tag": "x", "projects": [
        {"id": "pilots", "name": "Pilot service", "description": "Guides ships in.",
         "basal_ends": [{"end_id": "BOUGH_CARE", "rel": "FURTHERS", "weight": 0.7},
                        {"end_id": "BOUGH_CARE", "rel": "furthers", "weight": 0.7},
                        {"end_id": "B1", "rel": "HINDERS", "weight": 0.2},
                        {"end_id": "ROOT_PRESERVATION", "rel": "HINDERS", "weight": 5.0}],
         "extra": "kept"}]},
    {"id": "other", "projects": [{"name": "Dredging"}]}]})";

struct Seeder : testing::Test {
    Seeder() { service.model.on("INSTITUTIONAL SEEDER", PROPOSAL); }

    // Builds the form by hand, with session_id first and the other parts in the order given. The
    // parts are taken by value, so the insertion leaves the caller's list alone, which lets many
    // threads share one list. No value may contain the boundary XyZ.
    kit::HttpReply generate(const std::string& session, std::vector<Part> parts) const {
        parts.insert(parts.begin(), {"session_id", session, ""});
        std::string body;
        for (const auto& part : parts) {
            body += "--XyZ\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
            // Only a part with a filename is sent as a file; the others are plain fields.
            if (!part.filename.empty()) body += "; filename=\"" + part.filename + "\"";
            body += "\r\n\r\n" + part.value + "\r\n";
        }
        body += "--XyZ--\r\n";
        return service.send("POST", "/seed/generate", body,
                            {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
    }

    // The handler of search captures this and counts here, so the counter is declared first. Being
    // declared before service, search is also running when the service is built and outlives it.
    std::atomic<int> searches = 0;
    const kit::SearchService search{[this](const http::Request&) {
        ++searches;
        return http::json_response(
            {{"answer", "The port employs 40 pilots."}, {"results", Json::array()}});
    }};
    kit::Service service;
};

TEST_F(Seeder, ReadsEveryDocumentInOrderAndSearchesOnlyWhenAsked) {
    const auto session = service.open_org_session("Port");
    // The uploads differ on purpose: a PDF with an upper-case extension, a text file with a byte
    // that is not UTF-8, and a PDF that cannot be parsed.
    const auto answer =
        generate(session, {{"description", " A harbour authority. ", ""},
                           {"search", "no", ""},
                           {"files", kit::pdf_saying({"Pilots since 1890"}), "Report.PDF"},
                           {"files", "Dredging plan\xff", "plan.txt"},
                           {"files", "%PDF-1.4 broken", "damaged.pdf"}})
            .ok();
    const auto prompt = service.model.last_prompt("INSTITUTIONAL SEEDER");
    EXPECT_THAT(prompt, HasSubstr("INSTITUTION DESCRIPTION:\n A harbour authority. \n"));
    EXPECT_THAT(prompt, HasSubstr("UPLOADED DOCUMENT TEXT (excerpted):\nPilots since 1890"));
    // The stray byte arrives as U+FFFD, and the damaged PDF falls back to its raw content. A blank
    // line separates one document from the next.
    EXPECT_THAT(prompt, HasSubstr("\n\nDredging plan\uFFFD\n\n%PDF-1.4 broken\n\n\n"));
    EXPECT_THAT(prompt, Not(HasSubstr("LIVE RESEARCH CONTEXT")));
    EXPECT_EQ(searches, 0);
    EXPECT_EQ(answer.at("search_summary"), "");

    const auto& stakeholders = answer.at("proposed").at("stakeholders");
    // The session's name replaces the "x" that the model gave as id and tag; the second
    // stakeholder keeps its own id.
    EXPECT_EQ(stakeholders[0].at("id"), "Port");
    EXPECT_EQ(stakeholders[0].at("contributor_tag"), "Port");
    EXPECT_EQ(stakeholders[1].at("id"), "other");
    const auto& pilots = stakeholders[0].at("projects")[0];
    EXPECT_EQ(pilots.at("basal_ends"), Json::parse(R"([
        {"end_id": "BOUGH_CARE", "rel": "FURTHERS", "weight": 0.7},
        {"end_id": "ROOT_PRESERVATION", "rel": "HINDERS", "weight": 5.0}])"));
    EXPECT_EQ(pilots.at("extra"), "kept");
    EXPECT_EQ(stakeholders[1].at("projects")[0].at("basal_ends"), Json::array());

    // The proposal goes back just as it was answered, so what generate returns must be acceptable
    // to commit.
    const auto commit =
        service.post("/seed/commit", {{"session_id", session}, {"seeding", answer.at("proposed")}});
    EXPECT_GE(commit.ok().at("nodes_written"), 1);

    const auto searched =
        generate(session, {{"description", "A harbour.", ""}, {"search", "YeS", ""}}).ok();
    EXPECT_EQ(searches, 1);
    EXPECT_THAT(json::plain(searched.at("search_summary")), HasSubstr("40 pilots"));
    EXPECT_THAT(service.model.last_prompt("INSTITUTIONAL SEEDER"),
                HasSubstr("LIVE RESEARCH CONTEXT (from web search):\n"));
}

TEST_F(Seeder, SaysWhichDocumentsItCouldNotReadAndReadsTheOthers) {
    const auto session = service.open_org_session("Port");
    // Each would hold more memory than one document may take, and all of them the time.
    const auto bomb = kit::pdf_of_endless_word(std::size_t{1} << 27);
    // Each bomb's word is 128 MiB, twice what a reading may hold. The readable report comes last,
    // to show that six refused files before it do not cost it its turn.
    std::vector<Part> parts{{"description", "A harbour authority.", ""}};
    for (int k = 1; k <= 6; ++k) parts.push_back({"files", bomb, fmt::format("bomb{}.pdf", k)});
    parts.push_back({"files", kit::pdf_saying({"Pilots since 1890"}), "Report.pdf"});
    const auto answer = generate(session, parts).ok();
    EXPECT_THAT(service.model.last_prompt("INSTITUTIONAL SEEDER"), HasSubstr("Pilots since 1890"));
    ASSERT_EQ(answer.at("unread").size(), 6);
    EXPECT_EQ(answer.at("unread")[0],
              "\"bomb1.pdf\" was not read: reading it would take more than 64 MB of memory.");
    // Only the name is checked here, because by the sixth file the time may have run out before
    // the memory does.
    EXPECT_THAT(json::plain(answer.at("unread")[5]), HasSubstr("\"bomb6.pdf\" was not read"));
}

TEST_F(Seeder, ManyRequestsAtOnceLeaveNoMoreMemoryHeldThanTwoReadingsMay) {
    constexpr int REQUESTS = 16;
    constexpr std::size_t READING = std::size_t{64} << 20;
    const auto session = service.open_org_session("Port");
    // A font that fits in a reading's memory, and that the thread of each request would keep.
    const std::vector<Part> parts{{"description", "A harbour authority.", ""},
                                  {"files", kit::pdf_of_inflating_font(20 << 20), "font.pdf"}};
    // Measured in the service's process, since that is where the PDFs are read. If all 16 threads
    // kept their 20 MiB font, that would be 320 MiB, against the 128 MiB of two readings.
    const auto before = kit::peak_memory_since_last_asked(service.process.id());
    // Holds every sender until all 16 have arrived, so that the requests overlap.
    std::latch all_sent(REQUESTS);
    std::vector<std::future<kit::HttpReply>> requests;
    for (int k = 0; k < REQUESTS; ++k) {
        // The async policy is required: a deferred task would start only inside get(), and the
        // first one would then wait at the latch forever.
        requests.push_back(std::async(std::launch::async, [&] {
            all_sent.arrive_and_wait();
            return generate(session, parts);
        }));
    }
    for (auto& request : requests) EXPECT_EQ(request.get().status, 200);
    EXPECT_LT(kit::peak_memory_since_last_asked(service.process.id()),
              before + kit::peak_while_holding(2 * READING));
}

TEST_F(Seeder, RefusesOtherTracksBlankDescriptionsAndMisshapenProposals) {
    const auto individual = service.open_session();
    const auto odd = service.open_session({{"velmora_mode", "foo"}});
    const auto test = service.open_session({{"velmora_mode", "test"}});
    EXPECT_EQ(generate("nobody", {{"description", "x", ""}}).status, 404);
    // The description is blank here too, so the reply shows that the track is checked before the
    // description. An unknown mode such as "foo" counts as outside the organization track.
    for (const auto& session : {individual, odd}) {
        EXPECT_EQ(generate(session, {{"description", " ", ""}}).detail(),
                  "Seeder is only available in organization mode.");
    }
    EXPECT_EQ(generate(test, {{"description", " \n", ""}}).detail(), "Description is required.");
    // A missing description fails as a malformed request, unlike a blank one, which gets a message
    // of its own.
    EXPECT_EQ(generate(test, {}).status, 422);

    // Valid JSON, but a list where an object is expected; the message quotes it.
    service.model.on("INSTITUTIONAL SEEDER", R"([1, 2])");
    EXPECT_EQ(generate(test, {{"description", "A port.", ""}}).detail(),
              "Seeding generation failed: Unexpected response shape: [1,2]");
    service.model.fail_on("INSTITUTIONAL SEEDER");
    const auto failed = generate(test, {{"description", "A port.", ""}});
    EXPECT_EQ(failed.status, 500);
    EXPECT_THAT(json::plain(failed.detail()), testing::StartsWith("Seeding generation failed: "));
}

}  // namespace
}  // namespace velmora::web
