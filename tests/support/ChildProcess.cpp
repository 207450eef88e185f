/*
 * Runs a program beside the test with posix_spawnp and two pipes: the child reads the first as its
 * standard input and writes the second as its standard output, while the parent keeps the other
 * ends. readLine gathers output in `buffered_` and hands back one line per call; writeLine sends
 * one line. Destruction closes the input first, so a child reading it sees end-of-file, then waits
 * for it to end before killing it.
 */
#include "ChildProcess.h"

#include "TestWindow.h"

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& args)
{
    int in[2], out[2];
    // If either pipe cannot be made the object stays unstarted, with pid -1 and no descriptors.
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child closes the parent's ends, so closing the parent's write end really gives the child
    // end-of-file.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // A failed spawn leaves pid -1; the parent's pipe ends are still kept and closed by the
    // destructor.
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

ChildProcess::~ChildProcess()
{
    if (input_ >= 0) close(input_);
    if (pid_ > 0) {
        int status = 0;
        // Polls without blocking for up to two seconds; a child still running after that is killed
        // and then reaped with a blocking wait.
        if (!waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 2)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (output_ >= 0) close(output_);
}

std::optional<std::string> ChildProcess::readLine(double seconds)
{
    pollfd fd{output_, POLLIN, 0};
    // Reads until a line break is buffered; each poll waits the full `seconds` again, so several
    // short reads can take longer in total.
    while (buffered_.find('\n') == std::string::npos && poll(&fd, 1, static_cast<int>(seconds * 1000)) > 0) {
        char buffer[256];
        const ssize_t n = read(output_, buffer, sizeof buffer);
        // End-of-file or a read error stops reading; a partial line stays buffered and nothing is
        // returned.
        if (n <= 0) break;
        buffered_.append(buffer, static_cast<size_t>(n));
    }
    const auto nl = buffered_.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    std::string line = buffered_.substr(0, nl);
    // Text after the line break stays buffered for the next call.
    buffered_.erase(0, nl + 1);
    return line;
}

void ChildProcess::writeLine(const std::string& line)
{
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = write(input_, text.data(), text.size());
}

void ChildProcess::stop()
{
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Marking the pid as gone keeps the destructor from waiting on or killing it again.
    pid_ = -1;
}
