#include "Classes/loader/LoaderManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <set>
#include <utility>

#include "Classes/effects/EffBase.h"
#include "Classes/script/EventData.h"
#include "Classes/app/GameConfig.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/JournalWriter.h"
#include "Classes/loader/UI_Loading.h"
#include "engine/loop/Loop.h"
#include "Classes/script/JsonUtil.h"
#include "Classes/script/LuaManage.h"
#include "Classes/models/ModelBase.h"
#include "Classes/models/ModelProBase.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Array.h"
#include "engine/core/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/script/ScriptEngine.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

LoaderManager* LoaderManager::s_instance = nullptr;
std::map<std::string, std::string> LoaderManager::retainResMap;
lune::Dictionary* LoaderManager::allUiWidgetDic = nullptr;
namespace {
// Each layout as its file gives it, never on screen: a tree handed out again is put back into this
// state first, so what one screen changed or added does not reach the next.
lune::Dictionary* pristineUiDic = nullptr;
}  // namespace
std::map<std::string, std::string> LoaderManager::effResDic;
int LoaderManager::loadCount = 0;
bool LoaderManager::loadingAsset = false;

namespace {

using FrameHold = std::vector<lune::Ref<lune::SpriteFrame>>;

// What one add of a sheet took. A release gives back exactly these references, even when the
// sheet's frames were replaced in the cache meanwhile or its list file is gone.
struct SheetHold {
    // Both members are counted references, so erasing the SheetHold from its map is the whole
    // release; no separate release call is needed.
    FrameHold frames;
    lune::Ref<lune::Texture> texture;
};

// Never destroyed, like the engine caches they point into.
std::map<std::string, SheetHold>& sheetHolds() {
    static auto* holds = new std::map<std::string, SheetHold>();
    return *holds;
}
// Frames and textures held for the run (preloaded sheets, retainCommonRes).
std::vector<FrameHold>& runFrameHolds() {
    static auto* holds = new std::vector<FrameHold>();
    return *holds;
}
std::vector<lune::Ref<lune::Texture>>& runTextureHolds() {
    static auto* holds = new std::vector<lune::Ref<lune::Texture>>();
    return *holds;
}

LoaderManager::RoleSources& roleSourcesStore() {
    static auto* sources = new LoaderManager::RoleSources();
    return *sources;
}

// One reference on every cached frame the list file names.
FrameHold holdFramesOf(const std::string& plist) {
    // Frames must already be in the cache when this runs, because it loads nothing. A listed name
    // that is not cached is skipped, and a list file that cannot be found gives an empty hold.
    FrameHold held;
    const std::string path = lune::FileUtils::instance().fullPathForFilename(plist);
    if (path.empty()) return held;
    lune::SpriteFrameCache& cache = lune::SpriteFrameCache::instance();
    for (const std::string& name : lune::SpriteFrameCache::frameNamesInFile(path)) {
        if (cache.hasSpriteFrame(name)) held.emplace_back(cache.spriteFrameByName(name));
    }
    return held;
}

// Looks the picture up by its full path, the key the texture cache is asked with. The result can
// be null, and callers must allow for that.
lune::Texture* cachedTexture(const std::string& picture) {
    const std::string path = lune::FileUtils::instance().fullPathForFilename(picture);
    return path.empty() ? nullptr : lune::TextureCache::instance().textureForKey(path);
}

// A JSON scalar as the text the scripts meant: whole numbers without a fraction (tables hand
// their numbers over as reals).
bool jsonText(const Json::Value& v, std::string& out) {
    if (v.isString()) {
        out = v.asString();
        return true;
    }
    if (v.type() == Json::intValue || v.type() == Json::uintValue) {
        out = v.asString();
        return true;
    }
    if (v.type() == Json::realValue) {
        const double d = v.asDouble();
        // Below 9.0e15 a double still represents each whole number exactly and fits a long long,
        // so the cast loses nothing; the finite test comes first because casting NaN or infinity
        // is undefined. 20001.0 becomes "20001", while 2.5 takes the asString branch.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
            out = std::to_string(static_cast<long long>(d));
        } else {
            out = v.asString();
        }
        return true;
    }
    // Booleans, nulls and nested arrays or objects end here with out untouched, so forEachText
    // skips them.
    return false;
}

// The texts of a JSON array, or of an object's values (a table that came from JSON keeps its
// positions as the keys "0", "1", ...). Other values give nothing.
template <class F>
void forEachText(const Json::Value& list, F&& f) {
    if (!list.isArray() && !list.isObject()) return;
    for (const Json::Value& item : list) {
        std::string text;
        if (jsonText(item, text)) f(text);
    }
}

LuaManage* scripts() { return LuaManage::sharedHD(false); }

