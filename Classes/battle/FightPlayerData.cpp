#include "Classes/battle/FightPlayerData.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Classes/app/GameConfig.h"
#include "Classes/app/LayerManage.h"
#include "Classes/battle/BattleBoard.h"
#include "Classes/battle/FightManage.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/combat/BuffControl.h"
#include "Classes/combat/Fight_skill.h"
#include "Classes/combat/SkillData.h"
#include "Classes/effects/EffBase.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/AurinModel.h"
#include "Classes/models/EncryptUtil.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/ModelControl.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaManage.h"
#include "Classes/models/TransformType.h"
#include "engine/core/Log.h"
#include "engine/loop/Actions.h"
#include "engine/scene/BitmapLabel.h"

namespace {

// The query sits inside the function so that it exists whenever setGuideFightQuery is first
// called, even during static initialisation.
FightPlayerData::GuideFightQuery& guideFightQuery() {
    static FightPlayerData::GuideFightQuery query;
    return query;
}

// False when no query is installed or the query declines; callers then go on with the ordinary
// rules.
bool guideFight(FightPlayerData::GuideFight& out) {
    const auto& query = guideFightQuery();
    return query && query(out);
}

// Colours queued for each camp of player-versus-player battles: what one side drew, the other
// takes in the same order.
std::vector<int>& pvpColors(int camp) {
    // These queues belong to no side object and outlive a battle, which is why creating camp 1
    // empties them.
    static std::vector<int> queues[2];
    return queues[camp == 2 ? 1 : 0];
}

// Uses current() so that asking does not create the manager. Without one the result is 0, which
// equals none of the enter types, so the ordinary level rules apply.
int enterType() {
    FightManage* manage = FightManage::current();
    return manage ? manage->getEnterType() : 0;
}

bool isPvp(int type) { return type == FightManage::kEnterPvp || type == FightManage::kEnterPvp2; }

// The neighbours in the order the greedy chain tries them.
constexpr int kNeighbours[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

}  // namespace

void FightPlayerData::setGuideFightQuery(GuideFightQuery query) { guideFightQuery() = std::move(query); }

// The grid size is copied here, and the loops below use the copy rather than the global sizes. The
// retain is paired with the release in the destructor.
FightPlayerData::FightPlayerData() : beadModelDic(LuaDictionary::create()) {
    beadModelDic->retain();
    rows_ = GRID_HEIGHT;
    cols_ = GRID_WIDTH;
}

FightPlayerData::~FightPlayerData() {
    if (beadModelDic) beadModelDic->release();
    if (playerModel) playerModel->release();
}

// Open cells of row 0 get 1000; an open cell further on gets the sum of its up to three neighbours
// in the row before. With three open columns, row 1 reads 2000, 3000, 2000 and the middle of row 2
// reads 7000. Zero means the cell is blocked or no chain of open cells leads to it from row 0.
// Rows must be worked in rising order, since each reads the one before.
void FightPlayerData::computeReachCount() {
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            if (blockedCells[r][c]) {
                reachCount[r][c] = 0;
            } else if (r == 0) {
                reachCount[r][c] = 1000;
            } else {
                int sum = 0;
                for (int dc = -1; dc <= 1; ++dc) {
                    if (c + dc >= 0 && c + dc < cols_) sum += reachCount[r - 1][c + dc];
                }
                reachCount[r][c] = sum;
            }
        }
    }
}

// How many roles the pool must offer. A 5 x 6 grid gives 30 for player-versus-player and friend
// boss battles and 34 for the others; a 3 x 3 grid still gives 12 for player-versus-player.
int FightPlayerData::squadSize() {
    const int cells = GRID_HEIGHT * GRID_WIDTH;
    const int type = enterType();
    // Both sides of player-versus-player battles need a role for every cell (they keep no queue).
    if (isPvp(type)) return cells > 12 ? cells : 12;
    // The queue holds index -1 for these battles and a role is drawn only when its bead is taken,
    // so one role per cell is enough.
    if (type == FightManage::kEnterFriendBoss) return cells;
    // The queue holds three entries with roles already drawn, so a full grid and the queue
    // together use cells + 3 roles.
    return cells + 4;
}

void FightPlayerData::clearPvpColorQueues() {
    pvpColors(1).clear();
    pvpColors(2).clear();
}

// Returns null without a player. The squad normally comes from PlayerControl; during a tutorial
// fight camp 1 gets the scripted squad instead, unless guideSquad returns null, in which case the
// normal one stays.
FightPlayerData* FightPlayerData::creatFightPlayerData(PlayerModel* player, int camp) {
    if (!player) {
        lune::log("creatFightPlayerData: no player for camp %d", camp);
        return nullptr;
    }
    LuaArray* roles = PlayerControl::getInstance()->getHufaInFight(0, "", player);
    GuideFight step;
    if (camp == 1 && guideFight(step)) {
        if (LuaArray* guided = guideSquad(player)) roles = guided;
    }
    FightPlayerData* side = creatFightPlayerDataWithRoles(player, roles, camp);
    return side;
}

