#include "Classes/devtools/AnimViewer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/effects/MyAnimation.h"
#include "Classes/effects/MyArmature.h"
#include "Classes/effects/MyBoneAnimate.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/script/LuaManage.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"

namespace {

constexpr float kEffectDelay = 1.0f / 24;
constexpr float kRoleScale = 1.6f;
constexpr int kListRows = 26;
constexpr std::size_t kEventRows = 7;
const char* const kFont = "font/angsa.ttf";

const char* kindName(AnimViewer::Kind k) {
    switch (k) {
        case AnimViewer::Kind::Role: return "role";
        case AnimViewer::Kind::Armature: return "armature";
        case AnimViewer::Kind::Effect: return "effect";
    }
    return "";
}

// The files of one kind under every search path, by base name; the first path that has a name wins,
// as the lookup does.
std::map<std::string, std::string> filesIn(const std::string& dir, const std::string& extension) {
    std::map<std::string, std::string> found;
    namespace fs = std::filesystem;
    for (const std::string& root : lune::FileUtils::instance().searchPaths()) {
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(root) / dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != extension) continue;
            found.emplace(it->path().stem().string(), dir + "/" + it->path().filename().string());
        }
    }
    return found;
}

lune::TextLabel* addText(lune::Node* parent, float x, float y, float size, lune::Size box) {
    lune::TextLabel* t = lune::TextLabel::create("", kFont, size, box, lune::TextHAlign::Left, lune::TextVAlign::Top);
    t->setAnchorPoint(lune::Point(0, 1));
    t->setPosition(lune::Point(x, y));
    parent->addChild(t, 2);
    return t;
}

}  // namespace

std::vector<AnimViewer::Item> AnimViewer::scanResources() {
    std::vector<Item> items;
    // Frame-animated roles: frames "<role>_<label>/0000" of the role sheets.
    std::map<std::string, std::set<std::string>> roles;
    for (const auto& [base, file] : filesIn("role", ".plist")) {
        for (const std::string& frame : lune::SpriteFrameCache::frameNamesInFile(lune::FileUtils::instance().fullPathForFilename(file))) {
            const std::size_t slash = frame.find('/');
            if (slash == std::string::npos || frame.compare(slash, std::string::npos, "/0000") != 0) continue;
            const std::size_t cut = frame.rfind('_', slash);
            if (cut == std::string::npos || cut == 0) continue;
            roles[frame.substr(0, cut)].insert(frame.substr(cut + 1, slash - cut - 1));
        }
    }
    for (const auto& [role, labels] : roles) {
        Item item{Kind::Role, role, {}};
        // The battle's actions first, in the order a role plays them; anything else after.
        for (const char* l : {"standby", "run", "attack", "spattack", "spattack2", "hit", "die"})
            if (labels.count(l)) item.labels.push_back(l);
        for (const std::string& l : labels)
            if (std::find(item.labels.begin(), item.labels.end(), l) == item.labels.end()) item.labels.push_back(l);
        items.push_back(item);
    }
    lune::ArmatureDataManager& armatures = lune::ArmatureDataManager::instance();
    for (const auto& [base, file] : filesIn("armature", ".ExportJson")) {
        if (!armatures.isFileLoaded(file) && !armatures.addArmatureFile(file)) continue;
        const auto data = armatures.armatureData(base);
        if (!data || data->movements.empty()) continue;
        Item item{Kind::Armature, base, {}};
        for (const auto& m : data->movements) item.labels.push_back(m.name);
        items.push_back(item);
    }
    for (const auto& [base, file] : filesIn("effect", ".plist")) items.push_back(Item{Kind::Effect, base, {base}});
    return items;
}

bool AnimViewer::open(const std::string& scripts) {
    if (!LuaManage::runMainScript(scripts)) return false;
    lune::Scene* scene = lune::Stage::instance().runningScene();
    AnimViewer* viewer = create();
    if (!scene || !viewer) return false;
    scene->addChild(viewer, 1000);
    return true;
}

