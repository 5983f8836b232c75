// The shared store: PostgreSQL through libpq, for several stateless server processes on one database.
// A small pool of connections; each prepares a statement the first time it runs it.
#include <libpq-fe.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "server/SqlStore.h"

namespace lune_server {

namespace {

class PgConn : public SqlConn {
public:
    explicit PgConn(PGconn* c) : conn_(c) {}
    ~PgConn() override { PQfinish(conn_); }

    bool exec(const std::string& sql, const std::vector<SqlParam>& params, SqlRows* rows, std::string& error) override {
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlParam& p : params) texts.push_back(p.text());
        std::vector<const char*> values;
        for (const std::string& t : texts) values.push_back(t.c_str());
        PGresult* res;
        if (params.empty()) {
            res = PQexec(conn_, sql.c_str());
        } else {
            const std::string* name = prepared(sql, static_cast<int>(params.size()), error);
            if (!name) return false;
            res = PQexecPrepared(conn_, name->c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0);
        }
        const ExecStatusType st = PQresultStatus(res);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok) {
            error = sql + ": " + PQresultErrorMessage(res);
            while (!error.empty() && error.back() == '\n') error.pop_back();
            // A lost connection (the database restarted) is made again for the next request; its
            // prepared statements went with it.
            if (PQstatus(conn_) == CONNECTION_BAD) {
                PQreset(conn_);
                names_.clear();
            }
        } else if (rows && st == PGRES_TUPLES_OK) {
            const int n = PQntuples(res), m = PQnfields(res);
            for (int r = 0; r < n; ++r) {
                SqlRow row;
                for (int c = 0; c < m; ++c) row.emplace_back(PQgetvalue(res, r, c), PQgetlength(res, r, c));
                rows->push_back(std::move(row));
            }
        }
        PQclear(res);
        return ok;
    }

private:
    const std::string* prepared(const std::string& sql, int nParams, std::string& error) {
        auto it = names_.find(sql);
        if (it != names_.end()) return &it->second;
        std::string name = "s" + std::to_string(names_.size());
        PGresult* res = PQprepare(conn_, name.c_str(), sql.c_str(), nParams, nullptr);
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        if (!ok) error = sql + ": " + PQresultErrorMessage(res);
        PQclear(res);
        if (!ok && PQstatus(conn_) == CONNECTION_BAD) {
            PQreset(conn_);
            names_.clear();
        }
        if (!ok) return nullptr;
        return &names_.emplace(sql, std::move(name)).first->second;
    }

    PGconn* conn_;
    std::map<std::string, std::string> names_;
};

class PgBackend;

class PgLease : public SqlLease {
public:
    PgLease(PgBackend& b, PgConn* c) : b_(b), c_(c) {}
    ~PgLease() override;
    SqlConn& conn() override { return *c_; }

private:
    PgBackend& b_;
    PgConn* c_;
};

class PgBackend : public SqlBackend {
public:
    PgBackend(std::string conninfo, int connections) : conninfo_(std::move(conninfo)), size_(connections < 1 ? 1 : connections) {}
    ~PgBackend() override {
        for (PgConn* c : all_) delete c;
    }

    std::string name() const override { return "postgres"; }

    bool open(std::string& error) override {
        for (int i = 0; i < size_; ++i) {
            PGconn* c = PQconnectdb(conninfo_.c_str());
            if (PQstatus(c) != CONNECTION_OK) {
                error = std::string("postgres: ") + PQerrorMessage(c);
                while (!error.empty() && error.back() == '\n') error.pop_back();
                PQfinish(c);
                return false;
            }
            // Notices (such as "relation already exists, skipping") are not the log's business.
            PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
            auto* conn = new PgConn(c);
            all_.push_back(conn);
            free_.push_back(conn);
        }
        return true;
    }

    std::vector<std::string> schema() const override {
        return {
            "CREATE TABLE IF NOT EXISTS players (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
            "device TEXT NOT NULL, doc TEXT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS sessions (session_key TEXT PRIMARY KEY, user_id BIGINT NOT NULL "
            "REFERENCES players (id), created BIGINT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS replies (session_key TEXT PRIMARY KEY, num BIGINT NOT NULL, "
            "digest TEXT NOT NULL, reply TEXT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS friends (from_id BIGINT NOT NULL REFERENCES players (id), "
            "to_id BIGINT NOT NULL REFERENCES players (id), state INTEGER NOT NULL, PRIMARY KEY (from_id, to_id))",
            "CREATE INDEX IF NOT EXISTS friends_to ON friends (to_id)",
            "CREATE TABLE IF NOT EXISTS res_versions (version TEXT PRIMARY KEY, indx BIGINT NOT NULL, "
            "content TEXT NOT NULL)",
        };
    }

    std::unique_ptr<SqlLease> acquire(bool) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (all_.empty()) return nullptr;
        cv_.wait(lock, [&] { return !free_.empty(); });
        PgConn* c = free_.back();
        free_.pop_back();
        return std::make_unique<PgLease>(*this, c);
    }

    void giveBack(PgConn* c) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            free_.push_back(c);
        }
        cv_.notify_one();
    }

    const char* beginSql() const override { return "BEGIN"; }
    const char* forUpdate() const override { return " FOR UPDATE"; }

private:
    std::string conninfo_;
    int size_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<PgConn*> all_;
    std::vector<PgConn*> free_;
};

PgLease::~PgLease() { b_.giveBack(c_); }

}  // namespace

std::unique_ptr<SqlBackend> makePostgresBackend(const std::string& conninfo, int connections) {
    return std::make_unique<PgBackend>(conninfo, connections);
}

}  // namespace lune_server
