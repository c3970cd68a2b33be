/*
 * Builds PDF documents as strings, some of which grow far beyond their size when read, and
 * measures the peak memory of a process. The builders list the bodies of their objects in order
 * and hand them to `pdf_of`, which numbers them from 1, so "4 0 R" means the fourth body in the
 * list. A peak counts from the previous question about that process, so ask once before the work
 * to be measured and again after it.
 */
#include "kit/web/pdf.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>
#include <zlib.h>

namespace velmora::kit {
namespace {

/// Object 1 is the catalogue.
std::string pdf_of(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::string xref = fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        // The table holds byte offsets, so the size is taken before the object is appended; the
        // first object starts at 9, right after the header.
        xref += fmt::format("{:010} 00000 n \n", pdf.size());
        pdf += fmt::format("{} 0 obj\n{}\nendobj\n", k + 1, objects[k]);
    }
    const auto start = pdf.size();
    return pdf + xref +
           fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n",
                       objects.size() + 1, start);
}

void deflate_piece(z_stream& stream, std::string_view piece, int flush, std::string& deflated) {
    std::string chunk(std::size_t{1} << 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = static_cast<uInt>(piece.size());
    // A full chunk may mean that more output is pending, so the loop goes on until a call leaves
    // room in it and the piece is used up.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        deflate(&stream, flush);
        deflated.append(chunk.data(), chunk.size() - stream.avail_out);
    } while (stream.avail_out == 0 || stream.avail_in > 0);
}

/// The head, then the text repeated to `count` bytes, deflated a megabyte at a time, so that the
/// whole is never held.
std::string deflated_repeats(std::string_view text, std::size_t count, std::string_view head = "") {
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) throw std::runtime_error("deflateInit");
    std::string blanks;
    while (blanks.size() < (std::size_t{1} << 20)) blanks += text;
    std::string deflated;
    deflate_piece(stream, head, Z_NO_FLUSH, deflated);
    for (std::size_t left = count; left > 0;) {
        // For 2.5 MiB of a four-byte text the pieces are 1, 1 and 0.5 MiB. Only the last one
        // carries Z_FINISH, which ends the stream, so `count` must be above zero.
        const auto now = std::min(left, blanks.size());
        left -= now;
        deflate_piece(stream, std::string_view(blanks).substr(0, now),
                      left == 0 ? Z_FINISH : Z_NO_FLUSH, deflated);
    }
    deflateEnd(&stream);
    return deflated;
}

/// One page of these contents, deflated.
std::string page_of_contents(const std::string& contents) {
    return pdf_of({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R >>",
        fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n{}\nendstream", contents.size(),
                    contents),
    });
}

/// Of `/proc/<process>`, which starts counting again from what it holds now.
std::size_t peak_of(const std::string& process) {
    std::size_t peak = 0;
    {
        std::ifstream status("/proc/" + process + "/status");
        for (std::string line; std::getline(status, line);) {
            // The line gives kibibytes, so 2048 becomes 2,097,152 bytes; without such a line the
            // peak stays 0.
            if (line.starts_with("VmHWM:")) peak = std::stoul(line.substr(6)) << 10;
        }
    }
    // Writing 5 sets the peak back to the present resident size, so this must follow the reading.
    std::ofstream("/proc/" + process + "/clear_refs") << "5";
    return peak;
}

}  // namespace

std::string pdf_of_inflating_page(std::size_t inflated_bytes) {
    // Each saves the graphics state and restores it again, which costs more than reading it.
    return page_of_contents(deflated_repeats("q Q ", inflated_bytes));
}

std::string pdf_of_endless_word(std::size_t inflated_bytes) {
    // A text that is never closed, which the reader holds whole until it ends.
    return page_of_contents(deflated_repeats("word", inflated_bytes, "BT ("));
}

std::string pdf_of_inflating_font(std::size_t inflated_bytes) {
    const auto font = deflated_repeats("font", inflated_bytes);
    // The page itself is short and not compressed. The bulk is reached through its font: F1 is
    // object 5, its descriptor 6 and the font file 7.
    const std::string says = "BT /F1 12 Tf 10 50 Td (Inflated) Tj ET";
    return pdf_of({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        fmt::format("<< /Length {} >>\nstream\n{}\nendstream", says.size(), says),
        "<< /Type /Font /Subtype /TrueType /BaseFont /Inflated /FontDescriptor 6 0 R >>",
        "<< /Type /FontDescriptor /FontName /Inflated /Flags 32 /FontBBox [0 0 1000 1000] "
        "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>",
        fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n{}\nendstream", font.size(),
                    font),
    });
}

std::string pdf_saying(const std::vector<std::string>& pages) {
    std::string kids;
    // Pages and contents alternate after the three fixed objects, so two pages are objects 4 and
    // 6, with their contents in 5 and 7.
    for (std::size_t k = 0; k < pages.size(); ++k) kids += fmt::format("{} 0 R ", 4 + 2 * k);
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (std::size_t k = 0; k < pages.size(); ++k) {
        // The text goes in as it stands, so its parentheses must balance, and a backslash starts
        // an escape.
        const auto stream = fmt::format("BT /F1 12 Tf 10 50 Td ({}) Tj ET", pages[k]);
        objects.push_back(fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] "
                                      "/Contents {} 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
                                      5 + 2 * k));
        objects.push_back(
            fmt::format("<< /Length {} >>\nstream\n{}\nendstream", stream.size(), stream));
    }
    return pdf_of(objects);
}

// Each level lists the next one twice. With 3 levels, objects 2, 3 and 4 count 8, 4 and 2 pages,
// and all 8 are the single page in object 5. `levels` must be from 1 to 63, or the references or
// the shift no longer hold.
std::string pdf_of_doubling_pages(int levels) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0; level < levels; ++level) {
        objects.push_back(fmt::format("<< /Type /Pages /Kids [{0} 0 R {0} 0 R] /Count {1} >>",
                                      level + 3, std::uint64_t{1} << (levels - level)));
    }
    objects.push_back(
        fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 9 9] >>", levels + 1));
    return pdf_of(objects);
}

// Sanitizers use memory of their own that counts towards the peak. For 64 MiB held, the result is
// 320 MiB under AddressSanitizer, 256 MiB under ThreadSanitizer and 64 MiB otherwise.
std::size_t peak_while_holding(std::size_t held) {
#if defined(__SANITIZE_ADDRESS__)
    return held + (std::size_t{256} << 20);
#elif defined(__SANITIZE_THREAD__)
    return 4 * held;
#else
    return held;
#endif
}

std::size_t peak_memory_since_last_asked() {
    return peak_of("self");
}

std::size_t peak_memory_since_last_asked(pid_t process) {
    return peak_of(std::to_string(process));
}

}  // namespace velmora::kit
