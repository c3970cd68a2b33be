/*
 * Extracts the text of a PDF held in memory with MuPDF, within limits on text, pages, time and
 * memory. Each `pdf_text` call makes its own library context, whose allocations go through a
 * `PdfMemory`, and feeds the bytes in through a `Source` that watches the deadline. `extract`
 * contains the library's errors and reports an outcome; `limit_that_stopped` then combines it with
 * the marks left in the source and the memory. Text gathered before a limit struck is returned
 * along with that limit.
 */
#include "web/seeding/pdf_text.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <mupdf/fitz.h>

#include "support/console.hpp"
#include "web/seeding/pdf_memory.hpp"

namespace velmora::web::seeding {
namespace {

void to_console(void*, const char* message) {
    console::line("[PDF]: {}", message);
}

struct ContextDrop {
    void operator()(fz_context* context) const { fz_drop_context(context); }
};
using Context = std::unique_ptr<fz_context, ContextDrop>;

using Clock = std::chrono::steady_clock;

/// The bytes, handed to the library a little at a time, so that each refill can see whether the
/// time is up: inflating one stream that never ends goes on refilling.
struct Source {
    std::string_view bytes;
    Clock::time_point deadline = Clock::time_point::max();
    std::size_t next = 0;
    bool timed_out = false;

