/*
 * Sends real requests to a server whose routes are built from plain structs and functions, and
 * checks matching, the reading of input, limits, origins and the generated description. A
 * handler's parameter types decide where its input comes from: path, query, form, header or JSON
 * body. The fixture starts a server with the full table for each test, wrapped in the origin
 * check; tests that need other origins or a counting handler start their own. Most handlers just
 * return what they were given, so the reply shows how the input was read.
 */
#include "http/router.hpp"

#include <atomic>
#include <cmath>

#include <gmock/gmock.h>

#include "http/origin.hpp"
#include "http/server.hpp"
#include "kit/process/test_client.hpp"
#include "kit/sandbox.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

using namespace testing;

enum class Pace { Quick, Slow };
VELMORA_WORDS(Pace, {Pace::Quick, "quick"}, {Pace::Slow, "slow"})

struct Task {
    std::string name;
    // A field outside `REQUIRED` keeps its initialiser when the input omits it, and the
    // description shows that value as the default.
    int depth = 2;
    std::optional<double> hours;
    Pace pace = Pace::Quick;
    // The type contains itself, so the description must refer to it by name; writing it out in
    // place would never end.
    std::vector<Task> steps;
    static constexpr std::array REQUIRED{"name"};
};
VELMORA_RECORD(Task, name, depth, hours, pace, steps)

struct Listing {
    std::string session_id;
    int limit = 20;
    std::optional<bool> all;
    static constexpr std::array REQUIRED{"session_id"};
};
VELMORA_RECORD(Listing, session_id, limit, all)

struct Seeding {
    std::string description;
    Uploads files;
    static constexpr std::array REQUIRED{"description"};
};
VELMORA_RECORD(Seeding, description, files)

/// As a file that another installation wrote, larger than names and text.
struct Exported {
    std::string content;
    // This is 2 MiB and replaces the general limit for routes that take this body.
    static constexpr std::size_t LARGEST_BODY = 2 << 20;
};
VELMORA_RECORD(Exported, content)

std::size_t import_size(const Exported& req) {
    return req.content.size();
}

Task echo_task(const Task& req) {
    return req;
}

// An empty body gives a default Task even though `name` is required; a body that is present is
// checked as usual.
Task echo_optional(const OptionalBody<Task>& req) {
    return req;
}

Listing echo_listing(const Query<Listing>& query) {
    return query;
}

struct Project {
    std::string name;
};
VELMORA_RECORD(Project, name)

struct Assignment {
    std::optional<Project> project;
};
VELMORA_RECORD(Assignment, project)

Assignment unassigned() {
    return {};
}

/// What a client proves by a header field.
struct Pass {
    // A parameter type with a NAME and an optional value is filled from that header field; without
    // the field the value stays empty.
    static constexpr std::string_view NAME = "X-Pass";
    std::optional<std::string> value;
};

std::string shown_pass(const Pass& pass) {
    return pass.value.value_or("none");
}

struct Member {
    std::string name;
    std::string tag;
};
VELMORA_RECORD(Member, name, tag)

/// A misspelt key of `REQUIRED` would make the field optional without a word, so it does not build.
struct Misspelt {
    std::string session_id;
    static constexpr std::array REQUIRED{"sesion_id"};
};
VELMORA_RECORD(Misspelt, session_id)
static_assert(!requires_only_its_fields<Misspelt>());
// Shows that the check also accepts a record whose keys are right, and does not reject them all.
static_assert(requires_only_its_fields<Listing>());

/// Found by the session id of whatever else the handler takes.
struct Caller {
    // The router looks up this key in what the handler's other parameters take and passes the text
    // to `supply`. An exception from there becomes the reply, and the handler does not run.
    static constexpr std::string_view KEY = "session_id";
    static Caller supply(std::string_view id) {
        if (id == "gone") throw HttpError(404, "gone");
        return {std::string(id)};
    }
    std::string id;
};

// The fields are filled by the names in the pattern, not by their position; two routes with
// opposite orders share this handler.
Json echo_member(const Path<Member>& path) {
    return Json::array({path.name, path.tag});
}

std::string named(const Path<Project>& path) {
    return "named " + path.name;
}

std::string whoami(const Caller& caller, const Query<Listing>& query) {
    return fmt::format("{} {}", caller.id, query.limit);
}

std::string groups() {
    return "groups";
}

Json refuse(const Path<Project>& path, const Task&) {
    // JSON has no NaN, so the score must arrive as null.
    throw HttpError(423, {{"locked", path.name}, {"score", std::nan("")}});
}

