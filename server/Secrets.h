// Session ids: random at login, kept in the store only as their SHA-256 (a copied database hands out
// no usable session), shown in the log only as a short piece of that digest.
#pragma once

#include <string>

namespace lune_server {

// 32 lower-case hexadecimal digits from the system's random source; empty when it fails.
std::string newSessionId();
// The store's key of a session id: its SHA-256 in hexadecimal.
std::string sessionKey(const std::string& sessionId);

}  // namespace lune_server
