/*
 * Pins how a file name and a working directory become a location in a report: a percent-encoded
 * URI, a plain path, or the base URI of the directory itself. The directory is passed in as text,
 * so the expected values hold wherever the test runs; only the empty string makes the process's
 * own directory count.
 */
#include "cli/ArtifactUri.h"

#include <gtest/gtest.h>

namespace twinscope::cli {
namespace {

TEST(ArtifactUri, NamesAsGivenBecomeCleanUrisOfTheWorkingDirectory) {
    struct Case {
        const char* name;
        const char* uri;
        bool relative;
    } cases[] = {
        {"src/a.c", "src/a.c", true},
        {"./src/a.c", "src/a.c", true},
        {"src//./x/../a.c", "src/a.c", true},
        {"/work/project/src/a.c", "src/a.c", true},
        {"/work/project/./src/../b.c", "b.c", true},
        // Out of the working directory: absolute, as file:// URIs.
        {"/work/projectile/a.c", "file:///work/projectile/a.c", false},
        {"/etc/a.c", "file:///etc/a.c", false},
        {"../other/a.c", "file:///work/other/a.c", false},
        {"src/../../a.c", "file:///work/a.c", false},
        // Bytes outside the path set are percent-encoded, UTF-8 byte by byte.
        {"sub dir/b\xC3\xA9.c", "sub%20dir/b%C3%A9.c", true},
        {"we\xE9ird.c", "we%E9ird.c", true},
        {"a%20b#c?d.c", "a%2520b%23c%3Fd.c", true},
        {"c:d.c", "c%3Ad.c", true},
        {"back\\slash \"q\".c", "back%5Cslash%20%22q%22.c", true},
        {"keep-._~!$&'()*+,;=@.c", "keep-._~!$&'()*+,;=@.c", true},
        {"/tmp/x y.c", "file:///tmp/x%20y.c", false},
    };
    // Containment goes by whole path components: "/work/projectile" starts with the text
    // "/work/project" but lies outside it. A "%" in a name is itself encoded, so "a%20b" gives
    // "a%2520b" and decodes back to the same name.
    for (const auto& c : cases) {
        const ArtifactUri uri = ArtifactUriOf(c.name, "/work/project");
        EXPECT_EQ(uri.uri, c.uri) << c.name;
        EXPECT_EQ(uri.relative, c.relative) << c.name;
    }
}

TEST(ArtifactUri, PlainPathsForAnnotations) {
    EXPECT_EQ(LocateArtifact("./src/sub dir/a.c", "/w").path, "src/sub dir/a.c");
    EXPECT_EQ(LocateArtifact("/w/src/a.c", "/w/").path, "src/a.c");
    EXPECT_EQ(LocateArtifact("/v/a.c", "/w").path, "/v/a.c");
    EXPECT_EQ(LocateArtifact("../v/a.c", "/w").path, "/v/a.c");
    EXPECT_EQ(LocateArtifact("/a.c", "/").path, "a.c");
}

// The closing slash matters: resolving a relative URI drops whatever follows the base's last
// slash, so without it "my%20project" would be lost. A slash already given is not doubled.
TEST(ArtifactUri, WorkingDirectoryIsTheBaseUri) {
    EXPECT_EQ(WorkingDirUri("/work/my project"), "file:///work/my%20project/");
    EXPECT_EQ(WorkingDirUri("/work/p/"), "file:///work/p/");
    EXPECT_EQ(WorkingDirUri("/"), "file:///");
    // The process's own, when none is given.
    const std::string own = WorkingDirUri("");
    EXPECT_TRUE(own.starts_with("file:///") && own.ends_with("/")) << own;
}

}  // namespace
}  // namespace twinscope::cli