AnimViewer* AnimViewer::create() {
    auto* v = new AnimViewer();
    if (!v->init()) {
        delete v;
        return nullptr;
    }
    return lune::autoreleased(v);
}

bool AnimViewer::init() {
    items_ = scanResources();
    setContentSize(lune::Size(640, 960));
    buildPanels();
    if (!items_.empty()) select(0);
    else refreshTexts();
    return true;
}

AnimViewer::~AnimViewer() {
    if (keyListener_) lune::KeyDispatcher::instance().removeKeyListener(keyListener_);
    lune::releaseAndClear(role_);
    lune::releaseAndClear(effect_);
    lune::releaseAndClear(effectAnim_);
}

void AnimViewer::onEnter() {
    lune::Layer::onEnter();
    if (!keyListener_)
        keyListener_ = lune::KeyDispatcher::instance().addKeyListener([this](int key) { handleKey(key); }, this);
}

void AnimViewer::buildPanels() {
    addChild(lune::ColorLayer::create(lune::Rgba(28, 30, 38, 255), lune::Size(640, 960)), -2);
    // The list's column and the role's floor.
    auto* column = lune::ColorLayer::create(lune::Rgba(40, 44, 56, 255), lune::Size(228, 820));
    column->setPosition(lune::Point(0, 90));
    addChild(column, -1);
    auto* floor = lune::ColorLayer::create(lune::Rgba(90, 96, 110, 255), lune::Size(380, 2));
    floor->setPosition(lune::Point(245, 419));
    addChild(floor, -1);
    stage_ = lune::Node::create();
    stage_->setPosition(lune::Point(435, 420));
    addChild(stage_, 1);
    title_ = addText(this, 12, 952, 20, lune::Size(616, 0));
    list_ = addText(this, 8, 900, 14, lune::Size(216, 0));
    status_ = addText(this, 245, 300, 16, lune::Size(390, 0));
    eventText_ = addText(this, 245, 220, 15, lune::Size(390, 0));
    lune::TextLabel* help = addText(this, 12, 78, 13, lune::Size(616, 0));
    help->setString("Up/Down item   Left/Right label   Space play   L loop   +/- speed\n"
                    ". , step frame   G grey   M colour matrix   T tint   F mirror (camp 2)");
    help->setColor(lune::Rgb(170, 176, 190));
}

const AnimViewer::Item* AnimViewer::current() const {
    return selected_ >= 0 && selected_ < static_cast<int>(items_.size()) ? &items_[selected_] : nullptr;
}

const std::string& AnimViewer::currentLabel() const {
    static const std::string none;
    const Item* item = current();
    return item && label_ >= 0 && label_ < static_cast<int>(item->labels.size()) ? item->labels[label_] : none;
}

int AnimViewer::hitFrame() const {
    if (!role_) return 0;
    const std::string& l = currentLabel();
    if (l == "attack") return role_->getIntValueDic("attack_frame");
    if (l == "spattack") return role_->getIntValueDic("spattack_frame");
    if (l == "spattack2") return role_->getIntValueDic("spattack2_frame");
    return 0;
}

void AnimViewer::select(int item) {
    if (items_.empty()) return;
    const int n = static_cast<int>(items_.size());
    selected_ = ((item % n) + n) % n;
    label_ = 0;
    // A standing role shows its standby first when it has one.
    showItem();
}

void AnimViewer::selectLabel(int label) {
    const Item* item = current();
    if (!item || item->labels.empty()) return;
    const int n = static_cast<int>(item->labels.size());
    label_ = ((label % n) + n) % n;
    showItem();
}

