#include "Classes/combat/HitPipeline.h"

#include <algorithm>

#include "Classes/battle/BattleRules.h"
#include "Classes/models/TransformType.h"

namespace {

int toInt(double v) { return TransformType::DoubleToInt(v); }

// A loss that a step scales stays a loss of at least 1.
int keepLoss(bool wasLoss, int change) { return wasLoss && change >= 0 ? -1 : change; }

// The trigger of reflect and absorb: a colour (type 1) or a job of the attacker.
bool triggers(int target, int type, const HitAttacker& a) {
    if (target <= 0) return false;
    return target == (type == 1 ? a.colour : a.job);
}

}  // namespace

int HitPipeline::normalHitChange(int attack, float attackRate, float scoreRate, float takenPercent25, int takenValue25) {
    // With attack 200, rates 1.5 and 1, percent 50 and flat 10, base is -300 and the result is
    // -150 - 10 = -160.
    const int base = toInt(-static_cast<double>(attack) * attackRate * scoreRate);
    const int change = toInt(static_cast<double>(base) * takenPercent25 / 100.0 - takenValue25);
    return change >= 0 ? -1 : change;
}

int HitPipeline::skillHitChange(int attack, float percent14, int value14, float rates, float takenPercentQ, int takenValueQ) {
    int change = toInt((static_cast<double>(attack) * percent14 / 100.0 + value14) * rates);
    if (change > 0) change = -1;
    // The cap at -1 comes before this step, so unlike a normal hit the result may still end at 0
    // or above.
    return toInt(static_cast<double>(change) * takenPercentQ / 100.0 - takenValueQ);
}

int HitPipeline::skillHitKind(int p9, int p5, int p8, float r) {
    // The first positive setting decides alone: failing its test gives 0 and never tries the next.
    // p9 wins below its value, p5 and p8 above theirs, so p5 = 80 gives kind 1 only for r over 80.
    if (p9 > 0) return r < static_cast<float>(p9) ? 3 : 0;
    if (p5 > 0) return r > static_cast<float>(p5) ? 1 : 0;
    if (p8 > 0) return r > static_cast<float>(p8) ? 2 : 0;
    return -1;
}

int HitPipeline::buffTickChange(int maxHealth, float percent14, int value14) {
    return toInt(static_cast<double>(maxHealth) * percent14 / 100.0 + value14);
}

HitOutcome HitPipeline::apply(int change, int kind, const HitAttacker& attacker, const HitTarget& target, const BattleRules& rules) {
    HitOutcome out;
    const bool dodged = kind == BattleRules::kHitDodged;
    int c = change;
    if (c < 0) {
        const int k = toInt(static_cast<double>(target.takenPercent) - 100.0);
        c = keepLoss(true, toInt(static_cast<double>(c) * (100.0 - k) / 100.0 + target.takenValue));
    }
    out.afterTaken = c;

    if (target.monster && attacker.present) {
        if (target.shieldUp) c = keepLoss(c < 0, toInt(static_cast<double>(c) * target.shieldRate / 100.0));
        out.afterShield = c;

        if (target.weakPointJob > 0 && target.weakPointJob == attacker.job) {
            // A dodged hit never touched the monster: it reveals nothing.
            if (!dodged && target.weakPointShowState == 0 && !target.weakPointRevealed) out.revealWeakPoint = true;
            c = keepLoss(c < 0, toInt(static_cast<double>(c) * target.weakPointRate / 100.0));
        }
        out.afterWeakPoint = c;

        // Neither reflect nor absorb answers a hit that was dodged.
        if (!dodged && c < 0 && triggers(target.reflectTarget, target.reflectType, attacker)) {
            const int part = toInt(static_cast<double>(c) * target.reflectRate / 100.0);
            const int r = toInt((200.0 - attacker.reflectBase) / 100.0 * part);
            out.reflected = std::min(r, 0);
        }
        if (!dodged && triggers(target.absorbTarget, target.absorbType, attacker)) {
            const int part = toInt(-static_cast<double>(c) * target.absorbRate / 100.0);
            const int h = toInt((200.0 - attacker.absorbBase) / 100.0 * part);
            out.absorbed = std::max(h, 0);
            out.absorbRan = true;
            c = toInt((attacker.absorbBase - 100.0) / 100.0 * c);
        }
    } else {
        out.afterShield = c;
        out.afterWeakPoint = c;
    }
    out.afterAbsorb = c;

    out.hurt = rules.getEndHurt(c, kind);

    if (attacker.present && out.hurt < 0) {
        const int pct = toInt(attacker.lifeStealPercent);
        const int flat = attacker.lifeStealValue;
        if (pct > 100 || flat > 0) {
            // Only the percent above 100 steals; a lowered percent never drains the attacker.
            const double steal = static_cast<double>(std::max(pct - 100, 0)) * -static_cast<double>(out.hurt) / 100.0 + flat;
            out.lifeSteal = std::max(toInt(steal), 0);
        }
    }
    if (target.monster) {
        const int healed = out.absorbRan ? healthAfter(target.health, target.maxHealth, out.absorbed) : target.health;
        out.healthAfter = healthAfter(healed, target.maxHealth, out.hurt);
        out.killed = !target.dead && out.healthAfter <= 0;
    }
    return out;
}

int HitPipeline::healthAfter(int health, int maxHealth, int change) {
    int v = TransformType::SaturateToInt(static_cast<long long>(health) + change);
    if (v < 0) v = 0;
    if (v > maxHealth) v = maxHealth;
    return v;
}

int HitPipeline::scoreFor(int chainLength, int hurt, const BattleRules& rules) {
    if (hurt >= 0) return 0;
    return rules.getAttackScore(chainLength, TransformType::SaturateToInt(-static_cast<long long>(hurt)));
}
