#!/usr/bin/python3
"""Reads the open window over AT-SPI for 67-window-sync.sh.

  said NAME TEXT  an object named NAME (the sync dialog's "Connection") says
                  TEXT in its text
  rows TITLE...   the list "Tasks" has a row named after each TITLE
  state TEXT      the window's sync state line says TEXT
  place FILE      the list "Tasks" is where FILE says, once the state line
                  says TEXT (--text); with no FILE yet, notes its place there

Each command waits up to --wait seconds for what it looks for, prints one
PASS or FAIL line and exits 1 when it fails.
"""

import argparse
import sys
import time

import pyatspi

STATE_LINE = "The state of the sync with the server"


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:  # a node that went away while we read it
        return
    for child in children:
        yield from walk(child, depth + 1)


def nodes():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Tolvane":
            yield from walk(app)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except Exception:
        return ""


def until(look, wait):
    """What look() gives once it is true, or its last answer after wait seconds."""
    deadline = time.monotonic() + wait
    while True:
        try:
            ok, seen = look()
        except Exception as error:  # the tree changed while it was read
            ok, seen = False, error
        if ok or time.monotonic() >= deadline:
            return ok, seen
        time.sleep(0.3)


def report(ok, what, seen):
    print(("PASS " if ok else "FAIL ") + what)
    if not ok:
        for line in str(seen).splitlines():
            print("    " + line)
    sys.exit(0 if ok else 1)


def cmd_said(args):
    def look():
        said = [text_of(n) or n.description for n in nodes() if n.name == args.name]
        return any(args.text in s for s in said), said

    ok, seen = until(look, args.wait)
    if not ok:
        # What the fields hold, to see where the keys went.
        seen = [f"{n.getRoleName()} {n.name!r}: {text_of(n)!r}" for n in nodes()
                if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_LABEL,
                                   pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX)]
    report(ok, f"{args.name!r} says {args.text!r}", "\n".join(seen))


def cmd_rows(args):
    def look():
        lists = [n for n in nodes() if n.getRole() == pyatspi.ROLE_LIST and n.name == "Tasks"]
        names = [lst.getChildAtIndex(i).name for lst in lists for i in range(lst.childCount)]
        return all(any(name.startswith(title + ", ") for name in names) for title in args.titles), names

    ok, seen = until(look, args.wait)
    report(ok, "the list shows " + ", ".join(repr(t) for t in args.titles), "\n".join(map(str, seen)))


def cmd_state(args):
    def look():
        lines = [n.name or text_of(n) for n in nodes() if n.description == STATE_LINE]
        return any(args.text in line for line in lines), lines

    ok, seen = until(look, args.wait)
    report(ok, f"the state line says {args.text!r}", seen)


def cmd_place(args):
    def look():
        lines = [n.name or text_of(n) for n in nodes() if n.description == STATE_LINE]
        lists = [n for n in nodes() if n.getRole() == pyatspi.ROLE_LIST and n.name == "Tasks"]
        if not lists or not any(args.text in line for line in lines):
            return False, lines
        box = lists[0].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return True, f"{box.x} {box.y} {box.width} {box.height}"

    ok, seen = until(look, args.wait)
    if not ok:
        report(False, f"the state line says {args.text!r} beside the list", seen)
    try:
        with open(args.file, encoding="utf-8") as noted:
            before = noted.read()
    except FileNotFoundError:
        with open(args.file, "w", encoding="utf-8") as noted:
            noted.write(seen)
        report(True, f"the list is at {seen} while the state line says {args.text!r}", "")
    report(before == seen, f"the list keeps its place ({before}) while the state line says {args.text!r}",
           f"it is at {seen}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wait", type=float, default=15)
    sub = parser.add_subparsers(dest="command", required=True)
    said = sub.add_parser("said")
    said.add_argument("name")
    said.add_argument("text")
    sub.add_parser("rows").add_argument("titles", nargs="+")
    sub.add_parser("state").add_argument("text")
    place = sub.add_parser("place")
    place.add_argument("file")
    place.add_argument("--text", required=True)
    args = parser.parse_args()
    {"said": cmd_said, "rows": cmd_rows, "state": cmd_state, "place": cmd_place}[args.command](args)


if __name__ == "__main__":
    main()
