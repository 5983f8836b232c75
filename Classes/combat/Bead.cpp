#include "Classes/combat/Bead.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/BattleRules.h"
#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/effects/EffFlash.h"
#include "Classes/effects/EffShake.h"
#include "Classes/effects/EffStreak.h"
#include "Classes/effects/EffUtil.h"
#include "Classes/effects/GravityEase.h"
#include "Classes/loader/GameVersion.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/ModelControl.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"
#include "Classes/script/LuaManage.h"
#include "Classes/widgets/TipsBase.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/BitmapLabel.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextLabel.h"

int _test_beadNum = 0;

namespace {

constexpr int kInfoLabelTag = 1;
constexpr int kMonsterLabelTag = 3;
constexpr int kRoundBadgeTag = Bead::kRoundBadgeTag;
constexpr int kChainIconTag = 100;
constexpr int kChainLengthTag = 101;
constexpr int kChainRateTag = 102;
constexpr int kChainTextTag = 103;

float winWidth() { return lune::Stage::instance().viewport().designSize().width; }

// A picture by name: a name with a folder is a file (through the resource map), any other a sprite
// frame. Missing art gives an empty sprite that keeps the name, so the bead stays whole.
// A file picture's frame is kept in the sprite-frame cache under the file's name, so that the next
// bead finds it without a file lookup.
lune::Sprite* picture(const std::string& name) {
    const bool isFile = name.find('/') != std::string::npos;
    // A file's frame is looked up quietly: the file itself is the fallback, and says when missing.
    lune::Sprite* s = !isFile || lune::SpriteFrameCache::instance().hasSpriteFrame(name)
                          ? lune::Sprite::createWithSpriteFrameName(name)
                          : nullptr;
    if (!s && isFile) {
        s = lune::Sprite::create(GameVersion::getResNameByName(name));
        if (s && s->spriteFrame()) lune::SpriteFrameCache::instance().addSpriteFrame(s->spriteFrame(), name);
        if (s) s->setPictureName(name);
    }
    if (!s) {
        s = lune::Sprite::create();
        s->setPictureName(name);
    }
    return s;
}

// A number label in a bitmap font; without the font, a text label in the normal font.
lune::Node* numberLabel(const std::string& text, const std::string& font) {
    if (lune::BitmapLabel* l = lune::BitmapLabel::create(text, font)) return l;
    return lune::TextLabel::create(text, normalFontName, 20);
}

// A null label is ignored, since dynamic_cast of null gives null. That lets callers pass the
// result of getChildByTag straight in.
void setLabel(lune::Node* label, const std::string& text) {
    if (auto* b = dynamic_cast<lune::BitmapLabel*>(label)) {
        b->setString(text);
    } else if (auto* t = dynamic_cast<lune::TextLabel*>(label)) {
        t->setString(text);
    }
}

// Width and precision are both 1, so there is one digit after the point: 1.5 gives "x1.5" and 2
// gives "x2.0".
std::string rateText(float rate) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "x%*.*lf", 1, 1, static_cast<double>(rate));
    return buf;
}

float linkRate(int n) {
    BattleRules* manage = BattleRules::current();
    return manage ? manage->getAttackLinkRate(n) : 0.0f;
}

// Moves a progress timer's percentage to a value over a time.
class ProgressTo : public lune::IntervalAction {
public:
    // The start value is read when the action starts, not when it is made, so a bar stopped
    // halfway goes on from what it shows. From 80 to 30, t = 0.5 gives 80 + (30 - 80) * 0.5 = 55.
    // A target that is no progress timer is left unchanged.
    ProgressTo(float duration, float to) : lune::IntervalAction(duration), to_(to) {}
    void startWithTarget(lune::ActionTarget* target) override {
        lune::IntervalAction::startWithTarget(target);
        if (auto* p = dynamic_cast<lune::ProgressTimer*>(target)) from_ = p->percentage();
    }
    void update(float t) override {
        if (auto* p = dynamic_cast<lune::ProgressTimer*>(target())) p->setPercentage(from_ + (to_ - from_) * t);
    }
    ProgressTo* clone() const override { return lune::autoreleased(new ProgressTo(duration(), to_)); }
    ProgressTo* reverse() const override { return nullptr; }

private:
    float to_;
    float from_ = 0;
};

