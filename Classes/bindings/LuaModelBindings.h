// The account and combatant models as script types: roles and bead models, the player, Aurin
// units, items, friends and the bag.
#pragma once

#include <lua.hpp>

#include "Classes/models/AurinModel.h"
#include "Classes/models/BagModel.h"
#include "Classes/models/BeadModel.h"
#include "Classes/models/FriendModel.h"
#include "Classes/models/PlayerModel.h"
#include "Classes/models/PropModel.h"
#include "Classes/models/RoleModel.h"
#include "Classes/bindings/LuaClassBindings.h"
#include "engine/script/Binding.h"

LUNE_SCRIPT_TYPE(RoleModel, "RoleModel");
LUNE_SCRIPT_TYPE(BeadModel, "BeadModel");
LUNE_SCRIPT_TYPE(PlayerModel, "PlayerModel");
LUNE_SCRIPT_TYPE(AurinModel, "AurinModel");
LUNE_SCRIPT_TYPE(PropModel, "PropModel");
LUNE_SCRIPT_TYPE(FriendModel, "FriendModel");
LUNE_SCRIPT_TYPE(BagModel, "BagModel");

class LuaModelBindings {
public:
    // After ModelProBase and ModelBase are registered. The skill and buff operations of RoleModel
    // and BeadModel join these types from the skills' own table (registering a type again extends it).
    static void registerAll(lua_State* L);
};
