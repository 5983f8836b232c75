// Access to the tutorial's current step and to the scripted battle's settings. Holds no state: each
// operation asks the scripts (their GuideDataModel_ functions).
#pragma once

#include <string>

#include "Classes/app/InstanceBasic.h"

class GuideData;

class GuideManage : public InstanceBasic {
public:
    static GuideManage* getInstance();

    // The current step, or none (no script host, a failed call, or not a step).
    GuideData* getNowGuideData();
    // The step awaiting completion, or none.
    GuideData* getNormalGuideData();
    // The scripted battle's role id; empty when the call fails.
    std::string getNowFightID();
    // 0 when the call fails.
    int getNowFightIDIndex(const std::string& id);
    int getNowFightColor();
    void deleteGame() {}

    // Gives the battle, its grid and the loader their view of the tutorial (the current step's
    // "uiNameIndex", the scripted colour and role, the step for the line-up). Called once at launch.
    static void installInGame();

private:
    GuideManage() = default;
    ~GuideManage() override;
    static GuideManage* s_instance;
};
