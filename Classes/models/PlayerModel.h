// The player as the battle and the menus see it: the squads of heroes, the current squad and the
// friend assisting in it, the Aurin units, and the account's counters. The fighting numbers of a
// player are the sums over the current squad; damage and healing are spread over its roles.
#pragma once

#include <string>

#include "Classes/models/RoleModel.h"
#include "Classes/script/LuaArray.h"
#include "Classes/script/LuaDictionary.h"

class FriendModel;

class PlayerModel : public RoleModel {
public:
    // Squad positions of the assisting friend's roles.
    static constexpr int kZhuzhanFirstPosition = 13;
    static constexpr int kZhuzhanLastPosition = 16;

    static PlayerModel* create();
    PlayerModel();
    ~PlayerModel() override;

    // Spreads the change over the current squad's roles in order (the flag is not used); a change
    // that would bring the squad above its maximum fills every role. Raises "changeHealth".
    virtual void setHealth(int amount, bool flag);
    // The same with the defence values.
    virtual void setDefenseValue(int amount, bool flag);
    // Sums over the current squad; 0 without one.
    virtual int getHealth() const;
    virtual int getMaxHealth() const;
    virtual int getAttack() const;
    virtual int getDefense() const;
    virtual int getRecover() const;
    virtual int getDefenseRecover() const;
    virtual int getDefenseValue() const;
    virtual int getMaxDefenseValue() const;

    // Damage goes to the squad's defence values first; healing fills them and the overflow heals.
    void setHealthWithShiled(int amount);
    // Sum of the attacks of the roles of that colour in the squad (the current one for none).
    int getAttackByPro(int colour, LuaDictionary* squad);
    // Attack of the first role of the current squad with that id; 0 when there is none.
    int getAttackByID(const std::string& id);

    int getNowTeamID() const { return getIntValueDic("nowTeamID"); }
    void setNowTeamID(int id) { setIntValueDic("nowTeamID", id, true); }
    std::string getUserId() const { return getStringValueDic("userID"); }
    void setUserId(const std::string& id) { setStringValueDic("userID", id); }

    int getMyEnergy() const { return getIntValueDic("pilaoTili"); }
    void setMyEnergy(int value, bool replace) { setIntValueDic("pilaoTili", value, replace); }
    int getMaxEnergy() const { return getIntValueDic("pilaoTiliMax"); }
    void setMaxEnergy(int value, bool replace) { setIntValueDic("pilaoTiliMax", value, replace); }
    int getEnergyRestore() const { return getIntValueDic("pilaoTiliRe"); }
    void setEnergyRestore(int value, bool replace) { setIntValueDic("pilaoTiliRe", value, replace); }
    int getMyGold() const { return getIntValueDic("coinYuanbao"); }
    void setMyGold(int value, bool replace) { setIntValueDic("coinYuanbao", value, replace); }
    int getMyMoney() const { return getIntValueDic("coinMoney"); }
    void setMyMoney(int value, bool replace) { setIntValueDic("coinMoney", value, replace); }
    int getFriendMaxNum() const { return getIntValueDic("maxFriend"); }
    void setFriendMaxNum(int value, bool replace) { setIntValueDic("maxFriend", value, replace); }

    // The squads; made by creatAllTeamInfo with one empty squad (a new list each time).
    void creatAllTeamInfo();
    LuaArray* get_allTeamInfo() const { return allTeamInfo; }
    // The current squad (held with one reference, so a squad the scripts made lives as long as it
    // is current).
    LuaDictionary* getHuobanInfo() const { return huobanInfo; }
    void setHuobanInfo(LuaDictionary* squad);
    LuaArray* get_allMailInfo() const { return allMailInfo; }
    LuaArray* getAurinList() const { return aurinList; }

    bool getHaveZhuzhan() const { return haveZhuzhan; }
    FriendModel* getZhuzhanRole() const { return zhuzhanRole; }
    // Used by PlayerControl's addZhuzhan and deleteZhuzhan.
    void setZhuzhan(FriendModel* friendModel);

    // --- squads as dictionaries keyed by position (integer keys from scripts, text keys possible) ---

    // Calls f(position, role) for every role of the squad in its order; entries that are not roles
    // are passed over.
    template <class F>
    static void forEachRole(LuaDictionary* squad, F&& f);
    static RoleModel* roleAt(LuaDictionary* squad, int position);
    // Stores under the position with the key kind the squad already uses.
    static void putRole(LuaDictionary* squad, int position, RoleModel* role);
    static void removeRole(LuaDictionary* squad, int position);

protected:
    LuaArray* allTeamInfo = nullptr;
    LuaDictionary* huobanInfo = nullptr;
    LuaArray* aurinList = nullptr;
    // Each entry carries one reference of its own for the player, given back at destruction.
    LuaArray* allMailInfo = nullptr;
    bool haveZhuzhan = false;
    FriendModel* zhuzhanRole = nullptr;

private:
    template <class Get>
    int squadSum(Get get) const;
    // One step of spreading; shared by health and defence value.
    template <class Now, class Max, class Change>
    void spread(int amount, Now now, Max max, Change change);
    static int positionOf(const lune::Dictionary::Key& key);
};

template <class F>
void PlayerModel::forEachRole(LuaDictionary* squad, F&& f) {
    if (!squad) return;
    squad->dictionary()->forEach([&f](const lune::Dictionary::Key& key, lune::Object* value) {
        if (auto* role = dynamic_cast<RoleModel*>(value)) f(positionOf(key), role);
    });
}
