// The battle on screen and its referee: the battle's sub-layers and its lists of beads and enemies,
// the player's touches turned into a chain, the timing grade, the linked beads' attacks, the refill,
// the other side's turn, rounds and waves, scrolling between waves, and the end of the battle.
// Everything waits through actions and events; the counters of pending moves, hits and deaths are
// the combatants' (Bead).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Classes/battle/BattleBoard.h"
#include "Classes/models/ModelProBase.h"
#include "engine/scene/Layer.h"

namespace lune {
class Sprite;
class Touch;
class TouchListener;
}  // namespace lune
class Bead;
class FightPlayerData;
class FightSkillStage;
class LevelData;
class LuaArray;
class LuaDictionary;

class FightLayer : public lune::Layer, public BattleBoard {
public:
    // The current battle layer; with create true and none present one is made and initialised.
    static FightLayer* getInstance(bool create = false);
    // Makes FightManage put this layer (and the HUD, once there is one) on screen when a battle's
    // animations are loaded.
    static void installAsBattleBuilder();
    // What builds the HUD for the battle (it goes into "FightUI_layer" with tag 101 and starts the
    // opening itself with "creatBeginEff"). Without one the battle layer starts the opening.
    using HudBuilder = std::function<lune::Node*(FightLayer*)>;
    static void setHudBuilder(HudBuilder build);

    ~FightLayer() override;

    void initMe();
    void creatFight(lune::Object* sender);

    // ---- BattleBoard -----------------------------------------------------------------------
    FightPlayerData* getFightPlayerData(int camp) override;
    BattleSide* getSide(int camp) override;
    lune::Node* getSubLayer(SubLayer which) override;
    LuaArray* getAllBeadArr() override { return allBeadArr; }
    void addBead(Bead* bead, bool addToLayer) override;
    float getLayerScaleY() const override { return scaleY(); }
    void enemyAction() override;
    void changeGrid(int camp) override;
    void enemyRemoved(Bead* monster) override;
    void friendBossChangeBodyFun() override;
    lune::Point getHudPoint(HudPlace place) const override;
    void refreshDrops() override;
    lune::Node* getBattleNode() override { return this; }
    Bead* getEnemyInSlot(int slot) const override;

    // ---- the turn loop ---------------------------------------------------------------------
    void actionEnd();
    void setRound(int n, bool replace);
    int getRound() const;
    void setFightWave(int n, bool replace);
    int getFightWave() const;
    int getNowEnemyNum() const;
    // Beads of the battle by camp and bead type, and by colour, job and area when not 0; type 4
    // gives every enemy.
    LuaArray* getNowBeadByInfo(int camp, int type, int colour, int job, int area);
    void deleteEnemy(Bead* bead) override;
    void deleteBead(Bead* bead);
    LuaDictionary* getEnemyDic() const { return enemyDic; }
    Bead* getTargetBead() const override { return targetBead; }
    void setTargetBead(Bead* bead) { targetBead = bead; }
    LuaArray* getLinkArr() const { return linkArr; }
    bool isEnemyBuffPhase() const override { return enemyBuffPhase; }
    bool isGuideSquad() const override { return guideSquad; }
    int getChainLength() const override;
    int getActSide() const { return actSide; }
    int getLinkState() const override { return linkState; }
    // The battle is in play, it is the player's side's turn and no chain is being drawn: a finger
    // may start one now.
    static FightLayer* awaitingPlayersChain();
    // The level's scene picture on the background layer, or none.
    lune::Node* getScenePicture();
    bool isTimedMode() const { return timedMode; }
    bool isTimerRunning() const { return timerRunning; }
    int getScoreTime() const { return getValue("score_time"); }
    int getTimeAdd() const { return getValue("timeAdd"); }
    void setTipOpen(bool open) override { tipOpen = open; }
    void setInSkillTime(bool on) { inSkillTime = on; }
    bool isInSkillTime() const { return inSkillTime; }
    // The battle's menu is open: the engine's time stands (actions, waits, the timed clock) and
    // the grid takes no touch until it is resumed at the speed it had.
    void setPaused(bool on);
    bool isPaused() const { return paused; }
    int getKillNum() const;
    void addKill(const std::string& kemuID);
    int getKillByKemuID(const std::string& kemuID) const;

    // ---- used by the combatants ------------------------------------------------------------
    void shakeSceen() override;
    void showBishaBg() override;
    void removeBishaBg() override;
    void setHitNums(int n, bool replace) override;
    void setTotalHurt(int n, bool replace) override;
    void hideHitHurtLabel();
    int getHitNums() const { return hitNums; }
    int getTotalHurtShown() const { return totalHurtShown; }
    void setAttackNum(int n, bool replace);
    int getAttackNum() const;
    int getNowColor() const;
    int getJianNum() const;
    int getLinkBeadType() const;

