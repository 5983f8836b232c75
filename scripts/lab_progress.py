#!/usr/bin/env python3
"""The squad a player has when each level of the map opens, and the lab run over it.

The player starts with the hero table's "startSquad" at level 1 and has won every earlier level of
the map once. Each win gives its "exp" in full to every hero of the squad; a hero at level n needs
100 x n more to reach n + 1, up to its "maxLevel" (profile.giveExp in
Resources/luaScript/data/profile.lua keeps the same rule for the game). Each win also pays the
level's "money" and its monsters' gold; the player spends it all on training (profile.train: level n
to n + 1 for the hero table's training "moneyPerLevel" x n), the lowest hero of the squad first.
With --no-training the gold is kept, as a player who never trains.

    scripts/lab_progress.py --out DIR                 # DIR/squads/LEVEL.json, one squad file per level
    scripts/lab_progress.py --out DIR --run --seeds 1-100 [--lab build/default/tamberlune-lab] [--jobs N]

With --run each level is played by the lab with its own squad file (DIR/LEVEL/battles.jsonl and the
report with its plots), and the table of all levels is printed in the report's terms (Markdown).
A line replays with `tamberlune --battle LEVEL --auto --seed S --squad DIR/squads/LEVEL.json`.
"""
import argparse
import json
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def exp_to_next(level):
    return 100 * max(1, level)


def give_exp(level, exp, amount, top):
    exp += max(0, amount)
    while level < top and exp >= exp_to_next(level):
        exp -= exp_to_next(level)
        level += 1
    if level >= top:
        exp = 0
    return level, exp


def winnings(level):
    """The gold of a won level: its own and every monster's of its waves."""
    return int(level.get("money", 0)) + sum(int(m.get("money", 0)) for wave in level.get("waves", []) for m in wave)


def train(state, squad, heroes, money, per_level):
    """Spends the gold on levels, the lowest hero first (squad order among equals); the gold left."""
    if per_level <= 0:
        return money
    while True:
        open_ = [h for h in squad if state[h][0] < max(1, int(heroes[h].get("maxLevel", 30)))]
        if not open_:
            return money
        h = min(open_, key=lambda x: (state[x][0], squad.index(x)))
        price = per_level * state[h][0]
        if money < price:
            return money
        money -= price
        level, exp = state[h]
        state[h] = give_exp(level + 1, exp, 0, max(1, int(heroes[h].get("maxLevel", 30))))


def progress(tables, training=True):
    """[(level id, squad, {hero: level}, gold left)] for each level of the map, as it opens."""
    data = json.load(open(os.path.join(tables, "HeroDataModel.json")))
    heroes = {h["id"]: h for h in data["heroes"]}
    per_level = int(data.get("training", {}).get("moneyPerLevel", 0)) if training else 0
    squad = list(data["startSquad"])
    levels = [l for l in json.load(open(os.path.join(tables, "LevelDataModel.json")))["levels"] if not l.get("hidden")]
    state = {h: (1, 0) for h in squad}
    money = 0
    out = []
    for level in levels:
        out.append((str(level["id"]), squad, {h: state[h][0] for h in squad}, money))
        for h in squad:
            state[h] = give_exp(*state[h], int(level.get("exp", 0)), max(1, int(heroes[h].get("maxLevel", 30))))
        money = train(state, squad, heroes, money + winnings(level), per_level)
    return out


def wilson(won, n):
    if n == 0:
        return 0.0, 0.0
    z = 1.96
    p = won / n
    d = 1 + z * z / n
    c = (p + z * z / (2 * n)) / d
    h = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
    return max(0.0, c - h), min(1.0, c + h)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--tables", default=os.path.join(ROOT, "data", "tables"))
    ap.add_argument("--run", action="store_true", help="play each level in the lab with its squad")
    ap.add_argument("--seeds", default="1-100")
    ap.add_argument("--lab", default=os.path.join(ROOT, "build", "default", "tamberlune-lab"))
    ap.add_argument("--jobs", type=int, default=0)
    ap.add_argument("--no-training", action="store_true", help="the player keeps the gold")
    ap.add_argument("--player", default="auto", help="the lab's player: auto or greedy")
    ap.add_argument("--levels", default="", help="play only these levels (L1,L2,...); the squads are still those of the whole map")
    a = ap.parse_args()
    os.makedirs(os.path.join(a.out, "squads"), exist_ok=True)
    rows = []
    for level, squad, levels, money in progress(a.tables, not a.no_training):
        path = os.path.join(a.out, "squads", level + ".json")
        with open(path, "w") as f:
            json.dump({"squad": squad, "levels": levels}, f, indent=1, sort_keys=True)
        shown = ",".join(str(levels[h]) for h in squad)
        if a.levels and level not in a.levels.split(","):
            continue
        if not a.run:
            print(f"{level}: levels {shown}, {money} gold kept -> {path}")
            continue
        cmd = [a.lab, "--levels", level, "--seeds", a.seeds, "--squad", path, "--out", os.path.join(a.out, level)]
        if a.jobs > 0:
            cmd += ["--jobs", str(a.jobs)]
        if a.player != "auto":
            cmd += ["--player", a.player]
        done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        lines = [json.loads(l) for l in open(os.path.join(a.out, level, "battles.jsonl")) if l.strip()]
        if done.returncode not in (0, 1) or not lines:
            sys.exit(f"lab_progress: the lab failed on {level}: {done.stderr.strip()}")
        won = sum(1 for l in lines if l["result"] == "won")
        lo, hi = wilson(won, len(lines))
        rounds = sum(l.get("rounds", 0) for l in lines) / len(lines)
        rows.append(f"| {level} | {shown} | {len(lines)} | {won} | {100 * won / len(lines):.1f} % "
                    f"| {100 * lo:.1f}–{100 * hi:.1f} % | {rounds:.1f} |")
    if a.run:
        print("| level | hero levels (squad order) | battles | won | win rate | 95 % interval | rounds (mean) |")
        print("|---|---|---|---|---|---|---|")
        print("\n".join(rows))


if __name__ == "__main__":
    main()
