#!/usr/bin/env python3
"""Checks that every #include of our own code keeps the layering of the tree.

The rules, each breach printed as file:line with the rule it breaks:
  - a layer includes only itself and the layers below it (the order below);
  - the subsystems (skin, html, reporter, updater) do not include each other; only app, tools
    and tests see several of them;
  - Qt headers only in platform/qt;
  - operating-system headers (POSIX, Linux, X11) only in platform/;
  - a unit of several files is a folder behind its header (reporter/RepMain/ behind
    reporter/RepMain.h): code of another layer (app, tests, a subsystem above) includes only
    that header; code of the same layer may include the folder's part headers it uses.
Exit status 1 when there is a breach, 0 otherwise. Run from anywhere: it reads the tree it
lives in, or the one given as its only argument.
"""
import os
import re
import sys

# Lowest first. A layer may include its own files and those of every layer before it, except
# that the subsystems of one rank do not see each other.
RANKS = [
    ["platform/runtime"],
    ["platform/qt"],
    ["platform/gdi"],
    ["platform/user"],
    ["platform/classlib"],
    ["platform/shell", "platform/net"],
    ["skin", "html", "reporter", "updater"],
    ["app"],
    ["tools", "tests"],
]
RANK = {layer: i for i, rank in enumerate(RANKS) for layer in rank}
# Within these ranks the members are independent of each other.
SIBLINGS_APART = {"skin", "html", "reporter", "updater", "platform/shell", "platform/net"}
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
OS_HEADER = re.compile(
    r"^(unistd|fcntl|pthread|poll|dlfcn|signal|pwd|grp|ifaddrs|langinfo|ucontext|spawn|sched|"
    r"link|dirent|elf|strings|termios|semaphore|execinfo|iconv|netdb|syslog|utmp|glob|"
    r"sys/.*|net/.*|netinet/.*|arpa/.*|linux/.*|X11/.*|xcb/.*)(\.h)?$"
)


def layer_of(path):
    for layer in RANK:
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def unit_folder(root, path):
    """The innermost unit folder holding `path` (a folder with a header of its name beside it)."""
    parts = path.split("/")[:-1]
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if os.path.isfile(os.path.join(root, folder + ".h")):
            return folder
    return None


def resolve(root, source, name):
    here = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.isfile(os.path.join(root, here)):
        return here
    if os.path.isfile(os.path.join(root, name)):
        return os.path.normpath(name)
    return None


def check_file(root, path):
    breaches = []
    layer = layer_of(path)
    if layer is None:
        return breaches
    own_folder = unit_folder(root, path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            bracket, name = m.groups()
            where = f"{path}:{number}"
            if bracket == "<":
                if name.startswith("Q") and layer != "platform/qt" and layer != "tests":
                    breaches.append(f"{where}: Qt header <{name}> outside platform/qt")
                elif OS_HEADER.match(name) and layer not in ("tests", "tools") and not layer.startswith("platform/"):
                    breaches.append(f"{where}: operating-system header <{name}> outside platform/")
                continue
            target = resolve(root, path, name)
            if target is None:
                continue
            other = layer_of(target)
            if other is not None and other != layer:
                if RANK[other] > RANK[layer]:
                    breaches.append(f'{where}: "{name}" includes upward ({layer} sees {other})')
                elif RANK[other] == RANK[layer] and layer in SIBLINGS_APART:
                    breaches.append(f'{where}: "{name}" joins two subsystems ({layer} sees {other})')
            folder = unit_folder(root, target)
            # Within a layer a file names the part headers it uses; from outside, the unit is its
            # one header, which lists the folder's parts.
            if (folder is not None and other != layer and folder != own_folder and path != folder + ".h"
                    and not (own_folder or "").startswith(folder + "/")):
                breaches.append(f'{where}: "{name}" reaches inside the unit folder {folder}/ '
                                f"(include {folder}.h)")
    return breaches


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), "..", ".."))
    breaches = []
    for top in sorted({layer.split("/")[0] for layer in RANK}):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if SOURCE.search(name):
                    path = os.path.relpath(os.path.join(dirpath, name), root)
                    breaches += check_file(root, path)
    for breach in breaches:
        print(breach)
    if breaches:
        print(f"layers: {len(breaches)} breach(es)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
