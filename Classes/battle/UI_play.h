// The battle's heads-up display: health bars and role heads, wave counter, score bar, combo and
// damage counters, the chain's attack total, the clock of timed levels, the next beads, the boxes
// and money dropped, and the speed, automatic-play and menu buttons. It reads the battle manager,
// the battle layer and the sides, refreshes on events, and starts the battle's opening.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>

#include "engine/scene/Layer.h"

namespace lune {
class UIButton;
class UILayer;
class UIWidget;
}  // namespace lune
class MyNode;

class UI_play : public lune::Layer {
public:
    static constexpr const char* kLayoutFile = "ui/battel/ui_play_1.ExportJson";
    static constexpr int kTagBeginNode = 6001;
    static constexpr int kTagBarClip = 99998;
    static constexpr int kTagWarning = 99999;
    static constexpr int kTagBurst = 99997;
    static constexpr int kTagComboFade = 2001;
    static constexpr float kOpeningDelay = 0.25f;
    // Role-head slots "role_head_1" .. "role_head_9": slots 1 to 4 and 6 to 9 hold squad members
    // 1 to 8, slot 5 the assisting friend (squad key 13).
    static constexpr int kHeadSlots = 9;
    static int squadKeyOfSlot(int slot);

    static UI_play* getInstance(bool create = false);
    // Makes the battle layer put the HUD into "FightUI_layer" (and the chain's lines onto its line
    // sub-layer) whenever a battle goes on screen.
    static void installInBattle();
    ~UI_play() override;

    // The clock of timed levels (the battle layer calls these).
    void showTimeShow();
    void hideTimeShow();
    void updataTimeShow();
    void creatBeginEff();
    // Follows the battle layer's clock each frame: shows it when a timed turn starts, keeps it
    // current, hides it when the turn's clock stops.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    // Event handlers.
    void updataHealth(lune::Object* sender);
    void updataWave(lune::Object* sender);
    void updataFightScore(lune::Object* sender);
    void updataTotalHurt(lune::Object* sender);
    void updataHits(lune::Object* sender);
    void hideHits(lune::Object* sender);
    void passShow(lune::Object* sender);
    void updataNextBeadInfo(lune::Object* sender);
    void onShakeBehit(lune::Object* sender);
    void backMain(lune::Object* sender);

    // Where the health bar (0), the box counter (1) and the money counter (2) stand on the screen;
    // false when the layout has no such widget (or it is hidden).
    bool hudPoint(int place, lune::Point& out) const;
    // Boxes and money dropped (the battle layer calls it as loot lands).
    void refreshDrops();
    // Button handlers (touch ended).
    void speedPressed();
    void autoPressed();
    void menuPressed();

    // A widget of the layout by name; null when the layout has none.
    lune::UIWidget* widget(const std::string& name) const;
    // The shown text of a label, bitmap label or button title; empty for anything else.
    static std::string textOf(lune::UIWidget* w);
    bool isAutoAllowed() const { return autoAllowed; }
    lune::Node* nextBeadLayer() const { return nextLayer; }
    // Health-bar animators: camp 1 against the computer, camp 1 and 2 in player-versus-player.
    MyNode* healthAnimator(int camp) const;
    // The score bar's fill for score s: two stars (t2) at the middle, three (t3) at the end.
    static float scoreBarPercent(int s, int t2, int t3);

private:
    UI_play();
    bool initMe();
    void bind(const std::string& name);
    void refreshAll();
    void refreshSpeedTitle();
    void refreshAutoTitle();
    void setupAutoButton();
    void makeRoleHeads(int camp, lune::UIWidget* band);
    void updataHealthBar(int camp);
    void runNextBeads();
    bool isPvp() const;
    std::string text(const std::string& key) const;
    void showWarning(const std::string& feature);
    void playClick();

    lune::UILayer* uiLayer = nullptr;
    lune::UIWidget* root = nullptr;
    std::map<std::string, lune::UIWidget*> widgets;
    int goodTimeMs = 0;
    bool autoAllowed = false;
    bool refreshingAll = false;
    bool openingDone = false;
    bool clockShown = false;
    lune::Node* nextLayer = nullptr;
    std::deque<std::pair<int, int>> pendingNext;
    bool nextBusy = false;
    MyNode* animators[3] = {};
    float lastRatio[3] = {-1, -1, -1};

    static UI_play* s_instance;
};
