/*
 * Matches each request against handlers that Routes registers once, in the constructor, then logs
 * it and leaves the sending to HttpFront. A file request passes through Check, then a copy of the
 * current faults, then Impl::Read, and ends in a content provider that hands out slices of the
 * bytes in memory. Handlers run on several workers at once, so what they share sits in Impl behind
 * two mutexes. Start binds before it runs the workers, and Stop wakes delayed handlers before it
 * stops the front.
 */
#include "libs/songserver/song_server.h"

#include <httplib.h>

#include "libs/songserver/http_front.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/net/md5.h"
#include "engine/storage.h"

namespace songserver {

namespace fs = std::filesystem;

namespace {

// What the handler of the current request plans to send; the logger runs on the same thread.
thread_local std::uint64_t tPlannedBytes = 0;

// Bytes handed to the socket per write of a file answer.
constexpr std::size_t kChunkBytes = 512 * 1024;

// True for empty text as well, so ParseStamp tests the length first.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Uppercase digits fail, because Check compares the hash as text. Empty text passes, so Check
// tests for 32 characters first.
bool LowerHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Seconds since 1970 of a YYYYMMDDHHMM local stamp; -1 when it is not one.
std::time_t ParseStamp(std::string_view t) {
    // With exactly twelve digits the stoi calls below cannot throw, nor meet a sign or a blank.
    if (t.size() != 12 || !AllDigits(t)) return -1;
    auto num = [&](std::size_t at, std::size_t n) { return std::stoi(std::string(t.substr(at, n))); };
    std::tm tm{};
    // tm counts years from 1900 and months from 0: 202403051430 gives tm_year 124 and tm_mon 2.
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(4, 2) - 1;
    tm.tm_mday = num(6, 2);
    tm.tm_hour = num(8, 2);
    tm.tm_min = num(10, 2);
    // Lets mktime work out whether daylight saving time applies at that local time.
    tm.tm_isdst = -1;
    // mktime would carry such values over instead of failing: month 13 would become January of the
    // next year. Hour and minute need no lower bound, since digits alone cannot give a negative
    // number.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59)
        return -1;
    return std::mktime(&tm);
}

// Keeps empty parts, so Check can refuse them: "/a//b" gives "", "a", "", "b". The parts are views
// into path, valid only while its characters live, and Check computes an offset from their
// addresses.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The bound includes path.size() so that a trailing slash yields a last empty part: for "a/"
    // the second round starts at 2, the size. An empty path gives one empty part.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// A segment that could step out of the root or name something other than a plain file.
bool UnsafeSegment(std::string_view s) {
    // A backslash separates directories on Windows, and a NUL would end the name early in system
    // calls that take C strings.
    return s.empty() || s == "." || s == ".." || s.find('\\') != std::string_view::npos ||
           s.find('\0') != std::string_view::npos;
}

}  // namespace

// Text that does not parse comes back as Whole, while a well-formed range that cannot be met comes
// back as Unsatisfiable. For 1000 bytes, "bytes=0-99" gives 0..99, "bytes=900-" and "bytes=-100"
// both give 900..999, and "bytes=1000-" is unsatisfiable.
ByteRange AskedRange(std::string_view h, std::size_t size) {
    ByteRange whole;
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    h = trim(h);
    if (!h.starts_with("bytes=")) return whole;
    h.remove_prefix(6);
    if (h.find(',') != std::string_view::npos) return whole;
    h = trim(h);
    const std::size_t dash = h.find('-');
    if (dash == std::string_view::npos) return whole;
    auto number = [](std::string_view s, std::uint64_t& out) {
        // Nineteen digits reach at most 9999999999999999999, which still fits in 64 bits, so the
        // sum below cannot overflow.
        if (s.empty() || s.size() > 19) return false;
        out = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return true;
    };
    const std::string_view a = trim(h.substr(0, dash)), b = trim(h.substr(dash + 1));
    std::uint64_t first = 0, last = 0;
    ByteRange r;
    if (a.empty()) {  // the last b bytes
        if (!number(b, last)) return whole;
        // An empty file has no last byte, and size - 1 below would wrap around.
        if (last == 0 || size == 0) return {ByteRange::Unsatisfiable};
        // A suffix longer than the file means all of it: with 1000 bytes, "-200" starts at 800 and
        // "-5000" at 0.
        r.first = size - static_cast<std::size_t>(std::min<std::uint64_t>(last, size));
        r.last = size - 1;
    } else {
        if (!number(a, first)) return whole;
        if (!b.empty() && !number(b, last)) return whole;
        if (!b.empty() && last < first) return {ByteRange::Unsatisfiable};
        // Also catches every range on an empty file, so size - 1 below cannot wrap.
        if (first >= size) return {ByteRange::Unsatisfiable};
        r.first = static_cast<std::size_t>(first);
        // An end past the file is cut back, not refused: "900-5000" of 1000 bytes gives 900..999.
        r.last = b.empty() ? size - 1 : static_cast<std::size_t>(std::min<std::uint64_t>(last, size - 1));
    }
    r.kind = ByteRange::Single;
    return r;
}

std::string LogEntry::Line() const {
    return method + " " + path + " " + std::to_string(status) + " " + std::to_string(bytes);
}

// mu guards stopping, both fault sets and the log; cacheMu guards cache and cachedBytes. No code
// here holds both at once, so keep it that way or fix an order for them.
struct SongServer::Impl {
    explicit Impl(const IntakeLimits& limits) : http(limits) {}
    HttpFront http;
    mutable std::mutex mu;
    std::condition_variable cv;
    bool stopping = false;
    Faults files, time;
    std::deque<LogEntry> log;  // the latest kLogKept requests