LuaArray* FightPlayerData::guideSquad(PlayerModel* player) {
    LuaManage* host = LuaManage::sharedHD(false);
    if (!host) return nullptr;
    const Json::Value ids = host->callScriptFor<Json::Value>("GuideDataModel_getBeadInitIDArr").value_or(Json::Value());
    const Json::Value levels =
        host->callScriptFor<Json::Value>("GuideDataModel_getBeadInitLevelArr").value_or(Json::Value());
    // Script tables arrive as objects keyed "0", "1", ... or as arrays.
    auto at = [](const Json::Value& v, int i) -> const Json::Value& {
        if (v.isArray()) return i < static_cast<int>(v.size()) ? v[i] : Json::Value::nullSingleton();
        if (v.isObject()) return v.isMember(std::to_string(i)) ? v[std::to_string(i)] : Json::Value::nullSingleton();
        return Json::Value::nullSingleton();
    };
    std::vector<std::string> list;
    for (int i = 0;; ++i) {
        const Json::Value& id = at(ids, i);
        if (id.isNull()) break;
        list.push_back(TransformType::JsonToStr(id));
    }
    if (list.empty()) return nullptr;
    LuaArray* roles = LuaArray::create();
    LuaDictionary* squad = LuaDictionary::create();
    for (std::size_t i = 0; i < list.size(); ++i) {
        RoleModel* role = ModelControl::creatRoleModelByID(list[i]);
        if (!role) {
            lune::log("creatFightPlayerData: no role for the tutorial id %s", list[i].c_str());
            return nullptr;
        }
        int level = TransformType::JsonToInt(at(levels, static_cast<int>(i)));
        if (level < 1) level = 1;
        role->setMyLevel(level);
        Json::Value data(Json::objectValue);
        data["level"] = level;
        ModelControl::setRoleDataByJson(role, data, 0);
        role->setIntValueDic("roleIndex", static_cast<int>(i) + 1, true);
        roles->addObject(role);
        squad->setObject(role, std::to_string(i + 1));
    }
    player->setHuobanInfo(squad);
    if (LuaArray* squads = player->get_allTeamInfo()) squads->addObject(squad);
    s_guideSquadMade = true;
    return roles;
}

// Set when guideSquad has stored a squad in the player, and kept until takeGuideSquadMade reads
// it.
bool FightPlayerData::s_guideSquadMade = false;

// Reading clears the flag, so one guided squad is reported once.
bool FightPlayerData::takeGuideSquadMade() {
    const bool made = s_guideSquadMade;
    s_guideSquadMade = false;
    return made;
}

// Accepts a null player or a null role list; a list entry that is no role makes the whole creation
// fail. The result is autoreleased, so the caller must retain it to keep it.
FightPlayerData* FightPlayerData::creatFightPlayerDataWithRoles(PlayerModel* player, LuaArray* roles, int camp) {
    // The cell arrays have the fixed size kMaxGrid, so a larger grid would write past them.
    if (GRID_WIDTH < 1 || GRID_HEIGHT < 1 || GRID_WIDTH > kMaxGrid || GRID_HEIGHT > kMaxGrid) {
        lune::log("creatFightPlayerData: a grid of %d x %d cells does not fit %d x %d", GRID_HEIGHT, GRID_WIDTH,
                  kMaxGrid, kMaxGrid);
        return nullptr;
    }
    auto* side = lune::autoreleased(new FightPlayerData());
    if (player) {
        player->retain();
        side->playerModel = player;
    }
    side->setIntValueDic("camp", camp, true);
    side->computeReachCount();
    // Drops colours left from an earlier battle. Camp 1 must therefore be created before either
    // side draws beads, or colours already queued for the other side would be lost.
    if (camp == 1 && isPvp(enterType())) clearPvpColorQueues();

    LuaArray* roleArr = LuaArray::create();
    const int n = squadSize();
    if (roles) {
        for (int i = 0; i < roles->count(); ++i) {
            auto* role = dynamic_cast<RoleModel*>(roles->getObjectAtIndex(i));
            if (!role) {
                lune::log("creatFightPlayerData: squad entry %d of camp %d is no role", i, camp);
                return nullptr;
            }
            role->setIntValueDic("camp", camp, true);
            roleArr->addObject(role);
        }
    }
    side->setArrayValueDic("roleArr", roleArr);
    // "ok" marks a free index. The pool covers 0 to n - 1, so if the squad has more than n roles,
    // the ones beyond are not drawn at random.
    for (int i = 0; i < n; ++i) side->rolePool[i] = "ok";

    // Robots fill the list up to n: a squad of 6 on a 5 x 6 level grid gets 28 of them. The
    // "isRobot" mark keeps them out of the health total.
    while (roleArr->count() < n) {
        RoleModel* robot = ModelControl::creatRoleModelByID(kRobotRoleId);
        if (!robot) {
            lune::log("creatFightPlayerData: no role for the robot id %s", kRobotRoleId);
            return nullptr;
        }
        robot->setIntValueDic("camp", camp, true);
        robot->setIntValueDic("isRobot", 1, true);
        roleArr->addObject(robot);
    }
    return side;
}

RoleModel* FightPlayerData::getRoleAt(int roleIndex) const {
    LuaArray* roles = getFightRoleArr();
    if (!roles || roleIndex < 0 || roleIndex >= roles->count()) return nullptr;
    return dynamic_cast<RoleModel*>(roles->getObjectAtIndex(roleIndex));
}