ModelBase* sourceRoleModel(const std::string& id) {
    LuaManage* host = scripts();
    if (!host) return nullptr;
    return dynamic_cast<ModelBase*>(
        host->callScriptFor<lune::Object*>("HeroDataModel_getSourceRoleModelByID", id).value_or(nullptr));
}

// Walks the whole tree depth first, going into buttons as well. The starting node itself is not
// changed, only what lies below it.
void setButtonFontsBelow(lune::Node* node) {
    for (lune::Node* child : node->children()) {
        if (auto* button = dynamic_cast<lune::UIButton*>(child)) {
            button->setTitleFontName(normalFontName);
            button->setTitleShadowEnabled(true);
        }
        setButtonFontsBelow(child);
    }
}

}  // namespace

// ---- the instance ------------------------------------------------------------------------------

LoaderManager* LoaderManager::getInstance() {
    if (!s_instance) s_instance = new LoaderManager();
    return s_instance;
}

LoaderManager* LoaderManager::current() { return s_instance; }

LoaderManager::LoaderManager() {
    // Effect sprites find their sheets through the effect map.
    EffBase::setEffSheetLookup(&LoaderManager::getEffResName);
}

LoaderManager::~LoaderManager() {
    waitForJournal();
    // The loading screen goes with the game (a road that stopped on a failure leaves it up).
    if (UI_Loading* screen = UI_Loading::getInstance(false)) screen->deleteMe();
    if (m_listeningLogin) EventData::removeEventListener(this, "loginComplete");
    if (s_instance == this) {
        lune::Loop::instance().scheduler().unscheduleUpdate(this);
        lune::Loop::instance().scheduler().unscheduleAllForTarget(this);
    }
    const auto held = retainResMap;
    for (const auto& [plist, png] : held) removeSpriteFrameRes(plist, png);
    retainResMap.clear();
    sheetHolds().clear();
    runFrameHolds().clear();
    runTextureHolds().clear();
    if (allUiWidgetDic) {
        allUiWidgetDic->removeAll();
        lune::releaseAndClear(allUiWidgetDic);
    }
    if (pristineUiDic) {
        pristineUiDic->removeAll();
        lune::releaseAndClear(pristineUiDic);
    }
    m_preloadList.clear();
    effResDic.clear();
    if (s_instance == this) {
        s_instance = nullptr;
        EffBase::setEffSheetLookup(nullptr);
    }
}

// ---- sprite sheets -----------------------------------------------------------------------------

void LoaderManager::addSpriteFrameRes(const std::string& plist, const std::string& png) {
    // A present key alone does not mean held: the value is empty after a remove, or after an add
    // without a picture. So add("a.plist", "") followed by add("a.plist", "a.png") goes through
    // and replaces the hold, while a third add returns here.
    auto it = retainResMap.find(plist);
    if (it != retainResMap.end() && !it->second.empty()) return;
    const std::string list = GameVersion::getResNameByName(plist);
    lune::SpriteFrameCache& cache = lune::SpriteFrameCache::instance();
    SheetHold hold;
    if (png.empty()) {
        // No picture named: the sheet's own picture draws the frames, and only the frames are held.
        cache.addSpriteFramesWithFile(list);
    } else {
        const std::string picture = GameVersion::getResNameByName(png);
        cache.addSpriteFramesWithFile(list, picture);
        // Looked up after the add, since cachedTexture does not load a picture itself.
        hold.texture = cachedTexture(picture);
    }
    // Has to follow the add as well: before it, the new frames are not in the cache and the hold
    // would miss them.
    hold.frames = holdFramesOf(list);
    // Keyed by the name as given, not the mapped one, so a remove with the same argument finds it.
    // The new hold is complete before the old one is replaced, so frames found in both never lose
    // their last reference in between.
    sheetHolds()[plist] = std::move(hold);
    retainResMap[plist] = png;
}

void LoaderManager::removeSpriteFrameRes(const std::string& plist, const std::string& /*png*/) {
    // What an add took, also for a sheet recorded with an empty picture name.
    auto held = sheetHolds().find(plist);
    // An unknown name or a second remove stops here and changes nothing.
    if (held == sheetHolds().end()) return;
    // The engine drops the frames and the texture at its next purge once nothing else holds them.
    sheetHolds().erase(held);
    auto it = retainResMap.find(plist);
    // The key stays with an empty value, which addSpriteFrameRes reads as not held.
    if (it != retainResMap.end()) it->second.clear();
}

// Takes the list path as it is, without version mapping, and only frames already cached. Calls are
// not deduplicated: each one that finds frames stores another set of references until teardown.
void LoaderManager::retainCommonRes(const std::string& plist) {
    FrameHold held = holdFramesOf(plist);
    if (!held.empty()) runFrameHolds().push_back(std::move(held));
}