    // Waits ms unless the server stops first.
    void Delay(int ms) {
        if (ms <= 0) return;
        std::unique_lock lock(mu);
        // The lock is released during the wait, so other requests go on. The predicate is tested
        // before waiting too, so a delay that begins after Stop returns at once.
        cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }
    // Hands out a copy, so one request sees the same faults to its end even if SetFileFaults runs
    // meanwhile.
    Faults FileFaults() const {
        std::lock_guard lock(mu);
        return files;
    }
    Faults TimeFaults() const {
        std::lock_guard lock(mu);
        return time;
    }

    // Files as last read, by path, while their size and time stay the same: a song asked for
    // again is not read again. At most kCacheBytes in all; the cache empties when full.
    struct Cached {
        fs::file_time_type mtime;
        std::uintmax_t size = 0;
        // Shared, so an answer still being sent keeps its bytes when the cache is emptied or the
        // entry replaced.
        std::shared_ptr<const std::string> bytes;
    };
    static constexpr std::uintmax_t kCacheBytes = 256u << 20;
    std::mutex cacheMu;
    std::unordered_map<std::string, Cached> cache;
    // The sum of size over the entries in cache; the two must change together under cacheMu.
    std::uintmax_t cachedBytes = 0;

    // Never returns null: a file that cannot be read gives an empty string. The disk is read
    // without the lock, so two requests for a new file may both read it, and the later one
    // replaces the entry.
    std::shared_ptr<const std::string> Read(const fs::path& file) {
        std::error_code ec;
        const auto mtime = fs::last_write_time(file, ec);
        // file_size is skipped after a failure because its success would clear ec and hide the
        // first error.
        const auto size = ec ? 0 : fs::file_size(file, ec);
        if (!ec) {
            std::lock_guard lock(cacheMu);
            auto it = cache.find(file.string());
            if (it != cache.end() && it->second.mtime == mtime && it->second.size == size) return it->second.bytes;
        }
        auto bytes = std::make_shared<const std::string>(eng::ReadFile(file).value_or(std::string()));
        // A length other than the one just looked up means the file changed in between, so it is
        // not kept. The quarter, 64 MiB, stops one large file from taking most of the cache.
        if (!ec && bytes->size() == size && size <= kCacheBytes / 4) {
            std::lock_guard lock(cacheMu);
            // With 250 MiB held, a file of 10 MiB would make 260, so everything goes and 10
            // remain. This must come before slot is taken, as clear() would leave that reference
            // dangling.
            if (cachedBytes + size > kCacheBytes) {
                cache.clear();
                cachedBytes = 0;
            }
            auto& slot = cache[file.string()];
            // A new slot has no bytes and subtracts nothing; a replaced one gives back its old
            // size first. With 100 MiB held, a file that grew from 4 to 5 leaves 101.
            cachedBytes = cachedBytes - (slot.bytes ? slot.size : 0) + size;
            slot = {mtime, size, bytes};
        }
        return bytes;
    }
};

// impl_ is declared before options_, so it is initialised first and reads options.limits before
// the move. Routes comes last because it reads options_.
SongServer::SongServer(Options options) : impl_(std::make_unique<Impl>(options.limits)), options_(std::move(options)) {
    // These copies are the live faults; options_ keeps the starting values and is not consulted
    // for them again.
    impl_->files = options_.files;
    impl_->time = options_.time;
    Routes();
}

// The handlers use this object and impl_, so serving is stopped before the members are destroyed.
SongServer::~SongServer() { Stop(); }

// The port is 0 until Start succeeds, so the address is usable only after that.
std::string SongServer::baseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_) + "/"; }
std::string SongServer::timeUrl() const { return baseUrl() + "time"; }

