// The one place that holds the current player and the bag, the bag type names, the other players
// met (by user id) and the login session id.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Classes/app/InstanceBasic.h"

class BagModel;
class FriendModel;
class LuaArray;
class PlayerModel;
namespace lune {
class Array;
}

// The login session id, as encoded value text.
extern std::string sessionIdText;

class PlayerControl : public InstanceBasic {
public:
    static PlayerControl* getInstance();
    // The instance when there is one, else null.
    static PlayerControl* current();

    // A new player (the old player and the bag are let go); the scripts then fill its Aurin units
    // ("AurinDataModel_initAurinData").
    void setPlayerInfo();
    PlayerModel* getPlayer() const { return player; }
    // Another player, from the scripts ("PlayerModel_getPlayerByID"); none when they have none.
    PlayerModel* getPlayerByID(const std::string& id);
    // Remembered under its "userID", replacing an earlier entry; not owned.
    void addPlayer(PlayerModel* other);
    PlayerModel* findPlayer(const std::string& userId) const;
    // A destroyed player leaves the map (called by ~PlayerModel).
    static void forgetPlayer(PlayerModel* gone);

    // The bag; held with one reference of its own.
    BagModel* getBagModel() const { return bagModel; }
    void setBagModel(BagModel* bag);

    // Switches the current squad to "nowTeamID"; the assisting friend moves along.
    void changeTeamID();
    void addZhuzhan(FriendModel* friendModel);
    void deleteZhuzhan();

    // Every distinct role of any of the player's squads, in a new engine array.
    lune::Array* getAllHufaInTean(PlayerModel* of);
    // Roles of the current squad: the one with that id, else those of that colour, else all (each
    // then gets "roleIndex" = its position). A new array.
    LuaArray* getHufaInFight(int colour, const std::string& id, PlayerModel* of);
    // [0 none / 1 some squad / 2 the current squad, then (squad number, position) pairs].
    std::vector<int> getRoleState(const std::string& id);

    // An absent name is entered with 0.
    int getBagTypeByTypeStr(const std::string& name);
    void setBagTypeDicType(const std::string& name, int type) { bagTypeDic[name] = type; }

    std::string getSessionID() const;
    void setSessionID(const std::string& id);

protected:
    PlayerControl();
    ~PlayerControl() override;

    PlayerModel* player = nullptr;
    std::map<std::string, PlayerModel*> playerMap;
    std::map<std::string, int> bagTypeDic;
    BagModel* bagModel = nullptr;
};
