# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The external programs that the project's scripts and tests start, and where.

Read without running anything: the command words of the shell scripts (shell_commands.py), the
first element of the argument lists given to subprocess and os in Python, the program strings
given to posix_spawn, exec* and popen in the C and C++ tests, and the COMMAND of the CMake files
under tests/. A program is a name looked up on the PATH or an absolute path. Left out: shell
builtins and keywords, the functions of a script and of what it sources, the project's own
files and the programs it builds, and the interpreter running a Python file (sys.executable).
A program in a variable that takes other values than literal ones cannot be told and is kept
as a skipped call site. A probe (command -v, shutil.which) counts as a call; probes joined
by || (or Python's `or`) are alternatives, of which one must be there."""
import ast
import os
import re
from dataclasses import dataclass

import shell_commands

BUILTINS = {
    ":", ".", "source", "alias", "bg", "bind", "break", "builtin", "caller", "cd", "command", "compgen",
    "complete", "compopt", "continue", "declare", "dirs", "disown", "echo", "enable", "eval", "exec", "exit",
    "export", "false", "fc", "fg", "getopts", "hash", "help", "history", "jobs", "kill", "let", "local",
    "logout", "mapfile", "popd", "printf", "pushd", "pwd", "read", "readarray", "readonly", "return", "set",
    "shift", "shopt", "suspend", "test", "[", "[[", "times", "trap", "true", "type", "typeset", "ulimit",
    "umask", "unalias", "unset", "wait", "for", "select", "case", "function", "coproc",
}
# Programs that run the command in their arguments: options that take a value, and how many
# arguments come before the command.
RUNNERS = {
    "env": ({"-u", "--unset", "-C", "--chdir", "-S", "--split-string"}, 0),
    "sudo": ({"-u", "-g", "-C", "-D", "-h", "-p", "-r", "-t", "-U"}, 0),
    "nohup": (set(), 0),
    "setsid": (set(), 0),
    "nice": ({"-n", "--adjustment"}, 0),
    "ionice": ({"-c", "-n", "-p"}, 0),
    "stdbuf": ({"-i", "-o", "-e"}, 0),
    "timeout": ({"-s", "--signal", "-k", "--kill-after"}, 1),
    "flock": ({"-w", "--timeout", "-E", "--conflict-exit-code"}, 1),
    "taskset": (set(), 1),
    "faketime": (set(), 1),
    "chroot": ({"--userspec", "--groups"}, 1),
    "setpriv": (set(), 0),
    "fakeroot": ({"-i", "-s", "-l", "--lib", "--faked"}, 0),
    "xargs": ({"-a", "--arg-file", "-d", "--delimiter", "-E", "-I", "-L", "-n", "--max-args", "-P",
               "--max-procs", "-s", "--max-chars"}, 0),
}
SHELLS = {"sh", "bash", "dash"}
ARGUMENTS = {'"$@"', "$@", '"$*"', "$*"}
EXPANSION = re.compile(r"\$\{[^}]*\}|\$\([^()]*(?:\([^()]*\)[^()]*)*\)|\$[A-Za-z_][A-Za-z0-9_]*|\$[0-9@*#?$!-]")
PROBE_OPTIONS = {"-v", "-V"}
# A word of plain text and variables: (part, text, variable name) of each part.
TEMPLATE = re.compile(r"(?P<text>[^$`\\'\"*?]+)|\$(?:\{(?P<braced>[A-Za-z_]\w*)\}|(?P<name>[A-Za-z_]\w*))")
MAX_VALUES = 16
SUBPROCESS_RUNNERS = {"run", "call", "check_call", "check_output", "Popen"}
SUBPROCESS_SHELL_RUNNERS = {"getoutput", "getstatusoutput"}
OS_RUNNERS = {"execv", "execve", "execvp", "execvpe", "execl", "execle", "execlp", "execlpe", "posix_spawn",
              "posix_spawnp", "spawnv", "spawnvp", "spawnl", "spawnlp"}
C_CALL = re.compile(r"\b(posix_spawnp?|exec[lv]p?e?|popen|system|CreateProcess[AW]?)\s*\(")


@dataclass(frozen=True)
class Call:
    """One program a file starts (or probes for), at a line; with its alternatives, one of which will do."""
    programs: tuple
    file: str
    line: int

    @property
    def where(self):
        return f"{self.file}:{self.line}"


@dataclass(frozen=True)
class Skipped:
    """A call site whose program is in a variable that cannot be told."""
    text: str
    file: str
    line: int


class _Calls:
    def __init__(self):
        self.calls = []
        self.skipped = []

    def add(self, programs, file, line):
        self.calls.append(Call(tuple(programs), file, line))

    def skip(self, text, file, line):
        self.skipped.append(Skipped(text, file, line))


def _is_program(name, own_programs):
    """A program name or absolute path that is not the project's own."""
    if not name or name in own_programs:
        return False
    if name.startswith("/"):
        return os.path.basename(name) not in own_programs
    return "/" not in name


# Shell

class _ShellFile:
    def __init__(self, name, script, visible_functions, wrappers):
        self.name = name
        self.script = script
        self.functions = visible_functions
        self.wrappers = wrappers

    def variable(self, name, function):
        assigned = self.script.assignments.get((function, name))
        if assigned is None:
            assigned = self.script.assignments.get((None, name))
        return None if not assigned or None in assigned else sorted(set(assigned))

    def values(self, word, function):
        """The literal values a word takes: its own, or those of the variables it is made of
        (text and $NAME or ${NAME} of variables that are only given literal values)."""
        if word.value is not None:
            return [word.value]
        raw = word.raw[1:-1] if re.fullmatch(r'"[^"]*"', word.raw) else word.raw
        parts = list(TEMPLATE.finditer(raw))
        if "".join(part.group(0) for part in parts) != raw:
            return None
        values = [""]
        for part in parts:
            name = part.group("braced") or part.group("name")
            choices = [part.group("text")] if part.group("text") else self.variable(name, function)
            if choices is None or len(values) * len(choices) > MAX_VALUES:
                return None
            values = [value + choice for value in values for choice in choices]
        return values


def _shell_programs(file, words, function, own):
    """The programs a simple command runs: [(names, line, probe)], and the words it cannot tell."""
    found, unknown = [], []
    words = list(words)
    while words and shell_commands.ASSIGNMENT.match(words[0].raw):
        words.pop(0)
    while words and words[0].value in shell_commands.RESERVED_PREFIXES:
        words.pop(0)
    if not words:
        return found, unknown
    first = words[0]
    names = file.values(first, function)
    if names is None:
        if "/" not in first.raw and first.raw not in ARGUMENTS:
            unknown.append(first)
        return found, unknown
    rest = words[1:]
    for name in names:
        if name in BUILTINS or name in file.functions:
            inner = _builtin_or_function_runs(file, name, rest, function)
            if inner is not None:
                more, more_unknown = _shell_programs(file, inner, function, own)
                found += more
                unknown += more_unknown
            if name == "command" and rest and rest[0].value in PROBE_OPTIONS:
                for word in rest[1:]:
                    probed = file.values(word, function)
                    if probed is None:
                        unknown.append(word)
                    else:
                        found += [((probe,), word.line, True) for probe in probed if _is_program(probe, own)]
            continue
        if not _is_program(name, own):
            continue
        found.append(((name,), first.line, False))
        inner = _runs(name, rest, file, function)
        if inner:
            more, more_unknown = _shell_programs(file, inner, function, own)
            found += more
            unknown += more_unknown
    return found, unknown


def _builtin_or_function_runs(file, name, rest, function):
    """The words of the command that a builtin or a wrapper function runs, or None."""
    if name == "exec":
        while rest and rest[0].value in ("-c", "-l", "-a"):
            rest = rest[2:] if rest[0].value == "-a" else rest[1:]
        return rest
    if name == "command" and not (rest and rest[0].value in PROBE_OPTIONS):
        return rest[1:] if rest and rest[0].value == "-p" else rest
    if name in ("trap", "eval"):
        text = rest[0].value if rest else None
        if text is not None and text != "-" and not (name == "trap" and text.startswith("-")):
            shell_commands.parse_into(file.script, text, rest[0].line, function)
        return None
    if name in file.wrappers:
        return rest[file.wrappers[name]:]
    return None


def _runs(name, rest, file, function):
    """The words of the command that a program runs (env, sudo, find -exec, sh -c...), or None."""
    base = os.path.basename(name)
    if base in RUNNERS:
        with_value, positional = RUNNERS[base]
        index = 0
        while index < len(rest):
            value = rest[index].value
            if value == "--":
                index += 1
                break
            if base == "env" and shell_commands.ASSIGNMENT.match(rest[index].raw):
                index += 1
            elif value and value.startswith("-") and value != "-":
                index += 2 if value in with_value else 1
            else:
                break
        return rest[index + positional:]
    if base == "find":
        for index, word in enumerate(rest):
            if word.value in ("-exec", "-execdir", "-ok", "-okdir"):
                return rest[index + 1:]
        return None
    if base in SHELLS and file is not None:
        values = [word.value for word in rest]
        if "-c" in values and values.index("-c") + 1 < len(rest):
            script = rest[values.index("-c") + 1]
            if script.value is not None:
                shell_commands.parse_into(file.script, script.value, script.line, function)
    return None


def _command_word(words):
    """The word that a simple command runs, past assignments, keywords, exec and runners like env."""
    while words:
        while words and (shell_commands.ASSIGNMENT.match(words[0].raw)
                         or words[0].value in shell_commands.RESERVED_PREFIXES | {"exec", "command"}):
            words = words[1:]
        if not words or os.path.basename(words[0].value or "") not in RUNNERS:
            break
        words = _runs(words[0].value, words[1:], None, None)
    return words[0] if words else None


def _wrappers(script):
    """The functions that run their arguments after the first N: a command "$@" after shift N."""
    shifts, wrappers = {}, {}
    for command in script.commands:
        if command.function is None:
            continue
        values = [word.value for word in command.words]
        word = _command_word(command.words)
        if values[0] == "shift":
            count = int(values[1]) if len(values) > 1 and values[1] and values[1].isdigit() else 1
            shifts[command.function] = shifts.get(command.function, 0) + count
        elif word is not None and word.raw == '"$@"' and command.function not in wrappers:
            wrappers[command.function] = shifts.get(command.function, 0)
    return wrappers


def _sourced(script, shell_files):
    """The project's shell files that a script sources (". FILE" or "source FILE")."""
    sourced = set()
    for command in script.commands:
        words = command.words
        if words[0].value in (".", "source") and len(words) > 1:
            tail = EXPANSION.split(words[1].raw.replace('"', ""))[-1].lstrip("/")
            sourced |= {name for name in shell_files if tail and (name == tail or name.endswith("/" + tail))}
    return sourced


def shell_calls(root, names, own, calls):
    scripts = {}
    for name in names:
        with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
            scripts[name] = shell_commands.parse(source.read())
    wrappers = {}
    for script in scripts.values():
        wrappers.update(_wrappers(script))
    for name, script in scripts.items():
        visible, pending = set(), [name]
        while pending:
            current = pending.pop()
            if current in visible:
                continue
            visible.add(current)
            pending += _sourced(scripts[current], scripts)
        functions = set().union(*(scripts[seen].functions for seen in visible))
        file = _ShellFile(name, script, functions, {key: wrappers[key] for key in wrappers if key in functions})
        chain = []  # probes of one program each, joined by ||: one of them will do
        index = 0
        while index < len(script.commands):  # trap, eval and sh -c add commands while this runs
            command = script.commands[index]
            index += 1
            found, unknown = _shell_programs(file, command.words, command.function, own)
            for word in unknown:
                calls.skip(word.raw, name, word.line)
            if len(found) == 1 and found[0][2] and len(found[0][0]) == 1 and (command.followed_by == "||" or chain):
                chain.append(found[0])
                if command.followed_by == "||":
                    continue
                found = []
            if chain:
                calls.add(tuple(programs[0] for programs, _, _ in chain), name, chain[0][1])
                chain = []
            for programs, line, _ in found:
                calls.add(programs, name, line)


# Python

class _PythonCalls(ast.NodeVisitor):
    def __init__(self, name, tree, own, calls):
        self.name = name
        self.own = own
        self.calls = calls
        self.scopes = [tree]
        self.imported = {}  # local name -> (module, attribute)
        self.grouped = set()

    def visit_ImportFrom(self, node):
        for alias in node.names:
            self.imported[alias.asname or alias.name] = (node.module, alias.name)

    def visit_FunctionDef(self, node):
        self.scopes.append(node)
        self.generic_visit(node)
        self.scopes.pop()

    visit_AsyncFunctionDef = visit_FunctionDef

    def callee(self, node):
        if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name):
            return node.value.id, node.attr
        if isinstance(node, ast.Name):
            return self.imported.get(node.id)
        return None

    @staticmethod
    def parameter(scope, name):
        return isinstance(scope, (ast.FunctionDef, ast.AsyncFunctionDef)) and name in {
            argument.arg for argument in ast.walk(scope.args) if isinstance(argument, ast.arg)}

    def assigned(self, name):
        """The values assigned to a name in the innermost scope that assigns it (None for a parameter)."""
        for scope in reversed(self.scopes):
            if self.parameter(scope, name):
                return None
            values = [node.value for node in ast.walk(scope) if isinstance(node, ast.Assign)
                      and any(isinstance(target, ast.Name) and target.id == name for target in node.targets)]
            if values:
                return values
        return None

    def programs(self, node, depth=0):
        """The first words an expression can give as a list of arguments; None when unknown, () for the interpreter."""
        if depth > 5:
            return None
        if isinstance(node, (ast.List, ast.Tuple)):
            return self.program(node.elts[0], depth) if node.elts else None
        if isinstance(node, ast.BinOp) and isinstance(node.op, ast.Add):
            return self.programs(node.left, depth + 1)
        if isinstance(node, ast.Name):
            values = self.assigned(node.id)
            if not values:
                return None
            found = set()
            for value in values:
                programs = self.programs(value, depth + 1)
                if programs is None:
                    return None
                found |= set(programs)
            return tuple(sorted(found))
        return None

    def program(self, node, depth=0):
        if isinstance(node, ast.Constant) and isinstance(node.value, str):
            return (node.value,)
        if isinstance(node, ast.Attribute) and ast.unparse(node) == "sys.executable":
            return ()
        if (isinstance(node, ast.Subscript) and isinstance(node.value, ast.Name)
                and isinstance(node.slice, ast.Constant) and isinstance(node.slice.value, int)):
            values = self.assigned(node.value.id)
            if values and all(isinstance(value, (ast.List, ast.Tuple)) and node.slice.value < len(value.elts)
                              for value in values):
                node = ast.List([value.elts[node.slice.value] for value in values])
                return self.program(node.elts[0]) if len(node.elts) == 1 else None
        if isinstance(node, ast.Name):
            values = self.assigned(node.id) or self.looped_over(node.id)
            if values and all(isinstance(value, ast.Constant) and isinstance(value.value, str) for value in values):
                return tuple(sorted({value.value for value in values}))
        return None

    def looped_over(self, name):
        """The elements of the literal list or tuple that a for loop or comprehension takes a name from."""
        for scope in reversed(self.scopes):
            if self.parameter(scope, name):
                return None
            for node in ast.walk(scope):
                if (isinstance(node, (ast.For, ast.comprehension)) and isinstance(node.target, ast.Name)
                        and node.target.id == name and isinstance(node.iter, (ast.List, ast.Tuple))):
                    return node.iter.elts
        return None

    def shell_words(self, node):
        if isinstance(node, ast.Constant) and isinstance(node.value, str) and node.value.split():
            return (node.value.split()[0],)
        return None

    def record(self, programs, node):
        if programs is None:
            self.calls.skip(ast.unparse(node), self.name, node.lineno)
            return
        programs = tuple(program for program in programs if _is_program(program, self.own))
        if programs:
            self.calls.add(programs, self.name, node.lineno)

    def visit_BoolOp(self, node):
        probes = [value for value in node.values
                  if isinstance(value, ast.Call) and self.callee(value.func) == ("shutil", "which")]
        if isinstance(node.op, ast.Or) and len(probes) > 1:
            names = [self.program(probe.args[0]) if probe.args else None for probe in probes]
            if all(names):
                self.record(tuple(name for found in names for name in found), probes[0])
                self.grouped |= {id(probe) for probe in probes}
        self.generic_visit(node)

    def visit_Call(self, node):
        callee = self.callee(node.func)
        argument = node.args[0] if node.args else next((k.value for k in node.keywords if k.arg == "args"), None)
        shell = any(k.arg == "shell" and isinstance(k.value, ast.Constant) and k.value.value for k in node.keywords)
        if argument is not None and callee and id(node) not in self.grouped:
            module, attribute = callee
            if module == "subprocess" and attribute in SUBPROCESS_RUNNERS:
                self.record(self.shell_words(argument) if shell else self.programs(argument), argument)
            elif module == "subprocess" and attribute in SUBPROCESS_SHELL_RUNNERS or (module, attribute) in (
                    ("os", "system"), ("os", "popen")):
                self.record(self.shell_words(argument), argument)
            elif module == "os" and attribute in OS_RUNNERS:
                target = node.args[1] if attribute.startswith("spawn") and len(node.args) > 1 else argument
                self.record(self.program(target), target)
            elif (module, attribute) == ("shutil", "which"):
                self.record(self.program(argument), argument)
        self.generic_visit(node)