void LoaderManager::initSpriteFrames(const std::string& name) {
    if (JsonUtil::checkFileHave(name + ".png")) {
        const std::string picture = GameVersion::getResNameByName(name + ".png");
        // Cached by the preload step before this one; added here when a caller skipped that.
        if (lune::Texture* texture = lune::TextureCache::instance().addImage(picture)) {
            // The texture gets its reference before the frames are built on it, and that reference
            // lasts until the loader is destroyed.
            runTextureHolds().emplace_back(texture);
            const std::string list = GameVersion::getResNameByName(name + ".plist");
            lune::SpriteFrameCache::instance().addSpriteFramesWithFile(list, texture);
            retainCommonRes(list);
        }
    }
    // Outside the conditions on purpose: a missing or unloadable picture still counts as a
    // finished step, so the preload can move on.
    ++loadCount;
    loadingAsset = false;
}

// ---- widget trees ------------------------------------------------------------------------------

namespace {
void dropScriptHandlers(lune::UIWidget* widget) {
    if (lune::ScriptEngine* engine = lune::ScriptEngine::current())
        engine->removeHandler(widget, lune::ScriptHandlerKind::Custom);
    std::vector<lune::UIWidget*> kids;
    widget->layoutChildren(kids);
    for (lune::UIWidget* kid : kids) dropScriptHandlers(kid);
}

void restoreAsRead(const std::string& name, lune::UIWidget* widget) {
    auto* original = pristineUiDic ? dynamic_cast<lune::UIWidget*>(pristineUiDic->objectForKey(name)) : nullptr;
    if (!original || !widget) return;
    widget->restoreFrom(*original);
    dropScriptHandlers(widget);
}
}  // namespace

lune::UIWidget* getFreeUiByName(const std::string& name) {
    // Expects the version-mapped name, the key under which getUIWidgetByName stores its arrays.
    if (!LoaderManager::allUiWidgetDic) return nullptr;
    auto* list = dynamic_cast<lune::Array*>(LoaderManager::allUiWidgetDic->objectForKey(name));
    if (!list || list->empty()) return nullptr;
    for (lune::Object* obj : *list) {
        auto* widget = dynamic_cast<lune::UIWidget*>(obj);
        // Having no parent is the only sign of being free. A widget handed out but not yet
        // attached still counts as free, so two requests in a row return the same object unless
        // the first is added to a parent in between.
        if (widget && !widget->parent()) return widget;
    }
    auto* last = dynamic_cast<lune::UIWidget*>(list->lastObject());
    if (!last) return nullptr;
    // All instances are in use, so the last one is copied. The copy joins the list, which lets a
    // later call reuse it once it has left its parent.
    lune::UIWidget* copy = last->clone();
    list->add(copy);
    return copy;
}

void setGuiBttonFont(lune::UIWidget* widget) {
    if (widget) setButtonFontsBelow(widget);
}

lune::UIWidget* LoaderManager::getUIWidgetByName(const std::string& requested) {
    const std::clock_t start = std::clock();
    if (!allUiWidgetDic) {
        allUiWidgetDic = lune::Dictionary::create();
        allUiWidgetDic->retain();
    }
    const std::string name = GameVersion::getResNameByName(requested);
    lune::UIWidget* widget = getFreeUiByName(name);
    if (!widget) {
        widget = lune::LayoutReader::readFile(name);
        if (widget) {
            auto* list = dynamic_cast<lune::Array*>(allUiWidgetDic->objectForKey(name));
            if (!list) {
                list = lune::Array::create();
                allUiWidgetDic->setObject(list, name);
            }
            list->add(widget);
            setGuiBttonFont(widget);
            if (!pristineUiDic) {
                pristineUiDic = lune::Dictionary::create();
                pristineUiDic->retain();
            }
            pristineUiDic->setObject(widget->clone(), name);
        }
    } else {
        restoreAsRead(name, widget);
    }
    lune::log("getUIWidgetByName: %s________%f", name.c_str(), static_cast<double>(std::clock() - start));
    return widget;
}

void LoaderManager::restoreUIWidget(const std::string& requested, lune::UIWidget* widget) {
    restoreAsRead(GameVersion::getResNameByName(requested), widget);
}

void LoaderManager::removeUIWidgetByName(const std::string& requested) {
    if (!allUiWidgetDic) return;
    const std::string name = GameVersion::getResNameByName(requested);
    // Only drops the cache's references: the array stays under its key, and a widget still
    // attached to a parent is kept alive by that parent.
    if (auto* list = dynamic_cast<lune::Array*>(allUiWidgetDic->objectForKey(name))) list->removeAll();
}