void AnimViewer::showItem() {
    if (role_) role_->removeFromParent();
    if (effect_) effect_->removeFromParent();
    lune::releaseAndClear(role_);
    lune::releaseAndClear(effect_);
    lune::releaseAndClear(effectAnim_);
    events_.clear();
    frame_ = total_ = 0;
    const Item* item = current();
    if (!item) return;
    if (item->kind == Kind::Effect) {
        lune::Animation* anim = EffBase::createAnimFormSwf(item->name, kEffectDelay, false, 0, true);
        lune::Sprite* s = lune::Sprite::create();
        lune::assignRetained(effect_, s);
        stage_->addChild(s);
        s->setPosition(lune::Point(0, 120));
        if (anim && !anim->frames().empty()) {
            MyAnimation* a = MyAnimation::create(anim, item->name);
            a->frameCallback = roleActionCallback(this, &AnimViewer::onFrame);
            a->completeCallback = roleActionCallback(this, &AnimViewer::onComplete);
            lune::assignRetained(effectAnim_, a);
            total_ = static_cast<int>(anim->frames().size());
            if (lune::SpriteFrame* f = anim->frames()[0]->spriteFrame()) s->setSpriteFrame(f);
            frame_ = 1;
        } else {
            events_.push_back("no frames for " + item->name);
        }
    } else {
        SpriteBase* r = SpriteBase::create();
        r->setRoleName(item->name);
        // The catalogue knows how the role is drawn even when no role record says so.
        r->setAnimaType(item->kind == Kind::Role ? 1 : 2);
        r->setMyFrameEventCallFunc(this, &AnimViewer::onFrame);
        r->setMyCompleteEventCallFunc(this, &AnimViewer::onComplete);
        r->setScale(kRoleScale);
        lune::assignRetained(role_, r);
        stage_->addChild(r);
        r->gotoAndStop(currentLabel(), 1, false);
        r->stopWithFrame();
    }
    applyEffects();
    refreshTexts();
}

void AnimViewer::play(bool loop) {
    loop_ = loop;
    events_.clear();
    if (role_) {
        role_->gotoAndStop(currentLabel(), 1, loop);
        setSpeed(speed_);
    } else if (effect_ && effectAnim_) {
        effect_->stopAction(effectAnim_);
        effectAnim_->loop = loop;
        effectAnim_->paused = false;
        effectAnim_->speed = speed_;
        effect_->runAction(effectAnim_);
    }
    refreshTexts();
}

void AnimViewer::stepFrame(int delta) {
    if (total_ <= 0) return;
    const int next = ((frame_ - 1 + delta) % total_ + total_) % total_ + 1;
    if (role_) {
        role_->stopWithFrame(next);
    } else if (effect_ && effectAnim_) {
        effect_->stopAction(effectAnim_);
        effectAnim_->setBeginFrame(next);
        if (lune::SpriteFrame* f = effectAnim_->animation()->frames()[next - 1]->spriteFrame()) effect_->setSpriteFrame(f);
    }
    refreshTexts();
}

void AnimViewer::setSpeed(float speed) {
    speed_ = std::clamp(speed, 0.125f, 8.0f);
    if (role_) {
        if (MyAnimation* a = role_->currentAnimation()) a->speed = speed_;
        if (MyArmature* arm = role_->getMyArmature()) arm->getAnimation()->setSpeedScale(speed_);
    }
    if (effectAnim_) effectAnim_->speed = speed_;
    refreshTexts();
}

void AnimViewer::setGrey(bool on) {
    grey_ = on;
    applyEffects();
    refreshTexts();
}

void AnimViewer::setColourMatrix(int n) {
    matrix_ = n < 0 || n > 5 ? 0 : n;
    applyEffects();
    refreshTexts();
}

void AnimViewer::setTint(bool on) {
    tint_ = on;
    applyEffects();
    refreshTexts();
}

void AnimViewer::setMirrored(bool on) {
    mirrored_ = on;
    stage_->setScaleX(on ? -1.0f : 1.0f);
    refreshTexts();
}

