#include "engine/net/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <nettle/md5.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "engine/loop/Loop.h"

namespace lune {

// ---- request and response ----------------------------------------------------------------------

HttpRequest* HttpRequest::create(const std::string& url, const std::string& tag, Handler handler, Object* keepAlive) {
    auto* r = new HttpRequest();
    r->url_ = url;
    r->tag_ = tag;
    r->handler_ = std::move(handler);
    assignRetained(r->keepAlive_, keepAlive);
    return autoreleased(r);
}

HttpRequest::~HttpRequest() { releaseAndClear(keepAlive_); }

HttpResponse::~HttpResponse() { releaseAndClear(request_); }

// ---- the client --------------------------------------------------------------------------------

namespace {

HttpClient* g_client = nullptr;

// The result of one transfer as the network thread leaves it; the game thread makes the response
// object (engine objects are made and released on the game thread only).
struct Finished {
    HttpRequest* request;  // retained since send()
    bool succeed;
    long code;
    std::string body;
    std::string error;
    std::string md5;
    std::size_t savedBytes;
};

// An address the client fetches: http or https, nothing else (no files, no other schemes).
bool fetchable(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

struct HttpClient::Transfer {
    HttpClient* client;
    HttpRequest* request;
    CURL* easy;
    std::string body;
    std::size_t limit;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {0};
    // A body saved to a file: its descriptor (-1 when kept in memory), MD5 so far, bytes written.
    int fd = -1;
    md5_ctx md5{};
    std::size_t written = 0;
    std::string writeError{};
};

// The answers waiting for the game thread, kept beside the client so the header stays free of
// transfer types.
static std::deque<Finished> g_finished;

HttpClient* HttpClient::getInstance() {
    if (!g_client) g_client = new HttpClient();
    return g_client;
}

bool HttpClient::hasInstance() { return g_client != nullptr; }

void HttpClient::destroyInstance() {
    delete g_client;
    g_client = nullptr;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    ticker_ = new Object();
    thread_ = std::thread([this] { networkLoop(); });
}

HttpClient::~HttpClient() {
    stopping_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (thread_.joinable()) thread_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    Loop::instance().scheduler().unscheduleUpdate(ticker_);
    ticker_->release();
    for (HttpRequest* r : incoming_) r->release();
    incoming_.clear();
    for (Finished& f : g_finished) f.request->release();
    g_finished.clear();
    curl_global_cleanup();
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    request->retain();
    ensureScheduled();
    if (!fetchable(request->url())) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
        g_finished.push_back({request, false, 0, std::string(), "not an http or https address", std::string(), 0});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
        incoming_.push_back(request);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::setSettings(const HttpSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = settings;
}

HttpSettings HttpClient::settings() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

void HttpClient::setTimeoutForConnect(long seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.connectTimeoutSeconds = seconds;
}

void HttpClient::setTimeoutForRead(long seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_.transferTimeoutSeconds = seconds;
}

void HttpClient::setProgressCallback(ProgressCallback callback, void* user) {
    std::lock_guard<std::mutex> lock(progressMutex_);
    progress_ = std::move(callback);
    progressUser_ = user;
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_;
}

void HttpClient::ensureScheduled() {
    Scheduler& s = Loop::instance().scheduler();
    if (!s.hasUpdate(ticker_)) s.scheduleUpdate(ticker_, 0, false, [this](float) { dispatchResponseCallbacks(); });
}

void HttpClient::dispatchResponseCallbacks() {
    Finished f;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (g_finished.empty()) return;
        f = std::move(g_finished.front());
        g_finished.pop_front();
    }
    auto* response = new HttpResponse();
    response->request_ = f.request;  // the reference taken by send() moves to the response
    response->succeed_ = f.succeed;
    response->code_ = f.code;
    response->body_ = std::move(f.body);
    response->error_ = std::move(f.error);
    response->md5_ = std::move(f.md5);
    response->savedBytes_ = f.savedBytes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_ > 0) --pending_;
    }
    // Nothing of the client is touched after the handler: it may tear the client down.
    if (const HttpRequest::Handler& h = f.request->handler()) h(response);
    response->release();
}

void HttpClient::onProgress(double dlTotal, double dlNow, double ulTotal, double ulNow) {
    std::lock_guard<std::mutex> lock(progressMutex_);
    if (progress_) progress_(progressUser_, dlTotal, dlNow, ulTotal, ulNow);
}

int HttpClient::progressTrampoline(void* clientp, long long dlTotal, long long dlNow, long long ulTotal,
                                   long long ulNow) {
    auto* t = static_cast<Transfer*>(clientp);
    if (t->client->stopping_) return 1;
    if (dlNow > 0 || ulNow > 0)
        t->client->onProgress(double(dlTotal), double(dlNow), double(ulTotal), double(ulNow));
    return 0;
}

std::size_t HttpClient::writeTrampoline(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
    const std::size_t have = t->fd >= 0 ? t->written : t->body.size();
    if (have + bytes > t->limit) {
        t->tooLarge = true;
        return 0;  // fails the transfer
    }
    if (t->fd < 0) {
        // Room for the whole body at once when its length is known: no regrowing copies.
        if (t->body.empty()) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                static_cast<std::size_t>(length) <= t->limit)
                t->body.reserve(static_cast<std::size_t>(length));
        }
        t->body.append(data, bytes);
        return bytes;
    }
    for (std::size_t done = 0; done < bytes;) {
        const ssize_t w = ::write(t->fd, data + done, bytes - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            t->writeError = std::string("cannot write the file: ") + std::strerror(errno);
            return 0;  // fails the transfer
        }
        done += static_cast<std::size_t>(w);
    }
    md5_update(&t->md5, bytes, reinterpret_cast<const uint8_t*>(data));
    t->written += bytes;
    return bytes;
}

