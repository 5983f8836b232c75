#include "Classes/app/Manage.h"
#include "Classes/devtools/AnimViewer.h"
#include "Classes/devtools/GridEditor.h"

#include <algorithm>
#include <cmath>

#include "Classes/app/GameConfig.h"
#include "Classes/app/InstanceBasic.h"
#include "Classes/script/EventData.h"
#include "Classes/app/LayerManage.h"
#include "Classes/models/ModelControl.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/net/GameInfo.h"
#include "Classes/script/LuaManage.h"
#include "Classes/guide/GuideManage.h"
#include "Classes/guide/UI_Guide.h"
#include "Classes/guide/UI_talkInfo.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/loop/Actions.h"
#include "engine/resources/KeyValueStore.h"
#include "engine/scene/Menu.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"
#include "engine/ui/ScrollView.h"

Manage* Manage::s_instance = nullptr;

namespace {
std::function<void()>& loaderEntry() {
    static std::function<void()> entry;
    return entry;
}
std::function<void()>& loaderPrepare() {
    static std::function<void()> prepare;
    return prepare;
}
}  // namespace

Manage::~Manage() {
    // A newer scene may already have taken the pointer when an old one is destroyed, hence the
    // test.
    if (s_instance == this) s_instance = nullptr;
}

Manage* Manage::getInstance() { return s_instance; }

void Manage::setLoaderEntry(std::function<void()> entry) { loaderEntry() = std::move(entry); }
void Manage::setLoaderPrepare(std::function<void()> prepare) { loaderPrepare() = std::move(prepare); }

Manage* Manage::scene() {
    s_instance = nullptr;
    Manage* scene = lune::autoreleased(new Manage());
    s_instance = scene;
    // The platform state starts listening for the platform's login, logout and restart events.
    GameInfo::getInstance();
    LayerManage::getInstance(true)->initLayer(scene);
    if (Debug_Test) scene->buildLogOverlay();
    // The back key (Escape on the desktop) is the scripts' business: back one screen, or the
    // battle's menu during a battle. Scripts without "onBackKey" ignore it.
    lune::KeyDispatcher::instance().addBackListener(
        [] {
            LuaManage* lua = LuaManage::sharedHD(false);
            if (!lua) return;
            lua_State* L = lua->state();
            lua_getglobal(L, "onBackKey");
            const bool present = lua_isfunction(L, -1);
            lua_pop(L, 1);
            if (present) lua->callScript("onBackKey");
        },
        scene);
    scene->InitManage();
    return scene;
}

void Manage::InitManage() {
    if (loaderPrepare()) loaderPrepare()();
    runAction(lune::act::sequence({lune::act::wait(0.2f), lune::act::call([] {
                                       if (loaderEntry()) loaderEntry()();
                                   })}));
}

void Manage::beginGame() {
    // Closes any battle still on screen.
    EventData::dispatchevent("fight_over");
    GameInfo* platform = GameInfo::getInstance();
    const std::string userId = platform->getUserID();
    const std::string token = platform->getToken();
    lune::KeyValueStore* store = lune::KeyValueStore::instance();
    store->setString("userName", userId);
    store->flush();
    PlayerControl::getInstance()->setPlayerInfo();
    if (LuaManage* lua = LuaManage::sharedHD(true)) {
        lua->callScript("cleanDataByReLogin", 1);
        lua->callScript("Lua_Login", userId, token);
    }
}

void Manage::parseData() {
    LuaManage* lua = LuaManage::sharedHD(true);
    if (!lua) return;
    lua->callScript("parsemData");
    lua->callScript("initExcelDataByName", "ColorConfigModel");
    lua->callScript("initExcelDataByName", "RoleResouseModel");
}

void Manage::deleteGame() {
    // The grid editor, the talk dialog and the tutorial's layer go first.
    GridEditor::purge();
    if (UI_talkInfo* talk = UI_talkInfo::getInstance(false)) talk->takeOffScreen();
    if (UI_Guide* guide = UI_Guide::getInstance(false)) guide->removeFromParent();
    // Only what the scripts loaded is called: a --script run or scripts that failed to start
    // never defined them.
    if (LuaManage* lua = LuaManage::sharedHD(false)) {
        if (lua->hasLuaFunction("removeAllLuaUi")) lua->callScript("removeAllLuaUi");
        if (lua->hasLuaFunction("stopTipTime")) lua->callScript("stopTipTime", -1);
    }
    ModelControl::deleteGame();
    GuideManage::getInstance()->deleteGame();
    // Singletons go newest first; each deleteMe removes itself from the registry.
    lune::Array* registry = InstanceBasic::getInstanceArr();
    for (std::size_t i = registry->count(); i-- > 0;) {
        if (i >= registry->count()) continue;  // an earlier deleteMe took others with it
        static_cast<InstanceBasic*>(registry->objectAt(i))->deleteMe(nullptr);
    }
    InstanceBasic::destroyInstanceArr();
    // The layout reader keeps no cached layouts or exported actions, so there is nothing to purge.
    lune::KeyValueStore::destroyInstance();
    LuaManage::purgeShared();
}

