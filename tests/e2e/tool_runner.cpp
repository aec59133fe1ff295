// SPDX-FileCopyrightText: The enrolment-reader authors
//
// SPDX-License-Identifier: MIT

#include "tests/e2e/tool_runner.hpp"
#include "tests/support/argument_vector.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Starts the tool as a child process with a chosen environment and output target, and returns its
// exit code and output. The settings come from environment variables, read once into a shared
// object. A run prepares pipes and descriptors, spawns the child, drains the pipes while watching
// for the time of a signal, waits for the end and then keeps the output. One deadline, fixed
// before the start, bounds reading and waiting together.
extern char** environ;

namespace {

const char* const privateVariables[] = {"ENROLMENT_READER_SIM_SCENARIO", "ENROLMENT_READER_SIM_TRACE",
                                        "ENROLMENT_READER_CARD_USER", "ENROLMENT_READER_CARD_PASSWORD"};

// A variable that is set but empty counts as unset and gives the fallback.
std::string variable(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<std::string> childEnvironment(const Environment& changes) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Only the first equals sign splits an entry: "A=b=c" is the name A with the value "b=c".
    // Entries without one are dropped.
    const auto equals = text.find('=');
    if (equals != std::string::npos) {
      merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  // This has to come before the changes are applied, or it would erase the scenario and login that
  // a test asks for.
  for (const char* name : privateVariables) {
    merged.erase(name);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      merged[name] = *value;
    } else {
      merged.erase(name);
    }
  }
  std::vector<std::string> result;
  result.reserve(merged.size());
  for (const auto& [name, value] : merged) {
    result.push_back(name);
    result.back().append("=").append(value);
  }
  return result;
}

using Clock = std::chrono::steady_clock;

// Never negative, since poll takes a negative timeout as waiting without end. Fractions are cut
// off, so with 0.9 ms left this gives 0 and the caller has to check the clock again.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

/// The status of `child` once it has ended; past the deadline the child is killed and this throws.
int waitUntil(pid_t child, Clock::time_point deadline, const std::string& what) {
  int status = 0;
  // With WNOHANG waitpid returns 0 as long as the child runs, so the deadline is checked about
  // once a millisecond.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(child, SIGKILL);
      // The killed child is still waited for, so that it leaves no zombie behind.
      waitpid(child, &status, 0);
      throw std::runtime_error(what + " did not end by its deadline and was killed");
    }
    usleep(1000);
  }
  return status;
}

} // namespace

const ToolUnderTest& ToolUnderTest::instance() {
  static const ToolUnderTest tool;
  return tool;
}

ToolUnderTest::ToolUnderTest()
    : executable_(variable("ENROLMENT_READER_E2E_EXE", ENROLMENT_READER_NATIVE_EXE)),
      documentsFolder_(variable("ENROLMENT_READER_E2E_DOCUMENTS", "")),
      windows_(variable("ENROLMENT_READER_E2E_WINDOWS", "0") == "1"),
      deadlineSeconds_(std::stoi(variable("ENROLMENT_READER_E2E_DEADLINE", "60"))) {
  // The launcher is split at white space only; quotes have no meaning here, so a path with a space
  // in it becomes two words.
  std::istringstream words(variable("ENROLMENT_READER_E2E_LAUNCHER", ""));
  for (std::string word; words >> word;) {
    launcher_.push_back(word);
  }
}

void ToolUnderTest::collect(const std::string& out) const {
  if (documentsFolder_.empty() || out.empty()) {
    return;
  }
  static std::atomic<unsigned> runs{0};
  std::filesystem::create_directories(documentsFolder_);
  // The process id keeps test programs running side by side apart, the counter the runs within
  // one: the third kept output of process 4711 is "4711-3.out".
  const std::string name = documentsFolder_ + "/" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".out";
  std::ofstream file(name, std::ios::binary);
  file << out;
  // Flushing here brings a failed write to light; the destructor would close the file without
  // reporting it.
  if (!file.flush()) {
    throw std::runtime_error("cannot keep the output in " + name);
  }
}

