#!/bin/sh

# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# A build that depends on everything that reprotest can vary: it writes out/VARIATION, for each
# of reprotest's variations but user_group and domain_host, with what that variation changes.
# Built twice by reprotest, a file differs exactly when its variation was applied.
set -eu
mkdir -p out entries
pwd >out/build_path
env | sed 's/=.*//' | LC_ALL=C sort >out/environment
uname -r >out/kernel
cat /proc/self/personality >out/aslr
nproc >out/num_cpus
date -u +%Y-%m-%d >out/time
for entry in a b c d e f g h; do : >"entries/$entry"; done
ls -U entries >out/fileordering
printf '%s\n' "$HOME" >out/home
printf '%s\n' "${LANG-} ${LC_ALL-} ${LANGUAGE-}" >out/locales
printf '%s\n' "$PATH" >out/exec_path
printf '%s\n' "${TZ-}" >out/timezone
umask >out/umask
