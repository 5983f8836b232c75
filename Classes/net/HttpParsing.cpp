#include "Classes/net/HttpParsing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Classes/app/Manage.h"
#include "Classes/loader/LanManager.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/TransformType.h"
#include "Classes/models/WireCodec.h"
#include "Classes/models/ZipCodec.h"
#include "Classes/script/EventData.h"
#include "Classes/script/JsonObject.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Log.h"
#include "engine/loop/Loop.h"
#include "engine/net/HttpClient.h"

HttpParsing* HttpParsing::s_instance = nullptr;
std::map<std::string, std::string> HttpParsing::urlMap;
int HttpParsing::reQuestLostCount = 0;

namespace {

const char kRetryKey[] = "HttpParsing.retry";

std::string g_serverUrl;
std::string g_signSuffix = WireCodec::kDefaultSignSuffix;
std::size_t g_maxAnswerBytes = 64u * 1024 * 1024;
float g_retryBase = 0.25f;
HttpParsing::LoadingScreen g_loadingScreen;
std::function<void(const Json::Value&)> g_versionListHandler;

LuaManage* scriptHost() { return LuaManage::sharedHD(false); }

}  // namespace

// ---- the instance ------------------------------------------------------------------------------

HttpParsing* HttpParsing::getInstance() {
    if (!s_instance) s_instance = new HttpParsing();
    return s_instance;
}

HttpParsing* HttpParsing::current() { return s_instance; }

HttpParsing::HttpParsing() {
    setLinkID(0, true);
    m_progressList.reserve(20);
    lune::Loop::instance().scheduler().scheduleUpdate(this, 0, false, [this](float dt) { dispatchCallbacks(dt); });
    lune::HttpClient::getInstance()->setProgressCallback(&HttpParsing::rocessCallFunc, this);
}

void HttpParsing::teardown() {
    if (m_tornDown) return;
    m_tornDown = true;
    lune::Scheduler& s = lune::Loop::instance().scheduler();
    s.unscheduleUpdate(this);
    s.unscheduleAllForTarget(this);
    if (m_listening) EventData::removeEventListener(this, "tryLinkAgain");
    m_listening = false;
    if (lune::HttpClient::hasInstance()) {
        lune::HttpClient::getInstance()->setProgressCallback(nullptr);
        // Pending answers go with the client: none reaches a deleted gateway.
        lune::HttpClient::destroyInstance();
    }
    for (const std::string& url : m_requests) urlMap.erase(url);
    m_requests.clear();
    m_loadingFlags.clear();
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progressList.clear();
}

void HttpParsing::deleteMe(lune::Object* sender) {
    teardown();
    if (s_instance == this) s_instance = nullptr;
    InstanceBasic::deleteMe(sender);
}

HttpParsing::~HttpParsing() {
    teardown();
    if (s_instance == this) s_instance = nullptr;
}

// ---- settings ----------------------------------------------------------------------------------

void HttpParsing::setServerUrl(const std::string& url) { g_serverUrl = url; }
const std::string& HttpParsing::getServerUrl() { return g_serverUrl; }
void HttpParsing::setSignSuffix(const std::string& suffix) { g_signSuffix = suffix; }
const std::string& HttpParsing::signSuffix() { return g_signSuffix; }
void HttpParsing::setMaxAnswerBytes(std::size_t bytes) { g_maxAnswerBytes = bytes; }
std::size_t HttpParsing::maxAnswerBytes() { return g_maxAnswerBytes; }
void HttpParsing::setRetryBackoffBase(float seconds) { g_retryBase = seconds > 0 ? seconds : 0; }
float HttpParsing::retryBackoffBase() { return g_retryBase; }
void HttpParsing::setLoadingScreen(LoadingScreen screen) { g_loadingScreen = std::move(screen); }
void HttpParsing::setVersionListHandler(std::function<void(const Json::Value&)> h) { g_versionListHandler = std::move(h); }

void HttpParsing::setTimeouts(long connectSeconds, long transferSeconds) {
    lune::HttpClient* c = lune::HttpClient::getInstance();
    lune::HttpSettings s = c->settings();
    if (connectSeconds > 0) s.connectTimeoutSeconds = connectSeconds;
    if (transferSeconds > 0) s.transferTimeoutSeconds = transferSeconds;
    c->setSettings(s);
}

float HttpParsing::retryWait(int lossCount) {
    if (g_retryBase <= 0 || lossCount < 1) return 0;
    const float wait = g_retryBase * std::ldexp(1.0f, std::min(lossCount, 16) - 1);
    return std::min(wait, kMaxRetryWait);
}

// ---- link id -----------------------------------------------------------------------------------

int HttpParsing::getLinkID() const { return EncryptUtil::getIntByString(m_linkID); }

void HttpParsing::setLinkID(int n, bool absolute) {
    m_linkID = EncryptUtil::getEncryptStr(absolute ? n : getLinkID() + n);
}

// ---- building the request ----------------------------------------------------------------------

