#include "Classes/app/BlockLayer.h"
#include "Classes/loader/UI_Loading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/app/GameConfig.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/MyAnimation.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/loader/LanManager.h"
#include "Classes/loader/LoaderManager.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"

UI_Loading* UI_Loading::s_instance = nullptr;

namespace {
constexpr int kTextTag = 1001;
constexpr int kCloudsAtFull = 14;

// How far above its position a frame figure reaches: the highest top of its frames' pictures
// (a frame's trimmed picture is centred at its offset from the figure's position), scaled.
float figureTop(SpriteBase* figure) {
    MyAnimation* anim = figure ? figure->currentAnimation() : nullptr;
    if (!anim || !anim->animation()) return 0;
    float top = 0;
    for (lune::AnimationFrame* f : anim->animation()->frames()) {
        const lune::SpriteFrame* frame = f ? f->spriteFrame() : nullptr;
        if (frame) top = std::max(top, frame->offset().y + frame->rect().size.height / 2);
    }
    return top * figure->scaleY();
}

lune::Sprite* picture(const std::string& name) {
    lune::Sprite* s = lune::Sprite::create(name);
    return s ? s : lune::Sprite::create();
}
}  // namespace

UI_Loading::UI_Loading() : lune::ColorLayer(lune::Rgba(0, 0, 0, 100), lune::Stage::instance().viewport().designSize()) {}

UI_Loading::~UI_Loading() {
    if (s_instance == this) s_instance = nullptr;
}

UI_Loading* UI_Loading::create() {
    UI_Loading* layer = lune::autoreleased(new UI_Loading());
    layer->build();
    return layer;
}

UI_Loading* UI_Loading::getInstance(bool create) {
    if (!s_instance && create) {
        s_instance = UI_Loading::create();
        s_instance->retain();  // released by deleteMe
    }
    return s_instance;
}

void UI_Loading::deleteMe() {
    if (s_instance != this) return;
    s_instance = nullptr;
    removeFromParent();
    release();
}

void UI_Loading::build() {
    const lune::Size win = lune::Stage::instance().viewport().designSize();
    const float W = win.width, H = win.height;
    // Nothing under the loading screen is touched while it is up.
    addChild(BlockLayer::create(), -1000);

    lune::Sprite* start = picture(GameVersion::getResNameByName("ui/background/startBg.jpg"));
    start->setAnchorPoint({0.5f, 0.5f});
    start->setPosition(W / 2, H / 2);
    addChild(start);

    // The two loading figures live in one sheet of their own, needed before any table is read.
    LoaderManager::addSpriteFrameRes("role/loading.plist", "role/loading.png");
    SpriteBase* figure = SpriteBase::create();
    figure->setRoleName("loading_yadianna");
    // Frame animations: the role table that says so is read only after the update.
    figure->setAnimaType(1);
    figure->gotoAndStop("standby", 1, true);
    figure->setPosition(W / 2, 225);
    figure->setScale(0.7f);
    start->addChild(figure);
    lune::Sprite* god = picture("ui/background/ui_Tamberlune_godbg.png");
    god->setAnchorPoint({0, 0});
    god->setPosition(0, 0);
    start->addChild(god);
    LoaderManager::addSpriteFrameRes("effect/swf_eff_denglujiemian_dao.plist", "effect/swf_eff_denglujiemian_dao.png");
    EffBase::creatEffView("swf_eff_denglujiemian_dao", start, {W / 2, 568}, 1, 12, true, true);

    lune::Sprite* logo = picture(GameVersion::getResNameByName("ui/background/ui_tamberlune_logo.png"));
    logo->setAnchorPoint({0.5f, 0.5f});
    logo->setPosition(W / 2, H / 2);
    addChild(logo);

    lune::Sprite* back = picture(GameVersion::getResNameByName("ui/common/loading_bg.png"));
    back->setPosition(W / 2, (H - 700) / 2);
    // Our backdrop is the scripts' full-window loading picture: let the start picture show through.
    back->setOpacity(150);
    addChild(back);

    m_strip = picture("ui/common/loading_strip_back.png");
    m_strip->setAnchorPoint({0, 1});
    m_strip->setPosition(back->position().x - m_strip->contentSize().width / 2, back->position().y);
    addChild(m_strip);

    m_clouds = lune::Sprite::create();
    m_clouds->setAnchorPoint({0, 1});
    m_clouds->setPosition(m_strip->position());
    addChild(m_clouds);

    LoaderManager::addSpriteFrameRes("effect/swf_eff_zhuye.plist", "effect/swf_eff_zhuye.png");
    EffBase::creatEffView("swf_eff_zhuye", this, {W / 2, H / 2}, 1, 12, true, true);
    if (LanManager::getInstance()->getMyConfigTextByName("app_language") == "zh") {
        LoaderManager::addSpriteFrameRes("effect/swf_eff_logo_shanguang.plist", "effect/swf_eff_logo_shanguang.png");
        EffBase::creatEffView("swf_eff_logo_shanguang", this, {W / 2, H / 2}, 1, 12, true, true);
    }

    m_text = lune::TextLabel::create(LanManager::getInstance()->getMyTextByName("loading_title_1"), normalFontName, 24);
    m_text->setColor(lune::Rgb(255, 255, 255));
    m_text->setTag(kTextTag);
    m_text->setAnchorPoint({0.5f, 0});
    addChild(m_text);

    m_runnerY = std::floor(m_strip->position().y - 20);
    LoaderManager::addSpriteFrameRes("role/loading_run.plist", "role/loading_run.png");
    m_runner = SpriteBase::create();
    m_runner->setRoleName("loading");
    m_runner->setAnimaType(1);
    m_runner->gotoAndStop("run", 1, true);
    m_runner->setPosition(m_strip->position().x - 20, m_runnerY);
    addChild(m_runner);
    // Just above the clouds, unless the runner's figure, which stands on the strip, reaches higher:
    // then just above the figure, so that it never runs through the status line.
    const float overClouds = m_clouds->position().y + m_clouds->contentSize().height + 2;
    m_text->setPosition(W / 2, std::max(overClouds, std::ceil(m_runnerY + figureTop(m_runner)) + 2));

    m_percent = lune::BitmapLabel::create("", "font/font_uiNums.fnt");
    if (m_percent) {
        m_percent->setScale(0.4f);
        m_percent->setPosition(W / 2, m_clouds->position().y - m_strip->contentSize().height / 2);
        addChild(m_percent);
    }
}

