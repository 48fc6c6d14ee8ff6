#!/usr/bin/env python3
"""Prints a program's accessible tree as a screen reader reads it (AT-SPI).

Usage (Debian: apt-get install at-spi2-core python3-pyatspi), with the
program started under the same session bus and
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1:

    dbus-run-session -- sh -c '
        /usr/libexec/at-spi-bus-launcher --launch-immediately &
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 build/src/app/fragtally LOG... &
        sleep 3; tools/read-accessible-tree.py fragtally'

    tools/read-accessible-tree.py [APP] [--window TITLE] [--rows N] [--all]

Each line is one object: its role, its name in quotes, its description
after "--", its text or value after "=", and for tables the column headers
and the first N rows of cells (default 3). Objects that are not showing
are left out unless --all is given. Objects that a screen reader would
announce with no name (buttons, boxes, cells, headings) are marked
"NO NAME"; the exit status is 1 when there is any.
"""

import argparse
import sys

import pyatspi

# Roles a screen reader announces by name: an empty name is a fault.
NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_COLUMN_HEADER,
    pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM,
}
TABLE_ROLES = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE}

faults = []


def text_of(obj):
    try:
        t = obj.queryText()
        return t.getText(0, min(t.characterCount, 80))
    except NotImplementedError:
        return None


def value_of(obj):
    try:
        return obj.queryValue().currentValue
    except NotImplementedError:
        return None


def describe(obj):
    role = obj.getRoleName()
    line = f"{role} '{obj.name}'"
    if obj.description:
        line += f" -- {obj.description!r}"
    text = text_of(obj)
    if text and text != obj.name:
        line += f" = {text!r}"
    value = value_of(obj)
    if value is not None and obj.getRole() != pyatspi.ROLE_TEXT:
        line += f" = {value:g}"
    states = obj.getState()
    if states.contains(pyatspi.STATE_FOCUSED):
        line += " [focused]"
    if obj.getRole() in NAMED_ROLES and not obj.name and not text:
        line += "  <-- NO NAME"
        faults.append(role)
    return line


def dump_table(obj, indent, rows):
    try:
        table = obj.queryTable()
    except NotImplementedError:
        return False
    pad = "  " * (indent + 1)
    print(f"{pad}{table.nRows} rows x {table.nColumns} columns")
    headers = []
    for c in range(table.nColumns):
        header = table.getColumnHeader(c)
        name = header.name if header else ""
        if not name:
            faults.append(f"column {c} header")
            name = "<-- NO NAME"
        headers.append(name)
    print(f"{pad}headers: {' | '.join(headers)}")
    for r in range(min(rows, table.nRows)):
        cells = []
        for c in range(table.nColumns):
            cell = table.getAccessibleAt(r, c)
            cells.append(cell.name if cell else "?")
        print(f"{pad}row {r + 1}: {' | '.join(cells)}")
    return True


def walk(obj, indent, args):
    if obj is None:
        return
    if not args.all and indent > 1 and not obj.getState().contains(pyatspi.STATE_SHOWING):
        return
    print("  " * indent + describe(obj))
    if obj.getRole() in TABLE_ROLES and dump_table(obj, indent, args.rows):
        return  # the cells are shown above, not one line each
    for child in obj:
        walk(child, indent + 1, args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("app", nargs="?", default="fragtally")
    parser.add_argument("--window", help="only top-level windows whose title contains this")
    parser.add_argument("--rows", type=int, default=3)
    parser.add_argument("--all", action="store_true", help="objects not showing too")
    args = parser.parse_args()

    desktop = pyatspi.Registry.getDesktop(0)
    apps = [a for a in desktop if a is not None and a.name == args.app]
    if not apps:
        print(f"no application '{args.app}' on the accessibility bus", file=sys.stderr)
        return 2
    for app in apps:
        print(describe(app))
        for window in app:
            if args.window and args.window not in window.name:
                continue
            walk(window, 1, args)
    if faults:
        print(f"{len(faults)} objects without a name: {', '.join(sorted(set(faults)))}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
