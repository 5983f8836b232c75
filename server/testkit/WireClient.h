// A game-request client for tests and benchmarks: signs, compresses and scrambles a query exactly
// as the game does (through the shared codec) and decodes the answer.
#pragma once

#include <memory>
#include <string>

#include <json/value.h>

namespace httplib {
class Client;
}

namespace lune_server {

class WireClient {
public:
    WireClient(const std::string& host, int port, std::string signSuffix);
    ~WireClient();

    struct Reply {
        int status = 0;  // 0 when no answer came
        std::string plain;
        Json::Value json;  // the messages (null when the answer did not decode)
        // The first message's "type", "act" and "data".
        std::string type() const;
        std::string act() const;
        const Json::Value& data() const;
    };

    // The "param" of a query with the given num and session (empty: none).
    std::string paramFor(const std::string& query, long long num, const std::string& session) const;
    // Sends with the current session and num, then advances num.
    Reply send(const std::string& query);
    // Sends a "param" as it is (to resend or to tamper).
    Reply sendParam(const std::string& param);
    Reply get(const std::string& path);
    // Logs in; true when a session came back.
    bool login(const std::string& name, const std::string& device);
    // Closes the kept-alive connection (the server holds a request thread for each).
    void disconnect();

    std::string session;
    std::string userId;
    long long num = 0;

private:
    std::unique_ptr<httplib::Client> http_;
    std::string suffix_;
};

}  // namespace lune_server
