// A friend of the player, whose roles can assist in a battle (squad positions 13 to 16).
#pragma once

#include <string>

#include "Classes/models/ModelProBase.h"
#include "Classes/script/LuaArray.h"

class FriendModel : public ModelProBase {
public:
    static FriendModel* create();
    FriendModel();
    ~FriendModel() override;

    std::string getUserId() const;
    void setUserId(const std::string& id);
    int getLevel() const;
    void setLevel(int level);
    std::string getName() const { return name; }
    void setName(const std::string& text) { name = text; }
    int getFriendState() const;
    void setFriendState(int state);

    // Sums over the friend's roles.
    int getAttack() const;
    int getMaxHealth() const;
    int getRecover() const;

    // The friend's roles, in order; owned.
    LuaArray* getMyMainHufaArr() const { return mainHufaArr; }

protected:
    LuaArray* mainHufaArr;
    std::string userIdText;
    std::string levelText;
    std::string name;
    std::string friendStateText;

private:
    template <class Get>
    int sum(Get get) const;
};
