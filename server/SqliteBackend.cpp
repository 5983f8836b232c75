// The embedded store: one SQLite file in WAL mode. Writes go through one connection, one
// transaction at a time (SQLite writes one at a time anyway); reads through a few more connections
// beside it. Statements are prepared once per connection and kept.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <map>
#include <memory>
#include <vector>
#include <mutex>

#include "server/SqlStore.h"

namespace lune_server {

namespace {

class SqliteConn : public SqlConn {
public:
    sqlite3* handle() { return db_; }
    ~SqliteConn() override {
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        if (db_) sqlite3_close(db_);
    }

    bool openFile(const std::string& path, std::string& error) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error = path + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open");
            return false;
        }
        sqlite3_busy_timeout(db_, 5000);
        return true;
    }

    bool exec(const std::string& sql, const std::vector<SqlParam>& params, SqlRows* rows, std::string& error) override {
        sqlite3_stmt* stmt = prepare(sql, error);
        if (!stmt) return false;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const int rc = params[i].isInt
                               ? sqlite3_bind_int64(stmt, index, params[i].i)
                               : sqlite3_bind_text(stmt, index, params[i].s.data(), static_cast<int>(params[i].s.size()),
                                                   SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) {
                error = std::string("bind: ") + sqlite3_errmsg(db_);
                sqlite3_reset(stmt);
                return false;
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (!rows) continue;
            SqlRow row;
            const int n = sqlite3_column_count(stmt);
            for (int c = 0; c < n; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                 text ? static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) : 0);
            }
            rows->push_back(std::move(row));
        }
        const bool ok = rc == SQLITE_DONE;
        if (!ok) error = sql + ": " + sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return ok;
    }

private:
    // "$1" parameters become SQLite's "?1".
    sqlite3_stmt* prepare(const std::string& sql, std::string& error) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        std::string text = sql;
        for (char& c : text) {
            if (c == '$') c = '?';
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, text.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            error = sql + ": " + sqlite3_errmsg(db_);
            return nullptr;
        }
        statements_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

class SqliteLease : public SqlLease {
public:
    SqliteLease(std::mutex& m, SqliteConn& c) : lock_(m), conn_(c) {}
    SqlConn& conn() override { return conn_; }

private:
    std::unique_lock<std::mutex> lock_;
    SqliteConn& conn_;
};

// Readers: WAL lets each see the last commit while a write goes on; a reader is taken from a
// small pool and given back.
class ReaderLease : public SqlLease {
public:
    ReaderLease(std::mutex& m, std::condition_variable& cv, std::vector<SqliteConn*>& free, SqliteConn* c)
        : m_(m), cv_(cv), free_(free), c_(c) {}
    ~ReaderLease() override {
        {
            std::lock_guard<std::mutex> lock(m_);
            free_.push_back(c_);
        }
        cv_.notify_one();
    }
    SqlConn& conn() override { return *c_; }

private:
    std::mutex& m_;
    std::condition_variable& cv_;
    std::vector<SqliteConn*>& free_;
    SqliteConn* c_;
};

class SqliteBackend : public SqlBackend {
public:
    explicit SqliteBackend(std::string path) : path_(std::move(path)) {}
    std::string name() const override { return "sqlite"; }
    ~SqliteBackend() override {
        {
            std::lock_guard<std::mutex> lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointCv_.notify_all();
        if (checkpointer_.joinable()) checkpointer_.join();
    }

    bool open(std::string& error) override {
        if (!conn_.openFile(path_, error)) return false;
        // Checkpoints (which write the database file and sync it) run beside the requests instead
        // of inside whichever commit passes the threshold.
        std::string ignored;
        conn_.exec("PRAGMA wal_autocheckpoint=0", {}, nullptr, ignored);
        if (!checkpointConn_.openFile(path_, error)) return false;
        checkpointer_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(checkpointMutex_);
            while (!checkpointCv_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_; })) {
                lock.unlock();
                int logFrames = 0, done = 0;
                sqlite3_wal_checkpoint_v2(checkpointConn_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &done);
                lock.lock();
            }
        });
        for (auto& r : readers_) {
            r = std::make_unique<SqliteConn>();
            if (!r->openFile(path_, error)) return false;
            freeReaders_.push_back(r.get());
        }
        return true;
    }
    std::vector<std::string> schema() const override {
        return {
            "PRAGMA journal_mode=WAL",
            // With WAL a commit survives a crash of the process; only a power cut may lose the last ones.
            "PRAGMA synchronous=NORMAL",
            "PRAGMA foreign_keys=ON",
            "CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
            "device TEXT NOT NULL, doc TEXT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS sessions (session_key TEXT PRIMARY KEY, user_id INTEGER NOT NULL "
            "REFERENCES players (id), created INTEGER NOT NULL)",
            "CREATE TABLE IF NOT EXISTS replies (session_key TEXT PRIMARY KEY, num INTEGER NOT NULL, "
            "digest TEXT NOT NULL, reply TEXT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS friends (from_id INTEGER NOT NULL REFERENCES players (id), "
            "to_id INTEGER NOT NULL REFERENCES players (id), state INTEGER NOT NULL, PRIMARY KEY (from_id, to_id))",
            "CREATE INDEX IF NOT EXISTS friends_to ON friends (to_id)",
            "CREATE TABLE IF NOT EXISTS res_versions (version TEXT PRIMARY KEY, indx INTEGER NOT NULL, "
            "content TEXT NOT NULL)",
        };
    }
    std::unique_ptr<SqlLease> acquire(bool readOnly) override {
        if (!readOnly) return std::make_unique<SqliteLease>(mutex_, conn_);
        std::unique_lock<std::mutex> lock(readMutex_);
        readCv_.wait(lock, [&] { return !freeReaders_.empty(); });
        SqliteConn* c = freeReaders_.back();
        freeReaders_.pop_back();
        return std::make_unique<ReaderLease>(readMutex_, readCv_, freeReaders_, c);
    }
    const char* beginSql() const override { return "BEGIN IMMEDIATE"; }
    const char* forUpdate() const override { return ""; }

private:
    std::string path_;
    std::mutex mutex_;
    SqliteConn conn_;
    std::unique_ptr<SqliteConn> readers_[4];
    SqliteConn checkpointConn_;
    std::thread checkpointer_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointCv_;
    bool stopping_ = false;
    std::mutex readMutex_;
    std::condition_variable readCv_;
    std::vector<SqliteConn*> freeReaders_;
};

}  // namespace

std::unique_ptr<SqlBackend> makeSqliteBackend(const std::string& path) { return std::make_unique<SqliteBackend>(path); }

}  // namespace lune_server
