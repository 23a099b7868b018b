#!/usr/bin/env python3
"""The include graph between the program's folders, from the #include lines.

Prints, for each folder, the folders it includes (with the number of includes),
then fails (exit status 1) on

  - an arrow that runs up or sideways: a folder including a header of a library
    that its own library does not use (the libraries and what each uses are the
    vlq_layer() calls of CMakeLists.txt);
  - a circle of folders, inside one library too;
  - an include that does not name its header from the top of the tree
    ("db/Database.h"), which could reach past the rule ("../frame/VLQ_F.h").

Usage: include_graph.py [TREE]   (default: the tree this script lies in)
Without vlq_layer() calls (an older tree) only the circles are checked.
"""

import os
import re
import sys
from collections import defaultdict

# The folders that hold the program; tests, benchmarks and tools sit above all of them.
PROGRAM_ROOTS = ("platform", "db", "app", "display", "screens", "frame", "widgets")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LAYER = re.compile(r"\bvlq_layer\s*\(([^)]*)\)", re.S)


def source_files(tree):
    for root in PROGRAM_ROOTS:
        top = os.path.join(tree, root)
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), tree)


def read_layers(tree):
    """{library: (folders, uses)} from the vlq_layer() calls, in their order."""
    path = os.path.join(tree, "CMakeLists.txt")
    layers = {}
    if not os.path.exists(path):
        return layers
    with open(path, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    for call in LAYER.finditer(text):
        words = call.group(1).split()
        if not words:
            continue
        name, part = words[0], None
        parts = defaultdict(list)
        for w in words[1:]:
            if w.isupper():
                part = w
            elif part:
                parts[part].append(w)
        layers[name] = (parts["FOLDERS"], [u for u in parts["USES"] if u.startswith("vlq_")])
    return layers


def below(layers):
    """Every library each library may include: itself and what it uses, transitively."""
    out = {}

    def visit(name, seen):
        if name in out:
            return out[name]
        if name in seen:
            return {name}
        reach = {name}
        for used in layers.get(name, ((), ()))[1]:
            reach |= visit(used, seen | {name})
        out[name] = reach
        return reach

    for name in layers:
        visit(name, set())
    return out


def circles(graph):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def connect(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            connect(v)
    return found


def main():
    tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    layers = read_layers(tree)
    library_of = {folder: name for name, (folders, _) in layers.items() for folder in folders}
    reach = below(layers)

    edges = defaultdict(lambda: defaultdict(list))  # folder -> folder -> [file:line]
    folders = set()
    errors = []
    for path in source_files(tree):
        folder = os.path.dirname(path)
        folders.add(folder)
        with open(os.path.join(tree, path), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                where = "%s:%d" % (path, number)
                beside = os.path.normpath(os.path.join(folder, target))
                if os.path.exists(os.path.join(tree, beside)) and beside != target:
                    errors.append('%s: "%s" is not named from the top of the tree (%s)'
                                  % (where, target, beside))
                    target = beside
                if not os.path.exists(os.path.join(tree, target)):
                    continue  # made by the build (moc)
                to = os.path.dirname(target)
                if to != folder:
                    edges[folder][to].append(where)

    print("Include graph between folders (includes of each folder's files):")
    for folder in sorted(folders):
        arrows = ", ".join("%s (%d)" % (to, len(where)) for to, where in sorted(edges[folder].items()))
        lib = library_of.get(folder)
        print("  %-15s %-18s -> %s" % (folder, "[" + lib + "]" if lib else "", arrows or "-"))

    if layers:
        print("Libraries, each with the libraries it uses:")
        for name, (fs, uses) in layers.items():
            print("  %-16s %-45s uses %s" % (name, " ".join(fs), " ".join(uses) or "-"))
        for folder in sorted(folders):
            if folder not in library_of:
                errors.append("%s: the folder belongs to no library" % folder)
        for folder, targets in sorted(edges.items()):
            lib = library_of.get(folder)
            for to, where in sorted(targets.items()):
                to_lib = library_of.get(to)
                if lib is None or to_lib is None or to_lib in reach.get(lib, ()):
                    continue
                way = "up" if to_lib in {l for l, r in reach.items() if lib in r} else "sideways"
                for w in where:
                    errors.append("%s: %s [%s] includes %s [%s], which runs %s"
                                  % (w, folder, lib, to, to_lib, way))

    for group in circles({f: set(t) for f, t in edges.items()}):
        errors.append("circle of folders: " + " <-> ".join(group))
        for a in group:
            for b in group:
                where = edges[a].get(b)
                if where:
                    errors.append("  %s -> %s (%d), first at %s" % (a, b, len(where), where[0]))

    if errors:
        print("FAILED:")
        for e in errors:
            print("  " + e)
        return 1
    print("No arrow runs up or sideways, and no circle.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
