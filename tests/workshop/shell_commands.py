# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""The simple commands of a shell script, as bash would split them, without running anything.

A lexer of bash's quoting (single and double quotes, backslashes, $'...', ${...}, $((...)),
$(...), backticks, process substitution, here-documents, comments) and a reader of its
compound commands (if, while, until, for, case, [[ ]], (( )), subshells, braces, functions)
that yields each simple command: its words, with the literal value of each word that has one,
the line it starts on, the function it is written in and the operator that follows it. The
commands inside command substitutions are commands too, of the same function. What runs a
command given as arguments (env, sudo, a function that runs "$@") is for the caller to tell."""
import re
from dataclasses import dataclass, field

RESERVED_PREFIXES = {"if", "then", "else", "elif", "while", "until", "do", "!", "{", "time"}
CLOSING_WORDS = {"fi", "done", "esac", "}"}
ASSIGNMENT = re.compile(r"^([A-Za-z_][A-Za-z0-9_]*)(\[[^]]*\])?\+?=")
OPERATORS = ("&&", "||", ";;&", ";;", ";&", "|&", "|", ";", "&")
REDIRECTIONS = ("<<<", "<<-", "<<", "<>", ">>", ">|", ">&", "<&", "&>>", "&>", ">", "<")
METACHARACTERS = " \t\n;&|()<>"


@dataclass
class Word:
    raw: str
    value: str | None  # the word after quote removal, None when it expands to something
    line: int


@dataclass
class SimpleCommand:
    words: list
    line: int
    function: str | None
    followed_by: str = ";"


@dataclass
class Script:
    commands: list = field(default_factory=list)
    functions: set = field(default_factory=set)
    # (function or None, variable) -> literal values assigned to it; None among them when one is not literal.
    assignments: dict = field(default_factory=dict)


class _Lexer:
    def __init__(self, text, script, line, function):
        self.text = text
        self.position = 0
        self.line = line
        self.script = script
        self.function = function
        self.heredocs = []

    def peek(self, length=1):
        return self.text[self.position:self.position + length]

    def advance(self, count=1):
        for _ in range(count):
            if self.position < len(self.text) and self.text[self.position] == "\n":
                self.line += 1
            self.position += 1

    def skip_blanks(self):
        while self.position < len(self.text):
            if self.peek() in " \t":
                self.advance()
            elif self.peek(2) == "\\\n":
                self.advance(2)
            else:
                return

    def nested(self, text, line):
        """The commands of a script text inside this one (a backtick substitution, a trap, -c)."""
        _Reader(_Lexer(text, self.script, line, self.function)).read()

    def substitution(self):
        """After "$(" or "<(": reads the commands up to the closing parenthesis."""
        _Reader(self, stop_at_parenthesis=True).read()
        self.advance()  # the ")"

    def skip_balanced(self, opening, closing):
        depth = 1
        while self.position < len(self.text) and depth:
            c = self.peek()
            if c == "\\":
                self.advance(2)
                continue
            if c == "'":
                self.single_quoted()
                continue
            if c == '"':
                self.advance()
                self.double_quoted()
                continue
            if self.peek(2) == "$(" and self.peek(3) != "$((":
                self.advance(2)
                self.substitution()
                continue
            depth += c == opening
            depth -= c == closing
            self.advance()

    def single_quoted(self):
        end = self.text.find("'", self.position + 1)
        end = len(self.text) if end < 0 else end
        value = self.text[self.position + 1:end]
        self.advance(end + 1 - self.position)
        return value

    def dollar(self):
        """At "$": reads the expansion; returns False when the "$" stands for itself."""
        if self.peek(3) == "$((":
            self.advance(3)
            self.skip_balanced("(", ")")
            self.advance()
        elif self.peek(2) == "$(":
            self.advance(2)
            self.substitution()
        elif self.peek(2) == "${":
            self.advance(2)
            self.skip_balanced("{", "}")
        elif re.match(r"\$[A-Za-z0-9_@*#?$!-]", self.text[self.position:self.position + 2]):
            self.advance()
            match = re.match(r"[A-Za-z_][A-Za-z0-9_]*|.", self.text[self.position:])
            self.advance(len(match.group(0)))
        else:
            self.advance()
            return False
        return True

    def backtick(self):
        start, line = self.position + 1, self.line
        self.advance()
        while self.position < len(self.text) and self.peek() != "`":
            self.advance(2 if self.peek() == "\\" else 1)
        self.nested(self.text[start:self.position], line)
        self.advance()

    def expansion(self, value):
        """At "$" or "`": reads the expansion and returns True, or adds a "$" that stands for itself to value."""
        if self.peek() == "`":
            self.backtick()
            return True
        if self.dollar():
            return True
        value.append("$")
        return False

    def double_quoted(self):
        """After the opening quote: its literal value, or None when it expands something."""
        value, literal = [], True
        while self.position < len(self.text) and self.peek() != '"':
            c = self.peek()
            if c == "\\" and self.peek(2)[1:] in ('"', "\\", "$", "`", "\n"):
                value.append(self.peek(2)[1:])
                self.advance(2)
            elif c in "$`":
                literal = not self.expansion(value) and literal
            else:
                value.append(c)
                self.advance()
        self.advance()
        return "".join(value) if literal else None

    def word(self):
        """A word from here up to an unquoted metacharacter (and an array assignment's list)."""
        start, line = self.position, self.line
        value, literal = [], True
        while self.position < len(self.text):
            c = self.peek()
            if c in METACHARACTERS:
                so_far = self.text[start:self.position]
                if c == "(" and ASSIGNMENT.match(so_far) and so_far.endswith("="):
                    self.advance()
                    self.skip_balanced("(", ")")
                    literal = False
                    continue
                break
            if c == "\\":
                if self.peek(2) == "\\\n":
                    self.advance(2)
                    continue
                value.append(self.peek(2)[1:])
                self.advance(2)
            elif c == "'":
                value.append(self.single_quoted())
            elif self.peek(2) == "$'":
                self.advance()
                value.append(self.single_quoted())
            elif c == '"':
                self.advance()
                quoted = self.double_quoted()
                literal = literal and quoted is not None
                value.append(quoted or "")
            elif c in "$`":
                literal = not self.expansion(value) and literal
            else:
                if c in "*?" or (c == "~" and self.position == start):
                    literal = False
                value.append(c)
                self.advance()
        return Word(self.text[start:self.position], "".join(value) if literal else None, line)

    def heredoc_bodies(self):
        """After a newline: skips the bodies of the here-documents begun on the line before."""
        for delimiter, strip_tabs in self.heredocs:
            while self.position < len(self.text):
                end = self.text.find("\n", self.position)
                end = len(self.text) if end < 0 else end
                line = self.text[self.position:end]
                self.advance(end + 1 - self.position)
                if (line.lstrip("\t") if strip_tabs else line) == delimiter:
                    break
        self.heredocs = []

    def token(self):
        """("word", Word), ("op", text), ("redirect", text), ("newline", None) or ("end", None)."""
        self.skip_blanks()
        if self.position >= len(self.text):
            return "end", None
        c = self.peek()
        if c == "#":
            while self.position < len(self.text) and self.peek() != "\n":
                self.advance()
            return self.token()
        if c == "\n":
            self.advance()
            self.heredoc_bodies()
            return "newline", None
        if self.peek(2) in ("<(", ">("):
            line = self.line
            self.advance(2)
            self.substitution()
            return "word", Word("<(...)", None, line)
        if self.peek(2) == "((":  # an arithmetic command: no command inside
            self.advance(2)
            self.skip_balanced("(", ")")
            self.advance()
            return "op", "(("
        for redirection in REDIRECTIONS:
            if self.text.startswith(redirection, self.position):
                self.advance(len(redirection))
                return "redirect", redirection
        for operator in OPERATORS + ("(", ")"):
            if self.text.startswith(operator, self.position):
                self.advance(len(operator))
                return "op", operator
        word = self.word()
        if re.fullmatch(r"[0-9]+|\{[A-Za-z_][A-Za-z0-9_]*\}", word.raw) and self.peek() in "<>":
            return self.token()  # a file descriptor before a redirection
        return "word", word


class _Reader:
    """Reads the tokens of one script text (or of a command substitution, up to its ")")."""

    def __init__(self, lexer, stop_at_parenthesis=False):
        self.lexer = lexer
        self.stop = stop_at_parenthesis
        self.words = []
        self.parentheses = 0
        self.cases = []  # for each open case: True while reading patterns
        self.function_braces = []  # (function, brace depth) of the functions being read
        self.braces = 0
        self.pending_function = None
        self.double_brackets = False

    @property
    def script(self):
        return self.lexer.script

    def finish(self, operator):
        words, self.words = self.words, []
        self.double_brackets = False
        if not words:
            return
        # A function definition: NAME () or function NAME [()]; its body follows.
        values = [word.value for word in words]
        if values[0] == "function" and len(words) >= 2:
            self.define(values[1])
            if "{" in values[2:]:
                self.open_brace()
            return
        while values and values[0] in RESERVED_PREFIXES:
            if values[0] == "{":
                self.open_brace()
            words, values = words[1:], values[1:]
        if not words:
            return
        if values[0] in CLOSING_WORDS:
            if values[0] == "}":
                self.close_brace()
            return
        self.record_assignments(words, values)
        self.script.commands.append(SimpleCommand(words, words[0].line, self.lexer.function, operator))

    def define(self, name):
        self.script.functions.add(name)
        self.pending_function = name

    def open_brace(self):
        self.braces += 1
        if self.pending_function:
            self.function_braces.append((self.lexer.function, self.braces))
            self.lexer.function = self.pending_function
            self.pending_function = None

    def close_brace(self):
        if self.function_braces and self.function_braces[-1][1] == self.braces:
            self.lexer.function = self.function_braces.pop()[0]
        self.braces -= 1

    def assign(self, name, value):
        self.script.assignments.setdefault((self.lexer.function, name), []).append(value)

    def record_assignments(self, words, values):
        if values[0] in ("for", "select") and len(words) >= 2:
            loop_words = words[3:] if len(words) > 2 and values[2] == "in" else []
            for word in loop_words:
                self.assign(values[1], word.value)
            if not loop_words:
                self.assign(values[1], None)
        declaring = values[0] in ("local", "declare", "typeset", "export", "readonly")
        for word in words[1:] if declaring else words:
            match = ASSIGNMENT.match(word.raw)
            if match:
                value = None
                if word.value is not None:
                    value = word.value.split("=", 1)[1]
                self.assign(match.group(1), value)
            elif not declaring:
                break
        if values[0] in ("read", "mapfile", "readarray"):
            for word in words[1:]:
                if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", word.raw):
                    self.assign(word.raw, None)

    def read(self):
        lexer = self.lexer
        while True:
            kind, text = lexer.token()
            if kind == "end":
                self.finish(";")
                return
            if kind == "newline":
                if self.double_brackets:
                    continue
                if self.cases and self.cases[-1]:
                    continue
                self.finish(";")
                continue
            if self.cases and self.cases[-1]:
                self.case_pattern(kind, text)
                continue
            if kind == "word":
                self.word(text)
            elif kind == "redirect":
                self.redirect(text)
            elif self.double_brackets:
                continue  # [[ ]] runs nothing: its &&, ||, parentheses and | are its own
            elif text == "((":
                continue
            elif text == "(":
                if len(self.words) == 1 and self.words[0].value not in RESERVED_PREFIXES | {None}:
                    self.expect_function_parentheses()
                    continue
                self.finish(";")
                self.parentheses += 1
            elif text == ")":
                self.finish(";")
                if self.parentheses == 0 and self.stop:
                    lexer.position -= 1  # the caller reads the ")"
                    return
                self.parentheses = max(0, self.parentheses - 1)
            elif text in (";;", ";&", ";;&"):
                self.finish(";")
                if self.cases:
                    self.cases[-1] = True
            else:
                self.finish(text)

    def expect_function_parentheses(self):
        kind, text = self.lexer.token()
        name = self.words[0].value
        self.words = []
        if (kind, text) == ("op", ")"):
            self.define(name)

    def word(self, word):
        if not self.words and word.value == "esac" and self.cases:
            self.cases.pop()
        if not self.words and word.value == "[[":
            self.double_brackets = True
        if self.double_brackets:
            self.words.append(word)
            if word.value == "]]":
                self.double_brackets = False
            return
        if self.words and self.words[0].value == "case" and word.value == "in" and len(self.words) == 2:
            self.words = []
            self.cases.append(True)
            return
        self.words.append(word)

    def case_pattern(self, kind, text):
        if kind == "word" and text.value == "esac":
            self.cases.pop()
        elif (kind, text) == ("op", ")"):
            self.cases[-1] = False

    def redirect(self, operator):
        kind, target = self.lexer.token()
        if kind != "word":
            return
        if operator in ("<<", "<<-"):
            delimiter = target.value if target.value is not None else target.raw.strip("'\"")
            self.lexer.heredocs.append((delimiter, operator == "<<-"))


def parse(text, line=1):
    """The Script of a shell script's text."""
    script = Script()
    _Reader(_Lexer(text, script, line, None)).read()
    return script


def parse_into(script, text, line, function):
    """Adds the commands of a script text given as an argument (trap, eval, sh -c) to a Script."""
    _Reader(_Lexer(text, script, line, function)).read()
