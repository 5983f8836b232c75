// The one gateway to the game server. A plain query text becomes one signed, compressed and
// scrambled GET ("param=" + 4 random characters + the reversed zip+base32 text + 4 more); requests
// wait in a queue of which only the front one is on the wire, since an answer carries nothing that
// names its request. Answers are decoded and handed to the scripts' "messageCenter" (before the
// scripts run, the version list goes to the start-up loader). Lost answers are sent again after a
// short growing wait; from the fifth loss on the player is asked through the lost-connection
// dialog. Plain downloads (files, the start-up XML) go outside the queue. Download progress made
// on the network thread waits in the progress list for the game thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "Classes/app/InstanceBasic.h"

namespace lune {
class HttpResponse;
}

class HttpParsing : public InstanceBasic {
public:
    static HttpParsing* getInstance();
    // The instance when there is one; never creates it.
    static HttpParsing* current();

    // Prefix of every queued request: a domain followed by "index.php?".
    static void setServerUrl(const std::string& url);
    static const std::string& getServerUrl();

    // The request sequence number sent as "num"; held as encoded value text.
    int getLinkID() const;
    void setLinkID(int n, bool absolute);

    void send(const std::string& query, bool showLoading, bool advanceLink);
    // Puts the front request on the wire (nothing when the queue is empty or it is there already).
    void sendByStep();
    void onGetFinished(lune::HttpResponse* response);
    void tryLinkAgain(lune::Object* sender);

    // A plain download answered to `handler` (kept alive through `target` while pending).
    void loadRes(const std::string& tag, const std::string& url, lune::Object* target,
                 std::function<void(lune::HttpResponse*)> handler, bool nativeProgress);
    // A plain download saved under the tag's name ("loadResComplete" after it when withBack).
    void loadRes(const std::string& tag, const std::string& url, bool withBack);
    // A plain download answered to the script callback registered on this object.
    void loadResForLua(const std::string& tag, const std::string& url, bool showLoading);
    void onGetResFinished(lune::HttpResponse* response);
    void onGetFinishedWithBack(lune::HttpResponse* response);
    void onGetLuaResFinished(lune::HttpResponse* response);

    // The building blocks of the request URL.
    static std::string getMD5URL(const std::string& text);  // MD5, 32 lower-case hex digits
    static std::string get_rand_str(int n);                  // n characters of [0-9A-Za-z]
    static std::string UnPrint(const std::string& text);     // reversed
    // R1 + reverse(zip+base32 of P, up to its first NUL) + R2.
    static std::string getflipURL(const std::string& plain);
    // P: the query, with "&num=" and "&session_id=" when a session is known, then "&md5=".
    std::string plainText(const std::string& query) const;

    // The HTTP client's progress callback (network thread).
    static void rocessCallFunc(void* user, double totalBytes, double received, double uploadTotal, double sent);
    // Game thread, every frame: runs the progress updates the network thread queued, in order.
    void dispatchCallbacks(float dt);
    // The start-up loader stops the progress dispatch once loading is complete.
    void stopDispatchCallbacks();

    // The answer decoder: zip+base32 (mode 24) text to the text it carries. Empty for a text that
    // does not decode, and for one that inflates beyond `limit` bytes (tooLarge set).
    static std::string decodeAnswer(const std::string& body, std::size_t limit, bool* tooLarge = nullptr);
    // The "data" of every "version"/"static" message of a decoded answer (read before the scripts
    // run), in order; none when the text is not a JSON array.
    static std::vector<Json::Value> versionLists(const std::string& text);
    // The readable form of a request for the log: the values of "session_id" and "device" masked.
    static std::string maskSession(const std::string& plain);

    // ---- settings ---------------------------------------------------------------------------
    // Appended to the signed text before the digest and never sent; the server holds the same.
    static void setSignSuffix(const std::string& suffix);
    static const std::string& signSuffix();
    // An answer that inflates beyond this many bytes is dropped with a logged failure.
    static void setMaxAnswerBytes(std::size_t bytes);
    static std::size_t maxAnswerBytes();
    // The wait before the n-th resend of a lost request is base × 2^(n-1) seconds, at most
    // kMaxRetryWait; 0 resends at once.
    static void setRetryBackoffBase(float seconds);
    static float retryBackoffBase();
    static constexpr float kMaxRetryWait = 4.0f;
    static float retryWait(int lossCount);
    // Connection and whole-transfer timeouts of the HTTP client, in seconds.
    static void setTimeouts(long connectSeconds, long transferSeconds);

    // The loading screen's progress entries (the loading screen sets them; empty: nobody shows
    // progress). setNowDownloadOne(bytes, done) when a native download starts;
    // setNowDownloadOneStatic(bytes received so far, done) for progress.
    struct LoadingScreen {
        std::function<void(double, bool)> setNowDownloadOne;
        std::function<void(double, bool)> setNowDownloadOneStatic;
    };
    static void setLoadingScreen(LoadingScreen screen);
    // Before the scripts run, the data of a "version"/"static" message goes here (the start-up
    // loader's loadByListData).
    static void setVersionListHandler(std::function<void(const Json::Value&)> handler);

    // Request URL to its readable plain form (the log only).
    static std::map<std::string, std::string> urlMap;
    // Lost answers since the player last chose to retry.
    static int reQuestLostCount;

    const std::vector<std::string>& requestQueue() const { return m_requests; }
    const std::vector<bool>& loadingFlags() const { return m_loadingFlags; }
    bool isRequestOnWire() const { return m_onWire; }
    bool isRetryWaiting() const;
    std::size_t pendingProgressCount();

    void deleteMe(lune::Object* sender = nullptr) override;
    ~HttpParsing() override;

private:
    HttpParsing();
    void showLostDialog();
    void teardown();

    std::string m_linkID;
    std::vector<std::string> m_requests;
    std::vector<bool> m_loadingFlags;
    std::mutex m_progressMutex;
    std::vector<std::function<void()>> m_progressList;
    bool m_onWire = false;
    bool m_listening = false;
    bool m_tornDown = false;

    static HttpParsing* s_instance;
};