// ---- health --------------------------------------------------------------------------------------

int FightPlayerData::getMaxHealth() const {
    LuaArray* roles = getFightRoleArr();
    // Summed in 64 bits, because the total and the factor of five below could pass the int range
    // before it is capped.
    long long sum = 0;
    if (roles) {
        for (lune::Object* o : *roles->array()) {
            auto* role = static_cast<RoleModel*>(o);
            if (role->getIntValueDic("isRobot") != 1) sum += role->getMaxHealth();
        }
    }
    if (isPvp(enterType())) sum *= 5;
    // For example, 500,000,000 times 5 is 2,500,000,000, which is cut to 2,147,483,647.
    return sum > 0x7fffffff ? 0x7fffffff : static_cast<int>(sum);
}

// With replace the value is stored as given, without limits. Otherwise it is added and held
// between 0 and the maximum: with a maximum of 1000, 900 plus 300 gives 1000, and 100 minus 250
// gives 0. The event goes out in both cases.
void FightPlayerData::setHealth(int value, bool replace) {
    if (replace) {
        setIntValueDic("pro_health", value, true);
    } else {
        int health = TransformType::AddSaturated(getHealth(), value);
        const int maximum = getMaxHealth();
        if (health > maximum) health = maximum;
        if (health < 0) health = 0;
        setIntValueDic("pro_health", health, true);
    }
    EventData::dispatchevent("changeHealth");
}

// The value is added, so damage must come in negative and healing positive. It acts on the side
// the battle board holds for the given camp, which need not be this object.
void FightPlayerData::changeByHurt(int value, int camp) {
    BattleBoard* board = BattleBoard::current();
    FightPlayerData* side = board ? board->getFightPlayerData(camp) : nullptr;
    // Against the computer camp 2 has no shared health: its monsters keep their own.
    if (!side) return;
    side->setHealth(value, false);
    lune::log("camp is %d,  now health is %d", camp, side->getHealth());
    // Health at 0 ends the battle: camp 1 running out means "lost", any other camp running out
    // means "win".
    if (side->getHealth() <= 0) EventData::dispatchevent(camp == 1 ? "lost" : "win");
}

// Pays out the healing collected under "reHealth" in one go. The number shown is the collected
// amount, even where the maximum lets less of it count.
void FightPlayerData::reHealthShow() {
    const int amount = getIntValueDic("reHealth");
    if (amount > 0) {
        BattleBoard* board = BattleBoard::current();
        if (LuaDictionary* beads = getFightBeadDic()) {
            lune::Node* effects = board ? board->getSubLayer(BattleBoard::kEffect) : nullptr;
            beads->dictionary()->forEach([effects](const lune::Dictionary::Key&, lune::Object* o) {
                auto* bead = dynamic_cast<Bead*>(o);
                if (bead && effects) EffBase::creatEffView("swf_eff_taoxin", effects, bead->getEffPos_parent());
            });
        }
        changeByHurt(amount, getCamp());
        LayerManage* layers = LayerManage::getInstance(false);
        if (layers && layers->fightUIEffLayer && board) {
            lune::Point at = board->getHudPoint(BattleBoard::kHudHealthBar);
            at.y += 30;
            lune::BitmapLabel* text = EffBase::creatTextEffView(std::to_string(amount), layers->fightUIEffLayer, at);
            if (text) {
                // Keep the number inside the left screen edge.
                const float half = text->contentSize().width * text->scaleX() * 0.5f;
                // A text 80 wide at x = 30 would begin at -10, so its centre is moved to 40.
                if (at.x - half < 0) text->setPositionX(half);
                text->setColor(lune::Rgb(255, 112, 199));
                text->setOpacity(0);
                // The label lives 0.7 seconds: 0.2 to appear, 0.3 to rise and grow, 0.2 to fade.
                // The last action takes it off the layer, otherwise invisible labels would pile
                // up.
                text->runAction(lune::act::sequence(
                    {lune::act::fadeIn(0.2f),
                     lune::act::spawn({lune::act::moveBy(0.3f, lune::Point(0, 50)), lune::act::scaleTo(0.3f, 1.2f)}),
                     lune::act::fadeOut(0.2f), lune::act::removeSelf()}));
            }
        }
    }
    // Cleared even if nothing could be shown, so the same healing is not paid out twice.
    setIntValueDic("reHealth", 0, true);
}

// ---- battle start --------------------------------------------------------------------------------

