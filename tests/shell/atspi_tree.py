#!/usr/bin/env python3
"""Prints the accessibility tree of one application as AT-SPI shows it.

Usage: atspi_tree.py APPLICATION-NAME
One line per object, depth first: depth, role name, name, description and,
for objects with a value interface, the current value, minimum and maximum,
separated by tabs. Prints nothing when the application is not (yet) on the
accessibility bus."""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def walk(node, depth, out):
    if node is None or depth > 30:
        return
    line = [str(depth), clean(node.get_role_name()), clean(node.get_name()), clean(node.get_description())]
    value = node.get_value_iface() if hasattr(node, "get_value_iface") else None
    if value is not None:
        line += ["%g" % value.get_current_value(), "%g" % value.get_minimum_value(), "%g" % value.get_maximum_value()]
    out.append("\t".join(line))
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), depth + 1, out)


def main():
    wanted = sys.argv[1]
    desktop = Atspi.get_desktop(0)
    out = []
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == wanted:
            walk(app, 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # the bus or the application went away
        print("error: %s" % error, file=sys.stderr)
        sys.exit(1)
