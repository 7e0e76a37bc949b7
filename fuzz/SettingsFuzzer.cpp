// Fuzz target for the settings path: the bytes of a settings file, parsed as
// an INI file, read into start-up settings, turned into a detector whose
// rules then strip comments from fixed sample lines and from the lines of
// the input itself. The same lines also go through ParseCommandLine, the
// other reader of outside text at start-up, and the input is analysed as a
// listing under its own rules.
//
// Nothing here may raise: the settings readers never fail on content, and
// stripping fails on no input. Every exception escapes as a crash.
//
// Stripping is checked against a reference written as the plain recursion
// that the production code replaces with an explicit stack and indexed
// searches; the two must agree on text, open comment and consumed flag.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IniFile.h"
#include "core/Settings.h"
#include "engine/DupDetector.h"
#include "engine/Errors.h"
#include "engine/Listing.h"
#include "engine/StringList.h"
#include "engine/Text.h"
#include "fuzz/FuzzCheck.h"
#include "tests/support/ReferenceStripping.h"

using namespace twinscope;
using twinscope::fuzz::Check;

namespace {

// The reference copies the rest of the line at every level: quadratic, and
// as deep as the line has block starts. Longer lines are left to the
// production code's own checks.
constexpr std::size_t kMaxReferenceLine = 2048;
// Lines of the input that are stripped and handed to ParseCommandLine.
constexpr int kMaxInputLines = 200;

const char* const kSampleLines[] = {
    "int a = 1;  // one",
    "/* open",
    "still inside",
    "end */ b = 2; /* x */ c /* y",
    "*/",
    "# define X 1",
    "C     COMMENT",
    "      CALL X",
    "C",
    "a /* x */ b /* y */ c",
    "a // b /* c",
    "printf(\"//\");",
    "(* pascal *) x := 1; { brace } y",
    "-- sql remark",
    "REM basic",
    "",
    "    ",
    "\t\t;",
};

const StringList* Rules(const std::optional<StringList>& list) {
    return list ? &*list : nullptr;
}

void CheckSettings(const StartupSettings& s) {
    Check(s.threshold >= 0, "ReadSettings set a negative threshold");
    if (s.naturalLanguage) {
        Check(!s.blockCommentRules && !s.appendedCommentRules && !s.wholeLineCommentRules,
              "comment sections read in natural mode");
    }
    if (s.wholeLineCommentRules) {
        for (const auto& rule : s.wholeLineCommentRules->Entries())
            Check(rule.tag >= 1, "whole-line rule with a column below 1");
    }
}

void CheckIni(const IniFile& ini) {
    const std::vector<std::string> sections = ini.SectionNames();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            Check(!SameTextIgnoringCase(sections[i], sections[j]), "section listed twice");
        const std::vector<std::string> keys = ini.KeyNames(sections[i]);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            Check(!keys[k].empty(), "key with an empty name");
            for (std::size_t j = 0; j < k; ++j)
                Check(!SameTextIgnoringCase(keys[k], keys[j]), "key listed twice");
            // A value lies within one line, so a line end can only be the default.
            Check(ini.ReadString(sections[i], keys[k], "\n") != "\n",
                  "listed key reads as missing");
        }
    }
}

void CheckBlockMarkers(const DupDetector& d) {
    Check((d.Rules().BlockStarts() == nullptr) == (d.Rules().BlockEnds() == nullptr),
          "only one of BlockStarts and BlockEnds present");
    if (!d.Rules().BlockStarts())
        return;
    Check(d.Rules().BlockStarts()->Count() >= 1 &&
              d.Rules().BlockStarts()->Count() == d.Rules().BlockEnds()->Count(),
          "block marker lists empty or of unequal length");
    for (const StringList* list : {d.Rules().BlockStarts(), d.Rules().BlockEnds()}) {
        for (const auto& marker : list->Entries()) {
            Check(!marker.text.empty(), "empty block marker");
            for (char c : marker.text)
                Check(!IsWhite(static_cast<unsigned char>(c)), "block marker holds white space");
        }
    }
}

// Strips lines in order with one open-comment state, as the translation of a
// listing does, and compares every step with the reference.
void StripAndCompare(const DupDetector& d, const std::vector<std::string>& lines) {
    const ReferenceStripper reference{d};
    int open = -1;
    int refOpen = -1;
    for (const std::string& line : lines) {
        std::string text = line;
        bool consumed = false;
        d.StripComments(text, open, consumed);
        Check(open >= -1 &&
                  (!d.Rules().BlockStarts() ? open == -1 : open < d.Rules().BlockStarts()->Count()),
              "StripComments left an open comment that names no rule");
        if (line.size() > kMaxReferenceLine) {
            refOpen = open;  // go on from the production state
            continue;
        }
        std::string refText = line;
        bool refConsumed = false;
        reference.Strip(refText, refOpen, refConsumed);
        Check(text == refText, "StripComments text differs from the reference");
        Check(open == refOpen, "StripComments open comment differs from the reference");
        Check(consumed == refConsumed, "StripComments consumed flag differs from the reference");
        const std::string compact = DupDetector::CompactBlanks(text);
        Check(compact.empty() || (static_cast<unsigned char>(compact.front()) > ' ' &&
                                  static_cast<unsigned char>(compact.back()) > ' '),
              "CompactBlanks left blanks at an end");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.Parse(bytes);
    CheckIni(ini);

    StartupSettings settings;
    ReadSettings(ini, settings);
    CheckSettings(settings);

    // Rules are read only in code mode; stripping is code mode's alone.
    DupDetector d(
        settings.threshold < 2 ? 5 : settings.threshold, false,
        CommentRules::Make(Rules(settings.blockCommentRules), Rules(settings.appendedCommentRules),
                           Rules(settings.wholeLineCommentRules)));
    CheckBlockMarkers(d);

    StringList inputLines;
    inputLines.LoadFromBytes(bytes);
    std::vector<std::string> lines(std::begin(kSampleLines), std::end(kSampleLines));
    std::vector<std::string> params;
    for (int i = 0; i < inputLines.Count() && i < kMaxInputLines; ++i) {
        lines.emplace_back(inputLines.Get(i));
        params.emplace_back(inputLines.Get(i));
    }
    StripAndCompare(d, lines);

    int threshold = settings.threshold;
    std::string fileName = settings.fileName;
    ParseCommandLine(params, threshold, fileName);
    Check(threshold >= 0, "ParseCommandLine set a negative threshold");

    // The settings file as a listing under its own rules.
    try {
        const int textColumn = PrepareListing(inputLines);
        if (textColumn >= 2) {
            d.BuildTranList(textColumn, inputLines);
            if (d.HasLines()) {
                d.BuildMatchIndicators();
                std::vector<std::string> matches;
                d.FillMatchList(matches);
            }
        }
    } catch (const ConversionError&) {
        // Documented for a leading number beyond 32 bits.
    }
    return 0;
}
