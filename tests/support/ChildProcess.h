#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A program a test runs beside itself (no shell), with its standard input
// and output on pipes. Destruction closes its input, gives it two seconds
// to end, then kills it.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // The next line it prints, without the line break; none when none
    // comes within `seconds`.
    std::optional<std::string> readLine(double seconds = 5);
    void writeLine(const std::string& line);
    // Asks it to end (SIGTERM) and waits.
    void stop();

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};
