// A combatant on the battle grid: the invisible piece standing in one cell of a side's grid that
// shows a hero, a healing bead or a monster. It knows where cells are on screen, how a touch and a
// link are tested, how it moves between cells, how it changes colour and shows its shadow, info,
// health bar, chain marker and number pop-up, and how it leaves the grid and drops loot.
//
// Its parts live on the battle's sub-layers (BattleBoard): the shadow on the shadow layer, the info
// of heroes on the info layer, the pop-up on the top layer, the chain marker on "FightUIEff_layer".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Classes/combat/BeadAttack.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/effects/SpriteBase.h"
#include "Classes/models/RoleModel.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"

class BeadModel;
class EffStreak;
class SkillData;
class LuaArray;
class TipsBase;
namespace lune {
class ProgressTimer;
}

// Live beads (logged only). The counters of what a turn waits for are TurnProgress's.
extern int _test_beadNum;

class Bead : public SpriteBase, public RoleModel::BadgeView {
public:
    // Bead types ("beadType").
    enum Type : int { kOffGrid = 0, kHero = 1, kHealing = 3, kMonster = 4 };
    // Tag of the running move.
    static constexpr int kMoveTag = 100;
    // Tag of the progress bar inside the health bar.
    static constexpr int kBloodBarTag = 1001;
    // Buff round values that forbid being linked to / attacking (stunned) and starting a chain.
    static constexpr int kStunValue = 17;
    static constexpr int kNoLinkValue = 19;
    static constexpr const char* kBasePicture = "ui/common/alphaBlack.png";
    static constexpr const char* kFileShadow = "ui/common/yingzi.png";
    // The bead's tile behind a hero or healing figure, a child of its floor disc ("di_" shadow).
    static constexpr int kBeadTileTag = 77;
    // The colour a bead colour (1 red .. 5 healing) is drawn in: its tile, its figure's rim.
    static lune::Rgb colourRgb(int colour);
    // Tags of a monster's round badge (skill countdown) and of its red flash.
    static constexpr int kRoundBadgeTag = 4;
    static constexpr int kRoundFlashTag = 5;
    // Tags inside a status badge: its frame and its icon.
    static constexpr int kBadgeFrameTag = 1;
    static constexpr int kBadgeIconTag = 2;

    // The next bead of the side of camp (from its queue); none (logged) when no role is free.
    static Bead* creatMe(int camp);
    // A monster bead; none (logged) when the scripts know no monster of that id.
    static Bead* creatMe(const std::string& monsterId);
    // A bead showing the model; a bead that is not main shows neither role nor shadow.
    static Bead* creatMe(BeadModel* model, bool isMain);

    ~Bead() override;

    // ---- model and look -------------------------------------------------------------------
    void setBeadModel(BeadModel* model);
    BeadModel* getBeadModel() const { return model; }
    // The role's animation or still picture ("." in the name); nothing without a model.
    void setRoleName(const std::string& name);
    const std::string& getRoleName() const { return roleName; }
    SpriteBase* getRoleSprite() const { return roleSprite; }
    // The rim in the bead's colour drawn behind a hero's figure (null for monsters, armatures).
    lune::Sprite* getRimSprite() const { return rimSprite; }
    // The role's transformation, checked once per bead ("firstCreat"): with a front skill that is
    // used and a "changeRole_name", the role changes (through its "change" action when it has one).
    void changeBody();
    // Shows the changed role ("changeRole_name") in place of the old one.
    void changeRoleName();
    void changeBeadColor(int colour, bool immediate);
    void changeShadow();
    const std::string& getShadowName() const { return shadowName; }
    lune::Sprite* getShadow() const { return shadow; }
    // The role's displayed size and the offset of its effect point from its position.
    lune::Size getShowSize() const { return showSize; }
    lune::Point getEffOffset() const { return effOffset; }
    // The bead's position plus the effect offset, in its parent's space.
    lune::Point getEffPos_parent() const;

