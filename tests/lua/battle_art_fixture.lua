-- The battle fixture dressed in the generated art, for looking at battles in the desktop program
-- (tamberlune --battle LEVEL --script tests/lua/battle_art_fixture.lua --screenshot-every N DIR):
-- the fixture's heroes and monsters play generated roles, the battle's sheet of icons, shadows and
-- bars is loaded as the game's preload table would, and the levels stand on a generated background.
local dir = SCRIPT_DIR or debug.getinfo(1, "S").source:match("^@(.*/)") or ""
dofile(dir .. "battle_fixture.lua")

local heroRoles = {hero_1 = "swordsman", hero_2 = "elvarcher", hero_3 = "mage", hero_4 = "pikeman",
                   yingxiong_30001 = "spearman"}
for id, role in pairs(heroRoles) do BoardFixture.heroes[id][2] = role end
local monsterRoles = {mon_1 = "wolf", mon_2 = "bat", mon_guard = "skeleton", mon_boss = "ogre"}
for id, role in pairs(monsterRoles) do
    if BoardFixture.monsters[id] then BoardFixture.monsters[id][2] = role end
end

-- Role records: frame animations, their hit frames and attack kinds (docs/art.md).
local records = {
    swordsman = {"1", 2, 2, 1}, elvarcher = {"1", 3, 2, 2, "swf_bullet_arrow"}, pikeman = {"1", 2, 2, 1},
    spearman = {"1", 7, 2, 1}, mage = {"2", 18, 24, 3, "swf_bullet_fireball"},
    wolf = {"1", 2, 2, 1}, bat = {"1", 3, 3, 1}, skeleton = {"1", 6, 6, 1}, ogre = {"1", 3, 3, 1},
}
for role, r in pairs(records) do
    BattleFixture.roleInfo[role] = {res_type = r[1], attack_frame = tostring(r[2]), spattack_frame = tostring(r[3]),
                                    attack_type = tostring(r[4]), attack_bullet = r[5] or "", spattack_bullet = r[5] or ""}
end

local start = Runner_startBattle
function Runner_startBattle(id)
    LoaderManager_addSpriteFrameRes("ui/common/package/battel_common.plist", "")
    return start(id)
end

local level = LevelDataModel_getLevelData
function LevelDataModel_getLevelData(id)
    local l = level(id)
    if l then
        l:setStringValueDic("level_mapName", "../ui/background/battle_2.png")
        l:setStringValueDic("level_mapBgName", "")
    end
    return l
end

return BattleFixture