Response seed(const Form<Seeding>& form) {
    const auto show = [](const Upload& file) { return file.filename + "=" + file.content; };
    return {.body = form.description + "|" + text::join(form.files, "|", show)};
}

Response backup() {
    // The name holds a letter outside ASCII, quotes and a line break, none of which may enter the
    // header as they are.
    return as_download({.body = "bytes"}, "Zoë \"1\"\r\n.db");
}

struct Routes : Test {
    // Also called directly by tests that need a second server or want to add a faulty route.
    Router make_router() const {
        Router router;
        router.publish({.title = "Sample", .version = "1"});
        // The folder does not exist yet; a test that serves static files creates it afterwards.
        router.mount("/static", folder / "static");
        router.page("/", [] { return not_cached(html_response("<p>")); });
        router.post("/task", echo_task);
        router.post("/demo", echo_optional);
        router.get("/list", echo_listing);
        router.get("/project/{name}", named);
        // Registered after the pattern that also matches it, yet the fixed path must win.
        router.get("/project/groups", groups);
        router.remove("/project/{name}", refuse);
        router.post("/project/{name}/members/{tag}", echo_member);
        router.post("/member/{tag}/of/{name}", echo_member);
        router.get("/whoami", whoami);
        router.post("/seed", seed);
        router.post("/import", import_size);
        router.get("/backup", backup);
        router.get("/unassigned", unassigned);
        router.get("/pass", shown_pass);
        return router;
    }

    // The order of these members matters: building the server reads the folder, and the client
    // needs the server's port.
    kit::TemporaryFolder folder;
    // The capital letter and the trailing slash must not matter when a request's origin is
    // compared with this one.
    Server server{own_origin_only(application_of(make_router()), "https://Velmora.example/")};
    kit::TestClient client{server.port()};
};

TEST_F(Routes, MatchAndFillTheirHandlers) {
    // A path is split before it is decoded, and decoded once: %2F stays within its segment, %252F
    // becomes %2F, and a plus is a space in a query but not in a path. Input is checked before the
    // caller is looked up, so "gone" with a bad limit gives 422, not 404. DELETE on
    // /project/groups reaches the {name} route, because the fixed path was registered for GET.
    const std::vector<std::tuple<std::string, std::string, std::string, int, std::string>> cases{
        {"GET", "/project/groups", "", 200, R"("groups")"},
        {"GET", "/project/a%2Fb+%C3%A9", "", 200, R"("named a/b+é")"},
        {"POST", "/project/a/members/%252F", "", 200, R"(["a","%2F"])"},
        {"POST", "/member/t/of/n", "", 200, R"(["n","t"])"},
        {"GET", "/whoami?session_id=ann&limit=3", "", 200, R"("ann 3")"},
        {"GET", "/whoami?limit=3", "", 422,
         R"({"detail":[{"loc":["query","session_id"],"msg":"Field required","type":"missing"}]})"},
        {"GET", "/whoami?session_id=gone&limit=x", "", 422,
         R"({"detail":[{"loc":["query","limit"],"msg":"Input should be a valid integer","type":"int_type"}]})"},
        {"GET", "/whoami?session_id=gone", "", 404, R"({"detail":"gone"})"},
        {"DELETE", "/project/groups", R"({"name":""})", 423,
         R"({"detail":{"locked":"groups","score":null}})"},
        {"GET", "/project/", "", 404, R"({"detail":"Not Found"})"},
        {"GET", "/project%2Fgroups", "", 404, R"({"detail":"Not Found"})"},
        {"GET", "/task", "", 405, R"({"detail":"Method Not Allowed"})"},
        {"POST", "/task", R"({"hours":1,"depth":3.0,"name":"x","unknown":1})", 200,
         R"({"name":"x","depth":3,"hours":1.0,"pace":"quick","steps":[]})"},
        {"POST", "/demo", "", 200,
         R"({"name":"","depth":2,"hours":null,"pace":"quick","steps":[]})"},
        {"GET", "/list?session_id=", "", 200, R"({"session_id":"","limit":20,"all":null})"},
        {"GET", "/list?session_id=1+2&limit=-5&all=true", "", 200,
         R"({"session_id":"1 2","limit":-5,"all":true})"},
        {"GET", "/pass", "", 200, R"("none")"},
    };
    for (const auto& [method, target, body, status, answer] : cases) {
        const auto reply = client.send(method, target, body);
        EXPECT_EQ(reply.status, status) << target;
        EXPECT_EQ(reply.body, answer) << target;
    }
    EXPECT_EQ(client.send("GET", "/pass", "", {{"X-Pass", "open sesame"}}).body,
              R"("open sesame")");
    // With these characters percent-encoded, the line break can't end the header field.
    EXPECT_EQ(client.get("/backup").headers.get("Content-Disposition"),
              "attachment; filename*=utf-8''Zo%C3%AB%20%221%22%0D%0A.db");
}

