// The tar reader that unpacks a revision's tree: what git archive writes is
// made, and nothing is made outside the folder whatever the stream holds.
#include "cli/TarExtract.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/CliError.h"
#include "tests/cli/CliRunner.h"

namespace twinscope::clitest {
namespace {

namespace fs = std::filesystem;

// One ustar header block with a valid checksum, then the data padded.
std::string Entry(const std::string& name, char type, const std::string& data = "",
                  const std::string& link = "") {
    // Each field is written over zeros without changing the block's size. Name and link have 100
    // bytes each; a longer name would run into the mode field, so it needs a Pax entry before it.
    std::string block(512, '\0');
    block.replace(0, name.size(), name);
    std::snprintf(block.data() + 100, 8, "%07o", 0644);
    // Eleven octal digits and the closing NUL fill the 12-byte field: 7 bytes of data give
    // 00000000007.
    std::snprintf(block.data() + 124, 12, "%011zo", data.size());
    block[156] = type;
    block.replace(157, link.size(), link);
    // The literal is split so that the zeros after the NUL are not read as part of its octal
    // escape; the explicit 8 keeps the NUL in the string.
    block.replace(257, 8,
                  std::string("ustar\0"
                              "00",
                              8));
    // The checksum counts its own field as blanks, so this comes after all the other fields are
    // set.
    block.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : block)
        sum += static_cast<unsigned char>(c);
    // Six digits and a NUL take seven bytes; the eighth keeps its blank.
    std::snprintf(block.data() + 148, 8, "%06o", sum);
    // The outer remainder adds no padding when the data is empty or fills its blocks exactly; 7
    // bytes get 505.
    return block + data + std::string((512 - data.size() % 512) % 512, '\0');
}

std::string Pax(const std::string& key, const std::string& value) {
    std::string record = " " + key + "=" + value + "\n";
    // A record's length counts its own digits. For path and a.c the rest is 10 bytes; 10 + 2 = 12
    // has two digits, so the length is 12. The 156-byte name below gives 163, then 165 with three
    // digits, so 166.
    std::string length = std::to_string(record.size() + 2);
    length = std::to_string(record.size() + length.size());
    return Entry("pax", 'x', length + record);
}

// Two zero blocks end an archive.
const std::string kEnd(1024, '\0');

struct Unpacked {
    std::string error;  // empty: done
};

// Pieces of 7 bytes do not divide 512, so headers and data are split across calls of Feed.
Unpacked Unpack(const fs::path& root, const std::string& stream, std::size_t piece = 7) {
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Unpacked result;
    try {
        cli::TarExtractor tar(fd);
        for (std::size_t at = 0; at < stream.size(); at += piece)
            tar.Feed(std::string_view(stream).substr(at, piece));
        // Inside the try, so an error found only at the end of the stream is reported like one
        // from Feed.
        tar.Finish();
    } catch (const cli::CliError& e) {
        result.error = e.what();
    }
    ::close(fd);
    return result;
}

TEST(TarExtract, MakesFoldersFilesLongNamesAndInsideLinks) {
    ScratchDir dir;
    const std::string longName = "src/" + std::string(150, 'n') + ".c";
    // The global header makes no file. No entry names src/deep, so its folder has to be made for
    // the file in it.
    const std::string stream = Entry("pax_global_header", 'g', "52 comment=0123\n") +
                               Entry("src/", '5') + Entry("src/a.c", '0', "int a;\n") +
                               Pax("path", longName) + Entry("ignored", '0', "long\n") +
                               Entry("src/up", '2', "", "../src/a.c") +
                               Entry("src/deep/empty.c", '0') + kEnd;
    ASSERT_EQ(Unpack(dir.Path(), stream).error, "");
    EXPECT_EQ(dir.Read("src/a.c"), "int a;\n");
    EXPECT_EQ(dir.Read(longName), "long\n");
    EXPECT_EQ(dir.Read("src/up"), "int a;\n");
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "src/deep/empty.c"));
    // The path record replaces the name in the header that follows it.
    EXPECT_FALSE(fs::exists(dir.Path() / "ignored"));
}

TEST(TarExtract, NothingIsMadeOutsideTheFolder) {
    const struct {
        // Links that lead outside are passed over silently, as is the hard link; x/../../.. seen
        // from a/ climbs above the root. The link to "." is made, but no file is written through
        // it.
        std::string stream;
        std::string error;  // empty: passed over without an error
    } cases[] = {
        {Entry("/etc/x.c", '0', "x"), "the archive holds an absolute name '/etc/x.c'"},
        {Entry("a/../../x.c", '0', "x"), "the archive holds a name with '..' 'a/../../x.c'"},
        {Pax("path", "../x.c") + Entry("x", '0', "x"),
         "the archive holds a name with '..' '../x.c'"},
        {Entry("out", '2', "", "/tmp") + Entry("up", '2', "", "../x") +
             Entry("a/b", '2', "", "x/../../..") + Entry("hard", '1', "", "/etc/passwd"),
         ""},
        {Entry("in", '2', "", ".") + Entry("in/x.c", '0', "x"), "cannot unpack 'in/x.c': "},
        {Entry("a.c", '0', "x") + Entry("a.c", '0', "y"), "cannot unpack 'a.c': File exists"},
    };
    for (const auto& c : cases) {
        // The root lies one level down, so a file that escaped by one ".." would land in parent,
        // where the walk below finds it.
        ScratchDir parent;
        const fs::path root = parent.Path() / "root";
        fs::create_directory(root);
        const std::string error = Unpack(root, c.stream + kEnd).error;
        // Every string starts with an empty one, so the second condition is what makes an
        // unexpected error fail the case.
        EXPECT_TRUE(error.starts_with(c.error) && (c.error.empty() == error.empty())) << error;
        // Only the links that stay inside, and files, were made.
        for (const auto& entry : fs::recursive_directory_iterator(parent.Path())) {
            EXPECT_TRUE(entry.path().string().starts_with(root.string())) << entry.path();
            EXPECT_FALSE(entry.is_symlink() && entry.path().filename() != "in") << entry.path();
        }
    }
}

TEST(TarExtract, DamagedOrHugeStreamsAreRefused) {
    std::string badSum = Entry("a.c", '0', "x");
    // Changed after the checksum was computed, so the sum no longer fits.
    badSum[0] = 'b';
    cli::TarLimits small;
    small.maxFileBytes = 3;
    // 700 bytes are the header and 188 of the 512 bytes of padded data. In the last case the
    // record's length, 12, becomes 99, more than the entry holds.
    const struct {
        std::string stream;
        std::string error;
    } cases[] = {
        {badSum + kEnd, "the archive is damaged"},
        {Entry("a.c", '0', "x").substr(0, 700), "the archive ends early"},
        {std::string(512, 'x'), "the archive is damaged"},
        {Pax("path", "a.c").replace(512, 2, "99") + kEnd, "the archive is damaged"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        EXPECT_EQ(Unpack(dir.Path(), c.stream).error, c.error);
    }
    ScratchDir dir;
    const int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    cli::TarExtractor tar(fd, small);
    // Four bytes exceed the limit of 3, and Feed itself must throw, without waiting for Finish.
    EXPECT_THROW(tar.Feed(Entry("a.c", '0', "four")), cli::CliError);
    ::close(fd);
}

}  // namespace
}  // namespace twinscope::clitest
