// A buff: a temporary change of numeric properties. Class-level, the three process-wide tables of
// changes that apply to whole groups of beads (by bead type, colour, job, area and camp).
#pragma once

#include <string>

#include "Classes/models/ModelProBase.h"

class BuffModel : public ModelProBase {
public:
    static BuffModel* create();
    BuffModel();
    ~BuffModel() override;

    // Table keys are "t_c_j_a_camp_p". A 0 in the colour, job or area place means every one of them;
    // bead type 0 is a side's own player model.
    static std::string globalKey(int t, int c, int j, int a, int camp, int p);

    // Percent table (100 means no change). Combined: 100 plus, over the entries for the type in
    // general, its job, its colour and its area, each entry minus 100. Only: the job entry minus 100.
    static float getGlobalProNum(int t, int c, int j, int a, int camp, int p);
    static float getGlobalProNumOnly(int t, int c, int j, int a, int camp, int p);
    static void setGlobalProNum(int t, int c, int j, int a, int camp, int p, float value, bool replace);

    // Value table (flat amounts; missing reads 0): the sum of the same four entries, or the job entry.
    static int getGlobalProNumValue(int t, int c, int j, int a, int camp, int p);
    static int getGlobalProNumValueOnly(int t, int c, int j, int a, int camp, int p);
    static void setGlobalProNumValue(int t, int c, int j, int a, int camp, int p, int value, bool replace);

    // Round table (round counts of round states; missing reads 0), read like the value table.
    static int getGlobalBuffHuiheNumValue(int t, int c, int j, int a, int camp, int p);
    static int getGlobalBuffHuiheNumValueOnly(int t, int c, int j, int a, int camp, int p);
    static void setGlobalBuffHuiheNumValue(int t, int c, int j, int a, int camp, int p, int value, bool replace);

    // Empties all three tables (a fresh run; tests).
    static void resetGlobalTables();

    static const TextMap& globalPercentTable();
    static const TextMap& globalValueTable();
    static const TextMap& globalRoundTable();
};