void playSound(const char* path) {
    if (LuaManage* host = LuaManage::sharedHD(false)) host->callScript("AudioEngine_playEffect", path);
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------------

Bead::Bead() {
    ++_test_beadNum;
    if (developerLogLines()) lune::log("bead nums ++++++++++++++++++++++++ %d", _test_beadNum);
    EventData::addEventListener(this, &Bead::onHideBead, "hideBead");
    EventData::addEventListener(this, &Bead::onShowBead, "showBead");
}

Bead::~Bead() {
    EventData::removeAllEventListener(this);
    --_test_beadNum;
    if (developerLogLines()) lune::log("bead nums ------------------------ %d,%d", _test_beadNum, isMainBead ? 1 : 0);
    if (model) {
        if (isMainBead && model->getOwnerBead() == this) model->setOwnerBead(nullptr, nullptr);
        Fight_skill::forgetOwnerBead(model, this);
        model->release();
    }
    if (chainNode) {
        chainNode->removeFromParent();
        chainNode->release();
    }
    if (shadow) {
        shadow->removeFromParent();
        shadow->release();
    }
    if (infoNode) {
        infoNode->removeFromParent();
        infoNode->release();
    }
    if (numTips) {
        numTips->removeFromParent();
        numTips->release();
    }
    if (streak) {
        streak->removeFromParent();
        streak->release();
    }
    if (nowSkill) nowSkill->release();
    if (subBeads) subBeads->release();
    if (attack_) attack_->release();
}

Bead* Bead::creatMe(int camp) {
    BattleBoard* board = BattleBoard::current();
    BattleSide* side = board ? board->getSide(camp) : nullptr;
    if (!side) {
        lune::log("creat bead failed: camp %d has no side", camp);
        return nullptr;
    }
    const BattleSide::BeadInfo info = side->getNowCreatBeadInfo();
    LuaDictionary* cache = side->getBeadModelDic();
    auto* model = dynamic_cast<BeadModel*>(cache->objectForKey(info.roleIndex));
    if (!model) {
        RoleModel* role = side->getRoleAt(info.roleIndex);
        if (!role) {
            lune::log("creat bead failed: camp %d has no free role (role index %d)", camp, info.roleIndex);
            return nullptr;
        }
        model = BeadModel::creatBeadModelByRoleMode(role);
        if (!model) return nullptr;
        model->setIntValueDic("roleIndex", role->getIntValueDic("roleIndex"), true);
        cache->setObject(model, info.roleIndex);
    }
    model->setIntValueDic("linkIndex", 0, true);
    model->setIntValueDic("firstCreat", 1, true);
    if (info.colour == 0) {
        model->setBeadType(kHealing);
        model->setBeadColor(5);
    } else {
        model->setBeadType(kHero);
        model->setBeadColor(info.colour);
    }
    model->setIntValueDic("camp", camp, true);
    Bead* bead = creatMe(model, true);
    model->setIntValueDic("heroIndex", info.roleIndex + 1, true);
    // The role's own skills start ready on every new bead of it; buffs it kept show again.
    for (const char* key : {RoleModel::kSpSkillKey, RoleModel::kFrontSkillKey}) {
        if (auto* skill = dynamic_cast<SkillData*>(model->getObjValueDic(key))) {
            skill->setMyOwner(bead);
            skill->setCurrentCD(skill->getSkillCD(), true);
            skill->setCDIng(false);
        }
    }
    BuffControl::initAllBuffEff(model);
    return bead;
}

Bead* Bead::creatMe(const std::string& monsterId) {
    lune::Object* made = nullptr;
    if (LuaManage* host = LuaManage::sharedHD(false))
        made = host->callScriptFor<lune::Object*>("MonsterModel_creatBeadModelByID", monsterId).value_or(nullptr);
    auto* model = dynamic_cast<BeadModel*>(made);
    if (!model) {
        lune::log("creat bead failed: no monster of id %s", monsterId.c_str());
        return nullptr;
    }
    model->setMonsterLevel(1);
    model->setIntValueDic("camp", 2, true);
    return creatMe(model, true);
}

Bead* Bead::creatMe(BeadModel* model, bool isMain) {
    auto* bead = lune::autoreleased(new Bead());
    // Has to be known before setBeadModel, which gives the health bar, the info and the ownership
    // of the model to main beads alone. A sub-bead stands for a further cell of a large monster,
    // so its own role picture is hidden below.
    bead->isMainBead = isMain;
    bead->setBeadModel(model);
    if (!isMain) {
        if (bead->roleSprite) bead->roleSprite->setVisible(false);
        if (bead->shadow) bead->shadow->setVisible(false);
    }
    return bead;
}

// ---- model and look ------------------------------------------------------------------------------

bool Bead::isMonster() const { return model && model->getBeadType() == kMonster; }
// Without a model a bead counts as camp 1, off the grid and of colour 0.
int Bead::getCamp() const { return model ? model->getIntValueDic("camp") : 1; }
int Bead::getBeadType() const { return model ? model->getBeadType() : kOffGrid; }
int Bead::getBeadColor() const { return model ? model->getBeadColor() : 0; }

lune::Node* Bead::layerOf(int which) const {
    BattleBoard* board = BattleBoard::current();
    return board ? board->getSubLayer(static_cast<BattleBoard::SubLayer>(which)) : nullptr;
}

void Bead::setBeadModel(BeadModel* newModel) {
    if (model) {
        if (isMainBead && model->getOwnerBead() == this) model->setOwnerBead(nullptr, nullptr);
        model->release();
        model = nullptr;
    }
    // The info is made anew for the new model.
    if (infoNode) {
        infoNode->removeFromParent();
        infoNode->release();
        infoNode = nullptr;
    }
    removeAllChildren();
    roleSprite = nullptr;
    rimSprite = nullptr;
    bloodBar = nullptr;
    shieldNode = xiXueNode = fanShangNode = weakPointNode = nullptr;
    statusIconCount = 0;
    if (shadow) {
        shadow->removeFromParent();
        shadow->release();
        shadow = nullptr;
    }
    if (subBeads) subBeads->removeAllObjects();
    if (!newModel) return;

    newModel->retain();
    model = newModel;
    facing = model->getIntValueDic("camp") == 1 ? 1 : -1;
    // The model runs its monster buffs in the enemy phase (until it is destroyed).
    EventData::addEventListener(static_cast<RoleModel*>(model), &RoleModel::runBuff, "enemy_run_buff");
    if (isMainBead) model->setOwnerBead(this, this);

    lune::Sprite* base = picture(kBasePicture);
    if (base->spriteFrame()) setSpriteFrame(base->spriteFrame());
    setPictureName(base->pictureName());
    setAnchorPoint(lune::Point(0, 0));
    setRoleName(model->getRoleName());
    changeBeadColor(model->getBeadColor(), true);

    placeRoleSprite();
    if (isMainBead && isMonster()) {
        lune::Sprite* back = picture("fight_blood_3_2.png");
        back->setAnchorPoint(lune::Point(0, 0));
        const lune::Size size = back->contentSize();
        back->setPosition(-size.width * 0.5f, -size.height);
        lune::Sprite* fill = picture("fight_blood_3_1.png");
        if (lune::ProgressTimer* bar = lune::ProgressTimer::create(fill)) {
            bar->setType(lune::ProgressTimer::Type::Bar);
            bar->setMidpoint(lune::Point(0, 0));
            bar->setBarChangeRate(lune::Point(1, 0));
            bar->setPercentage(100);
            bar->setPosition(size.width * 0.5f, size.height * 0.5f);
            back->addChild(bar, 0, kBloodBarTag);
        }
        addChild(back);
        bloodBar = back;
    }
    if (isMainBead) {
        if (LuaArray* skills = model->get_enemySkillArr()) {
            for (int i = 0; i < skills->count(); ++i) {
                if (auto* skill = dynamic_cast<SkillData*>(skills->getObjectAtIndex(i))) skill->setMyOwner(this);
            }
        }
    }
    updataInfoShow();
}

// A monster stands with its feet on position(), so effects aim at half its height. Any other bead
// has position() at the middle of its cell, so the role is lowered to the cell's bottom and raised
// by half the shadow. With a grid height of 100, size 1 and a shadow 20 high, y is -50 + 10 = -40.
void Bead::placeRoleSprite() {
    if (!model || !roleSprite) return;
    if (isMonster()) {
        effOffset = lune::Point(0, showSize.height * 0.5f);
        return;
    }
    effOffset = lune::Point(0, 0);
    const float shadowHeight = shadow ? shadow->contentSize().height * shadow->scaleY() : 0;
    roleSprite->setPosition(effOffset.x,
                            effOffset.y - static_cast<float>(model->getBeadSize() * gridHeight / 2) + shadowHeight * 0.5f);
}

lune::Rgb Bead::colourRgb(int colour) {
    switch (colour) {
        case 1: return lune::Rgb(255, 90, 70);
        case 2: return lune::Rgb(70, 160, 255);
        case 3: return lune::Rgb(90, 230, 90);
        case 4: return lune::Rgb(255, 225, 60);
        case 5: return lune::Rgb(255, 120, 200);
        default: return lune::Rgb(200, 200, 200);
    }
}

// The rim: the role's current frame as a flat silhouette in the bead's colour (a colour matrix
// that keeps only the texel's coverage), a few pixels larger than the figure all round and drawn
// under it, so the figure's outline is the colour the bead links by whatever the art's colours.
void Bead::followRoleWithRim() {
    constexpr float kRim = 4.0f;
    if (!rimSprite) return;
    lune::SpriteFrame* frame = roleSprite ? roleSprite->spriteFrame() : nullptr;
    const int colour = model ? model->getBeadColor() : 0;
    const bool shown = frame && roleSprite->isVisible() && isMainBead && !isMonster() && colour >= 1 && colour <= 5;
    rimSprite->setVisible(shown);
    if (!shown) return;
    if (rimSprite->spriteFrame() != frame) rimSprite->setSpriteFrame(frame);
    if (colour != rimColour) {
        const lune::Rgb c = colourRgb(colour);
        const std::vector<float> silhouette = {0, 0, 0, c.r / 255.0f, 0, 0, 0, 0, c.g / 255.0f, 0,
                                               0, 0, 0, c.b / 255.0f, 0, 0, 0, 0, 1,           0};
        EffUtil::setColorMatrixFilter(rimSprite, "bead_rim_" + EffUtil::tintKey(c), silhouette, 2);
        rimColour = colour;
    }
    // Grown about the middle of the figure's own picture by the rim on every side.
    lune::Size drawn = frame->rect().size;
    if (frame->isRotated()) drawn = lune::Size(drawn.height, drawn.width);
    const float sx = roleSprite->scaleX(), sy = roleSprite->scaleY();
    const float gx = drawn.width > 0 ? 1 + 2 * kRim / (drawn.width * std::fabs(sx)) : 1;
    const float gy = drawn.height > 0 ? 1 + 2 * kRim / (drawn.height * std::fabs(sy)) : 1;
    const lune::Point off = frame->offset();
    rimSprite->setAnchorPoint(roleSprite->anchorPoint());
    rimSprite->setScaleX(sx * gx);
    rimSprite->setScaleY(sy * gy);
    rimSprite->setRotation(roleSprite->rotation());
    rimSprite->setPosition(roleSprite->position() + lune::Point(off.x * sx * (1 - gx), off.y * sy * (1 - gy)));
    rimSprite->setColor(roleSprite->color());
    rimSprite->setOpacity(roleSprite->opacity());
}

void Bead::setRoleName(const std::string& name) {
    if (!model) return;
    roleName = name;
    if (roleSprite) roleSprite->removeFromParent();
    if (rimSprite) {
        rimSprite->removeFromParent();
        rimSprite = nullptr;
        rimColour = 0;
    }
    roleSprite = SpriteBase::create();
    addChild(roleSprite);
    if (model->getIntValueDic("scaleValue") == 0) model->setIntValueDic("scaleValue", 100, true);
    const float s = static_cast<float>(model->getIntValueDic("scaleValue")) / 100.0f;
    const bool animated = name.find('.') == std::string::npos;
    lune::Rect rect;
    if (animated) {
        roleSprite->setRoleName(name, model->getStringInfoDic("colorMatrixName"));
        roleSprite->gotoAndStop("standby", 1, true);
        if (isMonster()) roleSprite->setScale(s);
        // The role's action ends and frame events go to the attack sequence.
        if (roleSprite->getAnimaType() == 2 && !isMonster()) roleSprite->setScale(0.5f);
        rect = roleSprite->getContentRect();
    } else {
        if (!roleSprite->setSpriteFrame(name)) roleSprite->setPictureName(name);
        roleSprite->setAnchorPoint(lune::Point(0.5f, 0));
        roleSprite->setPosition(0, 0);
        if (isMonster()) roleSprite->setScale(s);
        rect = lune::Rect(lune::Point(0, 0), roleSprite->contentSize());
        roleSprite->setContentRect(rect);
    }
    const int resWidth = std::atoi(EffBase::getEffNameByRole(name, "res_width").c_str());
    const int resHeight = std::atoi(EffBase::getEffNameByRole(name, "res_height").c_str());
    showSize = lune::Size(resWidth != 0 ? static_cast<float>(resWidth) : rect.size.width,
                          resHeight != 0 ? static_cast<float>(resHeight) : rect.size.height);
    if (animated) showSize = lune::Size(showSize.width * s, showSize.height * s);
    roleSprite->setScaleX(std::fabs(roleSprite->scaleX()) * static_cast<float>(facing));
    if (isMainBead && animated && !isMonster() && roleSprite->getAnimaType() != 2) {
        rimSprite = lune::Sprite::create();
        addChild(rimSprite, -1);
        followRoleWithRim();
    }
    if (isMainBead && !animated) {
        const float sx = roleSprite->scaleX();
        roleSprite->runAction(lune::act::forever(lune::act::sequence(
            {lune::act::scaleTo(0.3f, sx, s + 0.02f), lune::act::scaleTo(0.3f, sx, s)})));
    }
}

// Gives a new bead its one chance to change into another role. The front skill must report success
// before changeRole_name is read. firstCreat is cleared whether or not a change took place, so
// further calls do nothing.
void Bead::changeBody() {
    if (!model || model->getIntValueDic("firstCreat") != 1) return;
    auto* front = dynamic_cast<SkillData*>(model->getObjValueDic(RoleModel::kFrontSkillKey));
    if (front && front->useSkill() == 1 && !model->getStringValueDic("changeRole_name").empty()) {
        // The "change" action's end shows the new role; without it the role changes at once.
        if (roleSprite && roleName.find('.') == std::string::npos && roleSprite->checkHaveActionByLabel("change")) {
            roleSprite->gotoAndStop("change", 1, false);
        } else {
            changeRoleName();
        }
    }
    model->setIntValueDic("firstCreat", 0, true);
}

void Bead::changeRoleName() {
    if (!model) return;
    // Taken before setRoleName replaces the sprite. In the effects layer the bead's own position
    // has to be added; as a child of the bead the offset is enough.
    const lune::Point at = roleSprite ? roleSprite->position() : lune::Point();
    if (lune::Node* effects = layerOf(BattleBoard::kEffect)) {
        EffBase::creatEffView("swf_eff_bianshen", effects, position() + at);
    } else {
        EffBase::creatEffView("swf_eff_bianshen", this, at);
    }
    setRoleName(model->getStringValueDic("changeRole_name"));
    placeRoleSprite();
}

// Keeps type and colour in step: colour 5 turns a hero into a healing bead, and another colour
// turns a healing bead back into a hero. A monster takes a colour only in the immediate form used
// while its model is being set. The model changes at once in both forms, the shadow later when an
// effect plays.
void Bead::changeBeadColor(int colour, bool immediate) {
    if (!model) return;
    if (isMonster() && !immediate) return;
    int type = model->getBeadType();
    if (!immediate && ((type == kHealing && colour == 5) || model->getBeadColor() == colour)) return;
    if (colour == 5 && type == kHero) type = kHealing;
    else if (colour != 5 && type == kHealing) type = kHero;
    model->setBeadType(type);
    model->setBeadColor(colour);
    if (type == kHealing) {
        shadowName = "di_xue.png";
    } else if (type == kHero && colour >= 1 && colour <= 4) {
        static const char* const kByColour[] = {"di_hong.png", "di_lan.png", "di_lv.png", "di_huang.png"};
        // Colours 1 to 4 pick entries 0 to 3; the condition above keeps the index in range.
        shadowName = kByColour[colour - 1];
    } else {
        shadowName = kFileShadow;
    }
    if (immediate) {
        changeShadow();
        return;
    }
    lune::Node* layer = layerOf(BattleBoard::kShadow);
    // Stays 0 when no effect can be shown, so the shadow still changes. With an effect, the new
    // shadow appears after a third of its length, while the effect still covers it.
    float delay = 0;
    if (layer && shadow) {
        if (EffBase* eff = EffBase::creatEffView("swf_eff_zhuanzhu", layer, shadow->position())) {
            eff->setZOrder(1);
            delay = eff->getMyLastTime() / 3.0f;
        }
    }
    // The action runs on the bead itself, so the captured pointer cannot outlive it.
    runAction(lune::act::sequence({lune::act::wait(delay), lune::act::call([this] { changeShadow(); })}));
}

void Bead::changeShadow() {
    if (shadow) {
        shadow->removeFromParent();
        shadow->release();
        shadow = nullptr;
    }
    const bool file = shadowName == kFileShadow;
    shadow = picture(shadowName);
    shadow->retain();
    const int size = model ? model->getBeadSize() : 1;
    if (file) {
        const float w = shadow->contentSize().width;
        if (w > 0) shadow->setScale(showSize.width * 0.7f / w);
    } else {
        shadow->setScale(static_cast<float>(size) * 0.8f);
    }
    if (!file && shadowName.rfind("di_", 0) == 0) {
        // The bead's tile fills the cell behind the figure; the disc marks where the feet stand.
        lune::Sprite* tile = picture("bead_" + shadowName.substr(3));
        const lune::Size disc = shadow->contentSize(), own = tile->contentSize();
        const float k = shadow->scaleY() > 0 ? shadow->scaleY() : 1;
        if (own.width > 0 && own.height > 0) {
            tile->setScaleX(static_cast<float>(gridWidth * size) * 0.94f / own.width / k);
            tile->setScaleY(static_cast<float>(gridHeight * size) * 0.94f / own.height / k);
        }
        // From the disc's middle (the feet) up to the cell's middle.
        const float rise = static_cast<float>(gridHeight * size / 2) - disc.height * k * 0.5f;
        tile->setPosition(disc.width / 2, disc.height / 2 + rise / k);
        shadow->addChild(tile, -1, kBeadTileTag);
    }
    if (!isMainBead) shadow->setVisible(false);
    if (lune::Node* layer = layerOf(BattleBoard::kShadow)) layer->addChild(shadow);
    placeRoleSprite();
}

// The effect point in the parent's coordinates, for effects and pop-ups that hang in a layer
// beside the bead.
lune::Point Bead::getEffPos_parent() const { return position() + effOffset; }

// ---- grid geometry -------------------------------------------------------------------------------

lune::Point Bead::getPosByNode(int row, int col, int side) {
    // Gives the middle of a cell, with row 0 at the top. In the centred layout, 6 columns of 100
    // on a width of 640 put column 0 at (0 - 3 + 0.5) * 100 + 320 = 70. With 5 rows of 100, row 0
    // lies at 500 - 50 = 450. The offsets are added to both. Side 2 is mirrored, so at scale 1 the
    // 70 becomes 640 - 70 = 570.
    const int cellW = gridWidth + bead_xSpace;
    const int cellH = gridHeight + bead_ySpace;
    const double winW = winWidth();
    BattleBoard* board = BattleBoard::current();
    const double k = board ? board->getLayerScaleY() : 1.0;
    double x = 0;
    if (beadPosType == 1) {
        x = std::trunc((col - GRID_WIDTH * 0.5 + 0.5) * cellW + winW * 0.5);
    } else if (beadPosType == 2) {
        x = std::trunc(col * cellW + bead_offerX + cellW * 0.5);
    }
    x += bead_offerX;
    double y = std::trunc(cellH * (GRID_HEIGHT - row) - cellH / 2 + beadOffY / k) + bead_offerY;
    if (side == 2) x = std::trunc(winW / k) - x;
    return lune::Point(static_cast<float>(x), static_cast<float>(y));
}

lune::Point Bead::getNodeByPos(lune::Point p) {
    // The result carries the row in x and the column in y, as nodePos does. Nothing is clamped, so
    // a point outside the grid can give a cell that does not exist, and the caller must check the
    // range.
    const int cellW = gridWidth + bead_xSpace;
    const int cellH = gridHeight + bead_ySpace;
    const double winW = winWidth();
    double column;
    if (beadPosType == 1) {
        column = std::trunc((p.x - bead_offerX - (winW - GRID_WIDTH * cellW) * 0.5) / cellW);
    } else {
        column = (p.x - bead_offerX) / cellW;
    }
    const double dy = p.y - beadOffY - bead_offerY;
    int rowOut;
    if (dy < 0) {
        // One past the last row, so the point counts as below the grid. Integer division would
        // turn a small negative distance into 0 and report the last row instead.
        rowOut = GRID_HEIGHT;
    } else {
        const int q = static_cast<int>(dy) / cellH;
        // Rows count downwards while y grows upwards: with 5 rows of 100, a height of 450 gives q
        // = 4 and row 0.
        rowOut = GRID_HEIGHT - q - 1;
    }
    return lune::Point(static_cast<float>(rowOut), static_cast<float>(column));
}

// ---- moves ---------------------------------------------------------------------------------------

void Bead::setNodeInfo(int newRow, int newCol, int moveMode) {
    // toPos works out the travel time from the cell the bead leaves, so it is saved before being
    // overwritten.
    const int oldRow = row, oldCol = col;
    row = newRow;
    col = newCol;
    nodePos = lune::Point(static_cast<float>(row), static_cast<float>(col));
    toPos(moveMode, oldRow, oldCol);
    if (isMainBead && subBeads) {
        // Sub-beads jump straight to their cells. Their offset holds rows in x and columns in y:
        // with the main bead at (2, 3), an offset of (1, 0) gives (3, 3).
        for (int i = subBeads->count() - 1; i >= 0; --i) {
            auto* sub = static_cast<Bead*>(subBeads->getObjectAtIndex(i));
            sub->setNodeInfo(row + static_cast<int>(sub->subOffset.x), col + static_cast<int>(sub->subOffset.y), 0);
        }
    }
}

// Changes the cell alone; the bead stays where it is on the screen until toPos or setNodeInfo
// moves it.
void Bead::setRowInColumn(int newRow, int newCol) {
    row = newRow;
    col = newCol;
    nodePos = lune::Point(static_cast<float>(row), static_cast<float>(col));
}

void Bead::toPos(int moveMode, int oldRow, int oldCol) {
    // A new move replaces a running one. The callbacks at the end of the old sequence are dropped
    // with it, so its moveOver and endMove do not run.
    stopActionByTag(kMoveTag);
    const int camp = model ? getCamp() : 1;
    if (moveMode == 0) {
        setPosition(getPosByNode(row, col, camp));
        return;
    }
    // Mode 3 takes the unmirrored place of camp 1 even for camp 2, which is then shifted by 300 in
    // the falling branch.
    lune::Point target = getPosByNode(row, col, moveMode == 3 ? 1 : camp);
    std::vector<lune::Point> path = movePath;
    // A spline needs at least two points, so a missing or too short path becomes the straight line
    // from here to the target.
    if (path.size() < 2) path = {position(), target};
    lune::Action* move = nullptr;
    if (moveMode == 1 || moveMode == 2) {
        // Time follows the columns crossed; a purely vertical move uses the rows at 2.4 times the
        // speed. With fallSpeed 0.24, three columns take 0.72 seconds and two rows take 0.2. The
        // move reports to endMove 0.2 seconds after arrival, whereas the falling branch ends with
        // moveOver and is not counted.
        float duration = static_cast<float>(std::abs(col - oldCol)) * fallSpeed;
        if (duration < 0.01f) duration = static_cast<float>(std::abs(row - oldRow)) * fallSpeed / 2.4f;
        move = lune::act::sequence({lune::act::splineTo(duration, path, 0), lune::act::call([this] { moveOver(); }),
                                    lune::act::wait(0.2f), lune::act::call([this] { endMove(); })});
    } else {
        float duration = static_cast<float>(std::abs(row - oldRow)) * fallSpeed;
        if (duration < 0.01f) duration = static_cast<float>(std::abs(col - oldCol)) * fallSpeed / 2.4f;
        if (camp == 2) target.x += 300;
        // The path may have been recorded before the shift, so its end is set to the final target.
        // Two bounces of 20 and 10 follow the landing.
        path.back() = target;
        move = lune::act::sequence(
            {GravityEase::create(lune::act::splineTo(duration, path, 0)),
             lune::act::moveTo(0.1f, target + lune::Point(0, 20)), lune::act::sineIn(lune::act::moveTo(0.1f, target)),
             lune::act::moveTo(0.08f, target + lune::Point(0, 10)), lune::act::sineIn(lune::act::moveTo(0.08f, target)),
             lune::act::call([this] { moveOver(); })});
    }
    move->setTag(kMoveTag);
    runAction(move);
    playRole("run");
}

void Bead::moveOver() {
    // Without this the next move would follow the old path instead of going straight to its
    // target.
    movePath.clear();
    movePath.reserve(static_cast<std::size_t>(GRID_HEIGHT));
    playRole("standby");
}

void Bead::enterRun() { playRole("run"); }

void Bead::playRole(const char* label) {
    // A still picture has no actions to look for.
    if (roleSprite && roleName.find('.') == std::string::npos && roleSprite->checkHaveActionByLabel(label))
        roleSprite->gotoAndStop(label, 1, true);
}

void Bead::endMove() {
    // -1 means the opening is not being counted.
    if (beginBeadNum > 0) {
        if (--beginBeadNum == 0) EventData::dispatchevent("fight_play");
        return;
    }
    if (beginBeadNum == 0 && TurnProgress::beadLanded()) {
        BattleBoard* board = BattleBoard::current();
        if (lune::Node* host = board ? board->getSubLayer(BattleBoard::kBeads) : nullptr) {
            host->runAction(lune::act::sequence({lune::act::wait(0.3f), lune::act::call([] {
                                                     if (BattleBoard* b = BattleBoard::current()) b->enemyAction();
                                                 })}));
        }
    }
}

void Bead::markMove(int toRow, int toCol) {
    moveMarked = true;
    markedRow = toRow;
    markedCol = toCol;
}

// ---- touch and link ------------------------------------------------------------------------------

bool Bead::checkTouch(lune::Point p) const {
    // A monster is hit anywhere in its standing rectangle. Any other bead has a cross-shaped area
    // that leaves out the corners of its cell, so a finger passing diagonally does not catch the
    // neighbours. In a cell of 100 by 100, the point 40 right and 10 up of the middle hits, while
    // 40 right and 40 up misses.
    const lune::Point at = position();
    if (isMonster()) {
        return lune::Rect(at.x - showSize.width * 0.5f, at.y, showSize.width, showSize.height).contains(p);
    }
    const float w = static_cast<float>(gridWidth), h = static_cast<float>(gridHeight);
    const float minX = at.x - static_cast<float>(gridWidth / 2), minY = at.y - static_cast<float>(gridHeight / 2);
    return lune::Rect(minX, minY + h / 4, w, h / 2).contains(p) ||
           lune::Rect(minX + w / 4, minY, w / 2, h).contains(p);
}

Bead::LinkFacts Bead::linkFacts() const {
    LinkFacts f{row, col, 0, 0, false, false, false, this};
    if (!model) return f;
    f.type = model->getBeadType();
    f.colour = model->getBeadColor();
    f.monster = f.type == kMonster;
    // Without any round state both values read 0.
    const bool noStates = model->buffHuiheMap().empty();
    f.linkable = noStates || model->getBuffHuiheNumValue(kStunValue) < 1;
    // Only value 19 keeps a bead from starting a chain; a stunned first bead is swept off without
    // attacking (checkCanAttack).
    f.mayStart = noStates || model->getBuffHuiheNumValue(kNoLinkValue) < 1;
    return f;
}

bool Bead::canLink(const LinkFacts& b, const LinkFacts& a) {
    return a.linkable && std::abs(a.row - b.row) <= 1 && std::abs(a.col - b.col) <= 1 && b.linkable && b.mayStart && !a.monster &&
           !b.monster && a.type == b.type && a.colour == b.colour;
}

Bead::ChainStep Bead::chainStep(const LinkFacts* const* chain, std::size_t length, const LinkFacts& b) {
    if (length == 0) return canStart(b) ? ChainStep::kJoin : ChainStep::kRefused;
    if (length >= 2 && chain[length - 2]->id == b.id) return ChainStep::kStepBack;
    for (std::size_t i = 0; i < length; ++i)
        if (chain[i]->id == b.id) return ChainStep::kInChain;
    return canLink(b, *chain[length - 1]) ? ChainStep::kJoin : ChainStep::kRefused;
}

bool Bead::checkCanLink(const Bead* other) const {
    // Without another bead the question is whether a chain may start here.
    const LinkFacts mine = linkFacts();
    if (!other) return canStart(mine);
    return canLink(mine, other->linkFacts());
}

bool Bead::beSkill(SkillData* skill) { return Fight_skill::beSkill(this, skill); }

bool Bead::beSKillByTiaojian(SkillData* skill) { return Fight_skill::beSKillByTiaojian(this, skill); }

bool Bead::checkCanAttack() const { return !model || model->getBuffHuiheNumValue(kStunValue) <= 0; }

// ---- info, health bar, chain marker, number pop-up -----------------------------------------------

void Bead::updataInfoShow(lune::Object*) {
    // Builds the info on the first call and afterwards just refreshes its number. A monster's info
    // is a child and moves along by itself; that of other beads lies in the shared info layer,
    // where update has to carry it after the bead.
    if (!isMainBead || !model) return;
    if (!infoNode) {
        infoNode = lune::Node::create();
        infoNode->retain();
        if (isMonster()) {
            addChild(infoNode);
            lune::Sprite* badge = picture("battle_turn_back_1.png");
            const lune::Size barSize = bloodBar ? bloodBar->contentSize() : lune::Size();
            const float barY = bloodBar ? bloodBar->positionY() : 0;
            badge->setPosition(barSize.width * 0.5f, barY + barSize.height * 0.5f);
            infoNode->addChild(badge, 0, kRoundBadgeTag);
            lune::Node* label = numberLabel("", "font/font_uiNums.fnt");
            label->setScale(0.6f);
            label->setPosition(badge->contentSize().width * 0.5f + 3, badge->contentSize().height * 0.5f);
            badge->addChild(label, 0, kMonsterLabelTag);
        } else {
            if (lune::Node* layer = layerOf(BattleBoard::kInfo)) layer->addChild(infoNode);
            infoNode->setPosition(position());
            lune::Sprite* icon = picture(ModelControl::getZhiyeIconByType(model->getZhiye()));
            icon->setAnchorPoint(lune::Point(0, 0));
            icon->setPosition(static_cast<float>(-gridWidth / 2 + 10),
                              effOffset.y - static_cast<float>(model->getBeadSize() * gridHeight / 2) + 5);
            infoNode->addChild(icon);
            lune::Node* label = numberLabel("", "font/font_fight_2.fnt");
            label->setScale(0.6f);
            label->setAnchorPoint(lune::Point(0, 0));
            label->setPosition(icon->positionX() + icon->contentSize().width + 5, icon->positionY());
            infoNode->addChild(label, 0, kInfoLabelTag);
            const char* badgeName = nullptr;
            if (model->getIntValueDic("roleIndex") >= 13) badgeName = "text_goodfriend.png";
            else if (model->getIntValueDic("isRobot") == 1) badgeName = "bing.png";
            if (badgeName) {
                lune::Sprite* badge = picture(badgeName);
                badge->setAnchorPoint(lune::Point(0, 1));
                badge->setPosition(static_cast<float>(-gridWidth / 2 + 10), static_cast<float>(gridHeight / 2));
                infoNode->addChild(badge);
            }
        }
    }
    if (isMonster()) {
        // Rounds until the next skill; the badge flashes red while the skill is ready.
        lune::Node* badge = infoNode->getChildByTag(kRoundBadgeTag);
        if (!badge) return;
        // With a cooldown of 3 and a current count of 1 the badge shows 3 - 1 + 1 = 3; at a count
        // of 3 it shows 1 and flashes. Without a current skill the text is empty.
        setLabel(badge->getChildByTag(kMonsterLabelTag),
                 nowSkill ? std::to_string(nowSkill->getSkillCD() - nowSkill->getCurrentCD() + 1) : std::string());
        if (nowSkill && nowSkill->getSkillCD() == nowSkill->getCurrentCD()) {
            // The refresh runs repeatedly while a skill is ready, and the tag keeps a second flash
            // from being stacked on the first.
            if (!badge->getActionByTag(kRoundFlashTag)) {
                if (EffFlash* flash = EffFlash::create(1.0f, 5, lune::Rgb(255, 0, 0))) {
                    lune::Action* forever = lune::act::forever(flash);
                    forever->setTag(kRoundFlashTag);
                    badge->runAction(forever);
                }
            }
        } else {
            // A flash stopped halfway can leave the badge tinted, so the red is switched off as
            // well.
            badge->stopAllActions();
            EffUtil::setColorMatrixColorView(badge, lune::Rgb(255, 0, 0), false);
        }
        return;
    }
    const int shown = model->getBeadType() == kHealing ? model->getRecover() : model->getAttack();
    setLabel(infoNode->getChildByTag(kInfoLabelTag), std::to_string(shown));
}

void Bead::updateBlood(bool immediate) {
    if (!bloodBar || !model) return;
    bloodBar->setVisible(true);
    const int maximum = model->getMaxHealth();
    // A monster with health left shows at least 5 percent, so 3 of 1000 still leaves a visible
    // bit; 0 or less shows an empty bar. A maximum of 0 counts as empty and avoids the division.
    float ratio = maximum > 0 ? static_cast<float>(model->getHealth()) / static_cast<float>(maximum) : 0.0f;
    if (ratio <= 0) ratio = 0;
    else if (ratio < 0.05f) ratio = 0.05f;
    auto* bar = static_cast<lune::ProgressTimer*>(bloodBar->getChildByTag(kBloodBarTag));
    if (!bar) return;
    // An animation still running would go on writing the percentage and fight with the new value.
    bar->stopAllActions();
    if (immediate) {
        bar->setPercentage(ratio * 100);
    } else {
        bar->runAction(lune::autoreleased(new ProgressTo(0.4f, ratio * 100)));
    }
}

void Bead::hideBlood() {
    if (!bloodBar) return;
    bloodBar->runAction(lune::act::fadeTo(0.3f, 0));
    if (lune::Node* bar = bloodBar->getChildByTag(kBloodBarTag)) bar->runAction(lune::act::fadeTo(0.3f, 0));
}

void Bead::showChain(int length) {
    // The marker only grows: a shorter or equal length is ignored until hideChain resets
    // chainShown.
    if (length <= chainShown) return;
    chainShown = length;
    const std::string rate = rateText(linkRate(length));
    // Lengths up to 3 give the first icon, 4 to 6 the second, 7 to 9 the third, and 10 or more the
    // fourth.
    const int stage = length <= 3 ? 1 : length <= 6 ? 2 : length <= 9 ? 3 : 4;
    const std::string icon = "ui/common/icon_chain_" + std::to_string(stage) + ".png";
    if (!chainNode) {
        chainNode = lune::Node::create();
        chainNode->retain();
        chainNode->addChild(picture(icon), 0, kChainIconTag);
        chainNode->getChildByTag(kChainIconTag)->setPosition(100, 45);
        lune::Node* count = lune::CharMapLabel::create("", "font/font_chain_number.png", 60, 80, '.');
        if (!count) count = numberLabel("", "");
        count->setAnchorPoint(lune::Point(1, 0));
        count->setPosition(55, 0);
        chainNode->addChild(count, 0, kChainLengthTag);
        lune::Node* rateLabel = numberLabel("", "font/font_uiNums.fnt");
        rateLabel->setScale(0.7f);
        rateLabel->setPosition(100, 45);
        chainNode->addChild(rateLabel, 0, kChainRateTag);
        lune::Sprite* text = picture("text_chain.png");
        text->setAnchorPoint(lune::Point(0, 0));
        text->setPosition(30, 0);
        chainNode->addChild(text, 0, kChainTextTag);
    }
    chainNode->setPosition(position() + lune::Point(-50, -100));
    // hideChain takes the node off its layer but keeps it, so a later chain puts the same node
    // back here.
    if (!chainNode->parent()) {
        LayerManage* layers = LayerManage::getInstance(false);
        if (layers && layers->fightUIEffLayer) layers->fightUIEffLayer->addChild(chainNode);
    }
    lune::Node* count = chainNode->getChildByTag(kChainLengthTag);
    // setLabel does not handle this label class by name, so it is tried first; the fallback label
    // goes through setLabel.
    if (auto* map = dynamic_cast<lune::CharMapLabel*>(count)) map->setString(std::to_string(length));
    else setLabel(count, std::to_string(length));
    setLabel(chainNode->getChildByTag(kChainRateTag), rate);
    auto* iconSprite = static_cast<lune::Sprite*>(chainNode->getChildByTag(kChainIconTag));
    lune::Sprite* fresh = picture(icon);
    if (fresh->spriteFrame()) iconSprite->setSpriteFrame(fresh->spriteFrame());
    iconSprite->setPictureName(icon);
}

void Bead::hideChain() {
    chainShown = 0;
    if (chainNode) chainNode->removeFromParent();
}

int Bead::showNumTips(int chainIndex) {
    if (!model) return 0;
    const float r = linkRate(chainIndex + 1);
    int value;
    if (model->getBeadType() == kHero) value = static_cast<int>(static_cast<float>(model->getAttack()) * r);
    else if (model->getBeadType() == kHealing) value = static_cast<int>(static_cast<float>(model->getRecover()) * r);
    else return 0;
    // The rate's colour grows with the place in the chain.
    const char* font = chainIndex <= 3    ? "font/font_fight_2_0.fnt"
                       : chainIndex <= 7  ? "font/font_fight_2_1.fnt"
                       : chainIndex <= 10 ? "font/font_fight_2_2.fnt"
                                          : "font/font_fight_2_3.fnt";
    if (!numTips) {
        numTips = TipsBase::create();
        numTips->retain();
        numTips->addShowObject(numberLabel("", font), "rate");
        numTips->addShowObject(numberLabel("", "font/font_fight_2_6.fnt"), "nums");
        numTipsFont = font;
        if (lune::Node* top = layerOf(BattleBoard::kTop)) top->addChild(numTips);
    }
    if (numTipsFont != font) {
        // A label keeps its font: a new place in another font gets a new label where the old stood.
        lune::Node* old = numTips->getObjByTagName("rate");
        const lune::Point at = old ? old->position() : lune::Point();
        numTips->removeShowObject("rate");
        lune::Node* fresh = numberLabel("", font);
        numTips->addShowObject(fresh, "rate");
        fresh->setPosition(at);
        numTipsFont = font;
    }
    if (numTips->opacity() < 255 || !numTips->isVisible()) {
        numTips->setVisible(true);
        numTips->beginShow();
    }
    lune::Node* rateLabel = numTips->getObjByTagName("rate");
    lune::Node* numsLabel = numTips->getObjByTagName("nums");
    setLabel(rateLabel, rateText(r));
    setLabel(numsLabel, std::to_string(value));
    if (rateLabel && numsLabel) {
        numsLabel->setPosition(rateLabel->positionX(), rateLabel->positionY() - rateLabel->contentSize().height);
        rateLabel->stopAllActions();
        numsLabel->stopAllActions();
        rateLabel->runAction(lune::act::jumpBy(0.3f, lune::Point(0, 0), 40, 1));
        numsLabel->setOpacity(0);
        // The number jumps in, then pulses for as long as it is shown.
        numsLabel->runAction(
            lune::act::spawn({lune::act::fadeIn(0.3f), lune::act::jumpBy(0.3f, lune::Point(0, 0), 40, 1)}));
        numsLabel->runAction(lune::act::sequence(
            {lune::act::wait(0.3f), lune::act::call([numsLabel] {
                 numsLabel->runAction(lune::act::forever(lune::act::sequence(
                     {lune::act::scaleTo(0.05f, 1, 1.06f), lune::act::scaleTo(0.05f, 1, 1),
                      lune::act::scaleTo(0.05f, 1, 0.97f), lune::act::scaleTo(0.05f, 1, 1), lune::act::wait(0.1f)})));
             })}));
    }
    // The rate on the upper half of the bead's cell, the number under it on the lower half, so
    // both stand on their bead (and the bottom row's clear of the squad's band).
    const float rateHeight = rateLabel ? rateLabel->contentSize().height : 0;
    // Centred over the bead whatever the labels' anchors.
    float middle = 0;
    if (rateLabel) {
        const lune::Size rs = rateLabel->contentSize();
        middle = rateLabel->positionX() + rs.width * (0.5f - rateLabel->anchorPoint().x) * rateLabel->scaleX();
    }
    numTips->setPosition(getEffPos_parent() + lune::Point(-middle, rateHeight * 0.5f + 4));
    numTipsValue = value;
    return value;
}

// Hands the shown number over once: it is cleared here, so a second call gives 0 until showNumTips
// runs again.
int Bead::hideNumTips() {
    if (numTips) numTips->setVisible(false);
    const int value = numTipsValue;
    numTipsValue = 0;
    return value;
}

// ---- selection look ------------------------------------------------------------------------------

void Bead::unSelectMe(bool dim) {
    // Despite the name, true greys the bead out and hides its info, while false restores the
    // normal look. lockShadow does the same but leaves the role's colour alone.
    const lune::Rgb tint = dim ? lune::Rgb(80, 80, 80) : lune::Rgb(255, 255, 255);
    if (roleSprite) roleSprite->setColor(tint);
    if (shadow) shadow->setColor(tint);
    if (infoNode) infoNode->setVisible(!dim);
}

void Bead::lockShadow(bool dim) {
    if (shadow) shadow->setColor(dim ? lune::Rgb(80, 80, 80) : lune::Rgb(255, 255, 255));
    if (infoNode) infoNode->setVisible(!dim);
}

void Bead::showMe(bool visible) {
    setVisible(visible);
    // A sub-bead's shadow stays hidden even when the bead is shown.
    if (shadow) shadow->setVisible(visible && isMainBead);
    if (infoNode) infoNode->setVisible(visible);
}

void Bead::onHideBead(lune::Object*) {
    // The hide and show events concern the players' beads; monsters stay on the screen.
    if (!isMonster()) showMe(false);
}

void Bead::onShowBead(lune::Object*) {
    if (!isMonster()) showMe(true);
}

void Bead::setFoucs() { EffBase::setFocusEff(position(), 0.15f); }

void Bead::cancelFous() { EffBase::cancelFousEff(0.15f); }

void Bead::startStreak(lune::Rgb colour) {
    // One streak at a time: a second call keeps the running one with its colour until cancelStreak
    // ends it.
    if (streak || !roleSprite) return;
    // The ghosts stand where the role stands on the bead.
    streak = EffStreak::creatMe(roleSprite, this, 0.3f, 0.017f, colour, roleSprite->position());
    if (streak) streak->retain();
}

void Bead::startRedStreak() { startStreak(lune::Rgb(255, 50, 0)); }

void Bead::cancelStreak() {
    if (!streak) return;
    streak->removeFromParent();
    streak->release();
    streak = nullptr;
}

void Bead::preSkillEff(int) {
    if (isMonster() || !shadow) return;
    EffUtil::setDiffuseEff(shadow, shadowName, 2);
}

void Bead::removePreSkillEff(int) {
    if (!shadow) return;
    // The glow's copies go; the bead's tile stays.
    const std::vector<lune::Node*> children(shadow->children().begin(), shadow->children().end());
    for (lune::Node* c : children)
        if (c->tag() != kBeadTileTag) c->removeFromParent();
}

void Bead::setNowSkill(SkillData* skill) {
    if (skill == nowSkill) return;
    // The new skill is retained before the old one is released, in case the old one held the last
    // reference to it. The round badge is not redrawn here; that takes a call of updataInfoShow.
    if (skill) skill->retain();
    if (nowSkill) nowSkill->release();
    nowSkill = skill;
}

// ---- defence badges ------------------------------------------------------------------------------

void Bead::updataShowShied() {
    if (!isMainBead || !model) return;
    if (!shieldNode) {
        shieldNode = lune::Layer::create();
        addChild(shieldNode);
    }
    // The icons are built anew from the model's list, which changes as shields are used up or
    // added.
    shieldNode->removeAllChildren();
    shieldNode->setPosition(0, bloodBar ? bloodBar->positionY() : 0);
    const int n = model->getShildColorCount();
    for (int i = 0; i < n; ++i) {
        lune::Sprite* icon = picture(ModelControl::getColorIconByColor(model->getShildColorAt(i)));
        icon->setScale(0.5f);
        icon->setAnchorPoint(lune::Point(0.5f, 1));
        // Spaces the icons 30 apart around the middle: three stand at -30, 0 and 30, two at -15
        // and 15.
        icon->setPosition(static_cast<float>(15 - 15 * n + 30 * i), 0);
        shieldNode->addChild(icon);
        // The shield that the next hit meets glows.
        if (i == 0) EffUtil::setDiffuseEff(icon, icon->pictureName(), 2);
    }
}

lune::Node* Bead::statusBadge(lune::Node*& node, const char* frame) {
    // Makes a badge on first use and returns the same one afterwards; node refers to the caller's
    // member, which is filled here. Places go by order of creation, 60 apart from the bar's left
    // end: with a bar 200 wide the first stands at -100 and the second at -40.
    if (node) return node;
    ++statusIconCount;
    node = lune::Layer::create();
    const lune::Size bar = bloodBar ? bloodBar->contentSize() : lune::Size();
    const float barY = bloodBar ? bloodBar->positionY() : 0;
    node->setPosition(-bar.width * 0.5f + 60.0f * static_cast<float>(statusIconCount - 1), barY + bar.height);
    lune::Sprite* back = picture(frame);
    back->setAnchorPoint(lune::Point(0, 0));
    back->setPosition(0, -4);
    node->addChild(back, 0, kBadgeFrameTag);
    addChild(node);
    return node;
}

void Bead::setBadgeIcon(lune::Node* badge, const std::string& name) {
    badge->removeChildByTag(kBadgeIconTag);
    lune::Sprite* icon = picture(name);
    const float h = icon->contentSize().height;
    // Brings icons of different sizes to a height of 28, so one 56 high is halved. Missing art has
    // no height and keeps its scale.
    if (h > 0) icon->setScale(28.0f / h);
    icon->setAnchorPoint(lune::Point(0, 0));
    icon->setPosition(30, 0);
    badge->addChild(icon, 1, kBadgeIconTag);
}

namespace {
// The picture of a trigger: a colour (type 1) or a job.
std::string triggerIcon(int type, int target) {
    return type == 1 ? ModelControl::getColorIconByColor(target) : ModelControl::getZhiyeIconByType(target);
}
}  // namespace

void Bead::updataXiXueShow() {
    if (!isMainBead || !model) return;
    setBadgeIcon(statusBadge(xiXueNode, "battle_xi.png"), triggerIcon(model->getXixueTargetType(), model->getXixueTarget()));
}

void Bead::updataFanShangShow() {
    if (!isMainBead || !model) return;
    setBadgeIcon(statusBadge(fanShangNode, "battle_fan.png"), triggerIcon(model->getFangTargetType(), model->getFangTarget()));
}

void Bead::updataWeakPoint() {
    if (!isMainBead || !model) return;
    lune::Node* badge = statusBadge(weakPointNode, "battle_ruo.png");
    // The job is shown in state 2; in the other states a neutral picture takes its place.
    setBadgeIcon(badge, getWeakPointState() == 2 ? ModelControl::getZhiyeIconByType(model->getWeakPoint())
                                                 : std::string("battel_wenhao.png"));
}

int Bead::getWeakPointState() const {
    // A bead whose weak point was never set shows it hidden.
    return weakPointState.empty() ? 1 : EncryptUtil::getIntByString(weakPointState);
}

// Kept as encrypted text, which getWeakPointState turns back into a number. The badge changes with
// the next updataWeakPoint.
void Bead::setWeakPointState(int state) { weakPointState = EncryptUtil::getEncryptStr(state); }

void Bead::removeDefenceBadges() {
    if (shieldNode) shieldNode->removeFromParent();
    if (weakPointNode) weakPointNode->removeFromParent();
    shieldNode = weakPointNode = nullptr;
}

// ---- multi-cell monsters -------------------------------------------------------------------------

void Bead::setMyMainBead(Bead* main, lune::Point offset) {
    // The sub-bead keeps a plain pointer to its main bead, while the main bead lists its sub-beads
    // so that setNodeInfo can move them along. The offset counts rows in x and columns in y.
    myMainBead = main;
    subOffset = offset;
    if (!main) return;
    if (!main->subBeads) {
        main->subBeads = LuaArray::create();
        main->subBeads->retain();
    }
    // A double entry would make the main bead move the same sub-bead twice.
    if (!main->subBeads->containsObject(this)) main->subBeads->addObject(this);
}

// ---- every frame ---------------------------------------------------------------------------------

void Bead::onEnter() {
    SpriteBase::onEnter();
    scheduleUpdate();
}

void Bead::onExit() {
    unscheduleUpdate();
    SpriteBase::onExit();
}

void Bead::update(float dt) {
    if (attack_ && attack_->getHitHold() && roleSprite && roleSprite->getCurrentLabel() == "hit" && attack_->holdRunsOut(dt))
        playRole("standby");
    if (!isMainBead) return;
    const lune::Point at = position();
    if (shadow) {
        if (isMonster()) {
            shadow->setPosition(at);
        } else {
            const int size = model ? model->getBeadSize() : 1;
            const float h = shadow->contentSize().height * shadow->scaleY();
            shadow->setPosition(at.x + effOffset.x,
                                at.y + effOffset.y - static_cast<float>(gridHeight * size / 2) + h * 0.5f);
        }
    }
    if (infoNode && !isMonster()) infoNode->setPosition(at);
    followRoleWithRim();
}

// ---- removal and loot ----------------------------------------------------------------------------

void Bead::deleteMeByAction() {
    BattleBoard* board = BattleBoard::current();
    if (!isDeleting) {
        if (isMonster() && attack_ && attack_->getBehitConst() > 0) return;
        isDeleting = true;
        if (shadow) {
            shadow->removeFromParent();
            shadow->release();
            shadow = nullptr;
        }
        if (infoNode) infoNode->setVisible(false);
        float wait = 0;
        const int type = getBeadType();
        if (type == kHealing || type == kHero) {
            if (type == kHero) playRole("run");
            if (roleSprite) roleSprite->setScaleX(-std::fabs(roleSprite->scaleX()) * static_cast<float>(facing));
            const lune::Point out = getPosByNode(row, -1, getCamp());
            const lune::Point d = out - position();
            wait = std::sqrt(d.x * d.x + d.y * d.y) * 0.5f / winWidth();
            runAction(lune::act::moveTo(wait, out));
        } else {
            hideChain();
            wait = dropGoods() + 0.3f;
            if (isMainBead) {
                if (lune::Node* effects = layerOf(BattleBoard::kEffect))
                    EffBase::creatEffView("swf_eff_siwang_1", effects, getEffPos_parent());
            }
            hideBlood();
            removeDefenceBadges();
            if (roleSprite) {
                roleSprite->runAction(lune::act::sequence({lune::act::fadeOut(0.3f), lune::act::hide()}));
            }
            BattleRules* manage = BattleRules::current();
            if (manage && manage->getEnterType() == BattleRules::kEnterFriendBoss &&
                manage->getIntValueDic("isSmallBoss") == 1) {
                EventData::dispatchevent("win");
                float length = 0;
                if (lune::Node* effects = layerOf(BattleBoard::kEffect)) {
                    if (EffBase* eff = EffBase::creatEffView("swf_eff_moshenbianshen", effects, getEffPos_parent()))
                        length = eff->getMyLastTime();
                }
                runAction(lune::act::sequence({lune::act::wait(length * 0.5f), lune::act::call([] {
                                                   if (BattleBoard* b = BattleBoard::current())
                                                       b->friendBossChangeBodyFun();
                                               })}));
                wait = length + 0.15f;
            }
        }
        BuffControl::cleanBuffByDied(model);
        runAction(lune::act::sequence({lune::act::wait(wait), lune::act::call([this] { deleteMeByAction(); })}));
        return;
    }
    if (getBeadType() == kHero && attack_ && attack_->getAttackConst() != 0) {
        attack_->leaveHeldBack = true;
        return;
    }
    if (isMonster()) {
        if (board) board->enemyRemoved(this);
        if (TurnProgress::monsterRemoved() && board) board->enemyAction();
    } else {
        if (TurnProgress::heroLeft()) {
            if (board) {
                if (LuaArray* all = board->getAllBeadArr()) {
                    for (lune::Object* o : *all->array()) {
                        auto* other = dynamic_cast<Bead*>(o);
                        if (other && !other->isMonster()) other->unSelectMe(false);
                    }
                }
                board->changeGrid(getCamp());
            }
            EventData::dispatchevent("updataHits");
        }
    }
    if (roleSprite) {
        roleSprite->setMyCompleteEventCallFunc(nullptr, nullptr);
        roleSprite->setMyFrameEventCallFunc(nullptr, nullptr);
    }
    retain();
    removeFromParent();
    if (shadow) {
        shadow->removeFromParent();
        shadow->release();
        shadow = nullptr;
    }
    autorelease();
}

float Bead::dropGoods() {
    if (!isMainBead || !model) return 0;
    BattleRules* manage = BattleRules::current();
    const int boxes = model->getDropNums();
    if (boxes > 0 && manage) manage->setIntValueDic("nowDropNum", boxes, false);
    const int money = model->getDropMoneyNum();
    if (money > 0 && manage) manage->setDropMoneyNum(money, false);
    LayerManage* layers = LayerManage::getInstance(false);
    lune::Node* flyLayer = layers ? layers->fightUIEffLayer : nullptr;
    BattleBoard* board = BattleBoard::current();
    const lune::Point from = getEffPos_parent();
    if (boxes > 0) {
        playSound("sound/effect/S_drop_case.mp3");
        const lune::Point counter = board ? board->getHudPoint(BattleBoard::kHudBoxCounter) : lune::Point();
        for (int i = 0; i < boxes && flyLayer; ++i) {
            lune::Sprite* box = picture("icon_baoxiang_1.png");
            const float side = (lrand48() % 2 == 0) ? -1.0f : 1.0f;
            const float fraction = static_cast<float>(lrand48()) * (1.0f / 2147483648.0f);
            box->setPosition(from + lune::Point(side * 40 * fraction, -showSize.height * 0.5f));
            box->setAnchorPoint(lune::Point(0.5f, 0));
            box->setScale(0.1f);
            flyLayer->addChild(box);
            box->runAction(lune::act::sequence(
                {lune::act::backInOut(lune::act::scaleTo(0.1f, 0.4f)), EffShake::create(0.5f, 3),
                 lune::act::spawn({lune::act::moveTo(0.3f, counter), lune::act::scaleTo(0.2f, 0.2f)}),
                 lune::act::removeSelf()}));
        }
    }
    if (money > 0) {
        const int sounds = 4 + static_cast<int>(lrand48() % 6);
        lune::Node* host = flyLayer ? flyLayer : layerOf(BattleBoard::kEffect);
        if (host) {
            std::vector<lune::FiniteTimeAction*> steps;
            for (int i = 0; i < sounds; ++i) {
                steps.push_back(lune::act::call([] { playSound("sound/effect/S_drop_money.mp3"); }));
                steps.push_back(lune::act::wait(0.05f));
            }
            host->runAction(lune::act::sequence(steps));
        }
        const lune::Point counter = board ? board->getHudPoint(BattleBoard::kHudMoneyCounter) : lune::Point();
        for (int i = 0; i < 20 && flyLayer; ++i) {
            lune::Sprite* coin = picture("icon_goldMoney.png");
            coin->setScale(0.8f);
            // Coins start at the bead itself, boxes at its effect point.
            coin->setPosition(position());
            flyLayer->addChild(coin, static_cast<int>(lrand48() % 50));
            const int d = coin->zOrder();
            const int k = static_cast<int>(lrand48() % 3) - 1;
            const int g = static_cast<int>(lrand48() % gridWidth);
            const float t = 0.6f + static_cast<float>(lrand48() % 20) / 100.0f;
            const float dx = static_cast<float>(k * static_cast<int>(g * 0.7));
            const float h = static_cast<float>(gridHeight) * 3;
            coin->runAction(lune::act::sequence(
                {lune::act::jumpBy(t, lune::Point(dx, static_cast<float>(d)), t * t * h, 1),
                 lune::act::spawn(
                     {lune::act::sequence({lune::act::jumpBy(t / 2, lune::Point(dx / 2, 0), (t / 2) * (t / 2) * h, 1),
                                           lune::act::jumpBy(t / 4, lune::Point(dx / 4, 0), (t / 4) * (t / 4) * h, 1)}),
                      lune::act::sequence({lune::act::wait(t / 2 + t / 4 - 0.05f), lune::act::moveTo(0.3f, counter),
                                           lune::act::removeSelf()})})}));
        }
    }
    if (board) board->refreshDrops();
    return 0.02f;
}
