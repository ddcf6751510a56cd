#pragma once
// The song server stand-in. Serves files under a root directory by signed URL
//   /<T>/<H>/<path under the root>
// where T is a 12-digit local time stamp YYYYMMDDHHMM and H = MD5(key + T + "/" + path). A URL
// is valid until T plus the validity window (so a stamp in the future is valid). A wrong or
// expired signature, or a path that would leave the root, answers 403; a missing file 404.
// Also answers the time service at /time. One request per connection. Requests are collected
// by one intake thread within a time limit and answered by a fixed pool of workers, so
// clients that send slowly or not at all cannot keep others waiting (http_front.h).
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace songserver {

// Limits of the connection intake.
struct IntakeLimits {
    int requestMs = 5000;                  // head and body must arrive within this from the connect (else 408)
    std::size_t maxHeadBytes = 16 * 1024;  // beyond: 431
    std::size_t maxBodyBytes = 64 * 1024;  // beyond: 413
    int workers = 8;
    std::size_t maxQueued = 256;   // complete requests waiting for a worker; beyond: 503
    std::size_t maxPending = 512;  // connections still sending; beyond: the oldest is dropped
    int writeStallMs = 15000;      // a client that takes no bytes of its answer for this long is dropped
    // HTTP/1.1 connections stay open after an answer for the next request: this long idle at
    // most, and for this many requests (the last answer says Connection: close).
    int keepAliveMs = 5000;
    int maxRequestsPerConnection = 100;
};

// How far the bytes received so far make a request.
struct RequestExtent {
    enum State { Incomplete, Complete, Refused } state = Incomplete;
    std::size_t bytes = 0;  // Complete: head and body
    int status = 0;         // Refused: the status to answer with
};
// Finds the end of the head (a blank line) and the body its Content-Length announces. A body
// in chunks is refused (411): nothing this server serves takes one.
RequestExtent ScanRequest(std::string_view received, const IntakeLimits& limits);

// What a Range header asks of a file of `size` bytes: one satisfiable range (first..last,
// inclusive), one that is not (416), or nothing to honour (no header, not a byte range, or
// several ranges: the whole file is sent).
struct ByteRange {
    enum Kind { Whole, Single, Unsatisfiable } kind = Whole;
    std::size_t first = 0, last = 0;
};
ByteRange AskedRange(std::string_view header, std::size_t size);

// Faults to inject, for tests.
struct Faults {
    int delayMs = 0;        // wait before answering
    int status = 0;         // answer with this status and a short text body instead
    bool truncate = false;  // announce the full length, send half, close
    bool drop = false;      // no length (chunked), send half, close
    bool unframed = false;  // no length and no chunks (the body ends where the connection
                            // closes, as in HTTP/1.0): send half, close
    bool stall = false;     // announce the full length, send half, then send nothing more
    // Answer 200 with this body instead of the file, and this Content-Encoding when not empty.
    std::optional<std::string> body;
    std::string contentEncoding;
};

// An answer of an extra route.
struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};
// An extra GET route: the request's query parameters in, the answer out (called on a worker).
using Route = std::function<Reply(const std::multimap<std::string, std::string>& query)>;

struct Options {
    std::filesystem::path root;
    std::string key;
    std::string host = "127.0.0.1";
    int port = 0;  // 0: a free port
    int validityMinutes = 30;
    Faults files;  // applied to signed file requests
    Faults time;   // applied to /time (delay and status)
    // Each request is also handed here (the executable prints them).
    std::function<void(const std::string& line)> logSink;
    IntakeLimits limits;
    // More GET routes by exact path (e.g. "/config"), answered before any file.
    std::map<std::string, Route> routes;
    // Handlers of any method put on the server itself, matched before the files (the
    // analytics collector's POST /events and its dashboard).
    std::function<void(httplib::Server&)> serverRoutes;
};

struct LogEntry {
    std::string method, path;
    int status = 0;
    std::uint64_t bytes = 0;
    std::string Line() const;  // "GET /path 200 1234"
};

class SongServer {
public:
    explicit SongServer(Options options);
    ~SongServer();
    SongServer(const SongServer&) = delete;
    SongServer& operator=(const SongServer&) = delete;

    // Binds and starts serving; false with a reason.
    bool Start(std::string* error);
    void Stop();
    int port() const { return port_; }
    std::string baseUrl() const;  // "http://host:port/"
    std::string timeUrl() const;  // baseUrl() + "time"

    void SetFileFaults(const Faults& f);
    void SetTimeFaults(const Faults& f);
    // The latest requests (at most kLogKept), oldest first.
    std::vector<LogEntry> log() const;
    static constexpr std::size_t kLogKept = 10000;
    // Requests whose path ends with suffix.
    std::size_t CountRequests(std::string_view method, std::string_view suffix) const;

    // The verdict for a decoded request path at a given time: 200 (file set), 403 or 404.
    int Check(std::string_view path, std::time_t now, std::filesystem::path* file) const;
    // The answer a client sending these bytes would get (no sockets; works without Start).
    std::string Answer(std::string_view request);
    // Connections closed unanswered (too slow, too large, malformed, over a limit).
    std::uint64_t dropped() const;

private:
    void Routes();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Options options_;
    int port_ = 0;
};

}  // namespace songserver
