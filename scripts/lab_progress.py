#!/usr/bin/env python3
"""The squad a player has when each level of the map opens, and the lab run over it.

The player starts with the hero table's "startSquad" at level 1 and has won every earlier level of
the map once. Each win gives its "exp" in full to every hero of the squad; a hero at level n needs
100 x n more to reach n + 1, up to its "maxLevel" (profile.giveExp in
Resources/luaScript/data/profile.lua keeps the same rule for the game).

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


def progress(tables):
    """[(level id, squad, {hero: level})] for each level of the map, as it opens."""
    heroes = {h["id"]: h for h in json.load(open(os.path.join(tables, "HeroDataModel.json")))["heroes"]}
    data = json.load(open(os.path.join(tables, "HeroDataModel.json")))
    squad = list(data["startSquad"])
    levels = [l for l in json.load(open(os.path.join(tables, "LevelDataModel.json")))["levels"] if not l.get("hidden")]
    state = {h: (1, 0) for h in squad}
    out = []
    for level in levels:
        out.append((str(level["id"]), squad, {h: state[h][0] for h in squad}))
        for h in squad:
            state[h] = give_exp(*state[h], int(level.get("exp", 0)), max(1, int(heroes[h].get("maxLevel", 30))))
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
    a = ap.parse_args()
    os.makedirs(os.path.join(a.out, "squads"), exist_ok=True)
    rows = []
    for level, squad, levels in progress(a.tables):
        path = os.path.join(a.out, "squads", level + ".json")
        with open(path, "w") as f:
            json.dump({"squad": squad, "levels": levels}, f, indent=1, sort_keys=True)
        shown = ",".join(str(levels[h]) for h in squad)
        if not a.run:
            print(f"{level}: levels {shown} -> {path}")
            continue
        cmd = [a.lab, "--levels", level, "--seeds", a.seeds, "--squad", path, "--out", os.path.join(a.out, level)]
        if a.jobs > 0:
            cmd += ["--jobs", str(a.jobs)]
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
