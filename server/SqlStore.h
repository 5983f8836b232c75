// The store written once over a small SQL connection interface; SQLite and PostgreSQL supply the
// connections. Every statement is written with numbered parameters ($1, $2, ...) and every value
// travels as a bound parameter, never inside the statement text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/Store.h"

namespace lune_server {

struct SqlParam {
    SqlParam(int64_t v) : isInt(true), i(v) {}
    SqlParam(int v) : isInt(true), i(v) {}
    SqlParam(std::string v) : s(std::move(v)) {}
    SqlParam(const char* v) : s(v) {}
    bool isInt = false;
    int64_t i = 0;
    std::string s;
    std::string text() const { return isInt ? std::to_string(i) : s; }
};

using SqlRow = std::vector<std::string>;  // NULL reads as ""
using SqlRows = std::vector<SqlRow>;

class SqlConn {
public:
    virtual ~SqlConn() = default;
    // Runs one statement; rows (when asked) in order. False with a reason.
    virtual bool exec(const std::string& sql, const std::vector<SqlParam>& params, SqlRows* rows,
                      std::string& error) = 0;
};

// A connection held for one operation; given back when the lease ends.
class SqlLease {
public:
    virtual ~SqlLease() = default;
    virtual SqlConn& conn() = 0;
};

class SqlBackend {
public:
    virtual ~SqlBackend() = default;
    virtual std::string name() const = 0;
    virtual bool open(std::string& error) = 0;
    virtual std::vector<std::string> schema() const = 0;
    // A connection for a transaction that may write, or (`readOnly`) for plain reads, which a
    // backend may serve beside a running write.
    virtual std::unique_ptr<SqlLease> acquire(bool readOnly = false) = 0;
    virtual const char* beginSql() const = 0;   // a transaction that may write
    virtual const char* forUpdate() const = 0;  // row lock suffix for a SELECT ("" where the whole database is locked)
};

std::unique_ptr<Store> makeSqlStore(std::unique_ptr<SqlBackend> backend);
std::unique_ptr<SqlBackend> makeSqliteBackend(const std::string& path);
std::unique_ptr<SqlBackend> makePostgresBackend(const std::string& conninfo, int connections);

}  // namespace lune_server
