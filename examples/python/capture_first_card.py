#!/usr/bin/env python3

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

"""Reads one card from the first attached card reader through enrolment-reader.

Usage: capture_first_card.py TOOL [TIMEOUT_SECONDS]

Prints the card number (Wiegand 26) alone on a line and exits 0. When the tool reports a
failure it prints the tool's message on standard error and exits with the tool's code (1 or 2);
when no card reader is attached, exits 4; when the tool printed no document (it is missing, was
killed, or did not answer within TIMEOUT_SECONDS, 30 by default), exits 3.

The reader's login comes from CARD_READER_USER and CARD_READER_PASSWORD (the tool's defaults
when unset). TOOL_PREFIX holds words put before the tool, for example "wine" to run the Windows
build on Linux.
"""
import json
import os
import shlex
import subprocess
import sys

NO_DOCUMENT = 3
NO_READER = 4
# The message of a failed card read: no card was presented, or the reader gave up waiting.
NO_CARD = "Failed to capture card "


class NoDocument(Exception):
    """The tool did not answer with a document."""


def run_tool(tool, arguments, timeout, environment=None):
    """Runs the tool once; returns its document and exit code."""
    command = shlex.split(os.environ.get("TOOL_PREFIX", "")) + [tool] + arguments
    try:
        # The tool has no timeout of its own: a capture waits as long as the reader does.
        run = subprocess.run(command, stdout=subprocess.PIPE, env=environment, timeout=timeout)
    except OSError as error:
        raise NoDocument(f"cannot start {tool}: {error.strerror}") from None
    except subprocess.TimeoutExpired:
        raise NoDocument(f"{tool} did not answer within {timeout:g} s and was stopped") from None
    try:
        return json.loads(run.stdout), run.returncode
    except ValueError:
        # A vendor library that cannot be loaded stops the tool before it prints anything.
        raise NoDocument(f"{tool} printed no document (exit code {run.returncode})") from None


def capture_first_card(tool, timeout):
    listing, code = run_tool(tool, ["--list", "card"], timeout)
    if "error_message" in listing:
        print(listing["error_message"], file=sys.stderr)
        return code  # the document's "error_code" is the exit code too
    if not listing["devices"]:
        print("no card reader is attached", file=sys.stderr)
        return NO_READER

    # The login goes to the tool in its environment, for the capture only: never on its command
    # line, which other users of the machine can read.
    environment = dict(os.environ)
    environment["ENROLMENT_READER_CARD_USER"] = os.environ.get("CARD_READER_USER", "admin")
    environment["ENROLMENT_READER_CARD_PASSWORD"] = os.environ.get("CARD_READER_PASSWORD", "80642")
    reader = listing["devices"][0]["id"]
    card, code = run_tool(tool, ["--capture", reader, "--wiegand", "26"], timeout, environment)
    if "error_message" in card:
        print(card["error_message"], file=sys.stderr)
        if card["error_message"].startswith(NO_CARD):
            print("no card was read: present a card and try again", file=sys.stderr)
        return code
    print(card["card_id"])
    return 0


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return NO_DOCUMENT
    try:
        return capture_first_card(sys.argv[1], float(sys.argv[2]) if len(sys.argv) == 3 else 30)
    except NoDocument as problem:
        print(problem, file=sys.stderr)
        return NO_DOCUMENT


if __name__ == "__main__":
    sys.exit(main())