def python_calls(root, names, own, calls):
    for name in names:
        with open(os.path.join(root, name), encoding="utf-8") as source:
            tree = ast.parse(source.read(), name)
        _PythonCalls(name, tree, own, calls).visit(tree)


# CMake

CMAKE_TOKEN = re.compile(r'"(?:\\.|[^"\\])*"|\[(=*)\[.*?\]\1\]|#\[(=*)\[.*?\]\2\]|#[^\n]*|\(|\)|[^\s()"#]+', re.S)
CMAKE_PROGRAMS = {"CMAKE_COMMAND": "cmake", "CMAKE_CTEST_COMMAND": "ctest", "CMAKE_CPACK_COMMAND": "cpack"}
CMAKE_OWN = re.compile(r"^\$<TARGET_FILE:|^\$\{(PROJECT|CMAKE_CURRENT|CMAKE)_(SOURCE|BINARY)_DIR\}")


def _cmake_commands(text):
    """(name, [(argument, line)]) of each command invocation, comments left out."""
    tokens = [(match.group(0), text.count("\n", 0, match.start()) + 1) for match in CMAKE_TOKEN.finditer(text)
              if not match.group(0).startswith("#")]
    index = 0
    while index < len(tokens) - 1:
        name, depth, arguments = tokens[index][0], 1, []
        if tokens[index + 1][0] != "(" or name in ("(", ")"):
            index += 1
            continue
        index += 2
        while index < len(tokens) and depth:
            value, line = tokens[index]
            depth += value == "("
            depth -= value == ")"
            if depth and value not in ("(", ")"):
                arguments.append((value[1:-1] if value.startswith('"') else value, line))
            index += 1
        yield name.lower(), arguments


