// Process-wide tunables of the game. The grid values are in design units; the scripts change some of
// them through their registered setters, and a battle's start adjusts the grid.
#pragma once

#include <string>

extern int gameFrameRate;
extern int GRID_WIDTH;
extern int GRID_HEIGHT;
extern int gridWidth;
extern int gridHeight;
extern int beadOffY;
extern int bead_xSpace;
extern int bead_ySpace;
extern int bead_offerX;
extern int bead_offerY;
extern int beadPosType;
extern int beginBeadNum;
extern float fallSpeed;
extern int minLinkNum;
extern int BAGTYPE_NUM;
extern int imgSizeOff;
extern std::string normalFontName;
// The system font named 黑体, stored in GBK encoding.
extern std::string normalFontName_2;
extern std::string normalNumPNG;
extern bool Debug_haveGuide;
extern bool useDownLua;
extern bool Debug_Test;

// Called after a battle's grid is set (the grid editor applies its saved grid here); may be null.
extern void (*gridSetHook)();

// Puts every tunable back to its initial value (tests and restarts).
void resetGameConfig();