lune::Node* UI_Loading::runner() const { return m_runner; }
lune::Node* UI_Loading::strip() const { return m_strip; }

const std::string& UI_Loading::percentText() const {
    static const std::string none;
    return m_percent ? m_percent->string() : none;
}

const std::string& UI_Loading::statusText() const { return m_text->string(); }

void UI_Loading::setTotalToDownload(double bytes) {
    m_total = bytes;
    m_downloaded = 0;
    m_runner->setPosition(m_strip->position().x - 20, m_runnerY);
}

void UI_Loading::setNowDownloaded(double bytes, bool absolute) {
    m_downloaded = absolute ? bytes : m_downloaded + bytes;
    if (m_downloaded > m_total) m_downloaded = m_total;
    const double f = m_total > 0 ? m_downloaded / m_total : 1.0;
    char line[32];
    std::snprintf(line, sizeof line, "%*.*lf", 1, 1, f * 100);
    if (m_percent) m_percent->setString(std::string(line) + "%");
    m_runner->setPosition(m_strip->position().x + m_strip->contentSize().width * static_cast<float>(f) - 20, m_runnerY);
    const int c = static_cast<int>(f * kCloudsAtFull);
    if (static_cast<int>(m_clouds->children().size()) < c) {
        m_clouds->removeAllChildren();
        for (int i = 0; i < c; ++i) {
            lune::Sprite* cloud = picture("ui/common/loading_yun.png");
            cloud->setAnchorPoint({0, 1});
            cloud->setPosition(30.0f * i + 5, -5);
            m_clouds->addChild(cloud, c - i);
        }
    }
}

void UI_Loading::setNowDownloadOne(double bytes, bool absolute) {
    if (m_total == 0) return;
    if (absolute) {
        m_currentFile = bytes;
        return;
    }
    setNowDownloaded(bytes - m_currentFile, false);
    m_currentFile = bytes;
}

void UI_Loading::setNowDownloadOneStatic(double bytes, bool absolute) {
    if (s_instance) s_instance->setNowDownloadOne(bytes, absolute);
}

void UI_Loading::setShowText(const std::string& text) { m_text->setString(text); }