namespace {

constexpr int kOverlayZ = 100;
constexpr std::size_t kMaxLogLines = 100;

lune::MenuItemImage* makeLogButton(const char* caption, std::function<void()> onPress) {
    // Makes a new sprite on each call, because the normal and the pressed state need a node each.
    // If the picture file is missing, an empty sprite of the same nominal size takes its place.
    auto picture = [] {
        lune::Sprite* s = lune::Sprite::create("ui/common/maskBlack.png");
        if (!s) s = lune::Sprite::create();
        s->setScaleX(8);
        s->setScaleY(5);
        s->setContentSize({80, 50});
        return s;
    };
    lune::MenuItemImage* item = lune::MenuItemImage::createWithImages(
        picture(), picture(), nullptr, [onPress](lune::MenuItem*) { onPress(); });
    lune::TextLabel* label = lune::TextLabel::create(caption, normalFontName_2, 20);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(item->contentSize().width / 2, item->contentSize().height / 2);
    item->addChild(label);
    return item;
}

}  // namespace

void Manage::buildLogOverlay() {
    LayerBase* top = LayerManage::getInstance(true)->getLayerByName("UITOP_layer");
    const lune::Size win = lune::Stage::instance().viewport().designSize();

    lune::Node* panel = lune::NineSliceSprite::create("ui/common/small_loading_back.png");
    if (!panel) panel = lune::Node::create();
    panel->setContentSize({600, 400});
    panel->setAnchorPoint({0, 0});
    panel->setPosition(20, win.height - 400);
    top->addChild(panel, kOverlayZ);
    m_logPanel = panel;

    lune::UIScrollView* scroll = lune::UIScrollView::create();
    scroll->setDirection(lune::ScrollDirection::Vertical);
    scroll->setContentSize({640, 400});
    scroll->setInnerContainerSize({640, 400});
    panel->addChild(scroll);
    m_logScroll = scroll;

    lune::Layer* content = lune::Layer::create();
    content->setContentSize({win.width, 0});
    content->setPosition(0, 400);
    scroll->addChild(content);
    m_logContent = content;

    lune::Menu* menu = lune::Menu::create();
    menu->setPosition(0, 0);
    lune::MenuItemImage* hide = makeLogButton("Hide", [this] { hideLog(nullptr); });
    lune::MenuItemImage* clear = makeLogButton("Clear", [this] { clearLog(nullptr); });
    const lune::Size b = hide->contentSize();
    hide->setPosition(b.width / 2 - 10, win.height - b.height / 2 - 20);
    clear->setPosition(b.width / 2 - 10, win.height - 1.5f * b.height - 25);
    // The developer tools.
    lune::MenuItemImage* grid = makeLogButton("Grid", [] { GridEditor::toggle(); });
    lune::MenuItemImage* anims = makeLogButton("Anims", [] {
        if (lune::Scene* scene = lune::Stage::instance().runningScene()) scene->addChild(AnimViewer::create(), 1000);
    });
    grid->setPosition(b.width / 2 - 10, win.height - 2.5f * b.height - 30);
    anims->setPosition(b.width / 2 - 10, win.height - 3.5f * b.height - 35);
    menu->addItem(hide);
    menu->addItem(clear);
    menu->addItem(grid);
    menu->addItem(anims);
    top->addChild(menu, kOverlayZ);

    appendLogLine("==========log begin=========");
}

void Manage::appendLogLine(const std::string& text) {
    if (!m_logContent || !m_logScroll) return;
    // Trimming comes before the new line is added, so up to 101 lines can stand. The remaining
    // lines keep their places, since the content's height is not reduced here.
    auto& lines = m_logContent->children();
    while (lines.size() > kMaxLogLines) m_logContent->removeChild(lines.front());
    const float height = m_logContent->contentSize().height;
    lune::TextLabel* label = lune::TextLabel::create(text, normalFontName_2, 20, lune::Size(),
                                                     lune::TextHAlign::Left, lune::TextVAlign::Top);
    label->setWrapWidth(580);
    label->setAnchorPoint({0, 1});
    label->setPosition(10, -height);
    m_logContent->addChild(label);
    const float grown = height + label->contentSize().height;
    m_logContent->setContentSize({m_logContent->contentSize().width, grown});
    const float top = std::max(400.0f, std::floor(grown + 10));
    m_logContent->setPosition(0, top);
    static_cast<lune::UIScrollView*>(m_logScroll)->setInnerContainerSize({640, top});
}

void Manage::Addlog(const std::string& text) {
    // Debug_Test may have been switched on after the scene was made; appendLogLine then finds no
    // content node and returns.
    if (!Debug_Test || !s_instance) return;
    s_instance->appendLogLine(text);
}

void Manage::hideLog(lune::Object*) {
    // Toggles, so a second press shows the panel again. The buttons sit on a menu beside the panel
    // and stay visible.
    if (m_logPanel) m_logPanel->setVisible(!m_logPanel->isVisible());
}

void Manage::clearLog(lune::Object*) {
    if (!m_logContent) return;
    m_logContent->removeAllChildren();
    // With the height back at 0 the next line starts at the top, and appendLogLine then sets the
    // position and the inner size afresh.
    m_logContent->setContentSize({640, 0});
}
