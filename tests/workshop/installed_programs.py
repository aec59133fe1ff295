#!/usr/bin/python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Every program that the project's scripts and tests start comes with the install step.

    installed_programs.py [ROOT] [--list]

Run where the install step has run. Reads the programs that the shell scripts, the Python files,
the CMake files of tests/ and the C and C++ tests start (program_calls.py), finds the Debian
package that provides each on this machine (dpkg-query -S of /usr/bin/NAME, /usr/sbin, /bin,
/sbin, or of the absolute path, and of the file a link leads to), and passes when that package
is named by the install step (ensure_packages and ensure_backports_package in
scripts/install-deps.sh and scripts/install-windows-toolchain.sh), is a package that apt
installs with one of those (Depends and Pre-Depends, transitively, of what is installed here), or
belongs to a minimal Debian root (Essential or Priority required, with their dependencies).
Fails naming the program, where it is called and its package for each program that no
installed package provides and each whose package is only here for another reason (installed
by hand). --list prints every program with its package, and every call site whose program is
in a variable that cannot be told. Exits 77 where dpkg-query is missing."""
import argparse
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "scripts", "lib"))

import program_calls  # noqa: E402
import shell_commands  # noqa: E402
from project_files import project_files  # noqa: E402

INSTALL_STEP = ("scripts/install-deps.sh", "scripts/install-windows-toolchain.sh")
PROGRAM_FOLDERS = ("/usr/bin", "/usr/sbin", "/bin", "/sbin")
# Programs that the scripts use only where they are there, and do without.
OPTIONAL = {
    "sudo": "asked for only by a user who is not root; without it the install scripts say to run them as root",
}
SHOWN_SKIPPED = 12


def install_step_packages(root):
    """{package: where it is named} of ensure_packages and ensure_backports_package in the install scripts."""
    named = {}
    for name in INSTALL_STEP:
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as source:
            script = shell_commands.parse(source.read())
        for command in script.commands:
            words = command.words
            arguments = {"ensure_packages": words[1:], "ensure_backports_package": words[1:2]}.get(words[0].value, [])
            for word in arguments:
                if word.value is not None:
                    named.setdefault(word.value.split(":")[0], f"{name}:{word.line}")
    return named


def _relations(field):
    """The groups of alternatives of a Depends field, as package names."""
    groups = []
    for group in filter(None, (part.strip() for part in field.split(","))):
        groups.append([alternative.split()[0].split(":")[0] for alternative in group.split("|") if alternative.split()])
    return groups


def installed_packages():
    """{package: {"base": bool, "depends": [[name...]...], "provides": [name...]}} of the installed packages."""
    fields = "\\t".join(["${Package}", "${db:Status-Status}", "${Essential}", "${Priority}", "${Provides}",
                        "${Pre-Depends}", "${Depends}"]) + "\\n"
    output = subprocess.run(["dpkg-query", "-W", "-f", fields], capture_output=True, text=True, check=True).stdout
    packages = {}
    for line in output.splitlines():
        name, status, essential, priority, provides, pre_depends, depends = (line.split("\t") + [""] * 7)[:7]
        if status != "installed":
            continue
        package = packages.setdefault(name, {"base": False, "depends": [], "provides": []})
        package["base"] = package["base"] or essential == "yes" or priority == "required"
        package["depends"] += _relations(pre_depends) + _relations(depends)
        package["provides"] += [group[0] for group in _relations(provides)]
    return packages


def closure(start, packages):
    """The packages of start with what apt installs with them: for each dependency, its first
    alternative that an installed package satisfies (Recommends and Suggests left out)."""
    providers = {}
    for name, package in packages.items():
        for virtual in package["provides"]:
            providers.setdefault(virtual, []).append(name)
    found, pending = set(), [name for name in start if name in packages]
    while pending:
        name = pending.pop()
        if name in found:
            continue
        found.add(name)
        for group in packages[name]["depends"]:
            for alternative in group:
                chosen = [alternative] if alternative in packages else providers.get(alternative, [])
                if chosen:
                    pending += chosen
                    break
    return found


def candidate_paths(program):
    """The files a program name or path may be on this machine, and the files their links lead to."""
    if program.startswith("/"):
        folder, name = os.path.split(program)
        twins = {"/usr/bin": "/bin", "/bin": "/usr/bin", "/usr/sbin": "/sbin", "/sbin": "/usr/sbin"}
        paths = [program] + ([os.path.join(twins[folder], name)] if folder in twins else [])
    else:
        paths = [os.path.join(folder, program) for folder in PROGRAM_FOLDERS]
    existing = [path for path in paths if os.path.lexists(path)]
    return list(dict.fromkeys(existing + [os.path.realpath(path) for path in existing if os.path.exists(path)]))


def owners(paths):
    """{path: {package...}} of the paths that an installed package lists."""
    if not paths:
        return {}
    result = subprocess.run(["dpkg-query", "-S", *paths], capture_output=True, text=True)
    found = {}
    for line in result.stdout.splitlines():
        if line.startswith(("diversion by", "local diversion")) or ": " not in line:
            continue
        names, path = line.rsplit(": ", 1)
        found.setdefault(path, set()).update(name.strip().split(":")[0] for name in names.split(","))
    return found


def check(root, listing=False, out=sys.stdout):
    """Prints what is wrong (and, with listing, every program); returns the exit status."""
    files = project_files(root, untracked=True)
    shell_files = project_files(root, untracked=True, kind="shell")
    calls, skipped = program_calls.program_calls(root, files, shell_files)
    named = install_step_packages(root)
    packages = installed_packages()
    from_install_step = closure(named, packages)
    base = closure([name for name, package in packages.items() if package["base"]], packages)
    allowed = from_install_step | base

    programs = sorted({program for call in calls for program in call.programs})
    paths = {program: candidate_paths(program) for program in programs}
    owned = owners(sorted({path for found in paths.values() for path in found}))
    providers = {program: set().union(*(owned.get(path, set()) for path in paths[program])) for program in programs}

    def problem(program):
        if program in OPTIONAL:
            return None
        if not paths[program]:
            return "no installed package provides it (not installed by the install step)"
        if not providers[program]:
            return f"{paths[program][0]} belongs to no Debian package (installed by hand, not by the install step)"
        if providers[program] & allowed:
            return None
        return f"its package {', '.join(sorted(providers[program]))} is not installed by the install step"

    sites = {}
    for call in calls:
        sites.setdefault(call.programs, []).append(call.where)
    failures = 0
    for group, where in sorted(sites.items()):
        problems = [(program, problem(program)) for program in group]
        if any(found is None for _, found in problems):
            continue
        failures += 1
        called = ", ".join(sorted(set(where), key=lambda site: (site.rsplit(":", 1)[0], int(site.rsplit(":", 1)[1]))))
        for program, found in problems:
            others = ", ".join(other for other in group if other != program)
            lead = f"FAIL {program}" + (f" (or {others})" if others else "")
            print(f"{lead}: {found}; called at {called}", file=out)
    missing = sorted(set(named) - set(packages))
    if missing:
        print(f"note: named by the install step but not installed here: {', '.join(missing)}", file=out)
    if listing:
        for program in programs:
            print(f"{program}: {', '.join(sorted(providers[program])) or '-'}", file=out)
    if listing or len(skipped) <= SHOWN_SKIPPED:
        for site in skipped:
            print(f"skipped (program in a variable): {site.file}:{site.line}: {site.text}", file=out)
    print(f"{len(programs)} programs at {len(calls)} call sites, {len(skipped)} call sites skipped; "
          f"{len(named)} packages named by the install step, {len(from_install_step)} with their dependencies, "
          f"{len(base)} in a minimal root; {failures} failed", file=out)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(HERE, os.pardir, os.pardir))
    parser.add_argument("--list", action="store_true",
                        help="print every program, its package and the skipped call sites")
    arguments = parser.parse_args()
    if shutil.which("dpkg-query") is None:
        print("dpkg-query is missing (not a Debian system): skipped")
        return 77
    return check(os.path.abspath(arguments.root), arguments.list)


if __name__ == "__main__":
    sys.exit(main())
