#include "server/testkit/WireClient.h"

#include <httplib.h>
#include <json/reader.h>

#include "Classes/models/WireCodec.h"
#include "Classes/models/ZipCodec.h"

namespace lune_server {

namespace {
const Json::Value kNull;
}

std::string WireClient::Reply::type() const { return json.isArray() && !json.empty() ? json[0]["type"].asString() : ""; }
std::string WireClient::Reply::act() const { return json.isArray() && !json.empty() ? json[0]["act"].asString() : ""; }
const Json::Value& WireClient::Reply::data() const { return json.isArray() && !json.empty() ? json[0]["data"] : kNull; }

WireClient::WireClient(const std::string& host, int port, std::string signSuffix)
    : http_(std::make_unique<httplib::Client>(host, port)), suffix_(std::move(signSuffix)) {
    http_->set_keep_alive(true);
    http_->set_tcp_nodelay(true);
    http_->set_read_timeout(10, 0);
}

WireClient::~WireClient() = default;

std::string WireClient::paramFor(const std::string& query, long long n, const std::string& s) const {
    return WireCodec::scramble(WireCodec::signedText(query, n, s, suffix_), "Ab12", "9xYz");
}

WireClient::Reply WireClient::sendParam(const std::string& param) {
    Reply r;
    auto res = http_->Get(("/index.php?param=" + param).c_str());
    if (!res) return r;
    r.status = res->status;
    if (res->status != 200) return r;
    r.plain = ZipCodec::decode(res->body);
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(r.plain.data(), r.plain.data() + r.plain.size(), &r.json, &errors)) r.json = Json::Value();
    return r;
}

WireClient::Reply WireClient::send(const std::string& query) {
    Reply r = sendParam(paramFor(query, num, session));
    ++num;
    return r;
}

WireClient::Reply WireClient::get(const std::string& path) {
    Reply r;
    auto res = http_->Get(path.c_str());
    if (!res) return r;
    r.status = res->status;
    r.plain = res->body;
    return r;
}

void WireClient::disconnect() { http_->stop(); }

bool WireClient::login(const std::string& name, const std::string& device) {
    const std::string saved = session;
    session.clear();
    Reply r = send("mod=User&ctl=Index&act=login&name=" + name + "&device=" + device);
    if (r.type() != "user" || r.act() != "login") {
        session = saved;
        return false;
    }
    session = r.data()["session_id"].asString();
    userId = r.data()["user_id"].asString();
    return !session.empty();
}

}  // namespace lune_server