// ---- effects -----------------------------------------------------------------------------------

std::string LoaderManager::getEffResName(const std::string& effectName) {
    // Uses find rather than the index operator, which would insert an empty entry for each unknown
    // effect.
    auto it = effResDic.find(effectName);
    return it == effResDic.end() ? std::string() : it->second;
}

// ---- armatures ---------------------------------------------------------------------------------

void LoaderManager::loadAnimationByListData(const Json::Value& list, const std::string& eventName) {
    if (m_animationLoading) {
        lune::log("is animation loading");
        return;
    }
    m_animationEventName = eventName;
    m_animationLoading = true;

    std::vector<std::string> files;
    lune::ArmatureDataManager& armatures = lune::ArmatureDataManager::instance();
    forEachText(list, [&](const std::string& role) {
        if (EffBase::getEffNameByRole(role, "res_type") != "2") return;
        std::string file = "armature/" + role + ".ExportJson";
        if (armatures.isFileLoaded(file)) return;
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
    });

    if (LuaManage* host = scripts()) host->callScript("addLoad", false);

    if (files.empty()) {
        dataLoaded(1);
        return;
    }
    // Progress comes in later frames; it goes to this instance only while it is still the loader.
    const uint32_t self = objectId();
    armatures.addArmatureFilesAsync(files, [self](float percent) {
        LoaderManager* loader = LoaderManager::current();
        if (loader && loader->objectId() == self) loader->dataLoaded(percent);
    });
}

void LoaderManager::dataLoaded(float percent) {
    lune::log("now percent: %f", static_cast<double>(percent));
    if (!(percent >= 1)) return;
    lune::Ref<LoaderManager> keep(this);  // a listener may tear the loader down
    if (m_animationLoading) {
        m_animationLoading = false;
        if (LuaManage* host = scripts()) host->callScript("removeMe", true);
    } else {
        lune::log("Async animation loading errow");
    }
    // Taken before raising: a listener may start the next load with its own event.
    std::string event = std::move(m_animationEventName);
    m_animationEventName.clear();
    EventData::dispatchevent("animationLoadComplete");
    if (!event.empty()) EventData::dispatchevent(event);
}

// ---- role names --------------------------------------------------------------------------------

void LoaderManager::setRoleSources(RoleSources sources) { roleSourcesStore() = std::move(sources); }

const LoaderManager::RoleSources& LoaderManager::roleSources() { return roleSourcesStore(); }

std::vector<std::string> LoaderManager::getNeedLoadRoleNameByPlayer(lune::Object* player, int mode) {
    const RoleSources& sources = roleSources();
    std::vector<std::string> names;
    auto addRole = [&names](ModelBase* role) {
        if (!role) return;
        names.push_back(role->getRoleName());
        std::string changed = role->getStringValueDic("changeRole_name");
        if (!changed.empty()) names.push_back(std::move(changed));
    };

    ModelProBase* step = mode == 1 && sources.nowGuideData ? sources.nowGuideData() : nullptr;
    if (step && step->getIntValueDic("uiNameIndex") == 3) {
        LuaManage* host = scripts();
        if (const auto ids = host ? host->callScriptFor<Json::Value>("GuideDataModel_getBeadInitIDArr") : std::nullopt) {
            forEachText(*ids, [&](const std::string& id) { addRole(sourceRoleModel(id)); });
        }
    }
    if (names.empty() && player && sources.teamRoles) {
        for (ModelBase* role : sources.teamRoles(player)) addRole(role);
    }
    if (names.size() < 15) addRole(sourceRoleModel("yingxiong_20001"));
    return names;
}

Json::Value LoaderManager::getNeedLoadAllRoleName() {
    const RoleSources& sources = roleSources();
    lune::Object* player = sources.currentPlayer ? sources.currentPlayer() : nullptr;
    // A null player is fine here, since the tutorial line-up and the fallback hero do not depend
    // on one.
    std::vector<std::string> names = getNeedLoadRoleNameByPlayer(player, 1);
    if (lune::Object* opponent = sources.pvpOpponent ? sources.pvpOpponent() : nullptr) {
        // Mode 2 keeps the tutorial line-up out of the opponent's names.
        std::vector<std::string> theirs = getNeedLoadRoleNameByPlayer(opponent, 2);
        names.insert(names.end(), theirs.begin(), theirs.end());
    }
    Json::Value out(Json::arrayValue);
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // insert reports true only the first time a name is seen, so "a", "b", "a", "" becomes
        // ["a", "b"] in order of appearance.
        if (!name.empty() && seen.insert(name).second) out.append(name);
    }
    return out;
}