void AnimViewer::applyEffects() {
    lune::Node* n = role_ ? static_cast<lune::Node*>(role_) : effect_;
    if (!n) return;
    // Off first, then on in the battle's order: matrix, tint, grey on top.
    EffUtil::garyView(n, false);
    EffUtil::setColorMatrixColorView(n, lune::Rgb(255, 60, 60), false);
    const Item* item = current();
    if (matrix_ > 0 && item) {
        const std::string name = item->name + "_color_" + std::to_string(matrix_);
        const std::string text = getEffColor(name);
        if (!text.empty()) EffUtil::setColorMatrixFilterView(n, name, text, true);
        else events_.push_back("no colour matrix " + name);
    }
    if (tint_) EffUtil::setColorMatrixColorView(n, lune::Rgb(255, 60, 60), true);
    if (grey_) EffUtil::garyView(n, true);
}

void AnimViewer::onFrame(const std::string&, int frame, int total) {
    frame_ = frame;
    total_ = total;
    char text[48];
    std::snprintf(text, sizeof text, "frame %d/%d", frame, total);
    events_.push_back(text);
    const int hit = hitFrame();
    if (hit > 0 && frame == hit) events_.push_back("hit " + std::to_string(frame));
    refreshTexts();
}

void AnimViewer::onComplete(const std::string&, int frame, int total) {
    char text[48];
    std::snprintf(text, sizeof text, "complete %d/%d", frame, total);
    events_.push_back(text);
    refreshTexts();
}

void AnimViewer::handleKey(int key) {
    switch (key) {
        case lune::key::kUp: select(selected_ - 1); break;
        case lune::key::kDown: select(selected_ + 1); break;
        case lune::key::kLeft: selectLabel(label_ - 1); break;
        case lune::key::kRight: selectLabel(label_ + 1); break;
        case ' ': play(false); break;
        case 'l': play(!loop_); break;
        case '+': case '=': setSpeed(speed_ * 2); break;
        case '-': setSpeed(speed_ / 2); break;
        case '.': stepFrame(1); break;
        case ',': stepFrame(-1); break;
        case 'g': setGrey(!grey_); break;
        case 'm': setColourMatrix(matrix_ + 1); break;
        case 't': setTint(!tint_); break;
        case 'f': setMirrored(!mirrored_); break;
        default: break;
    }
}

void AnimViewer::refreshTexts() {
    if (!title_) return;
    const Item* item = current();
    if (!item) {
        title_->setString("Animation viewer: the resources hold no animations");
        return;
    }
    char head[256];
    std::snprintf(head, sizeof head, "Animation viewer   %s %s   (%d of %zu)", kindName(item->kind), item->name.c_str(),
                  selected_ + 1, items_.size());
    title_->setString(head);
    // The list around the choice.
    const int n = static_cast<int>(items_.size());
    const int first = std::clamp(selected_ - kListRows / 2, 0, std::max(0, n - kListRows));
    std::string list;
    for (int i = first; i < std::min(n, first + kListRows); ++i)
        list += std::string(i == selected_ ? "> " : "   ") + kindName(items_[i].kind)[0] + " " + items_[i].name + "\n";
    list_->setString(list);
    std::string labels;
    for (std::size_t i = 0; i < item->labels.size(); ++i)
        labels += (static_cast<int>(i) == label_ ? "[" + item->labels[i] + "]" : item->labels[i]) + " ";
    const int hit = hitFrame();
    char status[512];
    std::snprintf(status, sizeof status,
                  "%s\nframe %d / %d    hit frame %s\nspeed x%g    %s\ngrey %s   matrix %s   tint %s   %s",
                  labels.c_str(), frame_, total_, hit > 0 ? std::to_string(hit).c_str() : "-", speed_,
                  loop_ ? "looping" : "once", grey_ ? "on" : "off", matrix_ ? std::to_string(matrix_).c_str() : "off",
                  tint_ ? "on" : "off", mirrored_ ? "camp 2 (mirrored)" : "camp 1");
    status_->setString(status);
    std::string ev = "events:\n";
    const std::size_t from = events_.size() > kEventRows ? events_.size() - kEventRows : 0;
    for (std::size_t i = from; i < events_.size(); ++i) ev += events_[i] + "\n";
    eventText_->setString(ev);
}