std::string HttpParsing::getMD5URL(const std::string& text) { return WireCodec::md5Hex(text); }

std::string HttpParsing::get_rand_str(int n) {
    static const char kTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string out;
    for (int i = 0; i < n; ++i) out += kTable[lrand48() % 62];
    return out;
}

std::string HttpParsing::UnPrint(const std::string& text) { return std::string(text.rbegin(), text.rend()); }

std::string HttpParsing::getflipURL(const std::string& plain) {
    const std::string head = get_rand_str(4);
    const std::string tail = get_rand_str(4);
    return WireCodec::scramble(plain, head, tail);
}

std::string HttpParsing::plainText(const std::string& query) const {
    return WireCodec::signedText(query, getLinkID(), PlayerControl::getInstance()->getSessionID(), g_signSuffix);
}

std::string HttpParsing::maskSession(const std::string& plain) {
    // The session, and the device id that a login carries in its place (a login has no password).
    static const char* const kKeys[] = {"session_id=", "device="};
    std::string out = plain;
    for (const char* k : kKeys) {
        const std::string key = k;
        std::size_t at = 0;
        while ((at = out.find(key, at)) != std::string::npos) {
            if (at > 0 && out[at - 1] != '&' && out[at - 1] != '?') {
                at += key.size();
                continue;
            }
            const std::size_t from = at + key.size();
            const std::size_t to = std::min(out.find('&', from), out.size());
            out.replace(from, to - from, "***");
            at = from + 3;
        }
    }
    return out;
}

// ---- the queue ---------------------------------------------------------------------------------

void HttpParsing::send(const std::string& query, bool showLoading, bool advanceLink) {
    if (showLoading) {
        if (LuaManage* host = scriptHost()) host->callScript("addLoad", true);
    }
    const std::string plain = plainText(query);
    const std::string url = g_serverUrl + "param=" + getflipURL(plain);
    if (advanceLink) setLinkID(1, false);
    urlMap[url] = g_serverUrl + plain;
    m_requests.push_back(url);
    m_loadingFlags.push_back(showLoading);
    if (m_requests.size() == 1) sendByStep();
}

bool HttpParsing::isRetryWaiting() const {
    return lune::Loop::instance().scheduler().isScheduled(kRetryKey, const_cast<HttpParsing*>(this));
}

void HttpParsing::sendByStep() {
    if (m_requests.empty() || m_onWire) return;
    lune::Loop::instance().scheduler().unschedule(kRetryKey, this);
    const std::string& url = m_requests.front();
    const std::string readable = maskSession(urlMap[url]);
    lune::log("send______ %s", readable.c_str());
    Manage::Addlog("============send url begin=============");
    Manage::Addlog(readable);
    Manage::Addlog("============send url end===============");
    Manage::Addlog("============url nums begin=============");
    Manage::Addlog(std::to_string(m_requests.size()));
    Manage::Addlog("============url nums end===============");
    const char* tag = m_loadingFlags.front() ? "haveLoad" : "noLoad";
    m_onWire = true;
    HttpParsing* self = this;
    lune::HttpClient::getInstance()->send(lune::HttpRequest::create(
        url, tag, [self](lune::HttpResponse* r) { self->onGetFinished(r); }, this));
}

void HttpParsing::onGetFinished(lune::HttpResponse* response) {
    m_onWire = false;
    if (!response || !response->isSucceed()) {
        ++reQuestLostCount;
        lune::log("HttpParsing: request lost (%s), %d in a row",
                  response ? response->errorText().c_str() : "no answer", reQuestLostCount);
        if (reQuestLostCount >= 5) {
            showLostDialog();
            return;
        }
        const float wait = retryWait(reQuestLostCount);
        if (wait <= 0) {
            sendByStep();
        } else {
            lune::Loop::instance().scheduler().scheduleOnce([this](float) { sendByStep(); }, this, kRetryKey, wait);
        }
        return;
    }
    LuaManage* host = scriptHost();
    if (response->tag() == "haveLoad" && host) host->callScript("removeMe", false);
    const std::string& body = response->body();
    if (body.empty()) {
        lune::log("warning! back data is null");
    } else {
        bool tooLarge = false;
        const std::string text = decodeAnswer(body, g_maxAnswerBytes, &tooLarge);
        if (tooLarge) lune::log("HttpParsing: the answer inflates beyond %zu bytes; dropped", g_maxAnswerBytes);
        if (host) {
            host->callScriptFor<bool>("messageCenter", text);
        } else {
            for (const Json::Value& list : versionLists(text)) {
                if (g_versionListHandler) g_versionListHandler(list);
            }
        }
    }
    // The handlers above may have torn the gateway down (a script restarting the game).
    if (m_tornDown || m_requests.empty()) return;
    urlMap.erase(m_requests.front());
    m_requests.erase(m_requests.begin());
    m_loadingFlags.erase(m_loadingFlags.begin());
    sendByStep();
}