    // Once up, it stays up, so that `limit_that_stopped` can still tell after the reading has
    // ended.
    bool time_is_up() {
        timed_out = timed_out || Clock::now() >= deadline;
        return timed_out;
    }
};

constexpr std::size_t CHUNK = 4096;

// The cast is there because the stream's pointers are not const; the code here only reads through
// them.
unsigned char* at(const Source& source, std::size_t offset) {
    return reinterpret_cast<unsigned char*>(const_cast<char*>(source.bytes.data())) + offset;
}

// Points the stream at the next window of the bytes without copying, and returns its first byte,
// already stepped past. For 5000 bytes the windows are 4096 and 904 long; the third call finds
// none left and returns EOF.
int next_chunk(fz_context* context, fz_stream* stream, std::size_t) {
    auto& source = *static_cast<Source*>(stream->state);
    // Jumps to the catch in `extract`, which sees an ordinary error; `timed_out` is what tells it
    // from a damaged file.
    if (source.time_is_up()) fz_throw(context, FZ_ERROR_GENERIC, "the time for reading is up");
    const auto length = std::min(CHUNK, source.bytes.size() - source.next);
    stream->rp = at(source, source.next);
    stream->wp = stream->rp + length;
    source.next += length;
    // The library takes `pos` as the offset of the window's end, not of the next byte to read.
    stream->pos = static_cast<std::int64_t>(source.next);
    return length == 0 ? EOF : *stream->rp++;
}

/// The library turns a seek from the current place into one from the start.
void seek_to(fz_context*, fz_stream* stream, std::int64_t offset, int whence) {
    auto& source = *static_cast<Source*>(stream->state);
    const auto size = static_cast<std::int64_t>(source.bytes.size());
    // Clamped so that `next` never passes the size; otherwise the subtraction in `next_chunk`
    // would wrap.
    const auto target =
        std::clamp(whence == SEEK_END ? size + offset : offset, std::int64_t{0}, size);
    source.next = static_cast<std::size_t>(target);
    // Leaves the window empty, so that the next read refills from the new place.
    stream->rp = stream->wp = at(source, source.next);
    stream->pos = target;
}

/// The source outlives the stream.
void keep_source(fz_context*, void*) {}

enum class Outcome { Read, Unreadable, OutOfTime, OutOfMemory };

/// Only plain C between the library's try and catch, which unwind by longjmp: the text is left in
/// `out`, which the caller drops.
Outcome extract(fz_context* context, Source& source, std::size_t enough, int pages_at_most,
                fz_buffer** out) {
    fz_stream* stream = nullptr;
    fz_document* document = nullptr;
    fz_page* page = nullptr;
    fz_stext_page* text = nullptr;
    fz_buffer* page_text = nullptr;
    Outcome outcome = Outcome::Read;
    // Keeps the pointers out of registers: they change inside the try, and after a longjmp the
    // cleanup could otherwise see old values.
    fz_var(stream);
    fz_var(document);
    fz_var(page);
    fz_var(text);
    fz_var(page_text);
    fz_try(context) {
        *out = fz_new_buffer(context, source.bytes.size() / 4 + 64);
        stream = fz_new_stream(context, &source, next_chunk, keep_source);
        stream->seek = seek_to;
        document = fz_open_document_with_stream(context, "application/pdf", stream);
        const int pages = std::min(fz_count_pages(context, document), pages_at_most);
        // Checked between pages, so the text can pass `enough` by part of a page. The page count
        // is tested first, so a document read to its last page does not look at the clock again
        // here.
        for (int number = 0; number < pages && fz_buffer_storage(context, *out, nullptr) < enough &&
                             !source.time_is_up();
             ++number) {
            page = fz_load_page(context, document, number);
            text = fz_new_stext_page_from_page(context, page, nullptr);
            page_text = fz_new_buffer_from_stext_page(context, text);
            if (number > 0) fz_append_byte(context, *out, '\n');
            fz_append_buffer(context, *out, page_text);
            fz_drop_buffer(context, page_text);
            // Cleared after each drop, as are the other two below, or `fz_always` would drop them
            // a second time.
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
    }
    fz_catch(context) {
        outcome =
            fz_caught(context) == FZ_ERROR_MEMORY ? Outcome::OutOfMemory : Outcome::Unreadable;
    }
    return outcome;
}

std::string text_of(fz_context* context, fz_buffer* out) {
    // Still null when the buffer itself could not be allocated.
    if (!out) return "";
    unsigned char* storage = nullptr;
    const auto length = fz_buffer_storage(context, out, &storage);
    return {reinterpret_cast<const char*>(storage), length};
}

/// A refusal that the library recovered from, by letting go of what it kept, stopped nothing.
std::optional<PdfLimit> limit_that_stopped(Outcome outcome, const Source& source,
                                           const PdfMemory& memory) {
    // Comes first because running out of time can show up as `Unreadable`, or as `Read` when the
    // loop stopped between pages.
    if (source.timed_out) return PdfLimit::Time;
    if (outcome == Outcome::OutOfMemory || (outcome == Outcome::Unreadable && memory.refused()))
        return PdfLimit::Memory;
    return std::nullopt;
}

}  // namespace

std::optional<PdfText> pdf_text(std::string_view bytes, std::size_t enough,
                                const PdfBudget& budget) {
    // Must be declared before the context: locals go in reverse order, and dropping the context
    // still frees through this.
    PdfMemory memory(budget.memory.value_or(SIZE_MAX));
    const auto allocator = memory.allocator();
    const Context context(fz_new_context(&allocator, nullptr, FZ_STORE_DEFAULT));
    if (!context && memory.refused()) return PdfText{.stopped_by = PdfLimit::Memory};
    if (!context) return std::nullopt;
    fz_set_warning_callback(context.get(), to_console, nullptr);
    fz_set_error_callback(context.get(), to_console, nullptr);
    fz_register_document_handlers(context.get());
    Source source{.bytes = bytes, .deadline = budget.deadline.value_or(Clock::time_point::max())};
    fz_buffer* out = nullptr;
    const auto outcome =
        extract(context.get(), source, enough, budget.pages.value_or(INT_MAX), &out);
    const auto limit = limit_that_stopped(outcome, source, memory);
    std::optional<PdfText> read;
    // Without a limit to blame, an unreadable file gives nothing, and any text gathered from it is
    // discarded.
    if (limit || outcome == Outcome::Read) {
        read.emplace(PdfText{.text = text_of(context.get(), out), .stopped_by = limit});
    }
    // Needs the context, so it must come before the return destroys it.
    fz_drop_buffer(context.get(), out);
    return read;
}

}  // namespace velmora::web::seeding