    // ---- grid geometry --------------------------------------------------------------------
    static lune::Point getPosByNode(int row, int col, int side);
    // The cell under a point of the player's side: x the row, y the column.
    static lune::Point getNodeByPos(lune::Point p);
    int getRow() const { return row; }
    int getCol() const { return col; }
    // A wave's monster stands where the battle layer puts it, not in a cell: only its row (its
    // place in the column, which orders drawing) and column are recorded; nothing moves.
    void setRowInColumn(int newRow, int newCol);
    int getCamp() const;
    int getBeadType() const;
    int getBeadColor() const;

    // ---- moves ----------------------------------------------------------------------------
    // moveMode 0 at once, 1 and 2 sliding along movePath, 3 dropping in from above.
    void setNodeInfo(int row, int col, int moveMode);
    void toPos(int moveMode, int oldRow, int oldCol);
    void moveOver();
    void endMove();
    void enterRun();
    std::vector<lune::Point>& getMovePath() { return movePath; }
    // A refill marks the beads it moves with the cell each is bound for.
    void markMove(int toRow, int toCol);
    bool isMarkedMoving() const { return moveMarked; }
    void clearMoveMark() { moveMarked = false; }
    int getMarkedRow() const { return markedRow; }
    int getMarkedCol() const { return markedCol; }

    // ---- touch and link -------------------------------------------------------------------
    bool checkTouch(lune::Point p) const;
    // Without another bead: whether this bead may start a chain.
    bool checkCanLink(const Bead* other) const;
    bool checkCanAttack() const;
    // A skill reaching this bead (Fight_skill::beSkill); the second only when the skill's
    // conditions hold.
    bool beSkill(SkillData* skill);
    bool beSKillByTiaojian(SkillData* skill);
    // The values the link test reads, read once (each a decoded model value).
    struct LinkFacts {
        int row, col, type, colour;
        bool mayStart;   // may start a chain
        bool linkable;   // may be linked to and link on
        bool monster;
        const void* id;  // which bead, so a chain can tell its own beads
    };
    LinkFacts linkFacts() const;
    static bool canStart(const LinkFacts& a) { return a.mayStart; }
    // Whether b may follow a (neighbours, same type and colour, neither stunned nor a monster).
    static bool canLink(const LinkFacts& b, const LinkFacts& a);
    // What reaching bead b does to a chain (its beads' facts in order), for hand-drawn and
    // automatic chains alike: an empty chain takes b when b may start one; the second-to-last
    // bead steps the chain back; a bead already in it changes nothing; any other joins when it
    // may follow the last.
    enum class ChainStep { kJoin, kStepBack, kInChain, kRefused };
    static ChainStep chainStep(const LinkFacts* const* chain, std::size_t length, const LinkFacts& b);

    // ---- info, health bar, chain marker, number pop-up ------------------------------------
    // The info is made once; its numbers are refreshed on every call (the argument is unused: the
    // call may come as an event's).
    void updataInfoShow(lune::Object* unused = nullptr);
    // The skill the monster uses on its next attack (retained); its countdown is on the round badge.
    SkillData* getNowSkill() const { return nowSkill; }
    void setNowSkill(SkillData* skill);
    lune::Node* getInfoNode() const { return infoNode; }
    void updateBlood(bool immediate);
    void hideBlood();
    lune::Node* getBloodBar() const { return bloodBar; }
    void showChain(int length);
    void hideChain();
    lune::Node* getChainNode() const { return chainNode; }
    int getChainShown() const { return chainShown; }
    int showNumTips(int chainIndex);
    int hideNumTips();
    TipsBase* getNumTips() const { return numTips; }
    // The bitmap font of the pop-up's rate.
    const std::string& getNumTipsFont() const { return numTipsFont; }

    // ---- selection look -------------------------------------------------------------------
    void unSelectMe(bool dim);
    void lockShadow(bool dim);
    void showMe(bool visible);
    // The focus zoom on the bead (0.15 s) and back.
    void setFoucs();
    static void cancelFous();
    // A fading trail behind the role while the bead is dragged; started once.
    void startStreak(lune::Rgb colour);
    void startRedStreak();
    void cancelStreak();
    EffStreak* getStreak() const { return streak; }
    // The glow under a bead a skill will reach (heroes and healing beads); the argument is the
    // caller's skill kind and does not change the look.
    void preSkillEff(int kind);
    void removePreSkillEff(int kind);