namespace {

// The squad entry under its key, stored by the scripts as an integer or a text key.
RoleModel* squadEntry(LuaDictionary* squad, int key) {
    if (!squad) return nullptr;
    // Looked up by the kind of key the squad has: asking a text-keyed dictionary for an integer
    // (or the other way round) is a caller's error that the dictionary reports.
    const lune::Dictionary::KeyKind kind = squad->dictionary()->keyKind();
    lune::Object* o = nullptr;
    if (kind == lune::Dictionary::KeyKind::Integer) o = squad->objectForKey(key);
    else if (kind == lune::Dictionary::KeyKind::Text) o = squad->objectForKey(std::to_string(key));
    return dynamic_cast<RoleModel*>(o);
}

void useEach(LuaArray* skills, int camp, bool throughFightSkill) {
    if (!skills) return;
    // Keeps the list alive should a skill run below drop the last other reference to it.
    lune::Ref<LuaArray> hold(skills);
    for (int i = 0; i < skills->count(); ++i) {
        auto* skill = dynamic_cast<SkillData*>(skills->getObjectAtIndex(i));
        if (!skill) continue;
        // The camp is written before the skill runs, so that the skill can tell which side it
        // works for.
        skill->setIntValueDic("camp", camp, true);
        if (throughFightSkill) {
            Fight_skill::useSkill(skill, nullptr, camp);
        } else {
            skill->useSkill();
        }
    }
}

}  // namespace

void FightPlayerData::initFightData() {
    const int camp = getIntValueDic("camp");
    if (PlayerModel* player = playerModel) {
        lune::Ref<PlayerModel> hold(player);
        LuaDictionary* squad = player->getHuobanInfo();
        PlayerModel::forEachRole(squad, [](int, RoleModel* role) {
            BuffControl::cleanAllBuff(role);
            role->addBeiDongBuff();
            if (auto* skill = dynamic_cast<SkillData*>(role->getSkillData())) {
                skill->setMyRoleOwner(role);
                skill->fightInit(true);
            }
        });
        // Leader skills that work for the whole battle: the squad's first role, and the assisting
        // friend's role when the friend assists.
        auto lead = [camp](RoleModel* role) {
            auto* skill = role ? dynamic_cast<SkillData*>(role->getLeadSkillData()) : nullptr;
            if (!skill || skill->getAffectRound() != SkillData::kFreeRound) return;
            skill->setIntValueDic("camp", camp, true);
            skill->useSkill();
        };
        lead(squadEntry(squad, 1));
        if (player->getHaveZhuzhan() && player->getZhuzhanRole() && player->getZhuzhanRole()->getFriendState() == 1) {
            lead(squadEntry(squad, 13));
        }
        // The battle's Aurins are the array under "allAurinList" (the scripts fill it), not the
        // player's own list of every Aurin.
        if (LuaArray* aurins = player->getArrayValueDic("allAurinList")) {
            lune::Ref<LuaArray> holdAurins(aurins);
            for (int i = 0; i < aurins->count(); ++i) {
                auto* aurin = dynamic_cast<AurinModel*>(aurins->getObjectAtIndex(i));
                if (!aurin || !aurin->getIsActively() || !aurin->getInFight()) continue;
                useEach(aurin->getTianfuSkill(), camp, false);
                LuaManage* host = LuaManage::sharedHD(false);
                if (host && host->callScriptFor<bool>("getGongnengIsOpen", "zhufu").value_or(false)) {
                    useEach(aurin->getAurinSkill(), camp, true);
                }
            }
        }
    }
    if (LuaDictionary* beads = getFightBeadDic()) {
        beads->dictionary()->forEach([](const lune::Dictionary::Key&, lune::Object* o) {
            if (auto* bead = dynamic_cast<Bead*>(o)) bead->updataInfoShow();
        });
    }
    setHealth(getMaxHealth(), true);
}

void FightPlayerData::cleanBuffByWave() {
    LuaDictionary* models = beadModelDic;
    if (!models) return;
    lune::Ref<LuaDictionary> hold(models);
    // The roles are collected first because cleaning a buff may run code that changes the
    // dictionary, which must not happen while it is being walked. The references keep each role
    // alive until its turn.
    std::vector<lune::Ref<RoleModel>> roles;
    models->dictionary()->forEach([&roles](const lune::Dictionary::Key&, lune::Object* o) {
        if (auto* role = dynamic_cast<RoleModel*>(o)) roles.emplace_back(role);
    });
    for (auto& role : roles) BuffControl::cleanBuffByWave(role.get());
}

// Counterpart of the fightInit(true) calls in initFightData; it touches the skills only and leaves
// buffs and health as they are.
void FightPlayerData::outFightData() {
    if (!playerModel) return;
    PlayerModel::forEachRole(playerModel->getHuobanInfo(), [](int, RoleModel* role) {
        if (auto* skill = dynamic_cast<SkillData*>(role->getSkillData())) skill->fightInit(false);
    });
}

// ---- the grid ------------------------------------------------------------------------------------

std::string FightPlayerData::getBeadKeyByPos(int row, int col) {
    return std::to_string(row) + "_" + std::to_string(col);
}

bool FightPlayerData::inGrid(int row, int col) const { return row >= 0 && col >= 0 && row < rows_ && col < cols_; }

// Changes the blocking and the reach counts only. A bead already in the cell stays there.
void FightPlayerData::setBlockedCell(int row, int col, bool blocked) {
    if (!inGrid(row, col)) return;
    blockedCells[row][col] = blocked ? 1 : 0;
    computeReachCount();
}

// A cell outside the grid reads as not blocked, so callers must check the bounds themselves.
bool FightPlayerData::isBlocked(int row, int col) const { return inGrid(row, col) && blockedCells[row][col] != 0; }

// Null stands for both an empty cell and one outside the grid.
Bead* FightPlayerData::getBeadAt(int row, int col) const { return inGrid(row, col) ? cells_[row][col] : nullptr; }

