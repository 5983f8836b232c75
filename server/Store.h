// What lasts: players, sessions, friendships, the answers already given to changing requests, and
// the resource sets offered for download. One interface; SQLite (embedded, the default) and
// PostgreSQL (several server processes on one database) stand behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/Player.h"

namespace lune_server {

struct FriendEntry {
    int64_t id = 0;
    std::string name;
    int level = 1;
};

enum class FriendState { None = 0, Asked = 1, Friends = 2 };

// The operations a changing request may make inside its transaction.
class StoreTxn {
public:
    virtual ~StoreTxn() = default;
    // Reads a player and holds it for the rest of the transaction. False when there is none.
    virtual bool loadPlayer(int64_t id, Player& out) = 0;
    virtual bool savePlayer(const Player& p) = 0;
    virtual bool playerExists(int64_t id, bool& exists) = 0;
    // The row from -> to (a request from `from`, or one half of a friendship).
    virtual bool friendState(int64_t from, int64_t to, FriendState& out) = 0;
    virtual bool setFriendState(int64_t from, int64_t to, FriendState state) = 0;
};

enum class LoginResult { Ok, NameTaken, Failed };
enum class MutateResult { Applied, Replayed, NumReused, Stale, UnknownSession, Failed };

class Store {
public:
    virtual ~Store() = default;
    virtual std::string name() const = 0;
    // Connects and makes the tables; false with a reason.
    virtual bool open(std::string& error) = 0;

    // The player of this name (made from `fresh` when there is none) gets a new session. A name is
    // bound to the device that first used it. A player keeps its four newest sessions (by login
    // time); older ones end.
    virtual LoginResult login(const std::string& name, const std::string& device, const Player& fresh,
                              const std::string& sessionKey, int64_t now, int64_t& userId) = 0;
    virtual bool loadPlayer(int64_t id, Player& out) = 0;
    // The session's player in one read: 1 found, 0 unknown session, -1 the store failed.
    virtual int sessionPlayer(const std::string& sessionKey, Player& out) = 0;
    // Friends of a player (Friends), or the players who asked it (Asked).
    virtual bool friendsOf(int64_t id, FriendState state, std::vector<FriendEntry>& out) = 0;

    // A changing request: `change` runs in one transaction that holds the session. Its reply is kept
    // under (session, num); the same session and num again gives that reply back without running
    // anything (a resend after a lost answer), unless the request text differs (NumReused). Only the
    // latest changing request of a session is kept: an older num is refused (Stale).
    virtual MutateResult mutate(const std::string& sessionKey, int64_t num, const std::string& requestDigest,
                                const std::function<bool(StoreTxn&, int64_t userId, std::string& reply)>& change,
                                std::string& reply) = 0;

    // The index of a resource set (made the next one when the version is new), and the content of a
    // version seen before (empty when unknown).
    virtual bool resourceIndex(const std::string& version, const std::string& contentJson, int64_t& indx) = 0;
    virtual bool resourceContent(const std::string& version, std::string& contentJson) = 0;
};

// `kind` "sqlite" (the file `<dataDir>/tamberlune.sqlite`) or "postgres" (libpq conninfo).
std::unique_ptr<Store> makeSqliteStore(const std::string& path);
std::unique_ptr<Store> makePostgresStore(const std::string& conninfo, int connections);

}  // namespace lune_server
