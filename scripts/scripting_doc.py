#!/usr/bin/env python3
"""Writes the script surface of docs/scripting.md from tests/data/script_surface.json.

The page's prose is written by hand; the part between the two markers below is this script's
output, so the list script authors read and the list the tests walk are one list.

    scripts/scripting_doc.py          rewrite docs/scripting.md
    scripts/scripting_doc.py --check  exit 1 (and say so) when the page differs from the file
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA = ROOT / "tests" / "data" / "script_surface.json"
PAGE = ROOT / "docs" / "scripting.md"
BEGIN = "<!-- script surface: written by scripts/scripting_doc.py from tests/data/script_surface.json -->"
END = "<!-- end of the script surface -->"


def code(text):
    """A text as inline code, its line breaks and tabs shown as escapes."""
    shown = text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t").replace("|", "\\|")
    return "`" + shown + "`" if "`" not in shown else "``" + shown + "``"


def prose(text):
    """Plain text inside a table cell."""
    return text.replace("<", "&lt;").replace("|", "\\|")


def shown_result(result):
    return result.replace("|nil", " or nil")


def argument(arg):
    name, _, kind = arg.rpartition(":")
    optional = kind.endswith("?")
    kind = kind.rstrip("?")
    shown = (name + ": " if name else "") + kind
    return "[" + shown + "]" if optional else shown


def method_argument(arg):
    kind, eq, default = arg.partition("=")
    return kind + (" = " + default if eq else "")


def function_rows(functions):
    groups = {}
    for f in functions:
        groups.setdefault(f["group"], []).append(f)
    out = []
    for group, members in groups.items():
        out.append("### " + group + "\n")
        out.append("| function | arguments | result | what it does | logged for a wrong call |")
        out.append("|---|---|---|---|---|")
        for f in members:
            args = ", ".join(argument(a) for a in f["args"]) or "none"
            logs = []
            for bad in f.get("bad", []):
                line = bad.get("log")
                text = code(line) if line else "nothing"
                if text not in logs:
                    logs.append(text)
            out.append("| {} | {} | {} | {} | {} |".format(
                code(f["name"]), args, shown_result(f["result"]), prose(f["does"]), "; ".join(logs) or "—"))
        out.append("")
    return out


def type_sections(types):
    out = []
    for t in types:
        if t.get("own"):
            continue
        out.append("### `{}` (base `{}`)\n".format(t["name"], t["base"]))
        calls, unbound = [], []
        for m in t["methods"]:
            if "unbound" in m:
                unbound.append("- `{}` is not bound: {}.".format(m["name"], m["unbound"]))
                continue
            args = ", ".join(method_argument(a) for a in m["args"])
            if "counts" in m:
                args = "[" + args + "] (none, the first three or all four)"
            sep = ":"
            owner = t["name"] if m["kind"] in ("class", "new") else "obj"
            result = " → " + shown_result(m["result"]) if "result" in m else ""
            calls.append("`{}{}{}({})`{}".format(owner, sep, m["name"], args, result))
        out.append(", ".join(calls) + ".\n")
        out.extend(unbound)
        if unbound:
            out.append("")
    return out


def surface(data):
    own_functions = [f for f in data["functions"] if f.get("own")]
    part_functions = [f for f in data["functions"] if not f.get("own")]
    lines = [BEGIN, "", "## Native functions", ""]
    lines.append("Global functions the game registers before any script runs. Arguments in brackets may be "
                 "left out. A one-argument function reads the last argument it is given.")
    lines.append("")
    lines += function_rows(part_functions)
    lines += ["## The project's own functions", "",
              "Functions this game adds for its own scripts (sounds, saved settings, the battle runner).", ""]
    for row in function_rows(own_functions)[1:]:
        lines.append(row)
    lines += ["## Script types", "",
              "`obj:method(...)` is called on an object, `Type:fn(...)` on the type. Arguments with `= value` "
              "may be left out and then take that value. A result is shown where it is a type of its own; "
              "every other result is the plain kind of the operation.", ""]
    lines += type_sections(data["types"])
    lines += ["## The project's own script types", "",
              "The engine's types the game's scripts also see, with the methods this game binds:", ""]
    for t in data["types"]:
        if t.get("own"):
            methods = ", ".join("`" + m + "`" for m in t["methods"]) or "no methods of its own"
            lines.append("- `{}` (base `{}`): {}.".format(t["name"], t["base"], methods))
    lines += ["", "## Script functions the native code calls", "",
              "Global functions the scripts define and the native code calls, with the format of each call "
              "(above: letters before `%:` are the arguments, after it the results):", ""]
    groups = {}
    for f in data.get("scriptFunctions", []):
        groups.setdefault(f["group"], []).append(f)
    for group, members in groups.items():
        calls = ", ".join("`{}` {}".format(f["name"], " or ".join("`" + x + "`" for x in f["formats"])) for f in members)
        lines.append("- {}: {}.".format(group.lower() if group != "Start-up and login" else "start-up and login", calls))
    lines += ["", END]
    return "\n".join(lines) + "\n"


def render(page, data):
    head, sep, rest = page.partition(BEGIN)
    if not sep:
        return page.rstrip("\n") + "\n\n" + surface(data)
    _, sep, tail = rest.partition(END)
    tail = tail[1:] if tail.startswith("\n") else tail
    return head + surface(data) + tail


def main():
    data = json.loads(DATA.read_text(encoding="utf-8"))
    page = PAGE.read_text(encoding="utf-8")
    wanted = render(page, data)
    if "--check" in sys.argv[1:]:
        if wanted != page:
            print("docs/scripting.md differs from tests/data/script_surface.json; run scripts/scripting_doc.py")
            return 1
        return 0
    PAGE.write_text(wanted, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
