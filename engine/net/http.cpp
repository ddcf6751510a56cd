#include "engine/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace eng::net {

namespace {

// Caps the allocation made on the strength of a Content-Length: an announced 50 MB reserves
// 1,048,576 bytes, and the body grows from there as data really arrives.
constexpr curl_off_t kReserveLimit = 1 << 20;

struct Multi {
    CURLM* handle = nullptr;
    std::vector<HttpRequest*> running;  // in start order

    Multi() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        handle = curl_multi_init();
    }
};

// Lives for the whole process: requests still held by objects destroyed at exit (the analytics
// service's last delivery, a remote-config fetch in flight) detach from it in their destructors,
// so it must outlive every other static. Transfers still attached are left to the system.
Multi& multi() {
    static Multi* m = new Multi;
    return *m;
}

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url, HttpOptions options) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), options));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body, std::vector<std::string> headers,
                                               HttpOptions options) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), options));
    r->post_ = true;
    r->postBody_ = std::move(body);
    r->headers_ = std::move(headers);
    return r;
}

HttpRequest::HttpRequest(std::string url, HttpOptions options) : url_(std::move(url)), options_(options) {}

HttpRequest::~HttpRequest() {
    if (sent_ && !done_) Http::Remove(this);
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

std::size_t HttpRequest::OnBody(char* data, std::size_t size, std::size_t n, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * n;
    if (r->options_.frameBudgetBytes && r->frameBytes_ >= r->options_.frameBudgetBytes) {
        // Handed again, whole, once the transfer is resumed.
        r->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    r->frameBytes_ += bytes;
    r->received_ += bytes;
    if (r->options_.maxBodyBytes && r->received_ > r->options_.maxBodyBytes) {
        r->tooLarge_ = true;
        return 0;  // stops the transfer
    }
    if (r->sink_) return r->sink_(std::string_view(data, bytes)) ? bytes : 0;  // 0 stops the transfer
    if (r->body_.empty()) {
        // The announced length is the server's word: a guide for the first allocation only.
        curl_off_t total = -1;
        curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        if (total > 0) r->body_.reserve(static_cast<std::size_t>(std::min<curl_off_t>(total, kReserveLimit)));
    }
    r->body_.append(data, bytes);
    return bytes;
}

std::size_t HttpRequest::OnHeader(char* data, std::size_t size, std::size_t n, void* self) {
    auto* r = static_cast<HttpRequest*>(self);
    const std::size_t bytes = size * n;
    if (!r->options_.statusOnly) return bytes;
    const std::string_view line(data, bytes);
    // Header names ignore case. Only the received line is lowered, so the prefix must be given in
    // lower case.
    auto starts = [&](std::string_view prefix) {
        if (line.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
        return true;
    };
    if (starts("http/")) r->redirectAhead_ = false;  // a new header block
    if (starts("location:")) r->redirectAhead_ = true;
    if (line != "\r\n" && line != "\n") return bytes;
    // The end of a header block: stop unless it was an interim answer or a redirect that
    // will be followed.
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_RESPONSE_CODE, &code);
    // A 301 with a Location header lets the transfer go on to the next answer, while a 304 without
    // one is final and stops here.
    if (code < 200 || (code >= 300 && code < 400 && r->redirectAhead_)) return bytes;
    r->stoppedAtStatus_ = true;
    return 0;  // ends the transfer here
}

void HttpRequest::Send() {
    if (sent_) return;
    sent_ = true;
    multi();  // global init before the first easy handle
    CURL* e = curl_easy_init();
    easy_ = e;
    if (!e) {
        done_ = true;
        error_ = "cannot create a transfer";
        return;
    }
    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "laneshot");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    if (options_.timeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options_.timeoutMs);
    // An announced length over the limit is refused before any of the body comes.
    if (options_.maxBodyBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
    if (options_.stallMs > 0) {
        // Less than a byte a second over the whole period counts as nothing; a paused transfer
        // (our frame budget) is not measured.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.stallMs);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (options_.stallMs + 999) / 1000));
    }
    if (post_) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, postBody_.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_slist* list = nullptr;
        // No "Expect: 100-continue": a small body goes at once, without a round trip.
        list = curl_slist_append(list, "Expect:");
        for (const auto& h : headers_) list = curl_slist_append(list, h.c_str());
        headerList_ = list;
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    }
    Http::Add(this);
}

void HttpRequest::Abort() {
    if (!sent_ || done_) return;
    Http::Remove(this);
    done_ = true;
    error_ = "aborted";
    failure_ = HttpFailure::Aborted;
    body_.clear();
}

void HttpRequest::Finish(int curlCode) {
    done_ = true;
    CURL* e = static_cast<CURL*>(easy_);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status_);
    if (stoppedAtStatus_) {
        // Stopped on purpose once the status was known.
        body_.clear();
        return;
    }
    if (curlCode != CURLE_OK) {
        if (curlCode == CURLE_FILESIZE_EXCEEDED) tooLarge_ = true;
        switch (curlCode) {
            case CURLE_COULDNT_CONNECT:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY: failure_ = HttpFailure::Unreachable; break;
            case CURLE_OPERATION_TIMEDOUT: failure_ = HttpFailure::TimedOut; break;
            case CURLE_PARTIAL_FILE:
            case CURLE_RECV_ERROR:
            case CURLE_GOT_NOTHING: failure_ = HttpFailure::CutOff; break;
            case CURLE_TOO_MANY_REDIRECTS: failure_ = HttpFailure::TooManyRedirects; break;
            default: failure_ = HttpFailure::Other; break;
        }
        if (tooLarge_) failure_ = HttpFailure::TooLarge;
        error_ = tooLarge_    ? "answer larger than " + std::to_string(options_.maxBodyBytes) + " bytes"
                 : errbuf_[0] ? errbuf_
                              : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        // A cut-off body is no body: nobody may mistake it for the file.
        body_.clear();
        body_.shrink_to_fit();
    }
}

