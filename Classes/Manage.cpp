#include "Manage.h"

#include "GameConfig.h"
#include "InstanceBasic.h"
#include "LayerManage.h"
#include "engine/loop/Actions.h"
#include "engine/resources/KeyValueStore.h"

Manage* Manage::s_instance = nullptr;

namespace {
std::function<void()>& loaderEntry() {
    static std::function<void()> entry;
    return entry;
}
}  // namespace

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

void Manage::beginGame() {}

void Manage::parseData() {}

void Manage::deleteGame() {
    // Singletons go newest first; each deleteMe removes itself from the registry.
    lune::Array* registry = InstanceBasic::getInstanceArr();
    for (std::size_t i = registry->count(); i-- > 0;) {
        if (i >= registry->count()) continue;  // an earlier deleteMe took others with it
        static_cast<InstanceBasic*>(registry->objectAt(i))->deleteMe(nullptr);
    }
    InstanceBasic::destroyInstanceArr();
    lune::KeyValueStore::destroyInstance();
}

void Manage::Addlog(const std::string&) {
    if (!Debug_Test) return;
}

void Manage::hideLog(lune::Object*) {}

void Manage::clearLog(lune::Object*) {}