// The dictionary, keyed like "2_3", and the plain pointers in cells_ describe the same grid and
// must change together. A null bead empties the cell.
void FightPlayerData::setBeadAt(int row, int col, Bead* bead) {
    if (!inGrid(row, col)) return;
    LuaDictionary* dic = getFightBeadDic();
    if (!dic) {
        dic = LuaDictionary::create();
        setDicValueDic("beadDic", dic);
    }
    const std::string key = getBeadKeyByPos(row, col);
    if (bead) {
        dic->setObject(bead, key);
    } else {
        dic->removeObjectForKey(key);
    }
    cells_[row][col] = bead;
}

// ---- the creation queue --------------------------------------------------------------------------

int FightPlayerData::takeFreeRole() {
    std::vector<int> free;
    for (const auto& [index, state] : rolePool) {
        if (state == "ok") free.push_back(index);
    }
    // With no free role the result is -1, which the queue carries along and getNowCreatBeadInfo
    // tries to resolve later.
    if (free.empty()) return -1;
    const int chosen = free[static_cast<std::size_t>(lrand48() % static_cast<long>(free.size()))];
    // Anything but "ok" counts as taken, until returnRoleToPool puts the index back.
    rolePool[chosen] = "";
    return chosen;
}

int FightPlayerData::getNowBeadIndex() { return takeFreeRole(); }

void FightPlayerData::returnRoleToPool(int roleIndex) {
    // Unknown indexes such as -1 are ignored; writing without the check would add them to the pool
    // as new roles.
    if (rolePool.count(roleIndex)) rolePool[roleIndex] = "ok";
}

// Picks colour and role for one new bead. A tutorial step comes first, then the colours shared
// between two players, then the configured weights.
FightPlayerData::BeadInfo FightPlayerData::creatBeadInfo() {
    int colour = 0;
    int roleIndex = -1;
    const int type = enterType();
    GuideFight step;
    FightManage* manage = FightManage::getInstance();
    if (guideFight(step)) {
        // -1 in the step leaves the colour to the weights.
        colour = step.colour != -1 ? step.colour : manage->getNowColor();
        roleIndex = step.idIndex;
        // A given index wins over the id. An id no squad role has leaves -1, and a random role may
        // be drawn further down.
        if (roleIndex == -1 && !step.id.empty()) {
            LuaArray* roles = getFightRoleArr();
            for (int i = 0; roles && i < roles->count(); ++i) {
                auto* role = static_cast<RoleModel*>(roles->getObjectAtIndex(i));
                if (role->getMyKemuId() == step.id) {
                    roleIndex = i;
                    break;
                }
            }
        }
        // A role the step names is taken from the pool like any other, so that it does not
        // enter the grid a second time by a random choice.
        if (roleIndex != -1 && rolePool.count(roleIndex)) rolePool[roleIndex] = "";
        lune::log("now hero id is %s", step.id.c_str());
        lune::log("now hero id index is %d", roleIndex);
    } else if (isPvp(type)) {
        // If camp 1 has nothing queued and draws 3, the 3 is also queued for camp 2, whose next
        // bead takes it instead of drawing. Both players thus get the same colours in the same
        // order, whoever is ahead.
        std::vector<int>& mine = pvpColors(getCamp());
        if (!mine.empty()) {
            colour = mine.front();
            mine.erase(mine.begin());
        } else {
            colour = manage->getNowColor();
            pvpColors(getCamp() == 2 ? 1 : 2).push_back(colour);
        }
    } else {
        colour = manage->getNowColor();
    }
    // Placed after all three sources so that it covers each. A 5 is queued for the other camp
    // unchanged and becomes 0 when that side takes it.
    if (colour == 5) colour = 0;
    lune::log("creat color is  ============ %d", colour);
    // In friend boss battles the index may stay -1 here; the role is then drawn when the bead
    // leaves the queue.
    if (roleIndex == -1 && type != FightManage::kEnterFriendBoss) roleIndex = takeFreeRole();
    return {colour, roleIndex};
}

// Player-versus-player battles bypass the queue. In the others the front entry is handed out and a
// new one added at the end, so upcoming beads can be shown.
FightPlayerData::BeadInfo FightPlayerData::getNowCreatBeadInfo() {
    if (isPvp(enterType())) return creatBeadInfo();
    auto push = [this](const BeadInfo& info) {
        nextColors.push_back(EncryptUtil::getEncryptStr(info.colour));
        nextRoleIndexes.push_back(EncryptUtil::getEncryptStr(info.roleIndex));
    };
    // The first call puts in three, takes one and adds one, leaving three; later calls keep it at
    // three without coming back here.
    if (nextColors.size() <= 2) {
        for (int i = 0; i < 3; ++i) push(creatBeadInfo());
    }
    BeadInfo taken{EncryptUtil::getIntByString(nextColors.front()), EncryptUtil::getIntByString(nextRoleIndexes.front())};
    // Colours and role indexes lie in two lists matched by position, so both must lose their front
    // together.
    nextColors.erase(nextColors.begin());
    nextRoleIndexes.erase(nextRoleIndexes.begin());
    // The entry had no role when it was queued; by now one may have been returned to the pool.
    if (taken.roleIndex == -1) taken.roleIndex = getNowBeadIndex();
    push(creatBeadInfo());
    // Sent after the queue has its final content, so a listener calling getNextBeadInfos sees the
    // new preview.
    EventData::dispatchevent("updataNextBeadInfo");
    return taken;
}