// Affects requests that have not yet taken their copy; a request already waiting in Delay keeps
// the old faults.
void SongServer::SetFileFaults(const Faults& f) {
    std::lock_guard lock(impl_->mu);
    impl_->files = f;
}

void SongServer::SetTimeFaults(const Faults& f) {
    std::lock_guard lock(impl_->mu);
    impl_->time = f;
}

std::vector<LogEntry> SongServer::log() const {
    std::lock_guard lock(impl_->mu);
    return {impl_->log.begin(), impl_->log.end()};
}

// Counts only entries still in the log, so requests beyond the latest kLogKept no longer appear.
// An empty suffix matches every path.
std::size_t SongServer::CountRequests(std::string_view method, std::string_view suffix) const {
    std::lock_guard lock(impl_->mu);
    return static_cast<std::size_t>(std::count_if(impl_->log.begin(), impl_->log.end(), [&](const LogEntry& e) {
        // The size test must come first: for a shorter path the subtraction would wrap and substr
        // would throw.
        return e.method == method && e.path.size() >= suffix.size() &&
               std::string_view(e.path).substr(e.path.size() - suffix.size()) == suffix;
    }));
}

// The signature is judged before the disk is touched, so an unsigned request gets 403 whether or
// not the file exists. file may be null and is written only with a 200.
int SongServer::Check(std::string_view path, std::time_t now, fs::path* file) const {
    const auto parts = Split(path);
    // "", T, H, then the path under the root.
    if (parts.size() < 4 || !parts[0].empty()) return 403;
    // Part 0 is the empty text before the leading slash, tested above. An empty part anywhere
    // else, from a double or trailing slash, is refused.
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (UnsafeSegment(parts[i])) return 403;
    const std::string_view stamp = parts[1], hash = parts[2];
    if (hash.size() != 32 || !LowerHex(hash)) return 403;
    const std::time_t issued = ParseStamp(stamp);
    if (issued < 0) return 403;
    // hash is a view into path, so the address difference is the offset just past it: 1 + 12 + 1 +
    // 32 = 46.
    const std::size_t restAt = static_cast<std::size_t>(hash.data() + hash.size() - path.data());
    const std::string_view rest = path.substr(restAt);  // "/mp3/2100.mp3"
    // rest keeps its leading slash, and a URL must be signed with it. Changing the stamp or the
    // path changes the expected hash.
    if (eng::net::Md5Hex(options_.key + std::string(stamp) + std::string(rest)) != hash) return 403;
    // The last second counts as valid: with 30 minutes, a stamp of 14:30 is accepted up to and
    // including 15:00:00.
    if (now > issued + static_cast<std::time_t>(options_.validityMinutes) * 60) return 403;

    std::error_code ec;
    const fs::path root = fs::weakly_canonical(options_.root, ec);
    // The leading slash is dropped because appending an absolute path would replace the root.
    // weakly_canonical resolves links yet accepts a missing file, which is answered further down.
    const fs::path target = fs::weakly_canonical(options_.root / fs::path(std::string(rest.substr(1))), ec);
    if (ec) return 404;
    // A link inside the root must not lead out of it either.
    const auto rel = target.lexically_relative(root);
    // With root /srv/songs, a link to /srv/other/a.mp3 gives "../other/a.mp3" and is refused. An
    // empty result means that no relative path exists.
    if (rel.empty() || *rel.begin() == "..") return 403;
    if (!fs::is_regular_file(target, ec)) return 404;
    if (file) *file = target;
    return 200;
}

