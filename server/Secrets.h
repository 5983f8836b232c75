// Session ids: random at login, kept in the store only as their SHA-256 (a copied database hands out
// no usable session), shown in the log only as a short piece of that digest.
#pragma once

#include <string>

namespace lune_server {

// 32 lower-case hexadecimal digits from the system's random source; empty when it fails.
std::string newSessionId();
// The store's key of a session id: its SHA-256 in hexadecimal.
std::string sessionKey(const std::string& sessionId);

// The update's private key from a file: its first line, 64 hexadecimal digits. False with a reason.
// A file that others may read is used, with a warning in the log.
bool readUpdateKey(const std::string& path, std::string& privateHex, std::string& error);
// A new private key written to a new file readable by its owner alone; its public key in
// `publicHex`. An existing file is not overwritten. False with a reason.
bool writeNewUpdateKey(const std::string& path, std::string& publicHex, std::string& error);

}  // namespace lune_server
