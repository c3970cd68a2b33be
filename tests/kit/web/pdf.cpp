#include "kit/web/pdf.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace velmora::kit {
namespace {

/// Object 1 is the catalogue.
std::string pdf_of(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.4\n";
    std::string xref = fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (std::size_t k = 0; k < objects.size(); ++k) {
        xref += fmt::format("{:010} 00000 n \n", pdf.size());
        pdf += fmt::format("{} 0 obj\n{}\nendobj\n", k + 1, objects[k]);
    }
    const auto start = pdf.size();
    return pdf + xref +
           fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n",
                       objects.size() + 1, start);
}

}  // namespace

std::string pdf_saying(const std::vector<std::string>& pages) {
    std::string kids;
    for (std::size_t k = 0; k < pages.size(); ++k) kids += fmt::format("{} 0 R ", 4 + 2 * k);
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const auto stream = fmt::format("BT /F1 12 Tf 10 50 Td ({}) Tj ET", pages[k]);
        objects.push_back(fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] "
                                      "/Contents {} 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
                                      5 + 2 * k));
        objects.push_back(
            fmt::format("<< /Length {} >>\nstream\n{}\nendstream", stream.size(), stream));
    }
    return pdf_of(objects);
}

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

}  // namespace velmora::kit
