#include "Classes/net/ServerStart.h"

#include <cstdlib>
#include <memory>

#include "Classes/loader/LanManager.h"
#include "Classes/loader/MyXmlParser.h"
#include "Classes/net/GameInfo.h"
#include "Classes/net/HttpParsing.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

namespace {

std::string g_urlOverride;

struct Road {
    std::function<void()> then;
    std::function<void()> failed;
    std::string url;
    int failures = 0;
};

void fetch(const std::shared_ptr<Road>& road);

void onFirstXml(const std::shared_ptr<Road>& road, lune::HttpResponse* response) {
    if (!response || !response->isSucceed()) {
        if (road->failures < ServerStart::kMaxTries) {
            ++road->failures;
            fetch(road);
            return;
        }
        lune::log("begin get firstXML failed (%s): %s", response ? response->errorText().c_str() : "no answer",
                  LanManager::getInstance()->getMyTextByName("loading_errow_1").c_str());
        if (road->failed) road->failed();
        return;
    }
    lune::log("end get firstXML---");
    lune::Ref<MyXmlParser> xml(MyXmlParser::createWithData(response->body()));
    const std::string url = xml ? ServerStart::chooseServerUrl(xml.get()) : std::string();
    if (url.empty()) {
        lune::log("the start-up XML names no game server (no usable domain element)");
        if (road->failed) road->failed();
        return;
    }
    GameInfo::getInstance()->setServerUrl(url);
    HttpParsing::setServerUrl(url);
    if (road->then) road->then();
}

void fetch(const std::shared_ptr<Road>& road) {
    HttpParsing::getInstance()->loadRes(
        "firstXML", road->url, nullptr, [road](lune::HttpResponse* r) { onFirstXml(road, r); }, true);
}

}  // namespace

void ServerStart::setStartupXmlUrl(const std::string& url) { g_urlOverride = url; }

std::string ServerStart::startupXmlUrl() {
    if (!g_urlOverride.empty()) return g_urlOverride;
    return LanManager::getInstance()->getMyConfigTextByName("serverUrl");
}

void ServerStart::begin(std::function<void()> then, std::function<void()> failed) {
    auto road = std::make_shared<Road>();
    road->then = std::move(then);
    road->failed = std::move(failed);
    road->url = startupXmlUrl();
    lune::log("begin get firstXML---%s", road->url.c_str());
    fetch(road);
}

std::string ServerStart::undelimited(const std::string& value) {
    return value.size() < 2 ? std::string() : value.substr(1, value.size() - 2);
}

std::string ServerStart::chooseServerUrl(MyXmlParser* xml) {
    int numbered = 0;
    xml->getData()->forEach([&](const lune::Dictionary::Key& key, lune::Object*) {
        if (key.text != "domain" && key.text.find("domain") != std::string::npos) ++numbered;
    });
    const std::string name = numbered == 0 ? "domain" : "domain" + std::to_string(lrand48() % numbered + 1);
    const std::string domain = undelimited(xml->textFor(name));
    return domain.empty() ? std::string() : domain + "index.php?";
}
