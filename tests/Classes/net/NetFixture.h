// Shared pieces of the network tests: a loopback port nobody listens on, frames stepped until a
// condition holds (the network thread works in real time, the game on the manual clock), and the
// server's reading of a request URL (drop 4 and 4, reverse, base32, inflate).
#pragma once

#include <functional>
#include <string>

namespace lune::test {

// A loopback port that refuses connections (bound once, then closed).
int closedLoopbackPort();

// Steps frames of 1/30 s (sleeping a little between them) until `done` or `seconds` of wall time.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0);
// Steps frames for `seconds` of game time, sleeping so that the wall clock keeps pace.
void pumpFor(double seconds);

// The plain text a request URL carries: the part after "param=", without its 4 leading and 4
// trailing characters, reversed, base32-decoded and inflated. Empty when it does not decode.
std::string plainOfUrl(const std::string& url);

}  // namespace lune::test