def cmake_calls(root, names, own, calls):
    for name in names:
        with open(os.path.join(root, name), encoding="utf-8") as source:
            commands = list(_cmake_commands(source.read()))
        variables, built = {}, set()
        for command, arguments in commands:
            if command == "set" and len(arguments) > 1:
                variables.setdefault(arguments[0][0], []).append(arguments[1][0])
            if command == "add_executable" and arguments:
                built.add(arguments[0][0])
        for command, arguments in commands:
            for index, (value, _) in enumerate(arguments[:-1]):
                if value != "COMMAND":
                    continue
                word, line = arguments[index + 1]
                variable = re.fullmatch(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}", word)
                if variable and variable.group(1) in CMAKE_PROGRAMS:
                    word = CMAKE_PROGRAMS[variable.group(1)]
                elif variable and len(variables.get(variable.group(1), [])) == 1:
                    word = variables[variable.group(1)][0]
                if CMAKE_OWN.match(word) or word in built:
                    continue
                if "$" in word:
                    calls.skip(word, name, line)
                elif _is_program(word, own):
                    calls.add((word,), name, line)


# C and C++

def _argument(text, start, index):
    """The text of the index-th argument of the call whose "(" ends at start."""
    depth, current, arguments, position = 0, [], [], start
    while position < len(text):
        c = text[position]
        if c == '"':
            end = position + 1
            while end < len(text) and text[end] != '"':
                end += 2 if text[end] == "\\" else 1
            current.append(text[position:end + 1])
            position = end + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                arguments.append("".join(current).strip())
                break
            depth -= 1
        elif c == "," and depth == 0:
            arguments.append("".join(current).strip())
            current = []
            position += 1
            continue
        current.append(c)
        position += 1
    return arguments[index] if index < len(arguments) else ""


