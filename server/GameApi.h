// The game's queries (mod / ctl / act and their parameters) answered as the content's scripts read
// them: a JSON array of {"type", "act", "data"} messages. The player a request reads or changes is
// always its session's player; changing requests run through the store's once-only path, so a resend
// of the same session and "num" is answered again without being applied twice.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/DownloadTree.h"
#include "server/GameData.h"
#include "server/Player.h"
#include "server/RequestDecoder.h"
#include "server/Store.h"

namespace lune_server {

struct ApiConfig {
    StaminaRule stamina;
    std::function<int64_t()> clock;  // unix seconds; the wall clock when empty
    std::string updatePrivateKey;    // signs the download list (hexadecimal seed); empty: unsigned
};

struct ApiAnswer {
    int status = 200;  // 500 when the store failed (the client resends)
    std::string json;  // the messages, as JSON text
};

class GameApi {
public:
    GameApi(Store& store, const GameData& data, DownloadTree& downloads, ApiConfig config);

    // `baseUrl` is the server's own address ("http://HOST:PORT/"), for the download list.
    ApiAnswer handle(const DecodedRequest& request, const std::string& baseUrl);

private:
    int64_t now() const;
    ApiAnswer login(const DecodedRequest& r);
    ApiAnswer versionList(const DecodedRequest& r, const std::string& baseUrl);
    ApiAnswer changing(const DecodedRequest& r, const std::string& key, const std::string& act,
                       const std::function<bool(StoreTxn&, int64_t, Json::Value&)>& change);

    Store& store_;
    const GameData& data_;
    DownloadTree& downloads_;
    ApiConfig config_;
};

// [{"type": type, "act": act, "data": data}] as JSON text.
std::string messageText(const std::string& type, const std::string& act, const Json::Value& data);
std::string errorText(const std::string& act, const std::string& msg);

}  // namespace lune_server
