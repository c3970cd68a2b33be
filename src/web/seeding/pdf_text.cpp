#include "web/seeding/pdf_text.hpp"

#include <memory>

#include <mupdf/fitz.h>

#include "support/console.hpp"

namespace velmora::web::seeding {
namespace {

void to_console(void*, const char* message) {
    console::line("[PDF]: {}", message);
}

struct ContextDrop {
    void operator()(fz_context* context) const { fz_drop_context(context); }
};
using Context = std::unique_ptr<fz_context, ContextDrop>;

/// Only plain C between the library's try and catch, which unwind by longjmp: the text is left in
/// `out`, which the caller drops. False when anything failed.
bool extract(fz_context* context, std::string_view bytes, std::size_t enough, fz_buffer** out) {
    fz_buffer* data = nullptr;
    fz_stream* stream = nullptr;
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_stext_page* text = nullptr;
    fz_buffer* page_text = nullptr;
    bool read = true;
    fz_var(data);
    fz_var(stream);
    fz_var(document);
    fz_var(page);
    fz_var(text);
    fz_var(page_text);
    fz_try(context) {
        data = fz_new_buffer_from_copied_data(
            context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        stream = fz_open_buffer(context, data);
        document = fz_open_document_with_stream(context, "application/pdf", stream);
        *out = fz_new_buffer(context, bytes.size() / 4 + 64);
        const int pages = fz_count_pages(context, document);
        for (int number = 0; number < pages && fz_buffer_storage(context, *out, nullptr) < enough;
             ++number) {
            page = fz_load_page(context, document, number);
            text = fz_new_stext_page_from_page(context, page, nullptr);
            page_text = fz_new_buffer_from_stext_page(context, text);
            if (number > 0) fz_append_byte(context, *out, '\n');
            fz_append_buffer(context, *out, page_text);
            fz_drop_buffer(context, page_text);
            page_text = nullptr;
            fz_drop_stext_page(context, text);
            text = nullptr;
            fz_drop_page(context, page);
            page = nullptr;
        }
    }
    fz_always(context) {
        fz_drop_buffer(context, page_text);
        fz_drop_stext_page(context, text);
        fz_drop_page(context, page);
        fz_drop_document(context, document);
        fz_drop_stream(context, stream);
        fz_drop_buffer(context, data);
    }
    fz_catch(context) {
        read = false;
    }
    return read;
}

}  // namespace

std::optional<std::string> pdf_text(std::string_view bytes, std::size_t enough) {
    const Context context(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
    if (!context) return std::nullopt;
    fz_set_warning_callback(context.get(), to_console, nullptr);
    fz_set_error_callback(context.get(), to_console, nullptr);
    fz_register_document_handlers(context.get());
    fz_buffer* out = nullptr;
    const bool read = extract(context.get(), bytes, enough, &out);
    std::optional<std::string> text;
    if (read && out) {
        unsigned char* storage = nullptr;
        const auto length = fz_buffer_storage(context.get(), out, &storage);
        text.emplace(reinterpret_cast<const char*>(storage), length);
    }
    fz_drop_buffer(context.get(), out);
    return text;
}

}  // namespace velmora::web::seeding
