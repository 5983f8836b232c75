#include "Classes/app/GameConfig.h"

int gameFrameRate = 30;
int GRID_WIDTH = 3;
int GRID_HEIGHT = 4;
int gridWidth = 123;
int gridHeight = 146;
int beadOffY = 175;
int bead_xSpace = 0;
int bead_ySpace = 0;
int bead_offerX = 0;
int bead_offerY = 0;
int beadPosType = 2;
int beginBeadNum = -1;
float fallSpeed = 0.2f;
int minLinkNum = 1;
int BAGTYPE_NUM = -1;
int imgSizeOff = 5;
std::string normalFontName = "font/DFPHaiBaoW12.ttf";
std::string normalFontName_2 = "\xBA\xDA\xCC\xE5";
std::string normalNumPNG = "font/font_uiNums.fnt";
bool Debug_haveGuide = true;
bool useDownLua = true;
bool Debug_Test = false;
void (*gridSetHook)() = nullptr;

void resetGameConfig() {
    gameFrameRate = 30;
    GRID_WIDTH = 3;
    GRID_HEIGHT = 4;
    gridWidth = 123;
    gridHeight = 146;
    beadOffY = 175;
    bead_xSpace = 0;
    bead_ySpace = 0;
    bead_offerX = 0;
    bead_offerY = 0;
    beadPosType = 2;
    beginBeadNum = -1;
    fallSpeed = 0.2f;
    minLinkNum = 1;
    BAGTYPE_NUM = -1;
    imgSizeOff = 5;
    normalFontName = "font/DFPHaiBaoW12.ttf";
    normalFontName_2 = "\xBA\xDA\xCC\xE5";
    normalNumPNG = "font/font_uiNums.fnt";
    Debug_haveGuide = true;
    useDownLua = true;
    Debug_Test = false;
}
