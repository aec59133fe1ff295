#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The release targets, read from CMakePresets.json: each configure preset whose vendor object
"enrolment-reader" names a GNU triple. The preset's name is the target's name and its build
folder; its CMAKE_PREFIX_PATH, "$env{VARIABLE}", names the variable that holds its dependency
prefix (scripts/build-deps.sh builds it for the triple).

    targets.py [ROOT]

prints one line a target, in the presets' order: name, triple, dependency variable, system
(windows or linux) and architecture (the triple's first part), separated by spaces."""
import json
import os
import re
import sys
from collections import namedtuple

Target = namedtuple("Target", "name triple deps_variable system arch")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class TargetsError(Exception):
    pass


def read_targets(root=ROOT):
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as file:
        presets = json.load(file)["configurePresets"]
    targets = []
    for preset in presets:
        triple = preset.get("vendor", {}).get("enrolment-reader", {}).get("triple")
        if triple is None:
            continue
        name = preset["name"]
        toolchain = preset.get("toolchainFile")
        if toolchain is not None and os.path.basename(toolchain) != f"{triple}.cmake":
            raise TargetsError(f"preset {name}: the triple {triple} is not that of its toolchain file {toolchain}")
        variable = re.fullmatch(r"\$env\{(\w+)\}", preset.get("cacheVariables", {}).get("CMAKE_PREFIX_PATH", ""))
        if variable is None:
            raise TargetsError(f"preset {name}: CMAKE_PREFIX_PATH is not one $env{{VARIABLE}}")
        system = "windows" if triple.endswith("-w64-mingw32") else "linux"
        targets.append(Target(name, triple, variable.group(1), system, triple.split("-")[0]))
    if not targets:
        raise TargetsError("no configure preset names a triple in its vendor object \"enrolment-reader\"")
    return targets


def windows_arches(root=ROOT):
    return [target.arch for target in read_targets(root) if target.system == "windows"]


def main():
    try:
        for target in read_targets(*sys.argv[1:2]):
            print(" ".join(target))
    except (OSError, KeyError, ValueError, TargetsError) as error:
        print(f"targets: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
