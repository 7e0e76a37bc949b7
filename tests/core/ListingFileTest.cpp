/*
 * Checks the test for binary content and the reading of one file into its non-blank lines. The
 * reader keeps the origin of each line beside its text, so the two lists must stay in step. What
 * it refuses it reports by a LoadError, whose whole message is compared here.
 */
#include "core/ListingFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/BinaryCheck.h"
#include "engine/Errors.h"
#include "tests/support/ScratchFolderTest.h"

namespace twinscope {
namespace {

struct BinaryCase {
    const char* name;
    std::string bytes;
    bool binary;
};

TEST(LooksBinaryTest, AZeroByteAmongTheFirstBytes) {
    const std::string text(kBinaryCheckBytes, 'a');
    // The last two rows pin the limit: dropping one letter before adding the zero puts it at index
    // kBinaryCheckBytes - 1, still looked at; adding it to the full text puts it at
    // kBinaryCheckBytes, one too far.
    const BinaryCase cases[] = {
        {"empty", "", false},
        {"plain text", "int a;\r\nint b;\n", false},
        {"UTF-8 and 8-bit bytes", "gr\xC3\xBC\xC3\x9F\xFF\x80\n", false},
        {"an executable's header",
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0",
                     9),
         true},
        {"UTF-16 text", std::string("a\0b\0", 4), true},
        {"zero as the last byte looked at", text.substr(1) + '\0', true},
        {"zero just after the bytes looked at", text + '\0', false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LooksBinary(c.bytes), c.binary) << c.name;
    }
}

class ReadListingFileTest : public ScratchFolderTest {
protected:
    // The message of the LoadError that reading path raises; "" if none.
    static std::string ErrorOf(const std::string& path) {
        try {
            ReadListingFile(path);
        } catch (const LoadError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ReadListingFileTest, NonBlankLinesWithTheirPhysicalLines) {
    const std::string path = Write("a.c",
                                   "\xEF\xBB\xBF"
                                   "first\r\n\r\n   \nsecond\rthird\n\n");
    const ListingFile file = ReadListingFile(path);
    ASSERT_EQ(file.lines.Count(), 3);
    EXPECT_EQ(file.lines.Get(0), "first");
    EXPECT_EQ(file.lines.Get(2), "third");
    EXPECT_EQ(file.rows, (std::vector<RowOrigin>{{0, 1}, {0, 4}, {0, 5}}));
}

TEST_F(ReadListingFileTest, AZeroByteBeyondTheCheckEndsTheText) {
    // The long run of blanks pushes the zero past the checked bytes and, being a blank line
    // itself, adds no row; 4 d lies after the zero and is lost.
    const std::string text = "1 a\n2 b\n" + std::string(kBinaryCheckBytes, ' ') + "\n3 c\n";
    const ListingFile file = ReadListingFile(Write("late.c", text + '\0' + "4 d\n"));
    EXPECT_EQ(file.lines.Count(), 3);
}

TEST_F(ReadListingFileTest, RefusesWhatIsNoTextFile) {
    const std::string binary = Write("a.out", std::string("1 a\n2 b\n\0\x01\x02", 11));
    const std::string folder = (dir_ / "folder").string();
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A FIFO with no writer: without the check, reading would wait for one
    // or, fed by a program, never end.
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = (dir_ / "missing.c").string();

    EXPECT_EQ(ErrorOf(binary), "Cannot analyse " + binary +
                                   ": the file looks binary (a zero byte among its first 8192 "
                                   "bytes)");
    EXPECT_EQ(ErrorOf(folder), "Cannot open " + folder + ": Is a directory");
    EXPECT_EQ(ErrorOf(fifo), "Cannot open " + fifo + ": not a regular file");
    // This device delivers zero bytes without end, so it has to be refused by its kind, not by its
    // content.
    EXPECT_EQ(ErrorOf("/dev/zero"), "Cannot open /dev/zero: not a regular file");
    EXPECT_EQ(ErrorOf(missing), "Cannot open " + missing + ": No such file or directory");
}

}  // namespace
}  // namespace twinscope