// cpp-httplib tries handlers in the order they were registered, so the order here is the
// precedence: serverRoutes, /time, the extra routes, then the pattern that matches everything.
void SongServer::Routes() {
    Impl& im = *impl_;
    im.http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        // A worker thread answers many requests, so the count of an earlier one must not reach
        // this one's log entry.
        tPlannedBytes = 0;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // These handlers are not wrapped in record, so their requests do not enter this log.
    if (options_.serverRoutes) options_.serverRoutes(im.http);
    // Each request is logged before its answer goes out, so a client that has its answer
    // always finds its request in the log.
    const auto record = [this](const httplib::Request& req, const httplib::Response& res) {
        // A handler that sets no status answers 200.
        const int status = res.status == -1 ? 200 : res.status;
        // With a content provider the body is empty, so the planned count stands in; it is what
        // should be sent, not what the client took.
        LogEntry e{req.method, req.path, status, res.content_provider_ ? tPlannedBytes : res.body.size()};
        if (req.method == "HEAD") e.bytes = 0;
        {
            std::lock_guard lock(impl_->mu);
            impl_->log.push_back(e);
            if (impl_->log.size() > kLogKept) impl_->log.pop_front();
        }
        // Called after the lock is released, so the sink may call log() itself. Several workers
        // can be in it at once.
        if (options_.logSink) options_.logSink(e.Line());
    };

    const auto timeHandler = [this](const httplib::Request&, httplib::Response& res) {
        const Faults f = impl_->TimeFaults();
        impl_->Delay(f.delayMs);
        if (f.status) {
            res.status = f.status;
            res.set_content("injected status " + std::to_string(f.status), "text/plain");
            return;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        res.set_content(R"({"api":"time","v":"1.0","ret":["SUCCESS"],"data":{"t":")" + std::to_string(ms) + "\"}}",
                        "application/json");
    };

    const auto fileHandler = [this](const httplib::Request& req, httplib::Response& res) {
        fs::path file;
        // Comes before the faults, so a refused or missing path gets its real verdict without
        // delay.
        const int verdict = Check(req.path, std::time(nullptr), &file);
        if (verdict != 200) {
            res.status = verdict;
            res.set_content(verdict == 403 ? "forbidden" : "not found", "text/plain");
            return;
        }
        const Faults f = impl_->FileFaults();
        impl_->Delay(f.delayMs);
        if (f.status) {
            res.status = f.status;
            res.set_content("injected status " + std::to_string(f.status), "text/plain");
            return;
        }
        // An injected status wins over an injected body, and the body still needs a signed URL of
        // an existing file.
        if (f.body) {
            if (!f.contentEncoding.empty()) res.set_header("Content-Encoding", f.contentEncoding);
            res.set_content(*f.body, "audio/mpeg");
            return;
        }
        // The providers below run after this handler has returned, so each captures this pointer
        // to keep the bytes alive.
        const std::shared_ptr<const std::string> bytes = impl_->Read(file);
        const std::size_t full = bytes->size();
        const bool half = f.truncate || f.drop || f.unframed || f.stall;
        // A body that ends where the connection does, or is cut, ends the connection too.
        if (half) res.set_header("Connection", "close");
        res.set_header("Accept-Ranges", "bytes");
        // Faults that send half ignore Range, so the cut always falls at half of the whole file.
        if (!half && req.has_header("Range")) {
            const ByteRange r = AskedRange(req.get_header_value("Range"), full);
            if (r.kind == ByteRange::Unsatisfiable) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(full));
                return;
            }
            if (r.kind == ByteRange::Single) {
                const std::size_t first = r.first, length = r.last - r.first + 1;
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) +
                                                    "/" + std::to_string(full));
                tPlannedBytes = length;
                res.set_content_provider(
                    length, "audio/mpeg",
                    [bytes, first, length](std::size_t offset, std::size_t most, httplib::DataSink& sink) {
                        if (offset >= length) return false;
                        // offset counts within the range, so first is added to find the file
                        // position: 40 into a range from 900 is byte 940. A range of 1,300,000
                        // bytes goes out as 524,288, 524,288 and 251,424.
                        const std::size_t n = std::min({kChunkBytes, length - offset, most});
                        return sink.write(bytes->data() + first + offset, n);
                    });
                return;
            }
            // Several ranges, or a header that is not a byte range: the whole file, as nginx does.
        }
        // Rounds down: 1001 bytes send 500, and a file of one byte sends none.
        const std::size_t send = half ? full / 2 : full;
        tPlannedBytes = send;
        Impl* impl = impl_.get();
        // Sends at most `most` bytes from offset.
        auto provider = [bytes, send, f, impl](std::size_t offset, std::size_t most, httplib::DataSink& sink) {
            if (offset >= send) {
                // Holds this worker for up to a day; Stop ends the wait through the condition
                // variable.
                if (f.stall) impl->Delay(24 * 3600 * 1000);         // until the server stops
                if (f.truncate || f.drop || f.stall) return false;  // close the connection short of the end
                // Reached only for an unframed body without the other cutting faults, which ends
                // normally here.
                sink.done();
                return true;
            }
            const std::size_t n = std::min({kChunkBytes, send - offset, most});
            return sink.write(bytes->data() + offset, n);
        };
        // Providers without a length are given no upper bound, so the chunk size and the bytes
        // left decide.
        constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
        if (f.unframed) {
            res.set_content_provider("audio/mpeg", [provider](std::size_t offset, httplib::DataSink& sink) {
                return provider(offset, kAll, sink);
            });
        } else if (f.drop) {
            // The provider returns false at the half, so the closing chunk is not written and the
            // client can tell the body was cut.
            res.set_chunked_content_provider("audio/mpeg", [provider](std::size_t offset, httplib::DataSink& sink) {
                return provider(offset, kAll, sink);
            });
        } else {
            // Announces the full length even when half is sent: truncating 1000 bytes promises
            // 1000, writes 500 and then closes.
            res.set_content_provider(full, "audio/mpeg",
                                     [provider, full](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         // A range reaching past the file is asked for as the client gave it: writing
                                         // nothing there would be asked again forever, so the answer ends instead.
                                         if (offset >= full) return false;
                                         return provider(offset, length, sink);
                                     });
        }
    };
    im.http.Get("/time", [timeHandler, record](const httplib::Request& req, httplib::Response& res) {
        timeHandler(req, res);
        record(req, res);
    });
    // An extra route named "/time" is not reached, since the handler above matches first.
    for (const auto& entry : options_.routes) {
        const Route& route = entry.second;
        im.http.Get(entry.first, [route, record](const httplib::Request& req, httplib::Response& res) {
            const Reply r = route(req.params);
            res.status = r.status;
            res.set_content(r.body, r.contentType);
            record(req, res);
        });
    }
    // Any other GET path lands here, so Check also decides the answer for unknown paths.
    im.http.Get(".*", [fileHandler, record](const httplib::Request& req, httplib::Response& res) {
        fileHandler(req, res);
        record(req, res);
    });
}

bool SongServer::Start(std::string* error) {
    Impl& im = *impl_;
    if (options_.key.empty()) {
        if (error) *error = "no signing key";
        return false;
    }
    port_ = im.http.Bind(options_.host, options_.port, error);
    // Bind reports failure as -1; port_ goes back to 0 so that port() does not return it.
    if (port_ <= 0) {
        port_ = 0;
        return false;
    }
    im.http.Run();
    return true;
}

// Uses the handlers registered in the constructor, so faults, delays and the log apply here as
// well.
std::string SongServer::Answer(std::string_view request) { return impl_->http.Answer(request); }

std::uint64_t SongServer::dropped() const { return impl_->http.dropped(); }

// stopping is set under mu so that a handler between its test and its wait cannot miss the
// wake-up. Waking comes before http.Stop, as a stalled answer would otherwise keep its worker. The
// flag is not reset, so later delays return at once.
void SongServer::Stop() {
    Impl& im = *impl_;
    {
        std::lock_guard lock(im.mu);
        im.stopping = true;
    }
    im.cv.notify_all();
    im.http.Stop();
}

}  // namespace songserver
