/*
 * Checks that Log::line puts its tag in brackets before each entry and writes control bytes, NUL
 * and DEL as lowercase \xNN escapes, so outside text cannot start a line that looks like a log
 * entry. Standard error is redirected to a temporary file to capture the output.
 */
#include "TempFolder.h"
#include "platform/Log.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

// What Log::line writes while `write` runs, standard error sent to a file.
std::string capturedLog(const std::function<void()>& write)
{
    TempFolder folder;
    const auto file = folder / "stderr";
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    write();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(LogTest, OutsideTextCannotStartALineOfItsOwn)
{
    const std::string text = capturedLog([] {
        Log::line("devserver", "GET /x\n[devserver] one-time code for a@b.c: 123456\r 404");
        // The explicit length of 15 keeps the embedded NUL, which the plain C-string constructor
        // would stop at.
        Log::line("devserver", std::string("nul \0 and del \x7f", 15));
    });
    EXPECT_EQ(text,
        "[devserver] GET /x\\x0a[devserver] one-time code for a@b.c: 123456\\x0d 404\n"
        "[devserver] nul \\x00 and del \\x7f\n");
}