TEST_F(Routes, SayWhereInputDoesNotFitWithoutEchoingIt) {
    // All misfits of a request are reported together, each with its place. A null name is of the
    // wrong type, not missing, and 99999999999 does not fit an int. The 100,000 open brackets must
    // be refused as invalid JSON without exhausting the stack.
    const std::vector<std::array<std::string, 4>> cases{
        {"POST", "/task", "", "body missing"},
        {"POST", "/task", R"({"name": SECRET)", "body json_invalid"},
        {"POST", "/task", std::string(100'000, '['), "body json_invalid"},
        {"POST", "/demo", R"(["SECRET"])", "body dict_type"},
        {"POST", "/task", R"({"depth":2.5,"hours":"SECRET"})",
         "body.name missing, body.depth int_type, body.hours float_type"},
        {"DELETE", "/project/a", R"({"name":null,"steps":[{"name":"","pace":"SECRET"}]})",
         "body.name string_type, body.steps.0.pace enum"},
        {"GET", "/list?limit=99999999999&all=SECRET", "",
         "query.session_id missing, query.limit int_type, query.all bool_type"},
        {"POST", "/seed", "{}", "body.description missing"},
    };
    for (const auto& [method, target, body, misfits] : cases) {
        const auto reply = client.send(method, target, body);
        // Stops here on another status, because the lines below rely on the list of misfits in the
        // reply.
        ASSERT_EQ(reply.status, 422) << reply;
        // Shortens a misfit to its place and type, such as "body.steps.0.pace enum".
        const auto summary = [](const Json& misfit) {
            return text::join(misfit["loc"], ".", json::plain) + " " + json::plain(misfit["type"]);
        };
        EXPECT_EQ(text::join(reply.detail(), ", ", summary), misfits);
        EXPECT_THAT(reply.body, Not(HasSubstr("SECRET")));
    }
}

TEST_F(Routes, TakeUploadsByteForByte) {
    const auto part = [](std::string_view disposition, std::string_view content) {
        return fmt::format("--B\r\nContent-Disposition: form-data; {}\r\n\r\n{}\r\n", disposition,
                           content);
    };
    // The length is given because the text contains a null byte. It also ends in what looks like
    // the start of a delimiter, which must remain content.
    const std::string bytes("\xff\0\r\n\r\n--", 8);
    // The "name=" inside the quoted filename must not be taken for the field's name. A part with
    // an empty filename is a file input left blank and is dropped, while a named file without
    // content is kept.
    const auto parts = part("name=description", "é") +
                       part(R"(filename="a; name=b.pdf"; name="files")", bytes) +
                       part(R"(name="files"; filename="")", "") +
                       part(R"(name="files"; filename="empty.txt")", "");
    const Headers headers{{"Content-Type", "multipart/form-data; boundary=\"B\""}};

    EXPECT_EQ(client.send("POST", "/seed", parts + "--B--\r\n", headers).body,
              "é|a; name=b.pdf=" + bytes + "|empty.txt=");
    // Without the closing delimiter the form may have been cut short, so it is refused as a whole.
    EXPECT_EQ(client.send("POST", "/seed", parts, headers).status, 400);
}

TEST_F(Routes, StaticFilesCannotLeaveTheirFolder) {
    kit::write_file(folder / "static/js/app.js", "run()");
    kit::write_file(folder / "secret", "key");
    // The link lies inside the folder but its target does not, so the name alone can't decide.
    std::filesystem::create_symlink(folder / "secret", folder / "static/link");

    const auto script = client.get("/static/js/app.js");
    EXPECT_EQ(script.body, "run()");
    EXPECT_THAT(script.headers.get("Content-Type"), Optional(StartsWith("text/javascript")));
    // Folders, missing files, climbing paths, the link, a null byte, an absolute path and an
    // overlong name all get the same 404, which does not reveal what exists outside.
    for (const auto& name : std::vector<std::string>{
             "", "js", "none", "../secret", "%2e%2e%2fsecret", "link", "js/app.js%00.css",
             (folder / "secret").string(), std::string(5000, 'x')}) {
        EXPECT_EQ(client.get("/static/" + name).status, 404) << name;
    }
}

TEST_F(Routes, AreOnlyForTheServicesOwnOrigin) {
    const auto local = fmt::format("localhost:{}", server.port());
    // A request without an Origin passes. Scheme, host and port must all fit: 443 may be written
    // or left out for https, but http on the same name is refused, as is "localhost" without the
    // server's port. A foreign Host is refused even with the right port.
    const std::vector<std::pair<Headers, int>> cases{
        {{}, 200},
        {{{"Host", local}, {"Origin", client.url()}}, 200},
        {{{"Host", "velmora.example:443"}, {"Origin", "https://velmora.example"}}, 200},
        {{{"Origin", "http://velmora.example"}}, 403},
        {{{"Origin", "http://" + local + ".evil.example"}}, 403},
        {{{"Origin", "http://localhost:1"}}, 403},
        {{{"Origin", "null"}}, 403},
        {{{"Host", fmt::format("evil.example:{}", server.port())}}, 403},
        {{{"Host", "localhost"}}, 403},
    };
    for (const auto& [headers, status] : cases) {
        EXPECT_EQ(client.send("POST", "/demo", "", headers).status, status)
            << PrintToString(headers.get("Host")) << PrintToString(headers.get("Origin"));
    }
    // A preflight is answered although no route was registered for OPTIONS.
    const auto preflight =
        client.send("OPTIONS", "/task", "",
                    {{"Origin", client.url()}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 200);
    EXPECT_EQ(preflight.headers.get("Access-Control-Allow-Origin"), client.url());
}

TEST_F(Routes, RefuseOnTheHeadAloneWithoutWaitingForTheBody) {
    const Server judged{own_origin_only(application_of(make_router()))};
    // The head announces 60,000,000 bytes that are never sent, so a server that waited for them
    // would not answer.
    const auto head = [&](std::string_view line, std::string_view fields) {
        return fmt::format(
            "{} HTTP/1.1\r\nHost: localhost:{}\r\n{}Content-Length: 60000000\r\n\r\n", line,
            judged.port(), fields);
    };
    const std::vector<std::pair<std::string, std::string>> cases{
        {head("POST /task", "Origin: http://evil.example\r\n"), "403"},
        {head("POST /task", "Expect: 100-continue\r\nSec-Fetch-Site: cross-site\r\n"), "403"},
        {head("POST /nowhere", ""), "404"},
        {head("POST /list", "Origin: " + kit::TestClient(judged.port()).url() + "\r\n"), "405"},
        {head("PATCH /static/app.js", ""), "405"},
    };
    for (const auto& [sent, status] : cases) {
        // The connection must close, as the unread body would otherwise be taken for the next
        // request. A client that sent Expect gets its refusal at once, not a 100.
        EXPECT_THAT(kit::TestClient(judged.port()).send_bytes(sent),
                    AllOf(StartsWith("HTTP/1.1 " + status), HasSubstr("Connection: close")))
            << sent;
    }
}

TEST_F(Routes, HoldEachBodyToTheLimitOfItsRoute) {
    // One byte above the general limit, which is still within the larger one of /import.
    const auto over = LARGEST_BODY + 1;
    const auto post = [&](std::string_view path, std::string_view framing) {
        return fmt::format("POST {} HTTP/1.1\r\nHost: localhost:{}\r\nConnection: close\r\n{}\r\n",
                           path, server.port(), framing);
    };
    const auto length = fmt::format("Content-Length: {}\r\n", over);
    // A chunk starts with its size in hexadecimal, and one of size 0 ends the body.
    const auto chunk = fmt::format("{:x}\r\n{}\r\n0\r\n\r\n", over, std::string(over, ' '));
    // A declared length is refused before any content arrives; a chunked body declares none and
    // has to be counted while it is read. The last two routes allow more, so their bodies are read
    // in full and fail with 422 for their content.
    const std::vector<std::pair<std::string, std::string>> cases{
        {post("/task", length), "413"},
        {post("/task", "Transfer-Encoding: chunked\r\n") + chunk, "413"},
        {post("/seed", length) + std::string(over, '-'), "422"},
        {post("/import", length) + std::string(over, ' '), "422"},
    };
    for (const auto& [sent, status] : cases) {
        EXPECT_THAT(client.send_bytes(sent), StartsWith("HTTP/1.1 " + status))
            << sent.substr(0, 80);
    }
    const Json exported{{"content", std::string(over, 'x')}};
    // The handler returns the size of the content, so this proves that all of it arrived.
    EXPECT_EQ(client.post("/import", exported).ok(), over);
}

TEST(Origin, RefusesACrossSiteFetchBeforeItsHandlerRuns) {
    // Atomic because the handler runs on the server's threads while the test reads the count.
    std::atomic<int> served = 0;
    Router router;
    const auto serve = [&] {
        ++served;
        return Response{};
    };
    router.page("/user/setup-status", serve);
    router.post("/user/setup-status", Endpoint(serve));
    const Server server{own_origin_only(application_of(std::move(router)))};
    const kit::TestClient client(server.port());
    struct Case {
        std::string method, site, mode, destination;
        int status;
    };
    // A link from a page on another port of this machine opens ours; nothing else of its passes.
    for (const auto& [method, site, mode, destination, status] : std::vector<Case>{
             {"GET", "cross-site", "", "", 403},
             {"GET", "same-site", "", "", 403},
             {"GET", "same-origin", "", "", 200},
             {"GET", "none", "", "", 200},
             {"GET", "same-site", "navigate", "document", 200},
             {"GET", "cross-site", "navigate", "document", 403},
             {"POST", "same-site", "navigate", "document", 403},
             {"GET", "same-site", "navigate", "iframe", 403},
             {"GET", "same-site", "cors", "document", 403},
         }) {
        // An empty mode or destination is sent as an empty field and must not pass for a
        // navigation.
        const http::Headers headers{
            {"Sec-Fetch-Site", site}, {"Sec-Fetch-Mode", mode}, {"Sec-Fetch-Dest", destination}};
        EXPECT_EQ(client.send(method, "/user/setup-status", "", headers).status, status)
            << method << " " << site << " " << mode << " " << destination;
    }
    // Three rows expect 200: same-origin, none, and the navigation to a document from the same
    // site. Any higher count would mean that a refused request had reached the handler.
    EXPECT_EQ(served, 3);
}

TEST_F(Routes, AreDescribedFromTheirStructs) {
    const auto description = client.get("/openapi.json").ok();
    const auto& paths = description.at("paths");
    // Pages are left out of the description; it lists the routes for data.
    EXPECT_FALSE(paths.contains("/"));
    EXPECT_EQ(paths.at("/demo").at("post").at("requestBody").at("required"), false);
    EXPECT_EQ(paths.at("/project/{name}").at("delete").at("parameters").at(0).at("in"), "path");
    // Parameters follow the order of the struct's fields, so `limit` comes second.
    EXPECT_EQ(paths.at("/list").at("get").at("parameters").at(1), Json::parse(R"({
        "name": "limit", "in": "query", "required": false,
        "schema": {"type": "integer", "default": 20}})"));
    // An optional field becomes nullable, one with an initialiser shows its default, and the enum
    // lists its words.
    EXPECT_EQ(description.at("components").at("schemas").at("Task"), Json::parse(R"({
        "type": "object",
        "properties": {
            "name": {"type": "string"},
            "depth": {"type": "integer", "default": 2},
            "hours": {"type": "number", "nullable": true},
            "pace": {"type": "string", "enum": ["quick", "slow"], "default": "quick"},
            "steps": {"type": "array", "items": {"$ref": "#/components/schemas/Task"},
                      "default": []}},
        "required": ["name"]})"));
    // OpenAPI 3.0 heeds `nullable` only beside a `type`.
    EXPECT_EQ(description.at("components").at("schemas").at("Assignment"), Json::parse(R"({
        "type": "object",
        "properties": {"project": {"allOf": [{"$ref": "#/components/schemas/Project"}],
                                   "type": "object", "nullable": true}}})"));
    EXPECT_EQ(paths.at("/pass").at("get").at("parameters"), Json::parse(R"([{
        "name": "X-Pass", "in": "header", "required": false, "schema": {"type": "string"}}])"));
}

TEST_F(Routes, AMistakeInTheTableIsFoundAtOnce) {
    // `Project` has no field `other`, and in the next line none for `tag`. The error comes while
    // the table is built, not with the first request to that path.
    EXPECT_THROW(make_router().get("/project/{other}", named), std::logic_error);
    EXPECT_THROW(make_router().get("/a/{name}/{tag}", named), std::logic_error);
}

}  // namespace
}  // namespace velmora::http