// The next bead comes first. The list is empty in player-versus-player battles, and a role index
// may still be -1.
std::vector<FightPlayerData::BeadInfo> FightPlayerData::getNextBeadInfos() const {
    std::vector<BeadInfo> out;
    for (std::size_t i = 0; i < nextColors.size(); ++i)
        out.push_back({EncryptUtil::getIntByString(nextColors[i]), EncryptUtil::getIntByString(nextRoleIndexes[i])});
    return out;
}

// ---- opening fill and refill ---------------------------------------------------------------------

Bead* FightPlayerData::makeBead() {
    // The new bead has no cell yet; the caller must place it with setNodeInfo and enter it with
    // setBeadAt.
    BattleBoard* board = BattleBoard::current();
    Bead* bead = Bead::creatMe(getCamp());
    if (!bead) return nullptr;
    bead->enterRun();
    if (board) board->addBead(bead, true);
    return bead;
}

// Fills all open cells at the start of a battle, with beads that slide in from outside the grid.
void FightPlayerData::initBead() {
    setDicValueDic("beadDic", LuaDictionary::create());
    // The old beads went with the replaced dictionary, so the plain pointers to them must go as
    // well.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) cells_[r][c] = nullptr;
    computeReachCount();
    const int camp = getCamp();
    for (int c = cols_ - 1; c >= 0; --c) {
        for (int r = 0; r < rows_; ++r) {
            if (blockedCells[r][c]) continue;
            Bead* bead = makeBead();
            if (!bead) continue;
            // Beads start one grid width before their target: with six columns, column 5 starts at
            // -1 and column 0 at -6, so the whole block slides in together.
            bead->setNodeInfo(r, c - cols_, 0);
            ++beginBeadNum;
            setBeadAt(r, c, bead);
            // Must stand between the two setNodeInfo calls, since the path starts at the position
            // the first one gave the bead.
            bead->getMovePath() = {bead->position(), Bead::getPosByNode(r, c, camp)};
            bead->setNodeInfo(r, c, 1);
        }
    }
}

bool FightPlayerData::dropBead() {
    bool metPart = false;
    const int camp = getCamp();
    for (int r = 0; r < rows_; ++r) {
        for (int c = cols_ - 1; c >= 0; --c) {
            Bead* bead = cells_[r][c];
            if (!bead) continue;
            if (bead->getMyMainBead()) {
                metPart = true;
                continue;
            }
            if (LuaArray* subs = bead->getSubBeads(); subs && subs->count() > 0) {
                if (dropWholeBead(bead, r, c)) metPart = true;
                continue;
            }
            int to = c;
            while (to + 1 < cols_ && !cells_[r][to + 1] && !blockedCells[r][to + 1]) ++to;
            if (to == c) continue;
            bead->retain();
            removeBeadAt(r, c);
            setBeadAt(r, to, bead);
            bead->release();
            bead->markMove(r, to);
            bead->getMovePath() = {bead->position(), Bead::getPosByNode(r, to, camp)};
        }
    }
    return metPart;
}

// A main bead with its cells moves toward the front as one: as far as every one of its cells has a
// free, unblocked cell (or one of its own) in front of it. True when it moved.
bool FightPlayerData::dropWholeBead(Bead* main, int r, int c) {
    struct Part {
        Bead* bead;
        int row, col;
    };
    std::vector<Part> parts{{main, r, c}};
    LuaArray* subs = main->getSubBeads();
    for (int i = 0; i < subs->count(); ++i) {
        auto* sub = dynamic_cast<Bead*>(subs->getObjectAtIndex(i));
        if (!sub) continue;
        const int sr = r + static_cast<int>(sub->getSubOffset().x), sc = c + static_cast<int>(sub->getSubOffset().y);
        if (sr < 0 || sr >= rows_ || sc < 0 || sc >= cols_ || cells_[sr][sc] != sub) return false;
        parts.push_back({sub, sr, sc});
    }
    auto own = [&parts](const Bead* b) {
        for (const Part& p : parts)
            if (p.bead == b) return true;
        return false;
    };
    int step = 0;
    for (;;) {
        bool free = true;
        for (const Part& p : parts) {
            const int to = p.col + step + 1;
            if (to >= cols_ || blockedCells[p.row][to] || (cells_[p.row][to] && !own(cells_[p.row][to]))) {
                free = false;
                break;
            }
        }
        if (!free) break;
        ++step;
    }
    if (step == 0) return false;
    for (const Part& p : parts) p.bead->retain();
    for (const Part& p : parts) removeBeadAt(p.row, p.col);
    for (const Part& p : parts) setBeadAt(p.row, p.col + step, p.bead);
    for (const Part& p : parts) p.bead->release();
    // The main bead's move takes its cells along (setNodeInfo places its sub beads).
    main->markMove(r, c + step);
    main->getMovePath() = {main->position(), Bead::getPosByNode(r, c + step, getCamp())};
    return true;
}

