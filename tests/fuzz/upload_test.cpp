/*
 * Fuzzes the two readers that take uploaded files: the multipart form parser, alone and behind a
 * router, and the PDF text extractor. A form input is one string that request_of splits into a
 * Content-Type and a body, so mutations reach the boundary parameter as well as the parts. Both
 * tests first require that the unmutated seeds are read properly.
 */
#include <gmock/gmock.h>

#include "fuzz/fuzz.hpp"
#include "http/form.hpp"
#include "http/router.hpp"
#include "kit/sandbox.hpp"
#include "support/text.hpp"
#include "web/seeding/pdf_text.hpp"

namespace velmora::fuzz {
namespace {

/// The fields of the seeder's form.
struct Documents {
    std::string session_id;
    std::string description;
    // The second seed leaves this field out and must still get 200, so the default has to do.
    std::string search = "false";
    http::Uploads files;

    static constexpr std::array REQUIRED{"session_id", "description"};
};
VELMORA_RECORD(Documents, session_id, description, search, files)

std::size_t files_read(const http::Form<Documents>& form) {
    return form.files.size();
}

/// A file part as a browser writes it.
std::string part(std::string_view name, std::string_view content, std::string_view filename = "") {
    // Without a filename the part is a plain field, and its Content-Type line is left out too.
    const auto file = filename.empty() ? "" : fmt::format("; filename=\"{}\"", filename);
    const auto type = filename.empty() ? "" : "\r\nContent-Type: application/octet-stream";
    return fmt::format("--B0und\r\nContent-Disposition: form-data; name=\"{}\"{}{}\r\n\r\n{}\r\n",
                       name, file, type, content);
}

/// The first line holds the request's Content-Type and the rest its body.
http::Request request_of(const std::string& input) {
    // Without a line break find gives npos, and min turns that into the size: the whole input is
    // the Content-Type and the body is empty. Otherwise the body still starts with the break,
    // which the erase takes off: "a/b\nxy" gives "a/b" and "xy".
    const auto line_end = std::min(input.find('\n'), input.size());
    http::Request request{.method = "POST", .path = "/seed", .body = input.substr(line_end)};
    request.body.erase(0, 1);
    request.headers.set("Content-Type", input.substr(0, line_end));
    return request;
}

TEST(Fuzz, MultipartBodies) {
    http::Router router;
    router.post("/seed", files_read);
    const auto pdf = kit::read_file(kit::fixture("fuzz/fixtures/plain.pdf")).substr(0, 600);
    // The seeds hold awkward cases: a semicolon in a filename, a byte that is not UTF-8 in a file,
    // a quoted boundary, and a value that ends in the beginning of a boundary.
    const std::vector<std::string> seeds{
        "multipart/form-data; boundary=B0und\n" + part("session_id", "s-1") +
            part("description", "A harbour authority, Zoë’s.") + part("search", "yes") +
            part("files", pdf, "Report.PDF") + part("files", "Dredging plan\xff", "plan;1.txt") +
            part("files", "", "") + "--B0und--\r\n",
        "Multipart/Form-Data; charset=utf-8; boundary=\"B0und\"\n\r\n" +
            part("description", "x\r\n--B0un") + part("session_id", "s") + "--B0und--",
    };
    for (const auto& seed : seeds) {
        ASSERT_EQ(router(request_of(seed)).status, 200) << router(request_of(seed)).body;
    }
    run(seeds, [&](const std::string& input) {
        const auto request = request_of(input);
        if (const auto form = unless_refused([&] { return http::parse_form(request); })) {
            for (const auto& [name, value] : form->fields) {
                EXPECT_TRUE(text::is_valid_utf8(name + value));
            }
            // Unlike the fields, files need not be text, but their bytes must appear in the body
            // unchanged and in one piece.
            for (const auto& [name, uploads] : form->files) {
                for (const auto& upload : uploads) {
                    EXPECT_TRUE(text::contains(request.body, upload.content));
                }
            }
        }
        // The router gets the request even if the parser refused it, since it has to turn that
        // refusal into an answer below 500.
        const auto answer = router(request);
        EXPECT_LT(answer.status, 500) << answer.body;
    });
}

/// As much text as the seeder reads of one document.
constexpr std::size_t ENOUGH_TEXT = 48'000;

TEST(Fuzz, PdfText) {
    std::vector<std::string> seeds;
    for (const auto* name : {"plain.pdf", "letter.pdf", "streams.pdf"}) {
        seeds.push_back(kit::read_file(kit::fixture(fmt::format("fuzz/fixtures/{}", name))));
        const auto read = web::seeding::pdf_text(seeds.back(), ENOUGH_TEXT);
        // Each fixture must yield a known phrase, or the mutations would start from a document
        // that the reader cannot read anyway.
        ASSERT_THAT(read ? read->text : "", testing::HasSubstr("guided in")) << name;
    }
    run(seeds, [](const std::string& input) { web::seeding::pdf_text(input, ENOUGH_TEXT); });
}

}  // namespace
}  // namespace velmora::fuzz
