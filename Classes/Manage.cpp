#include "Manage.h"

#include "GameConfig.h"
#include "InstanceBasic.h"
#include "EventData.h"
#include "LayerManage.h"
#include "LuaManage.h"
#include "engine/loop/Actions.h"
#include "engine/resources/KeyValueStore.h"

Manage* Manage::s_instance = nullptr;

namespace {
std::function<void()>& loaderEntry() {
    static std::function<void()> entry;
    return entry;
}

Manage::PlatformAccount& platformAccount() {
    static Manage::PlatformAccount account;
    return account;
}
}  // namespace

void Manage::setPlatformAccount(PlatformAccount account) { platformAccount() = std::move(account); }

Manage::~Manage() {
    if (s_instance == this) s_instance = nullptr;
}

Manage* Manage::getInstance() { return s_instance; }

void Manage::setLoaderEntry(std::function<void()> entry) { loaderEntry() = std::move(entry); }

Manage* Manage::scene() {
    s_instance = nullptr;
    Manage* scene = lune::autoreleased(new Manage());
    s_instance = scene;
    // The platform-state singleton (GameInfo) is made here once the platform bridge exists.
    LayerManage::getInstance(true)->initLayer(scene);
    scene->InitManage();
    return scene;
}

void Manage::InitManage() {
    // The loader reads the map of resources already on the device and the loading screen goes into
    // "UI_layer" here, once the start-up loader exists; the delayed hand-over below already runs.
    runAction(lune::act::sequence({lune::act::wait(0.2f), lune::act::call([] {
                                       if (loaderEntry()) loaderEntry()();
                                   })}));
}

void Manage::beginGame() {
    // Closes any battle still on screen.
    EventData::dispatchevent("fight_over");
    const PlatformAccount& account = platformAccount();
    lune::KeyValueStore* store = lune::KeyValueStore::instance();
    store->setString("userName", account.userId);
    store->flush();
    // PlayerControl::setPlayerInfo runs here once the player models exist.
    if (LuaManage* lua = LuaManage::sharedHD(true)) {
        lua->cppCallLuaFun("cleanDataByReLogin", "%d", 1);
        lua->cppCallLuaFun("Lua_Login", "%s%s", account.userId.c_str(), account.token.c_str());
    }
}

void Manage::parseData() {
    LuaManage* lua = LuaManage::sharedHD(true);
    if (!lua) return;
    lua->cppCallLuaFun("parsemData", "%");
    lua->cppCallLuaFun("initExcelDataByName", "%s", "ColorConfigModel");
    lua->cppCallLuaFun("initExcelDataByName", "%s", "RoleResouseModel");
}

void Manage::deleteGame() {
    // The grid editor and the talk dialog are released first once they exist.
    if (LuaManage* lua = LuaManage::sharedHD(false)) {
        lua->cppCallLuaFun("removeAllLuaUi", "%");
        lua->cppCallLuaFun("stopTipTime", "%d", -1);
    }
    // ModelControl::deleteGame and GuideManage::deleteGame run here once models and the tutorial exist.
    // Singletons go newest first; each deleteMe removes itself from the registry.
    lune::Array* registry = InstanceBasic::getInstanceArr();
    for (std::size_t i = registry->count(); i-- > 0;) {
        if (i >= registry->count()) continue;  // an earlier deleteMe took others with it
        static_cast<InstanceBasic*>(registry->objectAt(i))->deleteMe(nullptr);
    }
    InstanceBasic::destroyInstanceArr();
    // The layout reader's caches are purged here once widget layouts exist.
    lune::KeyValueStore::destroyInstance();
    LuaManage::purgeShared();
}

void Manage::Addlog(const std::string&) {
    if (!Debug_Test) return;
}

void Manage::hideLog(lune::Object*) {}

void Manage::clearLog(lune::Object*) {}
