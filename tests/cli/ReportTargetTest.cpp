// --report aimed at something other than a plain file: devices and named
// pipes are written in place, the file standard output goes to is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

const char* const kDup4 = "int a;\nint b;\nint c;\nint d;\nx();\nint a;\nint b;\nint c;\nint d;\n";
const char* const kDup4Match = "Matched 4 executable lines starting at 1 and 6\n";
const char* const kDup4Report = "Matched 4 executable lines starting at 1 and 6 of a.c\r\n";

// Everything that waits in a pipe whose writers are gone.
std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

mode_t TypeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(ReportTarget, ANamedPipeIsWrittenInPlaceWhenSomethingReadsIt) {
    ScratchDir dir;
    dir.Write("a.c", kDup4);
    const std::string pipe = (dir.Path() / "p").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const CliResult read =
        RunCli({"--format", "matches", "-q", "-t", "4", "--report", "p", "a.c"}, dir.Path());
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, kDup4Match);
    EXPECT_EQ(Drain(reader), kDup4Report);
    ::close(reader);
    EXPECT_EQ(TypeOf(pipe), S_IFIFO);

    // Nothing reads: an error at once, not a wait for a reader.
    const CliResult unread =
        RunCli({"--format", "matches", "-q", "-t", "4", "--report", "p", "a.c"}, dir.Path());
    EXPECT_EQ(unread.status, 2);
    EXPECT_EQ(unread.out, "");
    EXPECT_EQ(unread.err,
              "twinscope-cli: cannot write report 'p': no process reads from the named pipe\n");
    EXPECT_EQ(TypeOf(pipe), S_IFIFO);
}

TEST(ReportTarget, ACharacterDeviceIsWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs the superuser";
    ScratchDir dir;
    dir.Write("a.c", kDup4);
    const std::string node = (dir.Path() / "n").string();
    // The device numbers of /dev/null.
    ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const CliResult r =
        RunCli({"--format", "matches", "-q", "-t", "4", "--report", "n", "a.c"}, dir.Path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDup4Match);
    EXPECT_EQ(TypeOf(node), S_IFCHR);
}

// Replacing the file that standard output goes to would lose the match lines
// written to it; writing into its pipe would mix the two.
TEST(ReportTarget, TheFileOfStandardOutputIsRefused) {
    for (const bool toPipe : {false, true}) {
        ScratchDir dir;
        dir.Write("a.c", kDup4);
        const std::string out = (dir.Path() / "out").string();
        int reader = -1;
        if (toPipe) {
            ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
            reader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
        } else {
            dir.Write("out", "");
        }
        RunSetup setup;
        setup.stdoutPath = out;
        const CliResult r =
            RunCli({"-t", "4", "--report", "/dev/stdout", "a.c"}, dir.Path(), setup);
        EXPECT_EQ(r.status, 2) << toPipe;
        EXPECT_EQ(r.err,
                  "twinscope-cli: cannot write report '/dev/stdout': it is the standard output\n")
            << toPipe;
        if (toPipe) {
            EXPECT_EQ(Drain(reader), "");
            ::close(reader);
            EXPECT_EQ(TypeOf(out), S_IFIFO);
        } else {
            EXPECT_EQ(dir.Read("out"), "");
            EXPECT_EQ(TypeOf(out), S_IFREG);
        }
    }
}

}  // namespace
}  // namespace twinscope::clitest
