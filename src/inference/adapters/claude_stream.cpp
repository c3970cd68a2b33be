/*
 * Puts a streamed reply together again, so that the rest of the adapter sees one whole message.
 * stream_message passes chunks to an event reader and the resulting events to a MessageBuilder,
 * which picks a step by the event's name. The opening event gives the frame, later ones add
 * blocks, lengthen them and update the usage. finish() joins the parts, but only after the closing
 * event. Whatever goes wrong on the way is reported through the endpoint.
 */
#include "inference/adapters/claude_stream.hpp"

#include <array>

#include "http/event_stream.hpp"
#include "inference/tool_loop.hpp"
#include "support/lists.hpp"

namespace velmora::inference {
namespace {

using json::field;

/// A delta of one of these kinds extends the block's text of the same name.
constexpr std::array<std::string_view, 3> GROWING_TEXTS{"text", "thinking", "signature"};

// Merges one level deep, and a null leaves the old value. Laying {"output_tokens": 90} over
// {"input_tokens": 25, "output_tokens": 1} keeps the 25 and replaces the 1.
void overlay(Json& target, json::Field changes) {
    if (!changes.value().is_object()) return;
    if (!target.is_object()) target = Json::object();
    for (const auto& [key, value] : changes.value().items()) {
        if (!value.is_null()) target[key] = value;
    }
}

// A field the block did not have yet is null here and starts as empty text.
void extend(Json& text, std::string_view more) {
    if (!text.is_string()) text = "";
    text.get_ref<std::string&>() += more;
}

class MessageBuilder {
public:
    explicit MessageBuilder(const Endpoint& endpoint) : endpoint_(endpoint) {}

    /// Pings, and kinds of event that are added to the API later, are passed over.
    void take(const http::ServerEvent& event) {
        struct Step {
            std::string_view event;
            void (MessageBuilder::*run)(const Json&);
        };
        static constexpr std::array<Step, 6> STEPS{{
            {"message_start", &MessageBuilder::start},
            {"content_block_start", &MessageBuilder::start_block},
            {"content_block_delta", &MessageBuilder::extend_block},
            {"message_delta", &MessageBuilder::update},
            {"message_stop", &MessageBuilder::stop},
            {"error", &MessageBuilder::fail},
        }};
        // Data is parsed only for a known event, so an unknown kind cannot fail the reply.
        if (const auto* step = lists::find(STEPS, event.name, &Step::event)) {
            (this->*step->run)(parse_reply(event.data));
        }
    }

    // Moves the parts out of the builder, hence only for one that is no longer needed.
    Json finish() && {
        // Otherwise a connection that closed early would pass off half a reply as a whole one.
        if (!stopped_) endpoint_.fail("Claude's reply was broken off before its end.");
        auto content = Json::array();
        for (auto& [block, input] : blocks_) {
            // Without any pieces, the input that came with the block's start stands, as for a tool
            // called without arguments.
            if (!input.empty()) block["input"] = parse_arguments(input);
            content.push_back(std::move(block));
        }
        message_["content"] = std::move(content);
        return std::move(message_);
    }

private:
    // The pieces are gathered as text because one alone, such as {"ci, is not valid JSON; finish()
    // parses them once they are complete.
    struct Block {
        Json fields;
        /// A tool's arguments, as JSON text.
        std::string input;
    };

    void require(bool holds) const {
        if (!holds) endpoint_.fail("Claude's reply is malformed.");
    }

    void start(const Json& data) { overlay(message_, field(data, "message")); }

    void start_block(const Json& data) {
        const auto& block = field(data, "content_block").value();
        require(block.is_object());
        // Blocks are stored in order of arrival, and later deltas find them by that position.
        blocks_.push_back({.fields = block});
    }

    void extend_block(const Json& data) {
        // A missing index becomes -1, and so fails the check like one beyond the last block.
        const auto index = field(data, "index").integer().value_or(-1);
        require(index >= 0 && index < std::ssize(blocks_));
        auto& block = blocks_[static_cast<std::size_t>(index)];
        const auto delta = field(data, "delta");
        block.input += delta["partial_json"].text_or();
        for (const auto key : GROWING_TEXTS) {
            if (const auto more = delta[key].text()) extend(block.fields[std::string(key)], *more);
        }
    }

    void update(const Json& data) {
        overlay(message_, field(data, "delta"));
        // Counts replace the earlier ones and are not added, as the API reports them as running
        // totals.
        overlay(message_["usage"], field(data, "usage"));
    }

    void stop(const Json&) {
        require(message_.is_object());
        stopped_ = true;
    }

    void fail(const Json& data) {
        const auto error = field(data, "error");
        endpoint_.fail(fmt::format("Claude's reply ended in an error ({}): {}",
                                   error["type"].text_or("unspecified"),
                                   error["message"].text_or()));
    }

    const Endpoint& endpoint_;
    Json message_;
    std::vector<Block> blocks_;
    bool stopped_ = false;
};

}  // namespace

Json stream_message(const Endpoint& endpoint, const Json& body, const http::RetryPolicy& retries) {
    http::EventReader events;
    // Lives through the whole request, as does the reader, because a message spreads over many
    // chunks.
    MessageBuilder message(endpoint);
    auto request = endpoint.request(body);
    request.on_chunk = [&](std::string_view chunk) {
        for (const auto& event : events.feed(chunk)) message.take(event);
    };
    // Checked before finish(), so that a failed transfer is reported with its own reason, not as a
    // reply broken off.
    if (const auto sent = http::send(request, retries); !sent) endpoint.fail(sent.error().message);
    return std::move(message).finish();
}

}  // namespace velmora::inference
