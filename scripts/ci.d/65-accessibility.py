#!/usr/bin/python3
"""Reads the programs' accessibility tree over AT-SPI for 65-accessibility.sh.

  main TITLE...   the list has one item per task, each item's name begins
                  with a title, in this order; prints "x y" of row 2's centre
  selected ROW    row ROW (from 1) and no other has the selected state, and
                  the list's table (Qt's bridge hands the selection on as a
                  table's selected rows) says the same
  choose ROW      selects row ROW through the table, as a reader can
  listen LOG      writes every focus event (name, role, description) to LOG
                  until the file LOG.stop appears
  session LOG STEP=TITLE...
                  in LOG, every focused object has a name and a role, no
                  panel is focused, and the last focus before each STEP
                  mark is the row TITLE (or the list, for TITLE "Tasks")
  current TITLE   the row named after TITLE is focused and not selected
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
    headers = [n for n in walk(rows.parent) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    check(len(headers) == 3, "the list has its three header buttons", [h.name for h in headers])
    for header in headers:
        check(header.description == "sorted by Due, ascending",
              f"the header button {header.name!r} says the order", header.description)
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
    try:
        table = rows.queryTable()
    except NotImplementedError:
        check(False, "the list hands its selection on as a table")
        return
    check(list(table.getSelectedRows()) == [args.row - 1], "the table's selected rows are that row",
          list(table.getSelectedRows()))
    check(table.isRowSelected(args.row - 1) and table.nSelectedRows == 1,
          "the table says that row alone is selected")


def cmd_choose(args):
    rows = task_list(args.wait)
    check(rows is not None, "the list is there")
    if rows is None:
        return
    table = rows.queryTable()
    check(table.addRowSelection(args.row - 1), f"row {args.row} can be selected through the table")
    deadline = time.monotonic() + args.wait
    while True:
        item = rows.getChildAtIndex(args.row - 1)
        if item.getState().contains(pyatspi.STATE_SELECTED) or time.monotonic() >= deadline:
            break
        time.sleep(0.3)
    check(item.getState().contains(pyatspi.STATE_SELECTED), f"row {args.row} is then selected")
    check(list(table.getSelectedRows()) == [args.row - 1], "and it alone", list(table.getSelectedRows()))


def describe(node):
    """name, role and description of a node, or None once it is gone."""
    try:
        return node.name, node.getRoleName(), node.description
    except Exception:
        return None


def cmd_listen(args):
    import os

    from gi.repository import GLib

    log = open(args.log, "a", buffering=1)

    def on_focus(event):
        if event.type.startswith("object:state-changed") and not event.detail1:
            return
        if event.host_application is None or event.host_application.name != "Tolvane":
            return
        said = describe(event.source)
        if said is None:
            log.write("FOCUS\t<gone>\t\t\n")
        else:
            log.write("FOCUS\t%s\t%s\t%s\n" % said)

    def stop_when_told():
        if os.path.exists(args.log + ".stop"):
            pyatspi.Registry.stop()
            return False
        return True

    pyatspi.Registry.registerEventListener(on_focus, "focus:", "object:state-changed:focused")
    GLib.timeout_add(200, stop_when_told)
    print("READY", flush=True)
    pyatspi.Registry.start()


def cmd_session(args):
    lines = open(args.log).read().splitlines()
    focused = []
    steps = {}
    for line in lines:
        fields = line.split("\t")
        if fields[0] == "FOCUS" and len(fields) >= 4:
            focused.append(fields[1:4])
        elif fields[0] == "MARK" and len(fields) >= 2:
            steps[fields[1]] = focused[-1] if focused else None
    check(len(focused) > 0, f"the session's focus events were heard ({len(focused)})")
    for name, role, description in sorted(set(map(tuple, focused))):
        check(bool(name) and name != "<gone>" and role not in ("", "unknown", "invalid"),
              f"a focused {role or 'object'} has a name and a role", f"{name!r} {role!r} {description!r}")
    # A return to the list is said once, as the row (or the list), never
    # first as the panel that holds it.
    panels = [f for f in focused if f[1] == "panel"]
    check(not panels, "the list's panel is never announced before its row", panels[:3])
    for want in args.steps:
        step, _, title = want.partition("=")
        last = steps.get(step)
        if title == "Tasks":
            ok = last is not None and last[0] == "Tasks" and last[1] == "list"
        else:
            ok = last is not None and last[0].startswith(title + ", ") and last[1] == "list item"
        check(ok, f"after {step} the focus is on {title!r}", last)


def cmd_current(args):
    rows = task_list(args.wait)
    check(rows is not None, "the list is there")
    if rows is None:
        return
    items = [item for item in children(rows) if item.name.startswith(args.title + ", ")]
    check(len(items) == 1, f"one row is named after {args.title!r}")
    if items:
        state = items[0].getState()
        check(state.contains(pyatspi.STATE_FOCUSED), "that row is the current one: it has the focus")
        check(not state.contains(pyatspi.STATE_SELECTED), "it is current without being selected")
        check(rows.queryTable().nSelectedRows == 0, "the table has no selected row")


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
    months = [f for f in fields if f.getRole() == pyatspi.ROLE_COMBO_BOX]
    labels = [target.name for month in months for relation in month.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    check("Due month" in labels, "the month box is labelled by its label", labels)


def cmd_rules(args):
    dialog, fields = dialog_fields("Colors & Alerts", args.wait)
    check_names(fields, ["If project is due in, days or less", "Rule number", "Popup at Startup?"])
    if dialog is not None:
        swatches = [n for n in walk(dialog) if n.name.startswith("Color: #")]
        check(len(swatches) == 1, "the swatch is named by its colour", [n.name for n in swatches])
        check(all(n.getRole() == pyatspi.ROLE_IMAGE for n in swatches), "the swatch is a picture",
              [n.getRoleName() for n in swatches])
        buttons = [n.name for n in walk(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        for name in ("Previous rule", "Next rule"):
            check(name in buttons, f"a button is named {name!r}", buttons)
        groups = [n.name for n in walk(dialog) if n.name.startswith("Rule #")]
        check(groups == ["Rule #"], "the rule group is named without blanks", groups)
        frames = [n.name for n in walk(dialog) if n.getRole() == pyatspi.ROLE_FRAME]
        check(not frames, "no part of the dialog poses as a window frame", frames)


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
    sub.add_parser("choose").add_argument("row", type=int)
    sub.add_parser("listen").add_argument("log")
    session = sub.add_parser("session")
    session.add_argument("log")
    session.add_argument("steps", nargs="*")
    sub.add_parser("current").add_argument("title")
    sub.add_parser("editor")
    sub.add_parser("rules")
    sub.add_parser("popup").add_argument("title")
    args = parser.parse_args()
    {"main": cmd_main, "selected": cmd_selected, "choose": cmd_choose, "listen": cmd_listen,
     "session": cmd_session, "current": cmd_current, "editor": cmd_editor, "rules": cmd_rules,
     "popup": cmd_popup}[args.command](args)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
