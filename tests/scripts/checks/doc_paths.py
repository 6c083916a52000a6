#!/usr/bin/env python3
"""Every repository path the docs name in backticks or link to exists, so a moved file cannot leave
README.md and docs/*.md behind silently.

    doc_paths.py <repository root>     lists each missing path with the document that names it
    doc_paths.py --selftest <scratch>  plants a small tree and expects exactly its broken paths found
"""
import glob
import os
import re
import sys

# Top-level entries a path must start with to count as ours ("SDL2/SDL.h" or "GL/gl.h" are not).
KNOWN_TOPS = {"core", "platform", "physkit", "engine", "catalogue", "game", "app", "quadrillo", "assets",
              "tests", "tools", "bench", "docs", "cmake", "examples", "packaging", ".ci"}
# A class named without its extension ("core/QdrSlab") stands for its header/source pair.
PAIR_EXTENSIONS = (".h", ".cpp", ".c", ".cmake", ".py")
FENCE = re.compile(r"^```.*?^```", re.S | re.M)
SPAN = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")


def documents(root):
    found = [os.path.join(root, "README.md")] if os.path.exists(os.path.join(root, "README.md")) else []
    return found + sorted(glob.glob(os.path.join(root, "docs", "*.md")))


def candidate(token, tops):
    token = re.sub(r":\d+$", "", token.rstrip(".,;"))
    if "/" not in token or re.search(r"[<>=(){}\[\]]|::|^[~/-]|^build/|://", token):
        return None
    return token if token.split("/", 1)[0] in tops else None


def exists(root, path):
    full = os.path.join(root, path)
    if any(ch in path for ch in "*?"):
        return bool(glob.glob(full))
    return os.path.exists(full) or any(os.path.exists(full + ext) for ext in PAIR_EXTENSIONS)


def missing_paths(root):
    tops = KNOWN_TOPS | set(os.listdir(root))
    missing = []
    for doc in documents(root):
        rel_doc = os.path.relpath(doc, root)
        with open(doc, encoding="utf-8") as f:
            text = FENCE.sub("", f.read())
        for span in SPAN.findall(text):
            words = span.split()
            path = candidate(words[0], tops) if words else None
            if path and not exists(root, path):
                missing.append(f"{rel_doc}: `{path}`")
        for target in LINK.findall(text):
            target = target.split("#", 1)[0]
            if not target or "://" in target or target.startswith("mailto:"):
                continue
            path = os.path.normpath(os.path.join(os.path.dirname(rel_doc), target))
            if not exists(root, path):
                missing.append(f"{rel_doc}: link {target}")
    return missing


def selftest(scratch):
    def write(rel, text=""):
        full = os.path.join(scratch, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    write("core/Real.h")
    write("engine/Pair.cpp")
    write("tools/x/run.py")
    write("README.md", "Uses `core/Real.h`, `core/Gone.h` and the `engine/Pair` class, `tools/x/*.py`,\n"
                       "`tools/y/*.sh`, `build/out/bin`, `SDL2/SDL.h`, `QdrG::camera` and `make test`.\n"
                       "A span over two lines: `tests/scripts/checks/\nGone.cmake`? No: `tests/a\n"
                       "b` stays one span. See [the design](docs/DESIGN.md) and [gone](docs/Gone.md).\n"
                       "```\ncore/InFence.h `core/InFenceToo.h`\n```\n")
    write("docs/DESIGN.md", "Links from here are relative: [up](../README.md), [bad](../core/Nope.h);\n"
                            "spans are from the root: `core/Real.h:12`, `docs/Gone.md`.\n")
    expected = sorted([
        "README.md: `core/Gone.h`",
        "README.md: `tools/y/*.sh`",
        "README.md: `tests/scripts/checks/`",
        "README.md: `tests/a`",
        "README.md: link docs/Gone.md",
        "docs/DESIGN.md: link ../core/Nope.h",
        "docs/DESIGN.md: `docs/Gone.md`",
    ])
    found = sorted(missing_paths(scratch))
    if found != expected:
        print("doc path check self-test: found\n  " + "\n  ".join(found) + "\nexpected\n  " + "\n  ".join(expected))
        return 1
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--selftest":
        import shutil
        shutil.rmtree(argv[2], ignore_errors=True)
        try:
            return selftest(argv[2])
        finally:
            shutil.rmtree(argv[2], ignore_errors=True)
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    missing = missing_paths(argv[1])
    if missing:
        print("Documents name paths that do not exist:\n  " + "\n  ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
