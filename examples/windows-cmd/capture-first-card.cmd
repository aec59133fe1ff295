@echo off
rem SPDX-FileCopyrightText: The enrolment-reader authors
rem SPDX-License-Identifier: MIT
rem
rem Reads one card from the first attached card reader through enrolment-reader.
rem
rem Usage: capture-first-card.cmd TOOL
rem
rem Batch has no JSON parser: this file shows how a batch file launches the tool, and prints
rem the tool's documents instead of reading them. On a card read it prints the card document
rem and exits 0. When the tool reports a failure it prints the error document on standard
rem error and exits with the tool's code (1 or 2); when no card reader is attached, exits 4;
rem when the tool printed no document (it is missing or was killed), exits 3. A batch file
rem cannot stop a program it waits for: its caller must set the time limit.
rem The reader's login comes from CARD_READER_USER and CARD_READER_PASSWORD (the tool's
rem defaults when unset).
setlocal EnableExtensions
if "%~1"=="" (
  >&2 echo usage: %~nx0 TOOL
  exit /b 3
)
set "tool=%~1"
set "listing=%TEMP%\enrolment-reader-list-%RANDOM%.json"
set "card=%TEMP%\enrolment-reader-card-%RANDOM%.json"

rem enrolment-reader.exe is a windowed program: cmd waits for it only through start /wait, and
rem only a redirection takes what it prints (start /b keeps it in this console).
start "" /b /wait "%tool%" --list card > "%listing%"
set status=%ERRORLEVEL%
call :check_document "%listing%" %status%
if errorlevel 1 goto finish

rem Without a parser: the first reader's id is the text after the first "id":" up to the next
rem quote (enough for serial numbers of letters and digits). The quotes become # as the text is
rem read, so that nothing of the document can end the quoted text of a command.
set /p devices=<"%listing%"
set "devices=%devices:"=#%"
set "rest=%devices:*#id#:#=%"
if "%rest%"=="%devices%" (
  >&2 echo no card reader is attached
  set status=4
  goto finish
)
for /f "tokens=1 delims=#" %%i in ("%rest%") do set "reader=%%i"

rem The login goes to the tool in its environment (setlocal keeps it to this file): never on
rem its command line, which other users of the machine can read.
set "ENROLMENT_READER_CARD_USER=admin"
set "ENROLMENT_READER_CARD_PASSWORD=80642"
if defined CARD_READER_USER set "ENROLMENT_READER_CARD_USER=%CARD_READER_USER%"
if defined CARD_READER_PASSWORD set "ENROLMENT_READER_CARD_PASSWORD=%CARD_READER_PASSWORD%"
start "" /b /wait "%tool%" --capture "%reader%" --wiegand 26 > "%card%"
set status=%ERRORLEVEL%
call :check_document "%card%" %status%
if errorlevel 1 goto finish
type "%card%"

:finish
del "%listing%" "%card%" 2>nul
exit /b %status%

rem Fails unless the run printed a document (a missing program leaves start's own message in
rem the file). A document of a failure goes to standard error; a failed card read ("Failed to
rem capture card ...") means that no card was presented.
:check_document
set "text=-"
set /p text=<"%~1"
set "text=%text:"=#%"
if not "%text:~0,1%"=="{" (
  >&2 echo %tool% printed no document ^(exit code %2^)
  set status=3
  exit /b 1
)
if not "%2"=="0" (
  >&2 type "%~1"
  if not "%text:#Failed to capture card =%"=="%text%" >&2 echo no card was read: present a card and try again
  exit /b 1
)
exit /b 0