    // ---- operating ---------------------------------------------------------------------------
    void changeOperateType();
    void autoAttack();
    void friendBossRefight();
    void friendBossChangeBody(const std::string& bossID, int wave, bool replace);
    LuaArray* getAutoSkillArr() const override { return autoSkillArr; }

    // ---- touches (the dispatcher's listener calls these) -------------------------------------
    bool touchBegan(lune::Point p);
    void touchMoved(lune::Point p);
    void touchEnded(lune::Point p);
    void touchCancelled();

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    FightLayer();

    // events
    void beginFight(lune::Object* sender);
    void fightPlay(lune::Object* sender);
    void fightWin(lune::Object* sender);
    void fightLost(lune::Object* sender);
    void fightOver(lune::Object* sender);
    void onShowBehit(lune::Object* sender);
    void updataFightScore(lune::Object* sender);
    void outFight(lune::Object* sender);
    // Gives back what the battle holds of the game's shared state (the current battle, tables,
    // buffs, listeners, touches, sheets, the record, the effect layers); once, at leaving or at
    // destruction, whichever comes first.
    void letGo();
    void enterGuideAutoFight(lune::Object* sender);
    void fightGuideEvent(lune::Object* sender);

    void showBeginEff();
    void fightPlayFun();
    void initFightTimeing();
    void missMyRound();
    void missMyRoundFun();
    void showPingfen(bool miss);
    void gradeEnded(bool miss);
    bool checkCanAttack() const;
    void cancelLink();
    void setCanAttackAble();
    void fightGuide();
    // The tutorial: a bead's cell as the guide names it, the guide's hand, the squad given back.
    static lune::Point cellOf(const Bead* b);
    void showGuideHand(bool shown);
    void restoreSquad();
    bool changeActiveBead(Bead* bead, int direction, bool feedback);
    // The chain's named counters (jianNum, nowColor, attackNum, linkBeadType), set from linkArr.
    void countChain();
    void removeDragLine();
    void drawDragLine();
    void starAttack();
    void sweepBead(Bead* bead, int place);
    void showAllSkillLabel(Bead* first);
    void enemyAttack();
    void checkNextWave();
    void checkPass();
    bool creatEnemy();
    void testNextWave();
    void moveScene();
    void moveSceneEnd();
    void useQueuedSkillsThenAttack();
    void setZOrdersByRow();
    // Added to a monster's row for its z order: above every hero, attacking ones included.
    static constexpr int kMonsterZ = 10;
    bool announceEnd();
    int enterType() const;
    bool isPvp() const;

    int getValue(const std::string& key) const;
    void setValue(const std::string& key, int value);

    FightPlayerData* playerData = nullptr;
    FightPlayerData* opponentData = nullptr;
    LevelData* levelData = nullptr;
    lune::Node* beginEffNode = nullptr;
    bool isFirstPlay = true;
    std::string fightWave;
    LuaDictionary* enemyDic = nullptr;
    Bead* targetBead = nullptr;
    bool timedMode = true;
    bool timerRunning = false;
    bool tipOpen = false;
    bool inSkillTime = false;
    bool guideSquad = false;
    bool guideHinted = false;  // the beads show a tutorial step's hints
    LuaArray* autoSkillArr = nullptr;
    lune::Node* subLayers[kTop + 1] = {};
    LuaArray* spBeadArr = nullptr;
    LuaArray* spSkillArr = nullptr;
    LuaArray* allBeadArr = nullptr;
    LuaArray* linkArr = nullptr;
    bool enemyBuffPhase = false;
    std::string round;
    int linkState = 0;
    int actSide = 1;
    lune::Point touchPoint;
    lune::Sprite* bishaStrips[2] = {};
    std::string chainLength;
    bool beadRemoved = true;
    std::string attackNum;
    std::string nowColor;
    std::string jianNum;
    std::string linkBeadType;
    std::map<std::string, std::string> killByKemuID;
    std::string killNum;
    int hitNums = 0;
    int totalHurtShown = 0;
    ModelProBase::TextMap valueMap;
    lune::Node* dragLine = nullptr;
    lune::TouchListener* listener = nullptr;
    bool overAnnounced = false;
    bool letGone = false;
    bool paused = false;
    float speedBeforePause = 1;
    FightSkillStage* skillStage = nullptr;  // owned; handed to the skills for the battle

    static FightLayer* s_instance;
};
