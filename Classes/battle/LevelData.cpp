/*
 * Stores a level's settings as encoded text behind generated accessors and draws bead colours from
 * its weights. The draw passes a random unit, the total weight and four colour weights to
 * bead::colorForDraw. Setting a weight doesn't update the total, so whoever fills the level must
 * set allColorWeight too. With a total of 100 and four weights of 20, yellow is left with 20,
 * whatever huang holds.
 */
#include "Classes/battle/LevelData.h"

#include "Classes/battle/BeadColor.h"
#include "Classes/models/EncryptUtil.h"

LevelData* LevelData::create() { return lune::autoreleased(new LevelData()); }

LevelData::LevelData() {
    // Number and text fields are encoded differently, so each group starts from its own kind of
    // empty value.
    const std::string zero = EncryptUtil::getEncryptStr(0);
    const std::string none = EncryptUtil::getEncryptStr(std::string());
    for (std::string* f : {&levelType, &levelChapter, &bigLevel, &level, &twoStar, &threeStar, &exp, &money,
                           &needEnergy, &maxConst, &reConstGold, &fen, &hong, &lv, &lan, &huang,
                           &allColorWeight, &pingfen}) {
        *f = zero;
    }
    for (std::string* f : {&levelId, &chapterBgIconName, &exploreBgIconName, &samllChapterPos}) *f = none;
}

LevelData::~LevelData() = default;

// Each use defines one getter and setter pair: (fen, Fen) yields getFen and setFen over the member
// fen. The pair must also be declared in the class.
#define LEVEL_INT_FIELD(field, Name)                                                        \
    int LevelData::get##Name() const { return EncryptUtil::getIntByString(field); }         \
    void LevelData::set##Name(int value) { field = EncryptUtil::getEncryptStr(value); }

#define LEVEL_TEXT_FIELD(field, Name)                                                       \
    std::string LevelData::get##Name() const { return EncryptUtil::getStrByString(field); } \
    void LevelData::set##Name(const std::string& value) { field = EncryptUtil::getEncryptStr(value); }

LEVEL_INT_FIELD(levelType, LevelType)
LEVEL_INT_FIELD(levelChapter, LevelChapter)
LEVEL_INT_FIELD(bigLevel, BigLevel)
LEVEL_INT_FIELD(level, Level)
LEVEL_TEXT_FIELD(levelId, LevelId)
LEVEL_INT_FIELD(twoStar, TwoStar)
LEVEL_INT_FIELD(threeStar, ThreeStar)
LEVEL_INT_FIELD(exp, Exp)
LEVEL_INT_FIELD(money, Money)
LEVEL_INT_FIELD(needEnergy, NeedEnergy)
LEVEL_INT_FIELD(maxConst, MaxConst)
LEVEL_INT_FIELD(reConstGold, ReConstGold)
LEVEL_INT_FIELD(fen, Fen)
LEVEL_INT_FIELD(hong, Hong)
LEVEL_INT_FIELD(lv, Lv)
LEVEL_INT_FIELD(lan, Lan)
LEVEL_INT_FIELD(huang, Huang)
LEVEL_INT_FIELD(allColorWeight, AllColorWeight)
LEVEL_TEXT_FIELD(chapterBgIconName, ChapterBgIconName)
LEVEL_TEXT_FIELD(exploreBgIconName, ExploreBgIconName)
LEVEL_TEXT_FIELD(samllChapterPos, SamllChapterPos)
LEVEL_INT_FIELD(pingfen, Pingfen)

#undef LEVEL_INT_FIELD
#undef LEVEL_TEXT_FIELD

int LevelData::getNowColor() const {
    // Yellow's weight is never compared: it is whatever the total leaves over.
    return bead::colorForDraw(bead::drawUnit(), getAllColorWeight(), getFen(), getHong(), getLv(), getLan());
}