bool FightPlayerData::changeGrid() {
    if (dropBead()) dropBead();
    const int camp = getCamp();
    FightManage* manage = FightManage::current();
    if (!manage || manage->getFightState() != FightManage::kStateWon) {
        int newInRow[kMaxGrid] = {};
        for (int c = cols_ - 1; c >= 0; --c) {
            for (int r = 0; r < rows_; ++r) {
                if (cells_[r][c] || blockedCells[r][c] || reachCount[r][c] == 0) continue;
                int pathRow = r;
                Bead* found = nullptr;
                int fr = 0, fc = 0;
                bool walled = false;
                for (int sc = c - 1; sc >= 0 && !found && !walled; --sc) {
                    const int tries[3] = {pathRow, pathRow - 1, pathRow + 1};
                    walled = true;
                    for (int tr : tries) {
                        if (tr < 0 || tr >= rows_ || blockedCells[tr][sc]) continue;
                        Bead* there = cells_[tr][sc];
                        if (there && !there->getMyMainBead() && !there->getSubBeads()) {
                            found = there;
                            fr = tr;
                            fc = sc;
                            walled = false;
                            break;
                        }
                        if (!there && reachCount[tr][sc] != 0) {
                            pathRow = tr;
                            walled = false;
                            break;
                        }
                    }
                }
                // Every try of a column blocked: nothing can come through, the cell stays empty.
                if (walled) continue;
                if (found) {
                    found->retain();
                    removeBeadAt(fr, fc);
                    setBeadAt(r, c, found);
                    found->release();
                    found->markMove(r, c);
                    found->getMovePath() = {found->position(), Bead::getPosByNode(r, c, camp)};
                    continue;
                }
                Bead* bead = makeBead();
                if (!bead) continue;
                const int outside = -1 - newInRow[pathRow]++;
                bead->setNodeInfo(pathRow, outside, 0);
                setBeadAt(r, c, bead);
                bead->markMove(r, c);
                bead->getMovePath() = {bead->position(), Bead::getPosByNode(r, c, camp)};
            }
        }
    }
    bool moved = false;
    BattleBoard* board = BattleBoard::current();
    std::vector<Bead*> marked;
    if (board && board->getAllBeadArr()) {
        for (lune::Object* o : *board->getAllBeadArr()->array()) {
            auto* bead = dynamic_cast<Bead*>(o);
            if (bead && bead->isMarkedMoving()) marked.push_back(bead);
        }
    } else {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                if (cells_[r][c] && cells_[r][c]->isMarkedMoving()) marked.push_back(cells_[r][c]);
    }
    for (Bead* bead : marked) {
        TurnProgress::beadMoving();
        bead->clearMoveMark();
        bead->setNodeInfo(bead->getMarkedRow(), bead->getMarkedCol(), 1);
        moved = true;
    }
    return moved;
}

// ---- linking -------------------------------------------------------------------------------------

namespace {

// A bead joins when it has the chain's type and colour (0: any) and the chain rule lets it join.
bool mayAppend(const std::vector<const Bead::LinkFacts*>& chain, const Bead::LinkFacts& b, int type, int colour) {
    if (type != 0 && b.type != type) return false;
    if (colour != 0 && b.colour != colour) return false;
    return Bead::chainStep(chain.data(), chain.size(), b) == Bead::ChainStep::kJoin;
}

// The side's link flags, set from a chain: "t_nowLinkColor" the first link hero's colour,
// "t_nowLinkType" the kind of bead linked.
void describeChain(FightPlayerData& side, const std::vector<const Bead::LinkFacts*>& chain) {
    int linkColor = 0, linkType = 0;
    for (const Bead::LinkFacts* f : chain) {
        if (f->type == Bead::kHero && f->colour <= 4 && linkColor == 0) linkColor = f->colour;
        linkType = (f->type == Bead::kHero || f->type == Bead::kMonster) ? 1 : f->type;
    }
    side.setIntValueDic("t_nowLinkColor", linkColor, true);
    side.setIntValueDic("t_nowLinkType", linkType, true);
}

// The facts of a chain's beads, read once, and the view the chain rule takes.
struct ChainFacts {
    std::vector<Bead::LinkFacts> facts;
    std::vector<const Bead::LinkFacts*> view;
    explicit ChainFacts(const FightPlayerData::BeadChain& chain) {
        facts.reserve(chain.size());
        for (Bead* b : chain) facts.push_back(b->linkFacts());
        view.reserve(facts.size());
        for (const Bead::LinkFacts& f : facts) view.push_back(&f);
    }
    ChainFacts(const ChainFacts&) = delete;
    ChainFacts& operator=(const ChainFacts&) = delete;
};

}  // namespace

bool FightPlayerData::checkAddLineBead(const BeadChain& chain, Bead* bead, int type, int colour) const {
    return bead && mayAppend(ChainFacts(chain).view, bead->linkFacts(), type, colour);
}

bool FightPlayerData::changeActiveBead(BeadChain& chain, Bead* bead, int type, int colour) {
    if (!checkAddLineBead(chain, bead, type, colour)) return false;
    chain.push_back(bead);
    describeChain(*this, ChainFacts(chain).view);
    return true;
}

