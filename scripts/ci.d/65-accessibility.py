#!/usr/bin/python3
"""Reads the programs' accessibility tree over AT-SPI for 65-accessibility.sh.

  main TITLE...   the list has one item per task, each item's name begins
                  with a title, in this order; prints "x y" of row 2's centre
  selected ROW    row ROW (from 1) and no other has the selected state
  editor          every field of the task editor has its name
  rules           every field of "Colors & Alerts" has its name
  popup TITLE     the popup is an alert that says TITLE; its page text is plain

Each command waits up to --wait seconds for what it looks for, prints one
PASS or FAIL line per check and exits 1 when one fails.
"""

import argparse
import sys
import time

import pyatspi

FIELD_ROLES = {
    pyatspi.ROLE_TEXT,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_SPIN_BUTTON,
}
# Characters the editor keeps for itself and a reader must not get.
INTERNAL = {"\u2029", "\u2028", "\ufdd0", "\ufdd1", "\ufffc"}

failures = 0


def check(ok, what, detail=""):
    global failures
    print(("PASS " if ok else "FAIL ") + what)
    if not ok:
        failures += 1
        if detail:
            for line in str(detail).splitlines():
                print("    " + line)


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


def applications(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            yield app


def find(app_name, predicate, wait):
    """The first node of an application named app_name that predicate takes."""
    deadline = time.monotonic() + wait
    while True:
        for app in applications(app_name):
            for node in walk(app):
                try:
                    if predicate(node):
                        return node
                except Exception:
                    pass
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.3)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def task_list(wait):
    return find("Tolvane", lambda n: n.getRole() == pyatspi.ROLE_LIST and n.name == "Tasks", wait)


def cmd_main(args):
    rows = task_list(args.wait)
    check(rows is not None, "the main window has a list named Tasks")
    if rows is None:
        return
    items = children(rows)
    names = [item.name for item in items]
    check(all(item.getRole() == pyatspi.ROLE_LIST_ITEM for item in items), "its children are list items")
    check(len(items) == len(args.titles), f"one item per task ({len(items)})", "\n".join(names))
    for row, title in enumerate(args.titles, 1):
        name = names[row - 1] if row <= len(names) else ""
        check(name.startswith(title + ", "), f"row {row} is named after {title!r}", name)
    check(any("alert rule 1" in name for name in names), "a row says its alert rule", "\n".join(names))
    check(not any(item.getState().contains(pyatspi.STATE_SELECTED) for item in items),
          "no row is selected when the window opens")
    if len(items) >= 2:
        box = items[1].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        check(box.width > 0 and box.height > 0, "row 2 has a place on screen", box)
        print(f"AT {box.x + box.width // 2} {box.y + box.height // 2}")


def cmd_selected(args):
    rows = task_list(args.wait)
    check(rows is not None, "the list is there")
    if rows is None:
        return
    deadline = time.monotonic() + args.wait
    while True:
        selected = [row for row, item in enumerate(children(rows), 1)
                    if item.getState().contains(pyatspi.STATE_SELECTED)]
        if selected == [args.row] or time.monotonic() >= deadline:
            break
        time.sleep(0.3)
    check(selected == [args.row], f"row {args.row} alone has the selected state", selected)


def dialog_fields(title, wait):
    dialog = find("Tolvane", lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == title, wait)
    check(dialog is not None, f"the dialog {title!r} is in the tree")
    if dialog is None:
        return None, []
    fields = [n for n in walk(dialog) if n.getRole() in FIELD_ROLES]
    return dialog, fields


def check_names(fields, expected):
    named = {}
    for field in fields:
        # On Linux a drop-down list is named by its chosen item; its
        # description says which field it is.
        label = field.name or field.description
        check(bool(label), f"a {field.getRoleName()} field has a name", field)
        named.setdefault(field.name, field)
        if field.description:
            named.setdefault(field.description, field)
    for name in expected:
        check(name in named, f"a field is named {name!r}", sorted(named))


def cmd_editor(args):
    _, fields = dialog_fields("New / Edit task", args.wait)
    check(len(fields) >= 9, f"the task editor shows its nine fields ({len(fields)})")
    check_names(fields, ["Title", "For", "Due day", "Due month", "Due year",
                         "Time hour", "Time minute", "Time second", "Description"])


def cmd_rules(args):
    dialog, fields = dialog_fields("Colors & Alerts", args.wait)
    check_names(fields, ["If project is due in, days or less", "Rule number", "Popup at Startup?"])
    if dialog is not None:
        swatches = [n for n in walk(dialog) if n.name.startswith("Color: #")]
        check(len(swatches) == 1, "the swatch is named by its colour", [n.name for n in swatches])


def cmd_popup(args):
    alert = find("dawnpost", lambda n: n.getRole() == pyatspi.ROLE_ALERT, args.wait)
    check(alert is not None, "the popup is an alert")
    if alert is None:
        return
    check(alert.name == "Tolvane Alert!", "the alert keeps its caption as its name", alert.name)
    said = alert.description
    check(args.title in said, "the alert's description lists the task", said)
    check(not INTERNAL & set(said), "the alert's description is plain text", repr(said))
    pages = [n for n in walk(alert) if n.getRole() == pyatspi.ROLE_DOCUMENT_FRAME]
    check(len(pages) == 1, "the page is a document in the alert")
    if pages:
        text = pages[0].queryText()
        page = text.getText(0, text.characterCount)
        check(args.title in page, "the page text lists the task", page)
        check(not INTERNAL & set(page), "the page text is plain", repr(page))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wait", type=float, default=15)
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("main").add_argument("titles", nargs="+")
    sub.add_parser("selected").add_argument("row", type=int)
    sub.add_parser("editor")
    sub.add_parser("rules")
    sub.add_parser("popup").add_argument("title")
    args = parser.parse_args()
    {"main": cmd_main, "selected": cmd_selected, "editor": cmd_editor, "rules": cmd_rules,
     "popup": cmd_popup}[args.command](args)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