float HttpRequest::downloadProgress() const {
    if (done_) return 1.0f;
    if (!easy_) return 0.0f;
    curl_off_t total = -1;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    // Covers both an unknown length (-1) and an empty body, and avoids dividing by zero.
    if (total <= 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(received_) / static_cast<double>(total)));
}

void Http::Add(HttpRequest* r) {
    Multi& m = multi();
    // On failure the request is done at once and stays out of the running list, so Pump will not
    // see it.
    if (curl_multi_add_handle(m.handle, static_cast<CURL*>(r->easy_)) != CURLM_OK) {
        r->done_ = true;
        r->error_ = "cannot start the transfer";
        return;
    }
    m.running.push_back(r);
}

void Http::Remove(HttpRequest* r) {
    Multi& m = multi();
    auto it = std::find(m.running.begin(), m.running.end(), r);
    // A request that is not listed is left alone, so curl is asked to detach only handles that Add
    // attached.
    if (it == m.running.end()) return;
    m.running.erase(it);
    curl_multi_remove_handle(m.handle, static_cast<CURL*>(r->easy_));
}

void Http::Pump() {
    Multi& m = multi();
    if (m.running.empty()) return;
    // A new frame, a new budget. Resuming may deliver the held-back data at once.
    for (std::size_t i = 0; i < m.running.size(); ++i) {
        HttpRequest* r = m.running[i];
        r->frameBytes_ = 0;
        if (r->paused_) {
            // Cleared before resuming, because the resume may call OnBody straight away and pause
            // the request again.
            r->paused_ = false;
            curl_easy_pause(static_cast<CURL*>(r->easy_), CURLPAUSE_CONT);
        }
    }
    int still = 0;
    curl_multi_perform(m.handle, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.handle, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
        // Copied out first: the message is no longer valid once Remove has detached its handle.
        const int code = msg->data.result;
        if (!r) continue;
        Remove(r);
        r->Finish(code);
    }
}

// Only waits; the data moves in the next Pump. Returns at once when nothing is running.
void Http::Wait(int ms) {
    Multi& m = multi();
    if (m.running.empty()) return;
    int fds = 0;
    curl_multi_poll(m.handle, nullptr, 0, ms, &fds);
}

std::size_t Http::running() { return multi().running.size(); }

// Each Abort takes the front request out of the list, which is what ends the loop.
void Http::Reset() {
    Multi& m = multi();
    while (!m.running.empty()) m.running.front()->Abort();
}

}  // namespace eng::net