    // ---- defence badges (main beads) --------------------------------------------------------
    // Shield colour icons in a row over the health bar, the front one glowing.
    void updataShowShied() override;
    // Absorb, reflect and weak point badges, each placed once in the next free place.
    void updataXiXueShow() override;
    void updataFanShangShow() override;
    void updataWeakPoint() override;
    // 1 weak point hidden (question mark), 2 shown.
    int getWeakPointState() const;
    void setWeakPointState(int state) override;
    lune::Node* getShieldNode() const { return shieldNode; }
    lune::Node* getXiXueNode() const { return xiXueNode; }
    lune::Node* getFanShangNode() const { return fanShangNode; }
    lune::Node* getWeakPointNode() const { return weakPointNode; }
    int getStatusIconCount() const { return statusIconCount; }

    // ---- multi-cell monsters --------------------------------------------------------------
    bool getIsMainBead() const { return isMainBead; }
    Bead* getMyMainBead() const { return myMainBead; }
    void setMyMainBead(Bead* main, lune::Point offset);
    // An extra cell's (row, column) offset from its main bead.
    lune::Point getSubOffset() const { return subOffset; }
    LuaArray* getSubBeads() const { return subBeads; }

    // ---- removal and loot -----------------------------------------------------------------
    void deleteMeByAction();
    float dropGoods();
    bool getIsDeleting() const { return isDeleting; }

    // ---- the attack sequence and the hits ---------------------------------------------------
    // The bead's own attack and hit state, made when first asked for (a bead that never fights,
    // a preview's, has none); it goes with the bead.
    BeadAttack& attack() const {
        if (!attack_) attack_ = new BeadAttack(const_cast<Bead*>(this));
        return *attack_;
    }
    bool getIsDied() const { return isDied; }
    void setIsDied(bool died) { isDied = died; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

private:
    Bead();
    void onHideBead(lune::Object*);
    void onShowBead(lune::Object*);
    // Places the role sprite relative to the effect offset (heroes and healing beads).
    void placeRoleSprite();
    // Plays a label of an animated role when it has one.
    void playRole(const char* label);
    lune::Node* layerOf(int which) const;
    bool isMonster() const;
    // The next status badge's layer with its frame, or the existing one.
    lune::Node* statusBadge(lune::Node*& node, const char* frame);
    // Replaces a status badge's icon, scaled to a height of 28.
    static void setBadgeIcon(lune::Node* badge, const std::string& picture);
    // Takes the defence badges off the bead.
    void removeDefenceBadges();

    int facing = 1;
    int row = 0, col = 0;
    std::string shadowName;
    lune::Sprite* shadow = nullptr;  // retained; on the shadow layer
    SpriteBase* roleSprite = nullptr;
    lune::Sprite* rimSprite = nullptr;  // a child of the bead, under the role sprite
    int rimColour = 0;                  // the colour its program draws
    void followRoleWithRim();
    std::string roleName;
    lune::Node* infoNode = nullptr;  // retained
    EffStreak* streak = nullptr;  // retained
    lune::Node* bloodBar = nullptr;
    int numTipsValue = 0;
    TipsBase* numTips = nullptr;  // retained
    std::string numTipsFont;
    lune::Node* shieldNode = nullptr;
    int statusIconCount = 0;
    lune::Node* weakPointNode = nullptr;
    std::string weakPointState;  // encoded
    lune::Node* fanShangNode = nullptr;
    lune::Node* xiXueNode = nullptr;
    lune::Node* chainNode = nullptr;  // retained
    int chainShown = 0;
    lune::Point effOffset;
    lune::Size showSize;
    BeadModel* model = nullptr;  // retained
    lune::Point nodePos;
    std::vector<lune::Point> movePath;
    bool moveMarked = false;
    int markedRow = 0, markedCol = 0;

    SkillData* nowSkill = nullptr;  // retained

    mutable BeadAttack* attack_ = nullptr;  // owned
    bool isDied = false;
    bool isDeleting = false;

    bool isMainBead = true;
    Bead* myMainBead = nullptr;
    LuaArray* subBeads = nullptr;  // retained
    lune::Point subOffset;
};
