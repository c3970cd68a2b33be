#include <chrono>
#include <memory>
#include <stdexcept>

#include <curl/curl.h>

#include "http/client.hpp"
#include "support/interrupt.hpp"
#include "support/text.hpp"

namespace velmora::http {
namespace {

using Kind = ClientFailure::Kind;
/// Not `clock::monotonic`: the network takes real time, even under a test's clock.
using RealClock = std::chrono::steady_clock;

constexpr int INTERRUPT_POLL_MS = 50;
constexpr std::size_t LARGEST_KEPT_BODY = 256 << 20;

template <auto release>
struct Releaser {
    void operator()(auto* handle) const { release(handle); }
};

template <class Handle, auto release>
using Owned = std::unique_ptr<Handle, Releaser<release>>;

/// The multi handle owns the open connections, and libcurl cannot share those between threads.
CURLM* connections_of_this_thread() {
    [[maybe_unused]] static const auto initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    thread_local const Owned<CURLM, curl_multi_cleanup> connections(curl_multi_init());
    return connections.get();
}

Kind kind_of(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return Kind::Timeout;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return Kind::Connection;
        default: return Kind::Other;
    }
}

/// libcurl's detailed texts name addresses, ports and byte counts; its general ones do not.
ClientFailure failure_of(CURLcode code) {
    const auto kind = kind_of(code);
    if (kind == Kind::Timeout) return {"Request timed out.", kind};
    const auto* const lead = kind == Kind::Connection ? "Connection error" : "Request failed";
    return {fmt::format("{}: {}", lead, curl_easy_strerror(code)), kind};
}

/// One exchange. libcurl's callbacks only gather, and the caller's code runs from `run`, so that no
/// exception has to cross the C library.
class Transfer {
public:
    explicit Transfer(const ClientRequest& request) : request_(request) {
        if (!connections_ || !easy_) throw std::runtime_error("The HTTP client could not start.");
        configure();
        set_headers();
        curl_multi_add_handle(connections_, easy_.get());
    }
    ~Transfer() { curl_multi_remove_handle(connections_, easy_.get()); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ClientResult run() {
        for (;;) {
            interrupt::throw_if_requested();
            int running = 0;
            if (const auto code = curl_multi_perform(connections_, &running); code != CURLM_OK) {
                return ClientFailure{fmt::format("Request failed: {}", curl_multi_strerror(code))};
            }
            hand_over();
            if (running == 0) return outcome();
            if (RealClock::now() - last_progress_ > request_.timeout) {
                return failure_of(CURLE_OPERATION_TIMEDOUT);
            }
            curl_multi_poll(connections_, nullptr, 0, INTERRUPT_POLL_MS, nullptr);
        }
    }

private:
    template <class Value>
    void set(CURLoption option, Value value) {
        curl_easy_setopt(easy_.get(), option, value);
    }

    void configure() {
        set(CURLOPT_URL, request_.url.c_str());
        set(CURLOPT_PATH_AS_IS, 1L);
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_FOLLOWLOCATION, request_.follow_redirects ? 1L : 0L);
        set(CURLOPT_MAXREDIRS, 10L);
        set(CURLOPT_NOSIGNAL, 1L);
        set(CURLOPT_TCP_KEEPALIVE, 1L);
        set(CURLOPT_ACCEPT_ENCODING, "");
        set(CURLOPT_USERAGENT, "Velmora");
        set(CURLOPT_HEADERFUNCTION, on_header);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, on_body);
        set(CURLOPT_WRITEDATA, this);
        set(CURLOPT_CUSTOMREQUEST, request_.method.c_str());
        if (request_.method == "HEAD") set(CURLOPT_NOBODY, 1L);
        if (request_.method == "POST" || !request_.body.empty()) {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
            set(CURLOPT_POSTFIELDS, request_.body.data());
        }
    }

    void set_headers() {
        // A name without a value switches off what libcurl would add by itself.
        add_header_line("Expect:");
        if (!request_.headers.get("Content-Type")) add_header_line("Content-Type:");
        for (const auto& [name, value] : request_.headers) add_header_line(name + ": " + value);
        set(CURLOPT_HTTPHEADER, header_lines_.get());
    }

    void add_header_line(const std::string& line) {
        header_lines_.reset(curl_slist_append(header_lines_.release(), line.c_str()));
    }

    static std::size_t on_header(char* bytes, std::size_t, std::size_t count, void* transfer) {
        auto& self = *static_cast<Transfer*>(transfer);
        const auto line = text::repair_utf8({bytes, count});
        if (line.starts_with("HTTP/")) {
            self.response_.headers = {};
        } else if (text::contains(line, ":")) {
            self.response_.headers.add(text::before(line, ":"), text::trim(text::after(line, ":")));
        }
        self.last_progress_ = RealClock::now();
        return count;
    }

    static std::size_t on_body(char* bytes, std::size_t, std::size_t count, void* transfer) {
        auto& self = *static_cast<Transfer*>(transfer);
        if (self.response_.body.size() > LARGEST_KEPT_BODY) return CURL_WRITEFUNC_ERROR;
        self.response_.body.append(bytes, count);
        self.last_progress_ = RealClock::now();
        return count;
    }

    int status() const {
        long status = 0;
        curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
        return static_cast<int>(status);
    }

    void hand_over() {
        if (!request_.on_chunk || response_.body.empty() || status() / 100 != 2) return;
        request_.on_chunk(std::exchange(response_.body, {}));
        last_progress_ = RealClock::now();
    }

    ClientResult outcome() {
        int queued = 0;
        const auto* const done = curl_multi_info_read(connections_, &queued);
        const auto code = done ? done->data.result : CURLE_FAILED_INIT;
        if (code != CURLE_OK) return failure_of(code);
        response_.status = status();
        return std::move(response_);
    }

    const ClientRequest& request_;
    CURLM* connections_ = connections_of_this_thread();
    Owned<curl_slist, curl_slist_free_all> header_lines_;
    Owned<CURL, curl_easy_cleanup> easy_{curl_easy_init()};
    ClientResponse response_;
    RealClock::time_point last_progress_ = RealClock::now();
};

class CurlTransport final : public Transport {
public:
    ClientResult perform(const ClientRequest& request) override { return Transfer(request).run(); }
};

}  // namespace

Transport& network_transport() {
    static CurlTransport transport;
    return transport;
}

}  // namespace velmora::http
