#include "server/GameServer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <httplib.h>

#include "Classes/loader/UpdateSignature.h"
#include "Classes/models/WireCodec.h"
#include "server/DownloadTree.h"
#include "server/Log.h"

namespace lune_server {

namespace {

// The start-up XML's delimited values carry one extra character at each end.
std::string delimited(const std::string& value) { return "[" + value + "]"; }

std::string peer(const httplib::Request& req) { return req.remote_addr + ":" + std::to_string(req.remote_port); }

bool anyAddress(const std::string& host) { return host == "0.0.0.0" || host == "::" || host.empty(); }

// A Host header fit to be written into an address: letters, digits, ".", "-", ":" and brackets.
bool plainHost(const std::string& host) {
    if (host.empty() || host.size() > 255) return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

GameServer::GameServer(GameApi& api, DownloadTree& downloads, ServerSettings settings)
    : api_(api), downloads_(downloads), settings_(std::move(settings)), http_(std::make_unique<httplib::Server>()) {}

GameServer::~GameServer() = default;

std::string GameServer::baseUrl() const {
    const bool v6 = settings_.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + settings_.host + "]" : settings_.host) + ":" + std::to_string(port_) + "/";
}

std::string GameServer::urlFor(const httplib::Request& req) const {
    // Listening on every address, the server names itself as the client reached it.
    if (anyAddress(settings_.host)) {
        const std::string host = req.get_header_value("Host");
        if (plainHost(host)) return "http://" + host + "/";
    }
    return baseUrl();
}

bool GameServer::bind(std::string& error) {
    const int threads = settings_.threads < 1 ? 1 : settings_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(16 * 1024);
    // Answers go out in more than one write; without this each would wait for the delayed ACK.
    http_->set_tcp_nodelay(true);
    // Idle keep-alive connections hold a request thread; a short wait also lets a stop end promptly.
    http_->set_keep_alive_timeout(2);
    http_->set_keep_alive_max_count(100000);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);

    http_->Get("/startup.xml", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string base = urlFor(req);
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n";
        xml += "  <app_ver>" + std::to_string(settings_.appVersion) + "</app_ver>\n";
        xml += "  <gong_gao>" + delimited(base + "notice.txt") + "</gong_gao>\n";
        xml += "  <domain>" + delimited(base) + "</domain>\n";
        xml += "</config>\n";
        if (!settings_.updatePrivateKey.empty()) xml = UpdateSignature::signXml(xml, settings_.updatePrivateKey);
        res.set_content(xml, "text/xml");
    });
    http_->Get("/notice.txt", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(settings_.noticeText, "text/plain; charset=utf-8");
    });
    http_->Get("/index.php", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string param = req.get_param_value("param");
        const DecodedRequest decoded = decodeRequest(param, settings_.signSuffix, settings_.limits);
        if (decoded.status != DecodeStatus::Ok) {
            const bool tampered = decoded.status == DecodeStatus::BadDigest || decoded.status == DecodeStatus::NoDigest;
            logLine(std::string("refused request from ") + peer(req) + ": " + describe(decoded.status));
            res.status = tampered ? 403 : 400;
            res.set_content(describe(decoded.status), "text/plain");
            return;
        }
        const ApiAnswer answer = api_.handle(decoded, urlFor(req));
        res.status = answer.status;
        if (answer.status == 200) res.set_content(WireCodec::answerBody(answer.json), "text/plain");
    });
    http_->Get(R"(/download/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        const std::string path = downloads_.resolve(req.matches[1], why);
        if (path.empty()) {
            logLine("download refused (" + why + ")");
            res.status = why == "refused name" || why == "refused link" ? 403 : 404;
            return;
        }
        // Streamed in pieces, so a large file never sits whole in memory.
        auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!*file || ec) {
            res.status = 500;
            return;
        }
        res.set_content_provider(
            static_cast<size_t>(size), "application/octet-stream",
            [file](size_t offset, size_t length, httplib::DataSink& sink) {
                char buf[65536];
                file->seekg(static_cast<std::streamoff>(offset));
                const std::size_t want = std::min(length, sizeof buf);
                file->read(buf, static_cast<std::streamsize>(want));
                const std::streamsize got = file->gcount();
                if (got <= 0) return false;
                return sink.write(buf, static_cast<size_t>(got));
            });
    });

    port_ = settings_.port == 0 ? http_->bind_to_any_port(settings_.host.c_str())
                                : (http_->bind_to_port(settings_.host.c_str(), settings_.port) ? settings_.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + settings_.host + ":" + std::to_string(settings_.port);
        return false;
    }
    return true;
}

void GameServer::run() {
    http_->listen_after_bind();
    finished_ = true;
}

void GameServer::stop() {
    // A stop that comes before the accept loop has started would be lost: wait for it.
    while (!finished_ && !http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_->stop();
}

}  // namespace lune_server