def c_calls(root, names, own, calls):
    for name in names:
        with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for match in C_CALL.finditer(text):
            function = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            if text[:match.start()].rstrip().endswith((".", "->")) or re.search(
                    r"(int|void|bool|auto)\s*$", text[:match.start()]):
                continue
            argument = _argument(text, match.end(), 1 if function.startswith("posix_spawn") else 0)
            if function.startswith("CreateProcess") and argument in ("NULL", "nullptr"):
                argument = _argument(text, match.end(), 1)
            literal = re.fullmatch(r'"((?:\\.|[^"\\])*)"', argument)
            if literal and literal.group(1).split():
                program = literal.group(1).split()[0] if function in ("popen", "system") else literal.group(1)
                if _is_program(program, own):
                    calls.add((program,), name, line)
            else:
                calls.skip(argument or function, name, line)


def own_programs(root, files):
    """The names of the project's own files and of the programs and libraries its CMake files build."""
    names = {os.path.basename(name) for name in files}
    for name in files:
        if os.path.basename(name) == "CMakeLists.txt" or name.endswith(".cmake"):
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as source:
                names |= set(re.findall(r"add_(?:executable|library)\s*\(\s*([A-Za-z0-9_.+-]+)", source.read()))
    return names


def program_calls(root, files, shell_files):
    """(calls, skipped) of the project's files: the scripts and tests that start programs."""
    own = own_programs(root, files)
    calls = _Calls()
    shell_calls(root, shell_files, own, calls)
    python_calls(root, [name for name in files if name.endswith(".py")], own, calls)
    cmake_calls(root, [name for name in files if name.startswith("tests/")
                       and (os.path.basename(name) == "CMakeLists.txt" or name.endswith(".cmake"))], own, calls)
    c_calls(root, [name for name in files if name.startswith("tests/")
                   and name.endswith((".c", ".cpp", ".h", ".hpp"))], own, calls)
    return calls.calls, calls.skipped
