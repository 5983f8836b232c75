// The game request's wire form, shared by the game and the reference server: the signed plain text,
// the scrambled "param" that carries it, and the answer body.
//
//   plain   = query [+ "&num=" + N + "&session_id=" + S] + "&md5=" + md5(text before "&md5=" + suffix)
//   param   = 4 random characters + reverse(zip+base32 of plain, without its NUL fill) + 4 more
//   answer  = zip+base32 of the JSON text, without its NUL fill
//
// The signing suffix only tells a damaged or hand-made request from the game's own: it ships with
// every copy of the game, so it is no secret and nothing may rest on it. Players are authenticated
// by the session the server issues at login.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class WireCodec {
public:
    // The signing suffix both sides use unless told otherwise (17 characters, one more parameter).
    static constexpr const char* kDefaultSignSuffix = "&sign=Tamberlune1";
    static constexpr std::size_t kRandomEdge = 4;

    // 32 lower-case hexadecimal digits.
    static std::string md5Hex(std::string_view text);

    // The plain text of a request: with a session (non-empty) the query gets "&num=" and
    // "&session_id=" before the digest; without one only the digest.
    static std::string signedText(const std::string& query, long long num, const std::string& sessionId,
                                  const std::string& signSuffix);

    // base32 text up to its first NUL, reversed, between the two 4-character edges.
    static std::string scramble(const std::string& plain, std::string_view head, std::string_view tail);
    // The zip+base32 text inside a param: edges dropped, order restored. Empty when too short.
    static std::string unscramble(std::string_view param);

    // The body of an answer: the zip+base32 text of `jsonText` up to its first NUL.
    static std::string answerBody(const std::string& jsonText);
};
