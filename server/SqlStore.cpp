#include "server/SqlStore.h"

#include <cstdlib>

#include "server/Log.h"

namespace lune_server {

namespace {

constexpr int kSessionsKept = 4;

int64_t toInt(const std::string& s) { return s.empty() ? 0 : std::strtoll(s.c_str(), nullptr, 10); }

// Runs statements on one leased connection; the first failure is logged and remembered.
class Runner {
public:
    explicit Runner(SqlConn& conn) : conn_(conn) {}
    bool run(const std::string& sql, const std::vector<SqlParam>& params = {}, SqlRows* rows = nullptr) {
        std::string error;
        if (conn_.exec(sql, params, rows, error)) return true;
        logLine("store: " + error);
        return false;
    }

private:
    SqlConn& conn_;
};

// Rolls back unless committed.
class Transaction {
public:
    Transaction(Runner& r, const char* begin) : r_(r) { ok_ = r_.run(begin); }
    ~Transaction() {
        if (ok_ && !done_) r_.run("ROLLBACK");
    }
    bool ok() const { return ok_; }
    bool commit() {
        done_ = true;
        return r_.run("COMMIT");
    }

private:
    Runner& r_;
    bool ok_ = false;
    bool done_ = false;
};

bool readPlayer(const SqlRow& row, int64_t id, Player& out) {
    // row: name, device, doc
    Player p;
    if (!p.readDoc(row[2])) {
        logLine("store: player " + std::to_string(id) + " has an unreadable record");
        return false;
    }
    p.id = id;
    p.name = row[0];
    p.device = row[1];
    out = std::move(p);
    return true;
}

class SqlTxn : public StoreTxn {
public:
    SqlTxn(Runner& r, const SqlBackend& b) : r_(r), b_(b) {}
    bool loadPlayer(int64_t id, Player& out) override {
        SqlRows rows;
        if (!r_.run(std::string("SELECT name, device, doc FROM players WHERE id = $1") + b_.forUpdate(), {id}, &rows))
            return false;
        return !rows.empty() && readPlayer(rows[0], id, out);
    }
    bool savePlayer(const Player& p) override {
        return r_.run("UPDATE players SET doc = $2 WHERE id = $1", {p.id, p.docText()});
    }
    bool playerExists(int64_t id, bool& exists) override {
        SqlRows rows;
        if (!r_.run("SELECT 1 FROM players WHERE id = $1", {id}, &rows)) return false;
        exists = !rows.empty();
        return true;
    }
    bool friendState(int64_t from, int64_t to, FriendState& out) override {
        SqlRows rows;
        if (!r_.run("SELECT state FROM friends WHERE from_id = $1 AND to_id = $2", {from, to}, &rows)) return false;
        out = rows.empty() ? FriendState::None : static_cast<FriendState>(toInt(rows[0][0]));
        return true;
    }
    bool setFriendState(int64_t from, int64_t to, FriendState state) override {
        if (state == FriendState::None) {
            return r_.run("DELETE FROM friends WHERE from_id = $1 AND to_id = $2", {from, to});
        }
        return r_.run(
            "INSERT INTO friends (from_id, to_id, state) VALUES ($1, $2, $3) "
            "ON CONFLICT (from_id, to_id) DO UPDATE SET state = excluded.state",
            {from, to, static_cast<int>(state)});
    }

private:
    Runner& r_;
    const SqlBackend& b_;
};

class SqlStore : public Store {
public:
    explicit SqlStore(std::unique_ptr<SqlBackend> b) : b_(std::move(b)) {}

    std::string name() const override { return b_->name(); }

    bool open(std::string& error) override {
        if (!b_->open(error)) return false;
        auto lease = b_->acquire();
        if (!lease) {
            error = "no connection";
            return false;
        }
        for (const std::string& sql : b_->schema()) {
            if (!lease->conn().exec(sql, {}, nullptr, error)) return false;
        }
        return true;
    }

    LoginResult login(const std::string& name, const std::string& device, const Player& fresh,
                      const std::string& sessionKey, int64_t now, int64_t& userId) override {
        auto lease = b_->acquire();
        if (!lease) return LoginResult::Failed;
        Runner r(lease->conn());
        Transaction t(r, b_->beginSql());
        if (!t.ok()) return LoginResult::Failed;
        SqlRows rows;
        const std::string find = std::string("SELECT id, device FROM players WHERE name = $1") + b_->forUpdate();
        if (!r.run(find, {name}, &rows)) return LoginResult::Failed;
        if (rows.empty()) {
            if (!r.run("INSERT INTO players (name, device, doc) VALUES ($1, $2, $3) ON CONFLICT (name) DO NOTHING",
                       {name, device, fresh.docText()}))
                return LoginResult::Failed;
            if (!r.run(find, {name}, &rows) || rows.empty()) return LoginResult::Failed;
        }
        if (rows[0][1] != device) return LoginResult::NameTaken;
        userId = toInt(rows[0][0]);
        if (!r.run("INSERT INTO sessions (session_key, user_id, created) VALUES ($1, $2, $3)", {sessionKey, userId, now}))
            return LoginResult::Failed;
        // A player keeps its newest few sessions; older ones (and their kept answers) end here.
        const std::string older =
            "SELECT session_key FROM sessions WHERE user_id = $1 AND created < (SELECT created FROM sessions "
            "WHERE user_id = $1 ORDER BY created DESC LIMIT 1 OFFSET " + std::to_string(kSessionsKept - 1) + ")";
        if (!r.run("DELETE FROM replies WHERE session_key IN (" + older + ")", {userId}) ||
            !r.run("DELETE FROM sessions WHERE session_key IN (" + older + ")", {userId}))
            return LoginResult::Failed;
        return t.commit() ? LoginResult::Ok : LoginResult::Failed;
    }

