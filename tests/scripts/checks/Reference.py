#!/usr/bin/env python3
"""The API reference: Doxygen, run with the tree's Doxyfile over the public headers, warns of nothing,
and every class and struct it shows (all but private nested ones) has a brief.

    Reference.py <doxygen> <Doxyfile> <scratch dir>   writes the reference there and checks it
    Reference.py --selftest <doxygen> <scratch dir>   a documented class passes; an undocumented class
                                                      and a documentation error each fail
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def write_reference(doxygen, config, out):
    """Runs Doxygen with `config` (a Doxyfile's path or its text) into `out`; its warnings, as lines."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    log = os.path.join(out, "warnings.txt")
    include = f"@INCLUDE = {config}\n" if os.path.isfile(config) else config
    text = f"{include}\nOUTPUT_DIRECTORY = {out}\nWARN_LOGFILE = {log}\nGENERATE_HTML = NO\nGENERATE_XML = YES\n"
    res = subprocess.run([doxygen, "-"], input=text, text=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    warnings = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []
    if res.returncode != 0 and not warnings:
        warnings = [f"doxygen ended with {res.returncode}:", res.stdout]
    return warnings


def classes_without_brief(xml_dir):
    """(name, file:line) of each shown class or struct without a brief, and how many were looked at."""
    missing = []
    seen = 0
    for compound in ET.parse(os.path.join(xml_dir, "index.xml")).getroot().findall("compound"):
        if compound.get("kind") not in ("class", "struct", "union"):
            continue
        definition = ET.parse(os.path.join(xml_dir, compound.get("refid") + ".xml")).getroot().find("compounddef")
        if definition.get("prot") == "private":
            continue
        seen += 1
        if "".join(definition.find("briefdescription").itertext()).strip():
            continue
        where = definition.find("location")
        place = f"{where.get('file')}:{where.get('line')}" if where is not None else "?"
        missing.append((compound.findtext("name"), place))
    return missing, seen


def check(doxygen, doxyfile, out):
    failures = []
    warnings = write_reference(doxygen, doxyfile, out)
    # Doxygen repeats a warning for each place that shows the text.
    failures += [f"doxygen: {line}" for line in dict.fromkeys(warnings) if line.strip()]
    if os.path.exists(os.path.join(out, "xml", "index.xml")):
        missing, seen = classes_without_brief(os.path.join(out, "xml"))
        failures += [f"{place}: {name} has no brief (a /// sentence above it)" for name, place in missing]
        print(f"{seen} classes, {len(missing)} without a brief, {len(warnings)} Doxygen warnings")
    else:
        failures.append("doxygen wrote no xml/index.xml")
    return failures


def selftest(doxygen, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    src = os.path.join(scratch, "src")
    os.makedirs(src)
    cases = {
        "Briefed.h": ("/// A class with a brief.\nclass Briefed {\n    struct Hidden {};\n};\n", False),
        "Bare.h": ("// Only a plain comment.\nclass Bare {};\n", True),
        "BadCommand.h": ("/// A class whose text names \\nosuchcommand.\nclass BadCommand {};\n", True),
    }
    wrong = []
    for name, (text, fails) in cases.items():
        with open(os.path.join(src, name), "w", encoding="utf-8") as f:
            f.write(text)
        config = (f"INPUT = {os.path.join(src, name)}\nQUIET = YES\nEXTRACT_ALL = YES\nJAVADOC_AUTOBRIEF = YES\n"
                  "WARN_IF_UNDOCUMENTED = NO\nWARN_AS_ERROR = FAIL_ON_WARNINGS\nHAVE_DOT = NO\n")
        found = check(doxygen, config, os.path.join(scratch, name + ".out"))
        if bool(found) != fails:
            wrong.append(f"{name}: expected {'a failure' if fails else 'none'}, found {found}")
    shutil.rmtree(scratch, ignore_errors=True)
    return wrong


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--selftest":
        failures = selftest(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4:
        failures = check(*sys.argv[1:])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for line in failures:
        print(f"FAIL: {line}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
