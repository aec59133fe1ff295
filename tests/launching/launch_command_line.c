/*
 * SPDX-FileCopyrightText: The enrolment-reader authors
 *
 * SPDX-License-Identifier: MIT
 */

/*
 * A native Windows launching program that starts a child with a command line exactly as written.
 * Usage: launch_command_line.exe REQUEST_FILE
 * The request file is UTF-8: its first line is the command line, handed to CreateProcessW
 * unchanged (program path included); each further line is NAME=VALUE, set in the environment
 * the child inherits. The launcher waits for the child and writes, to its standard output, the
 * child's standard output byte for byte and then the line "exit code N". Its own failures end
 * it with exit code 100 and a line on standard error.
 */

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int fail(const char* what) {
  fprintf(stderr, "launch_command_line: %s (error %lu)\n", what, GetLastError());
  return 100;
}

static wchar_t* widened(const char* text, int size) {
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, NULL, 0);
  if (length == 0 && size > 0) {
    return NULL; /* not UTF-8 */
  }
  wchar_t* wide = calloc((size_t)length + 1, sizeof *wide);
  if (wide != NULL && length > 0) {
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, size, wide, length);
  }
  return wide;
}

static char* file_text(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) {
    return NULL;
  }
  char* text = calloc(1 << 16, 1);
  size_t size = text != NULL ? fread(text, 1, (1 << 16) - 1, file) : 0;
  fclose(file);
  if (text != NULL) {
    text[size] = '\0';
  }
  return text;
}

/* Sets each NAME=VALUE line of `lines` in this process's environment. */
static int set_environment(char* lines) {
  for (char* line = strtok(lines, "\n"); line != NULL; line = strtok(NULL, "\n")) {
    char* equals = strchr(line, '=');
    if (equals == NULL) {
      continue;
    }
    wchar_t* name = widened(line, (int)(equals - line));
    wchar_t* value = widened(equals + 1, (int)strlen(equals + 1));
    BOOL set = name != NULL && value != NULL && SetEnvironmentVariableW(name, value);
    free(name);
    free(value);
    if (!set) {
      return 0;
    }
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: launch_command_line.exe REQUEST_FILE\n");
    return 100;
  }
  char* request = file_text(argv[1]);
  if (request == NULL) {
    return fail("cannot read the request file");
  }
  char* line_end = strchr(request, '\n');
  if (line_end != NULL) {
    *line_end = '\0';
    if (!set_environment(line_end + 1)) {
      return fail("cannot set the environment");
    }
  }
  wchar_t* command_line = widened(request, (int)strlen(request));
  if (command_line == NULL) {
    return fail("the command line is not UTF-8");
  }

  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  HANDLE read_end, write_end;
  if (!CreatePipe(&read_end, &write_end, &inherited, 0) || !SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0)) {
    return fail("cannot make the pipe");
  }
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child;
  if (!CreateProcessW(NULL, command_line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child)) {
    return fail("CreateProcessW failed");
  }
  CloseHandle(write_end);

  _setmode(_fileno(stdout), _O_BINARY);
  char buffer[4096];
  DWORD got;
  while (ReadFile(read_end, buffer, sizeof buffer, &got, NULL) && got > 0) {
    fwrite(buffer, 1, got, stdout);
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code;
  if (!GetExitCodeProcess(child.hProcess, &code)) {
    return fail("no exit code");
  }
  printf("exit code %lu\n", code);
  return 0;
}