    bool loadPlayer(int64_t id, Player& out) override {
        auto lease = b_->acquire(true);
        if (!lease) return false;
        Runner r(lease->conn());
        SqlRows rows;
        if (!r.run("SELECT name, device, doc FROM players WHERE id = $1", {id}, &rows)) return false;
        return !rows.empty() && readPlayer(rows[0], id, out);
    }

    int sessionPlayer(const std::string& sessionKey, Player& out) override {
        auto lease = b_->acquire(true);
        if (!lease) return -1;
        Runner r(lease->conn());
        SqlRows rows;
        if (!r.run("SELECT p.id, p.name, p.device, p.doc FROM sessions s JOIN players p ON p.id = s.user_id "
                   "WHERE s.session_key = $1",
                   {sessionKey}, &rows))
            return -1;
        if (rows.empty()) return 0;
        return readPlayer({rows[0][1], rows[0][2], rows[0][3]}, toInt(rows[0][0]), out) ? 1 : -1;
    }

    bool friendsOf(int64_t id, FriendState state, std::vector<FriendEntry>& out) override {
        auto lease = b_->acquire(true);
        if (!lease) return false;
        Runner r(lease->conn());
        SqlRows rows;
        const bool ok = state == FriendState::Friends
                            ? r.run("SELECT p.id, p.name, p.device, p.doc FROM friends f JOIN players p ON p.id = f.to_id "
                                    "WHERE f.from_id = $1 AND f.state = 2 ORDER BY p.id",
                                    {id}, &rows)
                            : r.run("SELECT p.id, p.name, p.device, p.doc FROM friends f JOIN players p ON p.id = f.from_id "
                                    "WHERE f.to_id = $1 AND f.state = 1 ORDER BY p.id",
                                    {id}, &rows);
        if (!ok) return false;
        out.clear();
        for (const SqlRow& row : rows) {
            Player p;
            if (!readPlayer({row[1], row[2], row[3]}, toInt(row[0]), p)) continue;
            out.push_back({p.id, p.name, p.level()});
        }
        return true;
    }

    MutateResult mutate(const std::string& sessionKey, int64_t num, const std::string& requestDigest,
                        const std::function<bool(StoreTxn&, int64_t, std::string&)>& change,
                        std::string& reply) override {
        auto lease = b_->acquire();
        if (!lease) return MutateResult::Failed;
        Runner r(lease->conn());
        Transaction t(r, b_->beginSql());
        if (!t.ok()) return MutateResult::Failed;
        SqlRows rows;
        // Holding the session's row makes a resend wait for the first copy to finish.
        if (!r.run(std::string("SELECT user_id FROM sessions WHERE session_key = $1") + b_->forUpdate(), {sessionKey},
                   &rows))
            return MutateResult::Failed;
        if (rows.empty()) return MutateResult::UnknownSession;
        const int64_t user = toInt(rows[0][0]);
        rows.clear();
        if (!r.run("SELECT num, digest, reply FROM replies WHERE session_key = $1", {sessionKey}, &rows))
            return MutateResult::Failed;
        if (!rows.empty()) {
            const int64_t last = toInt(rows[0][0]);
            if (last == num) {
                if (rows[0][1] != requestDigest) return MutateResult::NumReused;
                reply = rows[0][2];
                return MutateResult::Replayed;
            }
            if (last > num) return MutateResult::Stale;
        }
        SqlTxn txn(r, *b_);
        if (!change(txn, user, reply)) return MutateResult::Failed;
        if (!r.run("INSERT INTO replies (session_key, num, digest, reply) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (session_key) DO UPDATE SET num = excluded.num, digest = excluded.digest, "
                   "reply = excluded.reply",
                   {sessionKey, num, requestDigest, reply}))
            return MutateResult::Failed;
        return t.commit() ? MutateResult::Applied : MutateResult::Failed;
    }

    bool resourceIndex(const std::string& version, const std::string& contentJson, int64_t& indx) override {
        auto lease = b_->acquire();
        if (!lease) return false;
        Runner r(lease->conn());
        Transaction t(r, b_->beginSql());
        if (!t.ok()) return false;
        SqlRows rows;
        if (!r.run("SELECT indx FROM res_versions WHERE version = $1", {version}, &rows)) return false;
        if (rows.empty()) {
            if (!r.run("INSERT INTO res_versions (version, indx, content) "
                       "SELECT $1, COALESCE(MAX(indx), 0) + 1, $2 FROM res_versions WHERE true ON CONFLICT (version) DO NOTHING",
                       {version, contentJson}))
                return false;
            if (!r.run("SELECT indx FROM res_versions WHERE version = $1", {version}, &rows) || rows.empty()) return false;
        }
        indx = toInt(rows[0][0]);
        return t.commit();
    }

    bool resourceContent(const std::string& version, std::string& contentJson) override {
        auto lease = b_->acquire(true);
        if (!lease) return false;
        Runner r(lease->conn());
        SqlRows rows;
        if (!r.run("SELECT content FROM res_versions WHERE version = $1", {version}, &rows)) return false;
        contentJson = rows.empty() ? std::string() : rows[0][0];
        return true;
    }

private:
    std::unique_ptr<SqlBackend> b_;
};

}  // namespace

std::unique_ptr<Store> makeSqlStore(std::unique_ptr<SqlBackend> backend) {
    return std::make_unique<SqlStore>(std::move(backend));
}

std::unique_ptr<Store> makeSqliteStore(const std::string& path) { return makeSqlStore(makeSqliteBackend(path)); }

std::unique_ptr<Store> makePostgresStore(const std::string& conninfo, int connections) {
    return makeSqlStore(makePostgresBackend(conninfo, connections));
}

}  // namespace lune_server
