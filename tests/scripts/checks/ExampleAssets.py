#!/usr/bin/env python3
"""An example's committed assets are exactly what its script makes.

    ExampleAssets.py <script> <assets dir>

Runs the script with a scratch folder as its one argument and compares the files it writes with those of
<assets dir>, byte for byte: a file edited by hand, or a script changed without its files made again,
fails here, naming the file.
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def main():
    script, committed = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="qdr-example-assets-") as scratch:
        subprocess.run([sys.executable, script, scratch], check=True)
        made, kept = sorted(os.listdir(scratch)), sorted(os.listdir(committed))
        failures = [f"{name}: made by the script, not committed" for name in made if name not in kept]
        failures += [f"{name}: committed, not made by the script" for name in kept if name not in made]
        failures += [f"{name}: differs from what the script makes" for name in made
                     if name in kept and not filecmp.cmp(os.path.join(scratch, name),
                                                         os.path.join(committed, name), shallow=False)]
    for failure in failures:
        print(f"FAIL: {os.path.join(committed, failure)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