void HttpParsing::showLostDialog() {
    LanManager* lan = LanManager::getInstance();
    Json::Value data(Json::objectValue);
    data["title"] = lan->getMyTextByName("error_cue");
    data["info"] = lan->getMyTextByName("error_linkNetAgain");
    data["middleName"] = lan->getMyTextByName("error_reTry");
    data["middleEventName"] = "tryLinkAgain";
    Json::Value desc(Json::objectValue);
    desc["data"] = data;
    if (!m_listening) {
        EventData::addEventListener(this, &HttpParsing::tryLinkAgain, "tryLinkAgain");
        m_listening = true;
    }
    if (LuaManage* host = scriptHost()) {
        host->callScript("CreateCommonDialog", desc, nullptr, "", "", 0, "UITOP_layer");
    } else {
        tryLinkAgain(nullptr);
    }
}

void HttpParsing::tryLinkAgain(lune::Object*) {
    reQuestLostCount = 0;
    sendByStep();
    if (m_listening) EventData::removeEventListener(this, "tryLinkAgain");
    m_listening = false;
}

// ---- the answer decoder ------------------------------------------------------------------------

std::string HttpParsing::decodeAnswer(const std::string& body, std::size_t limit, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    return ZipCodec::decode(body, limit, tooLarge);
}

std::vector<Json::Value> HttpParsing::versionLists(const std::string& text) {
    std::vector<Json::Value> out;
    const Json::Value list = JsonUtil::JsonFromJsonStr(text);
    if (JsonUtil::isFailure(list) || !list.isArray()) return out;
    for (const Json::Value& msg : list) {
        if (!msg.isObject()) continue;
        const std::string type = TransformType::JsonToStr(msg["type"]);
        const std::string act = TransformType::JsonToStr(msg["act"]);
        if (type == "version" && act == "static") out.push_back(msg["data"]);
    }
    return out;
}

// ---- plain downloads ---------------------------------------------------------------------------

void HttpParsing::loadRes(const std::string& tag, const std::string& url, lune::Object* target,
                          std::function<void(lune::HttpResponse*)> handler, bool nativeProgress) {
    if (!nativeProgress) {
        if (LuaManage* host = scriptHost()) host->callScript("UILoading_setNowDownloadOne", 0, true);
    } else if (g_loadingScreen.setNowDownloadOne) {
        g_loadingScreen.setNowDownloadOne(0, true);
    }
    lune::HttpClient::getInstance()->send(lune::HttpRequest::create(url, tag, std::move(handler), target));
}

void HttpParsing::loadRes(const std::string& tag, const std::string& url, bool withBack) {
    HttpParsing* self = this;
    lune::HttpClient::getInstance()->send(lune::HttpRequest::create(
        url, tag,
        [self, withBack](lune::HttpResponse* r) {
            if (withBack) self->onGetFinishedWithBack(r);
            else self->onGetResFinished(r);
        },
        this));
}

void HttpParsing::loadResForLua(const std::string& tag, const std::string& url, bool showLoading) {
    if (showLoading) {
        if (LuaManage* host = scriptHost()) host->callScript("addLoad", true);
    }
    HttpParsing* self = this;
    lune::HttpClient::getInstance()->send(
        lune::HttpRequest::create(url, tag, [self](lune::HttpResponse* r) { self->onGetLuaResFinished(r); }, this));
}

void HttpParsing::onGetResFinished(lune::HttpResponse* response) {
    if (!response) return;
    JsonUtil::saveFile(response->tag(), response->body());
}

void HttpParsing::onGetFinishedWithBack(lune::HttpResponse* response) {
    onGetResFinished(response);
    if (!response) return;
    JsonObject* payload = JsonObject::create();
    payload->value["fileName"] = response->tag();
    EventData::dispatchevent("loadResComplete", payload, false);
}

void HttpParsing::onGetLuaResFinished(lune::HttpResponse* response) {
    Json::Value v(Json::objectValue);
    if (!response || !response->isSucceed()) v["islost"] = 1;
    else v["xml"] = response->body();
    if (LuaManage* host = scriptHost()) host->cppCallCustomCBackLuaFun(this, nullptr, v);
}

// ---- progress ----------------------------------------------------------------------------------

void HttpParsing::rocessCallFunc(void* user, double, double received, double, double) {
    auto* self = static_cast<HttpParsing*>(user);
    if (!self) return;
    std::lock_guard<std::mutex> lock(self->m_progressMutex);
    self->m_progressList.push_back([received] {
        if (g_loadingScreen.setNowDownloadOneStatic) g_loadingScreen.setNowDownloadOneStatic(received, false);
    });
}

void HttpParsing::dispatchCallbacks(float) {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        due.swap(m_progressList);
        m_progressList.reserve(20);
    }
    for (auto& fn : due) fn();
}

void HttpParsing::stopDispatchCallbacks() { lune::Loop::instance().scheduler().unscheduleUpdate(this); }

std::size_t HttpParsing::pendingProgressCount() {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    return m_progressList.size();
}