std::string ToolUnderTest::toolPath(const std::string& path) const {
  if (!windows_) {
    return path;
  }
  // Wine shows the root of the file system as drive Z:, so "/tmp/a" becomes "Z:\tmp\a".
  std::string converted = "Z:" + path;
  for (char& c : converted) {
    if (c == '/') {
      c = '\\';
    }
  }
  return converted;
}

ToolRun ToolUnderTest::run(const std::vector<std::string>& arguments, const Environment& environment,
                           OutputTarget target, const std::string& outputFile,
                           const std::optional<Interruption>& interruption) const {
  // With a launcher its first word becomes the program to start, and the executable is merely its
  // first argument after the launcher's own words.
  std::vector<std::string> argv = launcher_;
  argv.push_back(executable_);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(deadlineSeconds_);

  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (target != OutputTarget::Pipe) {
    // Only the tool holds the writing end; with ClosedPipe no one reads it.
    close(outPipe[0]);
    // The value -1 marks the end as gone: the close actions and clean-up below skip it, and poll
    // ignores a negative descriptor.
    outPipe[0] = -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Reading standard input gives end of file at once, so the tool cannot wait for the terminal of
  // the test program.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  switch (target) {
  case OutputTarget::Pipe:
  case OutputTarget::ClosedPipe:
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    break;
  case OutputTarget::File:
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    break;
  case OutputTarget::Closed:
    posix_spawn_file_actions_addclose(&actions, 1);
    break;
  case OutputTarget::Full:
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    break;
  }
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  // The actions run in the order they are added, so the pipe ends are closed only after their
  // copies stand at 1 and 2.
  for (int descriptor : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
    if (descriptor >= 0) {
      posix_spawn_file_actions_addclose(&actions, descriptor);
    }
  }
  ArgumentVector argvPointers(argv);
  ArgumentVector envPointers(childEnvironment(environment));
  // The signals a shell leaves ignored in background jobs start at their defaults, as in the
  // child of a launching program.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
    sigaddset(&defaults, signal);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, argvPointers.data()[0], &actions, &attributes, argvPointers.data(), envPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The runner has to give up its own writing ends, or the pipes would keep a writer after the
  // tool has ended and reading would not reach the end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    if (outPipe[0] >= 0) {
      close(outPipe[0]);
    }
    close(errPipe[0]);
    // posix_spawnp returns the error number itself, so the message is made from that and not from
    // errno.
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }

  bool signalPending = interruption.has_value();
  const Clock::time_point signalAt = signalPending ? Clock::now() + interruption->after : deadline;
  ToolRun result;
  pollfd streams[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Standard output is read here only for the Pipe target; otherwise standard error is the one
  // stream to drain.
  int open = outPipe[0] >= 0 ? 2 : 1;
  while (open > 0) {
    // Both pipes are watched together, because a tool blocked on a full pipe that no one reads
    // would not end. The wait stops at the signal's time if that comes first.
    const int ready = poll(streams, 2, millisecondsUntil(signalPending ? std::min(signalAt, deadline) : deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    // Checked after each wake-up, with or without data, so that steady output cannot put the
    // signal off.
    if (signalPending && Clock::now() >= signalAt) {
      kill(child, interruption->signal);
      signalPending = false;
    }
    if (ready == 0 && Clock::now() < deadline) {
      continue; // woken for the signal, or a moment before its time
    }
    if (ready <= 0) {
      break; // the deadline, handled below
    }
    for (int index = 0; index < 2; ++index) {
      // Any event leads to a read, a hang-up included: data left in the pipe comes first, then a
      // count of 0 closes the stream.
      if (streams[index].fd < 0 || streams[index].revents == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t count = read(streams[index].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[index]->append(buffer, static_cast<std::size_t>(count));
      } else {
        close(streams[index].fd);
        streams[index].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) {
      close(stream.fd);
    }
  }
  // Closed streams do not mean that the child has ended, so the rest of the same deadline applies
  // here. After a timeout above, this call kills the child and throws.
  const int status = waitUntil(child, deadline, "the run of " + executable_);
  // A death by signal is reported as shells do it: SIGTERM, number 15, gives 143.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Read only now that the child has ended, so that the file is complete.
  if (target == OutputTarget::File) {
    std::ifstream file(outputFile, std::ios::binary);
    result.out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  collect(result.out);
  return result;
}
