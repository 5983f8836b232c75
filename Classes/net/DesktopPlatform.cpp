#include "Classes/net/DesktopPlatform.h"

#include <nettle/md5.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "Classes/net/GameInfo.h"
#include "engine/core/Log.h"
#include "engine/loop/Loop.h"
#include "engine/resources/KeyValueStore.h"

extern char** environ;

namespace {

std::string hex(const unsigned char* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

std::string randomHex(std::size_t bytes) {
    std::random_device rd;
    std::string raw;
    for (std::size_t i = 0; i < bytes; ++i) raw.push_back(static_cast<char>(rd() & 0xFF));
    return hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string machineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    return std::string();
}

}  // namespace

DesktopPlatform::DesktopPlatform(bool window, std::string opener) : m_window(window), m_opener(std::move(opener)) {}

bool DesktopPlatform::isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!scheme) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

void DesktopPlatform::openURL(const std::string& url) {
    if (!isWebAddress(url)) {
        lune::log("desktop: openURL refused \"%s\": only http and https addresses are opened", url.c_str());
        return;
    }
    if (!m_window) {
        lune::log("desktop: openURL %s (headless: not opened)", url.c_str());
        return;
    }
    // No shell: the address is one argument and cannot become a command.
    std::string program = m_opener;
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        lune::log("desktop: openURL %s: cannot start %s", url.c_str(), program.c_str());
        return;
    }
    lune::log("desktop: openURL %s (opened with %s)", url.c_str(), program.c_str());
    // The opener returns at once; reap it without holding up the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
}

std::string DesktopPlatform::stableDeviceId() {
    lune::KeyValueStore* store = lune::KeyValueStore::instance();
    std::string id = store->getString("deviceid");
    if (!id.empty()) return id;
    const std::string machine = machineId();
    if (machine.empty()) {
        id = randomHex(16);
    } else {
        const std::string keyed = "Tamberlune device:" + machine;
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, keyed.size(), reinterpret_cast<const uint8_t*>(keyed.data()));
        unsigned char digest[MD5_DIGEST_SIZE];
        md5_digest(&ctx, sizeof digest, digest);
        id = hex(digest, sizeof digest);
    }
    store->setString("deviceid", id);
    store->flush();
    return id;
}

void DesktopPlatform::getDeviceID() { GameInfo::cgetDeviceID(stableDeviceId()); }

void DesktopPlatform::restartApp() {
    lune::log("desktop: restartApp ends the program; start it again to play");
    lune::Loop::instance().end();
}

void DesktopPlatform::getInviteFriendList() {
    lune::log("desktop: getInviteFriendList: no social network; the list is empty");
    GameInfo::cgetInviteFriendList("[]");
}

void DesktopPlatform::inviteFriend(const std::string& first, const std::string& second) {
    lune::log("desktop: inviteFriend \"%s\" \"%s\" (no social network; logged)", first.c_str(), second.c_str());
}

void DesktopPlatform::refreshFriend() {
    lune::log("desktop: refreshFriend: no social network; the list is empty");
    GameInfo::crefreshFriend("[]");
}

void DesktopPlatform::shareMe(const std::string& text) {
    lune::log("desktop: shareMe \"%s\" (logged)", text.c_str());
}

void DesktopPlatform::eventRecord(const std::string& a, const std::string& b, const std::string& c,
                                  const std::string& d, const std::string& e) {
    lune::log("desktop: eventRecord \"%s\" \"%s\" \"%s\" \"%s\" \"%s\"", a.c_str(), b.c_str(), c.c_str(), d.c_str(),
              e.c_str());
}

void DesktopPlatform::sdkLogin(int serverId) {
    lune::KeyValueStore* store = lune::KeyValueStore::instance();
    std::string name = store->getString("userName");
    if (name.empty()) {
        name = "player-" + stableDeviceId().substr(0, 8);
        store->setString("userName", name);
        store->flush();
    }
    lune::log("desktop: sdkLogin on server %d as the local account \"%s\"", serverId, name.c_str());
    // A local account has no secret to prove; the token only marks this login.
    GameInfo::csdkLogin(name, "local-" + randomHex(8));
}

void DesktopPlatform::sdkLogout() { lune::log("desktop: sdkLogout (the local account stays)"); }
