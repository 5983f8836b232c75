#include "Classes/battle/FightRunner.h"

#include <algorithm>
#include <cstdio>

#include "Classes/battle/FightLayer.h"
#include "Classes/battle/FightManage.h"
#include "Classes/battle/FightRecord.h"
#include "Classes/battle/Fight_creatBead.h"
#include "Classes/combat/Bead.h"
#include "Classes/combat/TurnProgress.h"
#include "Classes/guide/UI_Guide.h"
#include "engine/core/Log.h"
#include "Classes/models/PlayerControl.h"
#include "Classes/script/EventData.h"
#include "Classes/script/LuaManage.h"
#include "engine/core/Object.h"
#include "engine/loop/Loop.h"

namespace {

// Listens for the end of the battle and keeps the last numbers seen while the battle was there.
class EndWatch : public lune::Object {
public:
    bool backMain = false;
    FightRunner::Summary seen;
    void onBackMain(lune::Object*) {
        backMain = true;
        capture();
    }
    // With no open record the earlier numbers stay, so the last ones seen survive the record's
    // end.
    void capture() {
        if (FightRecord* r = FightRecord::current()) {
            seen.rounds = r->round();
            // Past the last wave means every wave was cleared.
            seen.waves = std::min(r->wave(), std::max(1, Fight_creatBead::getMaxWave()));
            seen.dealt = r->damageDealt();
            seen.taken = r->damageTaken();
        }
    }
};

// Any state other than won or lost gives "unfinished", which also covers stalled battles and
// failed starts.
const char* resultOf(int state) {
    if (state == FightManage::kStateWon) return "won";
    if (state == FightManage::kStateLost) return "lost";
    return "unfinished";
}

// A timed level not yet cleared is played by hand whatever the player chose: automatic play then
// plays it as a hand player does, drawing the automatic chain a while after the turn's timer starts
// (inside the "great" window).
constexpr int kHandThinkMs = 2000;

void playTimedTurn() {
    FightLayer* layer = FightLayer::getInstance(false);
    // The timer runs only on the player's own turn, and stands still while a skill or a tip is shown.
    if (!layer || !layer->isTimedMode() || !layer->isTimerRunning()) return;
    FightManage* fm = FightManage::getInstance();
    if (fm->getFightState() != FightManage::kStateInPlay || fm->getOperateType() != FightManage::kOperateByHand) return;
    if (layer->getScoreTime() >= kHandThinkMs) layer->autoAttack();
}

}  // namespace

FightRunner::Status FightRunner::run(const Options& o, Summary& summary, std::string& reason) {
    lune::Loop& loop = lune::Loop::instance();
    FightManage* fm = FightManage::getInstance();
    fm->setIntValueDic("recordOperateType", o.autoPlay ? FightManage::kOperateAuto : FightManage::kOperateByHand, true);
    if (o.speed > 0) {
        fm->setIntValueDic("pveSpeed", o.speed, true);
        fm->setIntValueDic("pvpSpeed", o.speed, true);
    }
    FightRecord::setNextPath(o.logPath);

    lune::Ref<EndWatch> watch(lune::autoreleased(new EndWatch()));
    EventData::addEventListener(watch.get(), &EndWatch::onBackMain, "back_main");
    const double start = loop.elapsed();
    auto finish = [&](Status status) {
        EventData::removeAllEventListener(watch.get());
        FightRecord::setNextPath("");
        summary = watch->seen;
        summary.result = resultOf(fm->getFightState());
        summary.score = fm->getTotalScore();
        summary.stars = fm->getIntValueDic("pingfen");
        summary.gameSeconds = loop.elapsed() - start;
        return status;
    };

    // The player the battle is for, as the login makes it; the scripts fill it.
    if (!PlayerControl::getInstance()->getPlayer()) PlayerControl::getInstance()->setPlayerInfo();
    LuaManage* host = LuaManage::sharedHD(true);
    if (!host->callScriptFor<bool>("Runner_startBattle", o.level).value_or(false)) {
        // Scripts that can tell a level they do not have say so ("Runner_hasLevel" is optional).
        if (host->hasLuaFunction("Runner_hasLevel") &&
            !host->callScriptFor<bool>("Runner_hasLevel", o.level).value_or(true)) {
            reason = "no level " + o.level;
            const Status s = finish(kError);
            summary.levelKnown = false;
            return s;
        }
        reason = "the scripts cannot start battle " + o.level;
        return finish(kError);
    }

    double lastProgress = loop.elapsed();
    const float dt = static_cast<float>(o.frameSeconds);
    while (!watch->backMain) {
        // Automatic play follows the tutorial's guide where one is shown.
        if (o.autoPlay) {
            UI_Guide::autoTouch();
            playTimedTurn();
        }
        if (o.stepFrame) o.stepFrame(dt);
        else loop.step(dt);
        ++watch->seen.frames;
        if (FightRecord* r = FightRecord::current()) {
            watch->capture();
            lastProgress = std::max(lastProgress, loop.elapsed() - r->idleSeconds(loop.elapsed()));
        }
        if (loop.elapsed() - lastProgress > o.stallSeconds) {
            char text[160];
            std::snprintf(text, sizeof text, "battle %s made no progress for %.0f s of game time", o.level.c_str(), o.stallSeconds);
            reason = text;
            // What the battle was still waiting for.
            lune::log("stalled battle: fight state %d, %s", fm->getFightState(), TurnProgress::pending().c_str());
            const long long frames = watch->seen.frames;
            const Status s = finish(kStalled);
            summary.frames = frames;
            return s;
        }
        if (loop.isEnding()) {
            reason = "the program was asked to end during battle " + o.level;
            return finish(kError);
        }
    }
    const long long frames = watch->seen.frames;
    const Status s = finish(kEnded);
    summary.frames = frames;
    return s;
}

std::string FightRunner::summaryLine(const std::string& level, const Summary& s) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "battle %s %s: rounds %d, waves %d, damage dealt %lld, taken %lld, score %d, stars %d, game time %.1f s",
                  level.c_str(), s.result.c_str(), s.rounds, s.waves, s.dealt, s.taken, s.score, s.stars, s.gameSeconds);
    return text;
}
