// A level as the scripts describe it to the battle: identity, rewards, star thresholds, pictures and
// the colour weights of its beads. Every own field is held as encoded value text and decoded on read;
// the keyed values of the store ("level_mapName", "music", ...) sit in the inherited maps.
#pragma once

#include <string>

#include "Classes/models/ModelProBase.h"

class LevelData : public ModelProBase {
public:
    static LevelData* create();
    LevelData();
    ~LevelData() override;

    int getLevelType() const;  // 3 is the timed kind
    void setLevelType(int value);
    int getLevelChapter() const;
    void setLevelChapter(int value);
    int getBigLevel() const;
    void setBigLevel(int value);
    int getLevel() const;
    void setLevel(int value);
    std::string getLevelId() const;
    void setLevelId(const std::string& value);
    int getTwoStar() const;
    void setTwoStar(int value);
    int getThreeStar() const;
    void setThreeStar(int value);
    int getExp() const;
    void setExp(int value);
    int getMoney() const;
    void setMoney(int value);
    int getNeedEnergy() const;
    void setNeedEnergy(int value);
    int getMaxConst() const;
    void setMaxConst(int value);
    int getReConstGold() const;
    void setReConstGold(int value);
    // Colour weights: fen 5 (healing), hong 1, lv 3, lan 2, huang 4.
    int getFen() const;
    void setFen(int value);
    int getHong() const;
    void setHong(int value);
    int getLv() const;
    void setLv(int value);
    int getLan() const;
    void setLan(int value);
    int getHuang() const;
    void setHuang(int value);
    int getAllColorWeight() const;
    void setAllColorWeight(int value);
    std::string getChapterBgIconName() const;
    void setChapterBgIconName(const std::string& value);
    std::string getExploreBgIconName() const;
    void setExploreBgIconName(const std::string& value);
    std::string getSamllChapterPos() const;
    void setSamllChapterPos(const std::string& value);
    int getPingfen() const;  // the player's best grade here
    void setPingfen(int value);

    // A random bead colour from this level's own weights, by the same rule the grid uses.
    int getNowColor() const;

    // Keyed values the battle reads (scene pictures, music, banner title).
    std::string getMapName() const { return getStringValueDic("level_mapName"); }
    std::string getMapBgName() const { return getStringValueDic("level_mapBgName"); }
    int getMapType() const { return getIntValueDic("level_mapType"); }
    std::string getMusic() const { return getStringValueDic("music"); }
    std::string getLevelName() const { return getStringInfoDic("level_name"); }

protected:
    // Encoded value text, never the plain value.
    std::string levelType;
    std::string levelChapter;
    std::string bigLevel;
    std::string level;
    std::string levelId;
    std::string twoStar;
    std::string threeStar;
    std::string exp;
    std::string money;
    std::string needEnergy;
    std::string maxConst;
    std::string reConstGold;
    std::string fen;
    std::string hong;
    std::string lv;
    std::string lan;
    std::string huang;
    std::string allColorWeight;
    std::string chapterBgIconName;
    std::string exploreBgIconName;
    std::string samllChapterPos;
    std::string pingfen;
};
