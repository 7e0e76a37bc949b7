/*
 * Checks the SARIF log written for a clone report: how classes become results, how copies become
 * locations, and how message text, links, fingerprints and baseline states come out. Hand-built
 * fixtures go through SarifOutput into a string, which is parsed back to JSON so that the tests
 * compare fields and not layout. Two builders supply the classes that several tests share, and
 * each call makes a fresh fixture that a test can change freely. The last test hands whole logs to
 * an external validator script and is skipped when that exits with 77.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tests/cli/CliRunner.h"
#include "tests/cli/CloneReportFixture.h"
#include "tests/cli/CommandOutput.h"

namespace twinscope::cli {
namespace {

using clitest::Class;
using clitest::Copy;
using nlohmann::json;

// Four files named in the ways a user gives them; one class of each kind a
// code scanning service has to place.
clitest::ReportFixture SeveralClasses() {
    clitest::ReportFixture f;
    // A plain relative path; one with a leading ./, a space, a two-byte UTF-8 letter and a lone
    // byte that is not UTF-8; an absolute path below the project root; and one outside it. Copies
    // refer to these by index, so the order matters to the classes below.
    f.files = {"src/a.c", "./src/sub dir/caf\xC3\xA9 \xE9.c", "/work/project/lib/c.c",
               "/opt/vendor/d.c"};
    f.classes.push_back(Class(6, 0x1, {Copy(0, 3, 9), Copy(1, 40, 46), Copy(2, 7, 13)}, true));
    // The fingerprint has its top bit set, so it shows whether all 64 bits are written as unsigned
    // hex.
    f.classes.push_back(Class(5, 0xfedcba9876543210ULL, {Copy(0, 20, 24), Copy(3, 1, 5)}));
    // Runs on across a header line into the next file; one copy not placed.
    ClonePlace across = Copy(1, 60, 2);
    across.lastFile = 2;
    f.classes.push_back(Class(4, 0x2, {Copy(0, 50, 53), across, Copy(-1, 0, 0)}));
    std::vector<ClonePlace> many;
    for (int i = 0; i < 12; ++i)
        many.push_back(Copy(0, 100 + 10 * i, 102 + 10 * i));
    f.classes.push_back(Class(3, 0x3, many));
    f.classes.push_back(Class(7, 0x4, {Copy(-1, 0, 0), Copy(2, 20, 26)}));
    f.baselineUsed = true;
    return f;
}

// The parser throws on malformed JSON and on bytes that are not UTF-8, so each test that calls
// this also checks the log for both.
json Sarif(const clitest::ReportFixture& f) {
    return json::parse(clitest::Written(SarifOutput, f));
}

// A path below the root is relative to a named base. One outside is an absolute URI and must carry
// no uriBaseId, which comparing whole objects would reveal.
json Artifact(const std::string& uri, bool relative = true) {
    json location = {{"uri", uri}};
    if (relative)
        location["uriBaseId"] = "%SRCROOT%";
    return location;
}

json Region(int start, int end) {
    return {{"startLine", start}, {"endLine", end}};
}

TEST(SarifOutput, OneResultPerClassWithEveryCopyPlaced) {
    const json run = Sarif(SeveralClasses())["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["name"], "twinscope-cli");
    EXPECT_EQ(run["tool"]["driver"]["version"], "1.2.3");
    EXPECT_EQ(run["tool"]["driver"]["rules"][0]["id"], "duplicate-block");
    EXPECT_EQ(run["originalUriBaseIds"]["%SRCROOT%"]["uri"], "file:///work/project/");

    const json& results = run["results"];
    ASSERT_EQ(results.size(), 5u);
    const json& first = results[0];
    EXPECT_EQ(first["ruleId"], "duplicate-block");
    EXPECT_EQ(first["level"], "warning");
    // Each copy spans 7 lines of its file, 6 of them compared.
    // The other copies are linked by the ids of their related locations.
    EXPECT_EQ(
        first["message"]["text"],
        "7 lines (6 compared) duplicated in 3 places: [src/sub dir/caf\xC3\xA9 \xC3\xA9.c:40](2), "
        "[lib/c.c:7](3)");
    // The project's page when the build names one, else nothing.
    if (std::string_view(TWINSCOPE_HOMEPAGE).empty())
        EXPECT_FALSE(run["tool"]["driver"].contains("informationUri"));
    else
        EXPECT_EQ(run["tool"]["driver"]["informationUri"], TWINSCOPE_HOMEPAGE);
    EXPECT_EQ(first["locations"][0]["physicalLocation"]["artifactLocation"], Artifact("src/a.c"));
    EXPECT_EQ(first["locations"][0]["physicalLocation"]["region"], Region(3, 9));
    ASSERT_EQ(first["relatedLocations"].size(), 2u);
    // The leading ./ is gone and the rest is percent-encoded byte by byte: the lone byte stays %E9
    // in the URI, though the message text shows it as the letter's two-byte UTF-8 form.
    EXPECT_EQ(first["relatedLocations"][0]["physicalLocation"]["artifactLocation"],
              Artifact("src/sub%20dir/caf%C3%A9%20%E9.c"));
    EXPECT_EQ(first["relatedLocations"][0]["physicalLocation"]["region"], Region(40, 46));
    EXPECT_EQ(first["relatedLocations"][1]["physicalLocation"]["artifactLocation"],
              Artifact("lib/c.c"));
    EXPECT_EQ(first["partialFingerprints"]["twinscopeBlock/v1"], "0000000000000001");
    EXPECT_EQ(first["baselineState"], "unchanged");

    const json& second = results[1];
    EXPECT_EQ(second["relatedLocations"][0]["physicalLocation"]["artifactLocation"],
              Artifact("file:///opt/vendor/d.c", false));
    EXPECT_EQ(second["partialFingerprints"]["twinscopeBlock/v1"], "fedcba9876543210");
    EXPECT_EQ(second["baselineState"], "new");

    // The copy across files is shown by its first line; the unplaced one has
    // a location without a place, and never the primary one.
    const json& third = results[2]["relatedLocations"];
    EXPECT_EQ(third[0]["physicalLocation"]["region"], Region(60, 60));
    EXPECT_FALSE(third[1].contains("physicalLocation"));
    const json& fifth = results[4];
    // The first copy has no place, so the second becomes the location. The other keeps its number
    // within the class, copy 1 of 2.
    EXPECT_EQ(fifth["locations"][0]["physicalLocation"]["artifactLocation"], Artifact("lib/c.c"));
    EXPECT_EQ(fifth["relatedLocations"][0]["message"]["text"], "copy 1 of 2");
    EXPECT_FALSE(fifth["relatedLocations"][0].contains("physicalLocation"));

    // All copies, past the ten that some viewers show.
    EXPECT_EQ(results[3]["relatedLocations"].size(), 11u);
    // Five copies are linked after the location: 12 - 1 - 5 = 6 more. The span equals the three
    // compared lines, so no compared count is shown.
    EXPECT_EQ(results[3]["message"]["text"],
              "3 lines duplicated in 12 places: [src/a.c:110](2), [src/a.c:120](3), "
              "[src/a.c:130](4), [src/a.c:140](5), [src/a.c:150](6) and 6 more");
}

// A known class with two new copies, the first of them without a place.
clitest::ReportFixture GrownClass() {
    clitest::ReportFixture f;
    f.files = {"src/a.c", "src/b.c"};
    ClonePlace unplaced = Copy(-1, 0, 0);
    unplaced.newCopy = true;
    ClonePlace added = Copy(1, 30, 35);
    added.newCopy = true;
    // Copy 2 is new but unplaced, and copy 4 is the first new one with a place, so the result must
    // be shown at copy 4 and not at copy 1 or 2.
    f.classes.push_back(Class(6, 0x5, {Copy(0, 3, 8), unplaced, Copy(0, 20, 25), added}, true));
    f.baselineUsed = true;
    return f;
}

TEST(SarifOutput, AKnownClassWithNewCopiesIsUpdatedAndShownAtOne) {
    const json result = Sarif(GrownClass())["runs"][0]["results"][0];
    EXPECT_EQ(result["baselineState"], "updated");
    EXPECT_EQ(result["partialFingerprints"]["twinscopeBlock/v1"], "0000000000000005");
    const json& shown = result["locations"][0];
    EXPECT_EQ(shown["physicalLocation"]["artifactLocation"], Artifact("src/b.c"));
    EXPECT_EQ(shown["message"]["text"], "copy 4 of 4, new");
    EXPECT_EQ(shown["properties"]["newCopy"], true);
    const json& related = result["relatedLocations"];
    ASSERT_EQ(related.size(), 3u);
    EXPECT_EQ(related[0]["message"]["text"], "copy 1 of 4");
    EXPECT_FALSE(related[0].contains("properties"));
    EXPECT_EQ(related[1]["message"]["text"], "copy 2 of 4, new");
    EXPECT_EQ(related[1]["properties"]["newCopy"], true);
    EXPECT_FALSE(related[1].contains("physicalLocation"));
    EXPECT_EQ(related[2]["physicalLocation"]["region"], Region(20, 25));

    // Without a baseline the marks mean nothing.
    clitest::ReportFixture plain = GrownClass();
    plain.baselineUsed = false;
    const json unmarked = Sarif(plain)["runs"][0]["results"][0];
    EXPECT_EQ(unmarked["locations"][0]["physicalLocation"]["region"], Region(3, 8));
    EXPECT_FALSE(unmarked["locations"][0].contains("message"));
    EXPECT_EQ(unmarked["relatedLocations"][0]["message"]["text"], "copy 2 of 4");
}

TEST(SarifOutput, BaselineStateOnlyWithABaseline) {
    clitest::ReportFixture f = SeveralClasses();
    f.baselineUsed = false;
    // Held in a variable because the loop walks a part of it: a temporary log could be destroyed
    // before the first round.
    const json log = Sarif(f);
    for (const json& result : log["runs"][0]["results"])
        EXPECT_FALSE(result.contains("baselineState"));
}

// A class of hundreds of copies lists the first 100 besides its location,
// and says how many more there are; --max-results keeps the largest classes.
TEST(SarifOutput, RelatedLocationsAndResultsAreBounded) {
    clitest::ReportFixture f;
    f.files = {"a.c", "b[1].c"};
    std::vector<ClonePlace> many;
    for (int i = 0; i < 250; ++i)
        many.push_back(Copy(i % 2, 1 + 10 * i, 5 + 10 * i));
    f.classes.push_back(Class(5, 0x9, many));
    f.classes.push_back(Class(4, 0x8, {Copy(0, 9000, 9003), Copy(1, 9000, 9003)}));
    json result = Sarif(f)["runs"][0]["results"][0];
    EXPECT_EQ(result["relatedLocations"].size(), 100u);
    // The ids follow on from the location: the first related location is 2, so the hundredth is
    // 101.
    EXPECT_EQ(result["relatedLocations"][99]["id"], 101);
    // Brackets in the file name are escaped, as bare ones would be read as link syntax. Of 250
    // copies one is the location and five are linked, which leaves 244; 249 - 100 = 149 are not
    // listed.
    EXPECT_EQ(
        result["message"]["text"],
        "5 lines duplicated in 250 places: [b\\[1\\].c:11](2), [a.c:21](3), [b\\[1\\].c:31](4), "
        "[a.c:41](5), [b\\[1\\].c:51](6) and 244 more (149 not listed as related locations)");
    ASSERT_EQ(Sarif(f)["runs"][0]["results"].size(), 2u);
    cli::CloneReport capped = f.Report();
    capped.maxResults = 1;
    std::string out;
    {
        // The braces end the sink's life before the text is parsed, so nothing it may hold back is
        // missed.
        OutputSink sink([&](std::string_view text) { out += text; });
        SarifOutput(capped, sink);
    }
    const json results = json::parse(out)["runs"][0]["results"];
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["partialFingerprints"]["twinscopeBlock/v1"], "0000000000000009");
}

TEST(SarifOutput, NoClassesIsARunWithoutResults) {
    clitest::ReportFixture f;
    // An empty array is required: a missing or null results would not compare equal.
    EXPECT_EQ(Sarif(f)["runs"][0]["results"], json::array());
}

// The validator's exit status and output.
std::pair<int, std::string> Validate(std::vector<std::string> files) {
    files.insert(files.begin(), {"bash", clitest::ProjectScript("validate-sarif.sh")});
    return clitest::CommandOutput(files);
}

TEST(SarifOutput, ValidatesAgainstTheSarif210Schema) {
    clitest::ScratchDir dir;
    clitest::ReportFixture noBaseline = SeveralClasses();
    noBaseline.baselineUsed = false;
    const std::vector<std::string> files = {
        dir.Write("classes.sarif", clitest::Written(SarifOutput, SeveralClasses())),
        dir.Write("no-baseline.sarif", clitest::Written(SarifOutput, noBaseline)),
        dir.Write("empty.sarif", clitest::Written(SarifOutput, clitest::ReportFixture{})),
        dir.Write("grown.sarif", clitest::Written(SarifOutput, GrownClass())),
    };
    const auto [status, output] = Validate(files);
    if (status == 77)
        GTEST_SKIP() << output;
    EXPECT_EQ(status, 0) << output;

    // The validator itself rejects a broken log, so that a pass means something.
    const std::string broken = dir.Write("broken.sarif", R"({"version": "2.1.0", "runs": [{}]})");
    // A run without a tool breaks the schema. Exactly 1 is expected, so a validator that could not
    // start does not count as a rejection.
    EXPECT_EQ(Validate({broken}).first, 1);
}

}  // namespace
}  // namespace twinscope::cli
