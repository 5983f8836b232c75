// Asynchronous HTTP GETs on libcurl. Requests are performed on one network thread (many transfers
// at once); their answers wait in a list and are handed to their handlers on the game thread, one
// answer per frame, from a per-frame update on the loop's scheduler. Nothing here ever blocks the
// frame loop. The progress callback runs on the network thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Object.h"

namespace lune {

class HttpResponse;

class HttpRequest : public Object {
public:
    using Handler = std::function<void(HttpResponse* response)>;

    // An autoreleased GET of `url` carrying `tag`; `handler` gets the answer on the game thread.
    // `keepAlive` (may be null) is retained until the handler has run.
    static HttpRequest* create(const std::string& url, const std::string& tag, Handler handler,
                               Object* keepAlive = nullptr);

    const std::string& url() const { return url_; }
    const std::string& tag() const { return tag_; }
    const Handler& handler() const { return handler_; }
    // The body goes into this file (made or emptied when the transfer starts; its directory must
    // exist) instead of memory, and its MD5 is made as it arrives. A failed transfer removes the
    // file. Empty (the default): the body is kept in memory.
    void setSaveTo(const std::string& path) { saveTo_ = path; }
    const std::string& saveTo() const { return saveTo_; }

    ~HttpRequest() override;

private:
    HttpRequest() = default;
    std::string url_;
    std::string tag_;
    std::string saveTo_;
    Handler handler_;
    Object* keepAlive_ = nullptr;
};

class HttpResponse : public Object {
public:
    HttpRequest* request() const { return request_; }
    const std::string& tag() const { return request_->tag(); }
    // True when the transfer completed with an HTTP status of 200 to 299.
    bool isSucceed() const { return succeed_; }
    long responseCode() const { return code_; }
    // Empty for a request saved to a file (see savedMd5).
    const std::string& body() const { return body_; }
    // For a request saved to a file: the body's MD5 in lower-case hexadecimal and its length.
    const std::string& savedMd5() const { return md5_; }
    std::size_t savedBytes() const { return savedBytes_; }
    // Why it failed (the transport's words, or "HTTP <code>"); empty on success.
    const std::string& errorText() const { return error_; }

    ~HttpResponse() override;

private:
    friend class HttpClient;
    HttpResponse() = default;
    HttpRequest* request_ = nullptr;
    bool succeed_ = false;
    long code_ = 0;
    std::string body_;
    std::string error_;
    std::string md5_;
    std::size_t savedBytes_ = 0;
};

struct HttpSettings {
    long connectTimeoutSeconds = 30;
    // The whole transfer, connection included.
    long transferTimeoutSeconds = 60;
    // A body longer than this fails the transfer ("body too large").
    std::size_t maxBodyBytes = 256u * 1024 * 1024;
    // Certificate and host name checks of https addresses; never turned off by the game.
    bool verifyPeer = true;
    // Certificates trusted for https (a PEM file); empty: the system's store.
    std::string caFile;
};

class HttpClient {
public:
    // Made on first use; starts the network thread.
    static HttpClient* getInstance();
    // Stops the network thread (transfers in flight are dropped) and forgets every answer.
    static void destroyInstance();
    static bool hasInstance();

    // Queues the request (retained until its handler ran). Only http and https addresses are
    // fetched; anything else is answered as a failure.
    void send(HttpRequest* request);

    // Applies to transfers started afterwards.
    void setSettings(const HttpSettings& settings);
    HttpSettings settings() const;
    void setTimeoutForConnect(long seconds);
    void setTimeoutForRead(long seconds);

    // Called on the network thread while bytes arrive: (user, total to download, downloaded,
    // total to upload, uploaded). An empty function unregisters it.
    using ProgressCallback = std::function<void(void* user, double, double, double, double)>;
    void setProgressCallback(ProgressCallback callback, void* user = nullptr);

    // Game thread: hands at most one waiting answer to its handler (the per-frame update calls
    // this; tests may too).
    void dispatchResponseCallbacks();
    // Requests sent and not yet handed to their handler.
    std::size_t pendingCount() const;

private:
    HttpClient();
    ~HttpClient();
    void networkLoop();
    void ensureScheduled();
    void onProgress(double dlTotal, double dlNow, double ulTotal, double ulNow);

    struct Transfer;
    static int progressTrampoline(void* clientp, long long dlTotal, long long dlNow, long long ulTotal,
                                  long long ulNow);
    static std::size_t writeTrampoline(char* data, std::size_t size, std::size_t n, void* user);

    mutable std::mutex mutex_;
    std::deque<HttpRequest*> incoming_;   // retained; waiting for the network thread
    std::size_t pending_ = 0;
    HttpSettings settings_;
    std::mutex progressMutex_;
    ProgressCallback progress_;
    void* progressUser_ = nullptr;
    std::atomic<bool> stopping_{false};
    void* multi_ = nullptr;
    std::thread thread_;
    Object* ticker_ = nullptr;  // the scheduler's target for the per-frame update
};

}  // namespace lune