// Extends a copy of the chain greedily from the start cell, taking the first neighbour that fits
// and never going back, so the result need not be the longest possible. It ends because each step
// adds a bead not yet in the chain. The link flags change along the way.
FightPlayerData::BeadChain FightPlayerData::getCanLinkLine(BeadChain chain, Cell start) {
    Cell at = start;
    for (;;) {
        Bead* here = getBeadAt(at.row, at.col);
        if (here && std::find(chain.begin(), chain.end(), here) == chain.end()) changeActiveBead(chain, here, 0, 0);
        bool moved = false;
        for (const auto& d : kNeighbours) {
            const int r = at.row + d[0], c = at.col + d[1];
            if (!inGrid(r, c)) continue;
            Bead* next = cells_[r][c];
            if (next && changeActiveBead(chain, next, 0, 0)) {
                at = {r, c};
                moved = true;
                break;
            }
        }
        if (!moved) return chain;
    }
}

// Gives up to two cells per colour, the first and last met row by row: colour 2 at (0,1), (1,3)
// and (4,0) gives (0,1) and (4,0). Colours outside 1 to 5 are left out.
std::vector<FightPlayerData::Cell> FightPlayerData::getAllColorBeadPos() const {
    Cell first[6], last[6];
    int count[6] = {};
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            Bead* bead = cells_[r][c];
            if (!bead) continue;
            const int colour = bead->getBeadColor();
            if (colour < 1 || colour > 5) continue;
            if (count[colour]++ == 0) first[colour] = {r, c};
            last[colour] = {r, c};
        }
    }
    std::vector<Cell> out;
    for (int colour = 1; colour <= 5; ++colour) {
        if (count[colour] == 0) continue;
        out.push_back(first[colour]);
        if (count[colour] > 1) out.push_back(last[colour]);
    }
    return out;
}

namespace {
FightPlayerData::ChainSearch& chainSearch() {
    static FightPlayerData::ChainSearch search;
    return search;
}
}  // namespace

void FightPlayerData::setChainSearch(ChainSearch search) { chainSearch() = std::move(search); }

FightPlayerData::BeadChain FightPlayerData::autoLinkLine() {
    // Every bead's link facts once; the chains are then built over them.
    Bead::LinkFacts facts[kMaxGrid][kMaxGrid];
    bool present[kMaxGrid][kMaxGrid] = {};
    Cell first[6], last[6];
    int count[6] = {};
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            if (!cells_[r][c]) continue;
            facts[r][c] = cells_[r][c]->linkFacts();
            present[r][c] = true;
            const int colour = facts[r][c].colour;
            if (colour < 1 || colour > 5) continue;
            if (count[colour]++ == 0) first[colour] = {r, c};
            last[colour] = {r, c};
        }
    }
    Cell starts[10];
    int startCount = 0;
    for (int colour = 1; colour <= 5; ++colour) {
        if (count[colour] == 0) continue;
        starts[startCount++] = first[colour];
        if (count[colour] > 1) starts[startCount++] = last[colour];
    }

    std::vector<const Bead::LinkFacts*> best, chain;
    best.reserve(kMaxGrid * kMaxGrid);
    chain.reserve(kMaxGrid * kMaxGrid);
    for (int s = 0; s < startCount; ++s) {
        chain.clear();
        Cell at = starts[s];
        for (;;) {
            const Bead::LinkFacts& here = facts[at.row][at.col];
            if (present[at.row][at.col] && std::find(chain.begin(), chain.end(), &here) == chain.end() &&
                mayAppend(chain, here, 0, 0))
                chain.push_back(&here);
            bool moved = false;
            for (const auto& d : kNeighbours) {
                const int r = at.row + d[0], c = at.col + d[1];
                if (r < 0 || c < 0 || r >= rows_ || c >= cols_ || !present[r][c]) continue;
                if (mayAppend(chain, facts[r][c], 0, 0)) {
                    chain.push_back(&facts[r][c]);
                    at = {r, c};
                    moved = true;
                    break;
                }
            }
            if (!moved) break;
        }
        if (chain.size() > best.size()) best = chain;
    }
    if (chainSearch()) {
        BeadChain chosen;
        for (const Bead::LinkFacts* f : best) chosen.push_back(cells_[f->row][f->col]);
        chainSearch()(*this, chosen);
        best.clear();
        for (Bead* b : chosen) {
            const Bead::LinkFacts f = b->linkFacts();
            best.push_back(&facts[f.row][f.col]);
        }
    }
    if (best.empty()) {
        for (int r = 0; r < rows_ && best.empty(); ++r)
            for (int c = 0; c < cols_ && best.empty(); ++c)
                if (present[r][c] && Bead::canStart(facts[r][c])) best.push_back(&facts[r][c]);
    }

    // The flags describe the chain kept, as changeActiveBead sets them along it.
    describeChain(*this, best);
    BeadChain out;
    if (best.empty()) {
        lune::log("can now link whatever bead!!!!!!!!!!!!!%s", "!");
        return out;
    }
    out.reserve(best.size());
    for (const Bead::LinkFacts* f : best) out.push_back(cells_[f->row][f->col]);
    return out;
}
