#pragma once
// HTTP GET (and a small POST) on libcurl's multi interface. Requests never block: the frame loop calls
// Http::Pump() once per frame on the main thread, which moves every transfer along and
// completes the finished ones. No threads of our own. HTTPS verifies certificates and host
// names as usual; only http and https URLs are accepted (also after a redirect).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {

struct HttpOptions {
    // Whole-transfer limit in wall-clock milliseconds; 0 = none.
    long timeoutMs = 0;
    // The transfer fails when nothing arrives for this long, connecting included (rounded up
    // to whole seconds once connected); 0 = never.
    long stallMs = 0;
    // Body bytes taken per frame before the transfer pauses until the next pump, so that a
    // fast link never makes one frame long; 0 = no limit.
    std::size_t frameBudgetBytes = 256 * 1024;
    // A body announced or received larger than this fails the transfer with a network error
    // (kept in memory or handed to a sink alike); 0 = no limit.
    std::size_t maxBodyBytes = 64 << 20;
    // A GET that stops as soon as the final status and headers are in: the request is done
    // with that status and an empty body, and the body is never fetched.
    bool statusOnly = false;
};

// What kind of network error ended a transfer, for a message a player can act on.
enum class HttpFailure { None, Unreachable, TimedOut, CutOff, TooLarge, TooManyRedirects, Aborted, Other };

class HttpRequest {
public:
    // Creates a request; nothing is sent until Send().
    static std::shared_ptr<HttpRequest> Get(std::string url, HttpOptions options = {});
    // A POST of body with these header lines ("Content-Type: application/json"); not
    // redirected, so the body is never sent anywhere else.
    static std::shared_ptr<HttpRequest> Post(std::string url, std::string body, std::vector<std::string> headers,
                                             HttpOptions options = {});
    // Disposing a request that is still running cancels it.
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Body bytes go to sink instead of body() (before Send). A sink that returns false stops
    // the transfer with a network error.
    void SetBodySink(std::function<bool(std::string_view bytes)> sink) { sink_ = std::move(sink); }
    // Starts the transfer (once; later calls do nothing).
    void Send();
    // Cancels a running transfer; the request becomes done with a network error "aborted".
    void Abort();

    const std::string& url() const { return url_; }
    bool sent() const { return sent_; }
    bool isDone() const { return done_; }
    // No complete response: unreachable, refused, timed out, cut off, aborted.
    bool isNetworkError() const { return done_ && !error_.empty(); }
    const std::string& error() const { return error_; }
    HttpFailure failure() const { return failure_; }
    // 0 until a status line has arrived.
    long responseCode() const { return status_; }
    const std::string& body() const { return body_; }
    std::string TakeBody() { return std::move(body_); }
    std::uint64_t downloadedBytes() const { return received_; }
    // 0..1; 0 while the size is unknown, 1 once done.
    float downloadProgress() const;

private:
    friend class Http;
    HttpRequest(std::string url, HttpOptions options);
    void Finish(int curlCode);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* self);

    std::string url_;
    HttpOptions options_;
    bool post_ = false;
    std::string postBody_;
    std::vector<std::string> headers_;
    void* headerList_ = nullptr;  // curl_slist*
    void* easy_ = nullptr;        // CURL*
    char errbuf_[256] = {};
    bool sent_ = false, done_ = false, paused_ = false;
    bool stoppedAtStatus_ = false, redirectAhead_ = false, tooLarge_ = false;
    std::size_t frameBytes_ = 0;
    long status_ = 0;
    std::string error_;
    HttpFailure failure_ = HttpFailure::None;
    std::string body_;
    std::uint64_t received_ = 0;
    std::function<bool(std::string_view)> sink_;
};

class Http {
public:
    // Advances every running transfer and completes the finished ones. Once per frame.
    static void Pump();
    // Waits up to ms for network activity (tests and tools that drive frames in a tight loop).
    static void Wait(int ms);
    static std::size_t running();
    // Cancels everything (the in-process reset).
    static void Reset();

private:
    friend class HttpRequest;
    static void Add(HttpRequest* r);
    static void Remove(HttpRequest* r);
};

}  // namespace eng::net
