// Detached Ed25519 signatures of what the update trusts: the start-up XML (it names the game
// server) and the download list (it names the scripts the game then runs). The server signs with
// its private key; the game checks against the public key it holds as a setting.
//
// Keys and signatures travel as lower-case hexadecimal: a key is 64 digits (32 bytes; the private
// one is the seed), a signature 128 digits. Each kind of signed text starts with its own context
// line, so a signature of one kind never passes for the other.
//
// - The download list carries "sign" among its members; what is signed is the context line
//   "tamberlune download list\n" followed by the list without "sign" in its canonical form
//   (canonicalJson below).
// - The start-up XML carries one element <sign>HEX</sign>; what is signed is the context line
//   "tamberlune startup xml\n" followed by the document's bytes with that element (from "<sign>"
//   to "</sign>") cut out and nothing else changed.
//
// Shared by the game and the reference server (the lune_codec library).
#pragma once

#include <string>

#include <json/value.h>

namespace UpdateSignature {

// The list member and the XML element that carry the signature.
constexpr const char* kListMember = "sign";

// A key text: 64 hexadecimal digits (either case). False for anything else.
bool validKeyText(const std::string& hex);
// A fresh private key from the system's random source; empty when that fails.
std::string newPrivateKey();
// The public key of a private key; empty for a malformed one.
std::string publicKeyFor(const std::string& privateHex);

// The list's canonical form: objects with their members in byte order of the names and without
// null members, no spaces, a number with a whole value (within 2^53) written as a whole number and
// any other with 17 significant digits, strings with `"`, `\` and control characters escaped
// (\" \\ \uXXXX) and every other byte as it is, an empty array written as {} (a list passed through
// the scripts cannot tell an empty array from an empty object).
std::string canonicalJson(const Json::Value& value);

// The list with its "sign" member set; unchanged (and false) for a malformed key.
bool signList(Json::Value& list, const std::string& privateHex);
// Whether the list's "sign" is a signature of the rest under the public key; `why` says what is
// wrong otherwise ("no signature", "a malformed signature", "the signature does not match").
bool verifyList(const Json::Value& list, const std::string& publicHex, std::string& why);

// The document with <sign>HEX</sign> put before its last "</" (the root element's end), or at
// its end when it has none; an existing <sign> element is replaced. Empty for a malformed key.
std::string signXml(const std::string& document, const std::string& privateHex);
// Whether the document's one <sign> element signs the rest; `why` as for lists (also "more than
// one signature").
bool verifyXml(const std::string& document, const std::string& publicHex, std::string& why);

}  // namespace UpdateSignature
