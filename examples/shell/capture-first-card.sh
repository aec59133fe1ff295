#!/bin/sh

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# Reads one card from the first attached card reader through enrolment-reader.
#
# Usage: capture-first-card.sh TOOL [TIMEOUT_SECONDS]
#
# Prints the card number (Wiegand 26) alone on a line and exits 0. When the tool reports a
# failure it prints the tool's message on standard error and exits with the tool's code (1 or
# 2); when no card reader is attached, exits 4; when the tool printed no document (it is
# missing, was killed, or did not answer within TIMEOUT_SECONDS, 30 by default), exits 3.
# The reader's login comes from CARD_READER_USER and CARD_READER_PASSWORD (the tool's defaults
# when unset). Needs jq and timeout (GNU coreutils).
NO_DOCUMENT=3 NO_READER=4
# The message of a failed card read: no card was presented, or the reader gave up waiting.
NO_CARD='Failed to capture card '

{ [ $# -ge 1 ] && [ $# -le 2 ]; } || { echo "usage: $0 TOOL [TIMEOUT_SECONDS]" >&2; exit $NO_DOCUMENT; }
tool=$1 limit=${2:-30}

# Stops the script unless the tool's run (exit status $1) printed a document ($2); a document
# with an error ends it with the tool's message and code (the document's "error_code" too).
check_document() {
  if [ "$1" -eq 124 ]; then
    echo "$tool did not answer within $limit s and was stopped" >&2
    exit $NO_DOCUMENT
  fi
  if [ "$(printf '%s' "$2" | jq 'type == "object"' 2>/dev/null)" != true ]; then
    # 126 and 127: the tool cannot be started; a vendor library that cannot be loaded stops it
    # before it prints anything.
    echo "$tool printed no document (exit code $1)" >&2
    exit $NO_DOCUMENT
  fi
  if [ "$(printf '%s' "$2" | jq 'has("error_message")')" = true ]; then
    message=$(printf '%s' "$2" | jq -r '.error_message')
    printf '%s\n' "$message" >&2
    case $message in
      "$NO_CARD"*) echo "no card was read: present a card and try again" >&2 ;;
    esac
    exit "$1"
  fi
}

# The tool has no timeout of its own: a capture waits as long as the reader does.
listing=$(timeout "$limit" "$tool" --list card)
check_document $? "$listing"
reader=$(printf '%s' "$listing" | jq -r '.devices[0].id // empty')
[ -n "$reader" ] || { echo "no card reader is attached" >&2; exit $NO_READER; }

# The login goes to the tool in its environment, for the capture only: never on its command
# line, which other users of the machine can read.
card=$(ENROLMENT_READER_CARD_USER=${CARD_READER_USER-admin} \
  ENROLMENT_READER_CARD_PASSWORD=${CARD_READER_PASSWORD-80642} \
  timeout "$limit" "$tool" --capture "$reader" --wiegand 26)
check_document $? "$card"
printf '%s' "$card" | jq -r '.card_id'