void HttpClient::networkLoop() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::map<CURL*, Transfer*> running;
    // Finished handles, reset and used again: one update makes hundreds of transfers in a row.
    std::vector<CURL*> idle;
    auto takeHandle = [&idle] {
        if (idle.empty()) return curl_easy_init();
        CURL* e = idle.back();
        idle.pop_back();
        return e;
    };
    while (!stopping_) {
        std::deque<HttpRequest*> fresh;
        HttpSettings settings;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fresh.swap(incoming_);
            settings = settings_;
        }
        for (HttpRequest* r : fresh) {
            auto* t = new Transfer{this, r, takeHandle(), std::string(), settings.maxBodyBytes};
            CURL* e = t->easy;
            if (!r->saveTo().empty()) {
                md5_init(&t->md5);
                t->fd = ::open(r->saveTo().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (t->fd < 0) {
                    const std::string why = "cannot create " + r->saveTo() + ": " + std::strerror(errno);
                    idle.push_back(e);
                    delete t;
                    std::lock_guard<std::mutex> lock(mutex_);
                    g_finished.push_back({r, false, 0, std::string(), why, std::string(), 0});
                    continue;
                }
            }
            curl_easy_setopt(e, CURLOPT_URL, r->url().c_str());
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, settings.verifyPeer ? 1L : 0L);
            curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, settings.verifyPeer ? 2L : 0L);
            if (!settings.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str());
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
            curl_easy_setopt(e, CURLOPT_TIMEOUT, settings.transferTimeoutSeconds);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
            // Fewer, larger reads: a few hundred kilobytes a file arrive in a handful of writes.
            curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::writeTrampoline);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
            curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpClient::progressTrampoline);
            curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
            curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
            curl_easy_setopt(e, CURLOPT_PRIVATE, t);
            curl_multi_add_handle(multi, e);
            running[e] = t;
        }
        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            Transfer* t = running[e];
            running.erase(e);
            long code = 0;
            curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
            Finished f{t->request, false, code, std::string(), std::string(), std::string(), 0};
            if (msg->data.result != CURLE_OK) {
                f.error = t->tooLarge ? "body too large"
                          : !t->writeError.empty() ? t->writeError
                                                   : (t->error[0] ? t->error : curl_easy_strerror(msg->data.result));
            } else if (code < 200 || code > 299) {
                f.error = "HTTP " + std::to_string(code);
                f.body = std::move(t->body);
            } else {
                f.succeed = true;
                f.body = std::move(t->body);
            }
            if (t->fd >= 0) {
                if (::close(t->fd) != 0 && f.succeed) {
                    f.succeed = false;
                    f.error = std::string("cannot write the file: ") + std::strerror(errno);
                }
                t->fd = -1;
                if (f.succeed) {
                    uint8_t digest[MD5_DIGEST_SIZE];
                    md5_digest(&t->md5, sizeof digest, digest);
                    static constexpr char kHex[] = "0123456789abcdef";
                    for (uint8_t b : digest) {
                        f.md5 += kHex[b >> 4];
                        f.md5 += kHex[b & 15];
                    }
                    f.savedBytes = t->written;
                } else {
                    ::unlink(t->request->saveTo().c_str());
                }
            }
            curl_multi_remove_handle(multi, e);
            curl_easy_reset(e);
            if (idle.size() < 4) idle.push_back(e);
            else curl_easy_cleanup(e);
            delete t;
            std::lock_guard<std::mutex> lock(mutex_);
            g_finished.push_back(std::move(f));
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (CURL* e : idle) curl_easy_cleanup(e);
    // Stopped: transfers in flight are dropped; their requests go back to the game thread, which
    // releases them with the client.
    for (auto& [e, t] : running) {
        curl_multi_remove_handle(multi, e);
        curl_easy_cleanup(e);
        if (t->fd >= 0) {
            ::close(t->fd);
            ::unlink(t->request->saveTo().c_str());
        }
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(t->request);
        delete t;
    }
}

}  // namespace lune
