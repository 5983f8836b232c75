#include "server/ServerOptions.h"

#include <cstdlib>
#include <cstring>

#include "Classes/models/WireCodec.h"

namespace lune_server {

namespace {

bool wholeNumber(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    const int v = std::atoi(s.c_str());
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

const char* serverUsage() {
    return "usage: tamberlune-server [--host 127.0.0.1] [--port N|0] --data DIR [--download-root DIR]\n"
           "                         [--store sqlite|postgres] [--pg CONNINFO] [--sign-suffix TEXT]\n"
           "                         [--tables DIR] [--app-ver N] [--threads N] [--update-key FILE]\n"
           "       tamberlune-server --make-update-key FILE\n"
           "\n"
           "The reference game server of Tamberlune: the start-up XML (/startup.xml), the notice\n"
           "(/notice.txt), game requests (/index.php?param=...) and the download tree (/download/...).\n"
           "\n"
           "  --host ADDRESS       address to listen on (default 127.0.0.1)\n"
           "  --port N             port; 0 (the default) picks a free one\n"
           "  --data DIR           the server's own files: the SQLite store, notice.txt\n"
           "  --download-root DIR  files offered for download under their MD5-versioned names\n"
           "  --store KIND         sqlite (default: DIR/tamberlune.sqlite, WAL mode) or postgres\n"
           "  --pg CONNINFO        the PostgreSQL connection (libpq conninfo) for --store postgres\n"
           "  --sign-suffix TEXT   the signing suffix shared with the game (default \"&sign=Tamberlune1\");\n"
           "                       it is not a secret: players are authenticated by their session\n"
           "  --tables DIR         the content tables (default: the source tree's data/tables)\n"
           "  --app-ver N          \"app_ver\" of the start-up XML (default 1)\n"
           "  --threads N          request threads (default 8)\n"
           "  --update-key FILE    sign the start-up XML and the download list with the Ed25519\n"
           "                       private key in FILE (64 hexadecimal digits); without it both\n"
           "                       go unsigned\n"
           "  --make-update-key FILE  write a new private key to FILE (readable by its owner\n"
           "                       alone), print its public key (the game's --update-public-key)\n"
           "                       and stop\n"
           "  --help               this text\n"
           "\n"
           "Once it accepts requests it prints \"tamberlune-server: listening on http://HOST:PORT/\".\n"
           "SIGTERM or SIGINT stops it.\n";
}

bool parseServerOptions(int argc, char** argv, ServerOptions& o, std::string& error) {
    o.signSuffix = WireCodec::kDefaultSignSuffix;
#ifdef TAMBERLUNE_TABLE_SOURCES
    o.tablesDir = TAMBERLUNE_TABLE_SOURCES;
#endif
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return true;
        }
        std::string value;
        const std::size_t eq = arg.find('=');
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        static const char* const kWithValue[] = {"--host", "--port", "--data", "--download-root", "--store", "--pg",
                                                 "--sign-suffix", "--tables", "--app-ver", "--threads",
                                                 "--update-key", "--make-update-key"};
        bool known = false;
        for (const char* k : kWithValue) known = known || arg == k;
        if (!known) {
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value (see --help)";
                return false;
            }
            value = argv[++i];
        }
        if (arg == "--host") {
            o.host = value;
        } else if (arg == "--port") {
            if (!wholeNumber(value, 0, 65535, o.port)) {
                error = "--port takes a port number from 0 to 65535, not '" + value + "'";
                return false;
            }
        } else if (arg == "--data") {
            o.dataDir = value;
        } else if (arg == "--download-root") {
            o.downloadRoot = value;
        } else if (arg == "--store") {
            if (value != "sqlite" && value != "postgres") {
                error = "--store is sqlite or postgres, not '" + value + "'";
                return false;
            }
            o.store = value;
        } else if (arg == "--pg") {
            o.pg = value;
        } else if (arg == "--sign-suffix") {
            o.signSuffix = value;
        } else if (arg == "--tables") {
            o.tablesDir = value;
        } else if (arg == "--app-ver") {
            if (!wholeNumber(value, 0, 1000000000, o.appVersion)) {
                error = "--app-ver takes a whole number, not '" + value + "'";
                return false;
            }
        } else if (arg == "--update-key") {
            o.updateKeyFile = value;
        } else if (arg == "--make-update-key") {
            o.makeKeyFile = value;
        } else if (arg == "--threads") {
            if (!wholeNumber(value, 1, 256, o.threads)) {
                error = "--threads takes a number from 1 to 256, not '" + value + "'";
                return false;
            }
        }
    }
    if (!o.makeKeyFile.empty()) return true;
    if (o.dataDir.empty()) {
        error = "--data DIR is needed (see --help)";
        return false;
    }
    if (o.store == "postgres" && o.pg.empty()) {
        error = "--store postgres needs --pg CONNINFO";
        return false;
    }
    return true;
}

}  // namespace lune_server
