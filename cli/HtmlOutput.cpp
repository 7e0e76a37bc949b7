// One self-contained HTML page for people who browse a run offline: the
// summary, bars of the duplicated share per folder and file, and each class
// with its copies side by side. Nothing is fetched (the page's own policy
// forbids it); every name and line of code from outside is escaped.
//
// A tree with many classes stays quick to open: the first page of classes is
// plain HTML, the rest wait in inert <template> elements that a small script
// moves into the page as the reader scrolls towards them or follows a link.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Baseline.h"
#include "cli/ClassSize.h"
#include "cli/ReportFormats.h"
#include "cli/SourceExcerpts.h"
#include "cli/TextEscapes.h"

namespace twinscope::cli {

namespace {

// The first 100 classes are plain HTML and each further 100 fill one template: 250 classes make
// three pages, two of them waiting.
constexpr std::size_t kClassesPerPage = 100;
// Copies beyond these are listed by their places alone.
constexpr std::size_t kCopiesWithCode = 6;
// Counted after the copies shown with code, so a class names at most 106 places before the rest
// become a number.
constexpr std::size_t kPlacesListed = 100;
constexpr int kContextLines = 2;
constexpr int kMaxCodeLines = 60;
constexpr std::size_t kMaxExcerptBytes = 16 * 1024;
// Past this much code the remaining classes show their places only, so that
// the page stays a size a browser opens.
constexpr std::size_t kCodeBudget = 48u << 20;
// Excerpts are read for this many classes at a time, to bound memory.
constexpr std::size_t kClassesPerRead = 200;
// Applies to files and to folders separately. ComputeShares cuts the lists, so the bars and the
// link lists below them hold the same entries.
constexpr std::size_t kBars = 40;
constexpr std::size_t kClassLinksPerBar = 100;
constexpr std::size_t kBarNameChars = 56;

// The class names are those the functions below write into the page, so a name changed here has to
// change there too. The id "more" is shared with the script as well.
constexpr const char* kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#222;background:#fff}
h1{font-size:1.5em;margin:0 0 .3em}h2{font-size:1.2em;margin:1.5em 0 .5em}
.summary td{padding:0 1em 0 0}.summary td:last-child{text-align:right}
svg{display:block;max-width:100%;font:12px system-ui,sans-serif}
svg a:hover rect.bar{fill:#0050c0}.share{margin:.3em 0 1em}.share h4{margin:.2em 0}
.clone{border-top:1px solid #ccc;padding:.5em 0}.clone h3{font-size:1em;margin:.2em 0}
.fp{color:#777;font-family:monospace}.new{color:#b06000;font-weight:bold}.known{color:#777}
.copies{display:flex;gap:.8em;overflow-x:auto;align-items:flex-start}
.copy{flex:1 1 0;min-width:22em;border:1px solid #ddd;background:#fafafa}
.where{padding:.2em .4em;background:#eee;font-family:monospace;word-break:break-all}
.where a.next{float:right}.tag{color:#555;font-family:system-ui,sans-serif}
pre{margin:0;padding:.3em .4em;overflow-x:auto;tab-size:4;font:12px/1.35 monospace}
.ln{display:inline-block;min-width:3.5em;color:#999;user-select:none}
.hit{color:#0000c8}mark{background:#ffe58a;color:inherit}
.cut{color:#777;font-style:italic}#more{margin:1em 0}
)";

// Moves the waiting pages in: near the end of the page, on the button, and
// when a link names a class that is still waiting.
constexpr const char* kScript = R"(
(function () {
  var more = document.getElementById('more');
  var pages = Array.prototype.slice.call(document.querySelectorAll('template.page'));
  if (!more || !pages.length) return;
  var button = more.querySelector('button');
  button.hidden = false;
  function next() {
    var page = pages.shift();
    if (page) {
      more.parentNode.insertBefore(page.content, more);
      page.remove();
    }
    if (!pages.length) more.remove();
  }
  function fill() {
    while (pages.length && more.getBoundingClientRect().top < window.innerHeight + 1500) next();
  }
  function reveal() {
    var id = decodeURIComponent(location.hash.slice(1));
    if (!id || document.getElementById(id)) return;
    if (!pages.some(function (p) { return p.content.getElementById(id); })) return;
    while (pages.length && !document.getElementById(id)) next();
    var target = document.getElementById(id);
    if (target) target.scrollIntoView();
  }
  button.onclick = next;
  if ('IntersectionObserver' in window)
    new IntersectionObserver(fill, {rootMargin: '1500px'}).observe(more);
  window.addEventListener('hashchange', reveal);
  reveal();
})();
)";

// Only exactly 1 takes the singular, so zero reads "0 files".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A whole of 0 gives "0.0%" instead of a division by zero. Multiplying by 100.0 first makes the
// division a floating-point one: 1 of 3 gives "33.3%".
std::string Percent(long long part, long long whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return text;
}

// The duplicated share of one file or folder, and the classes with a copy in it.
struct Share {
    std::string name;  // as given, not escaped
    long long executable = 0;
    // At most executable, since a row adds to it once at the most and has already added to
    // executable by then.
    long long duplicated = 0;
    std::vector<std::size_t> classes;  // in output order, each once
};

// The folders a name lies in, the innermost last: "./sub/b.c" gives ".", "./sub".
std::vector<std::string> FoldersOf(const std::string& name) {
    std::vector<std::string> folders;
    // A slash at the very start yields no folder, so "/a/b.c" gives "/a" alone and the root gets
    // no bar.
    for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) {
        if (at > 0)
            folders.push_back(name.substr(0, at));
    }
    return folders;
}

struct Shares {
    std::vector<Share> files;
    std::vector<Share> folders;
};

// Executable lines per file are the translated entries of its rows; an entry
// is duplicated when a listed copy covers it, as the summary counts.
Shares ComputeShares(const AnalysisResult& r, const std::vector<CloneClassPlaces>& classes) {
    Shares shares;
    shares.files.resize(r.files.size());
    for (std::size_t f = 0; f < r.files.size(); ++f)
        shares.files[f].name = NameText(r.files[f]);
    const std::size_t entries = r.tranRows.size();
    // Holds changes of depth, not depths: each copy adds 1 at its first entry and takes 1 away
    // just past its last, and a running sum gives the number of copies over an entry. Copies of
    // length 3 at entries 2 and 4 give depth 1 at 2 and 3, 2 at 4, 1 at 5 and 6, and 0 from 7. The
    // extra slot takes the end of a copy that reaches the last entry.
    std::vector<int> cover(entries + 1, 0);
    for (std::size_t k = 0; k < classes.size(); ++k) {
        for (const ClonePlace& p : classes[k].copies) {
            const auto first = static_cast<std::size_t>(std::max(0, p.firstEntry));
            const std::size_t end =
                std::min(entries, first + static_cast<std::size_t>(std::max(0, classes[k].length)));
            if (first < end) {
                ++cover[first];
                --cover[end];
            }
            // A copy that runs from one file into the next counts as a class of both.
            for (const int file : {p.file, p.lastFile}) {
                if (file < 0 || static_cast<std::size_t>(file) >= shares.files.size())
                    continue;
                auto& list = shares.files[static_cast<std::size_t>(file)].classes;
                // Classes are visited in ascending order, so a repeat of k can only be the last
                // element and no search is needed.
                if (list.empty() || list.back() != k)
                    list.push_back(k);
            }
        }
    }
    int depth = 0;
    // A row counts once: a token run has many entries (tokens) on one row.
    int lastRow = -1;
    bool lastDuplicated = false;
    for (std::size_t k = 0; k < entries; ++k) {
        // Has to run for every entry, before any of the skips below. A change left out here would
        // shift the depth of all entries after it.
        depth += cover[k];
        const int row = r.tranRows[k];
        if (row < 0 || static_cast<std::size_t>(row) >= r.rows.size())
            continue;
        const bool sameRow = row == lastRow;
        // True when this entry can add nothing more to its row: the row is already counted as
        // duplicated, or this entry is not covered. For three tokens on one row with depths 0, 1
        // and 1, the first adds an executable line, the second a duplicated one, and the third is
        // skipped.
        const bool counted = sameRow && (lastDuplicated || depth == 0);
        lastDuplicated = (sameRow && lastDuplicated) || depth > 0;
        lastRow = row;
        if (counted)
            continue;
        const RowOrigin& origin = r.rows[static_cast<std::size_t>(row)];
        // Rows that belong to no line of a listed file are left out of the shares.
        if (origin.file < 0 || origin.fileLine == 0 ||
            static_cast<std::size_t>(origin.file) >= shares.files.size()) {
            continue;
        }
        Share& s = shares.files[static_cast<std::size_t>(origin.file)];
        s.executable += !sameRow;
        s.duplicated += depth > 0;
    }
    std::map<std::string, Share> folders;
    for (const Share& file : shares.files) {
        // A file adds its figures to every folder above it, so "src" includes what "src/a" shows.
        // Folder bars therefore overlap and do not sum to the total.
        for (const std::string& folder : FoldersOf(file.name)) {
            Share& s = folders[folder];
            s.name = folder;
            s.executable += file.executable;
            s.duplicated += file.duplicated;
            s.classes.insert(s.classes.end(), file.classes.begin(), file.classes.end());
        }
    }
    for (auto& [name, s] : folders) {
        // Files of one folder often share a class, so the joined list has repeats and is out of
        // order. Sorting brings equal indexes together for unique, and restores output order
        // because an index is a position in that order.
        std::sort(s.classes.begin(), s.classes.end());
        s.classes.erase(std::unique(s.classes.begin(), s.classes.end()), s.classes.end());
        shares.folders.push_back(std::move(s));
    }
    // The most duplicated lines first; only those with any are shown.
    for (auto* list : {&shares.files, &shares.folders}) {
        std::erase_if(*list, [](const Share& s) { return s.duplicated == 0; });
        // With equal duplicated lines the smaller file or folder, the one with the higher share,
        // comes first. Remaining ties keep listing order for files and name order for folders.
        std::stable_sort(list->begin(), list->end(), [](const Share& a, const Share& b) {
            return a.duplicated != b.duplicated ? a.duplicated > b.duplicated
                                                : a.executable < b.executable;
        });
        if (list->size() > kBars)
            list->resize(kBars);
    }
    return shares;
}

// A long name keeps its end, the part that tells files apart.
std::string ShortName(const std::string& name) {
    const std::string text = AsUtf8(name);
    std::size_t chars = 0;
    std::size_t at = text.size();
    // Walks back over bytes and counts only those that begin a UTF-8 character, so the cut never
    // falls inside one. A name of 56 characters reaches the start and is returned whole; one of 57
    // loses its first character to the ellipsis.
    while (at > 0 && chars < kBarNameChars) {
        --at;
        chars += (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    }
    return at == 0 ? text : "\xE2\x80\xA6" + text.substr(at);
}

// Draws one row per share, each linking to the prefix and its index, such as "#f0".
// AppendShareLists writes the targets, so both need the same list in the same order with the same
// prefix.
void AppendBars(std::string& out, const std::vector<Share>& shares, const char* prefix) {
    // Units of the 1000-wide viewBox: names start at 0, bars span 430 to 830, and the figures
    // start at 840.
    constexpr int kRow = 22;
    constexpr int kBarX = 430;
    constexpr int kBarWidth = 400;
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 " +
           std::to_string(kRow * static_cast<int>(shares.size())) + "\" width=\"1000\" height=\"" +
           std::to_string(kRow * static_cast<int>(shares.size())) + "\" role=\"list\">\n";
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const Share& s = shares[i];
        const int y = kRow * static_cast<int>(i);
        const double share =
            s.executable > 0 ? static_cast<double>(s.duplicated) / s.executable : 0;
        // Rounded to the nearest unit, but at least 1 so that a tiny share still shows: 1 line of
        // 5000 would round to 0. A quarter gives 100.
        const int width = std::max(1, static_cast<int>(share * kBarWidth + 0.5));
        const std::string y1 = std::to_string(y + 4);
        const std::string text = std::to_string(y + 15);
        out += "<a href=\"#" + std::string(prefix) + std::to_string(i) + "\" role=\"listitem\">";
        out += "<title>" + XmlText(s.name) + "</title>";
        out += "<text x=\"0\" y=\"" + text + "\">" + XmlText(ShortName(s.name)) + "</text>";
        out += "<rect x=\"" + std::to_string(kBarX) + "\" y=\"" + y1 + "\" width=\"" +
               std::to_string(kBarWidth) + "\" height=\"14\" fill=\"#e4e4e4\"/>";
        out += "<rect class=\"bar\" x=\"" + std::to_string(kBarX) + "\" y=\"" + y1 + "\" width=\"" +
               std::to_string(width) + "\" height=\"14\" fill=\"#2a6fdb\"/>";
        out += "<text x=\"" + std::to_string(kBarX + kBarWidth + 10) + "\" y=\"" + text + "\">" +
               Percent(s.duplicated, s.executable) + " (" + std::to_string(s.duplicated) + " of " +
               std::to_string(s.executable) + ")</text></a>\n";
    }
    out += "</svg>\n";
}

void AppendShareLists(std::string& out, const std::vector<Share>& shares, const char* prefix) {
    for (std::size_t i = 0; i < shares.size(); ++i) {
        const Share& s = shares[i];
        out += "<div class=\"share\" id=\"" + std::string(prefix) + std::to_string(i) + "\"><h4>" +
               XmlText(s.name) + ": " + std::to_string(s.duplicated) + " of " +
               std::to_string(s.executable) + " executable lines duplicated (" +
               Percent(s.duplicated, s.executable) + ")</h4>" +
               Count(s.classes.size(), "class", "classes") + ":";
        const std::size_t shown = std::min(kClassLinksPerBar, s.classes.size());
        for (std::size_t k = 0; k < shown; ++k) {
            // Share holds indexes from 0 while the sections are numbered from 1, so index 0 links
            // to "#c1", the id PageWriter::Class gives that section.
            const std::string n = std::to_string(s.classes[k] + 1);
            out += " <a href=\"#c" + n + "\">#" + n + "</a>";
        }
        if (shown < s.classes.size())
            out += " and " + std::to_string(s.classes.size() - shown) + " more";
        out += "</div>\n";
    }
}

// Bytes from 0x80 up count as part of a name, so a word with non-ASCII letters in UTF-8 stays in
// one piece. The ranges are spelled out, which keeps the result independent of the locale.
bool IsNameByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') ||
           (b >= 'A' && b <= 'Z');
}

// One line of code, escaped, with each whole-word use of a name in marks.
std::string MarkedLine(std::string_view line, const std::vector<std::string>& names) {
    if (names.empty())
        return XmlText(line, false);
    std::string out;
    // Start of the text not yet written. With the name "sum", the line "x = sum;" first writes "x
    // = ", then the marked "sum", and moves from on to the ";", which the last append writes.
    // Words that do not match stay pending and go out with the next piece.
    std::size_t from = 0;
    for (std::size_t i = 0; i < line.size();) {
        if (!IsNameByte(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && IsNameByte(line[end]))
            ++end;
        const std::string_view word = line.substr(i, end - i);
        // The whole run of name bytes is compared, so "sum" is not marked inside "sum2".
        if (std::find(names.begin(), names.end(), word) != names.end()) {
            out += XmlText(line.substr(from, i - from), false);
            out += "<mark>" + XmlText(word, false) + "</mark>";
            from = end;
        }
        i = end;
    }
    out += XmlText(line.substr(from), false);
    return out;
}

// The names a copy's marks pick out: for a renamed copy its new names, for
// the first copy the names the others renamed.
std::vector<std::string> RenamedNames(const CloneClassPlaces& c, std::size_t copy) {
    static const std::string kArrow = " \xE2\x86\x92 ";
    std::vector<std::string> names;
    auto add = [&](const ClonePlace& p, bool from) {
        for (const std::string& pair : p.renamings) {
            const auto at = pair.find(kArrow);
            // Only an entry of the form "old → new" names a pair; others are passed over. For "a →
            // b" on the third copy, the first copy marks a and the third marks b.
            if (at == std::string::npos)
                continue;
            std::string name = from ? pair.substr(0, at) : pair.substr(at + kArrow.size());
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    };
    if (copy == 0) {
        for (std::size_t i = 1; i < c.copies.size(); ++i)
            add(c.copies[i], true);
    } else {
        add(c.copies[copy], false);
    }
    return names;
}

// A copy that has a place, and its index among the class's copies.
struct Placed {
    CopyPlace place;
    std::size_t copy = 0;
};

// Writes the sections of the classes and carries what must last from one class to the next: the
// code written so far and whether the notice about dropped code is out. It refers to the report
// and the escaped names without copying them, so both must outlive it.
struct PageWriter {
    const CloneReport& report;
    const std::vector<std::string>& names;  // escaped
    bool shape = false;
    // Bytes of HTML that Code has written, line numbers and marks included. HtmlOutput compares it
    // with kCodeBudget before it asks for more excerpts.
    std::size_t codeBytes = 0;
    bool codeDropped = false;

    std::string Place(const CopyPlace& p) const {
        // file is used as an index unchecked, so only a place that is Known() may come here.
        return names[static_cast<std::size_t>(p.file)] + ":" + LineRangeText(p);
    }

    // The lines read for a copy: a few before and after it, and at most
    // kMaxCodeLines of its own.
    static LineSpan SpanOf(const CopyPlace& p) {
        const int last = std::min(p.lastLine, p.firstLine + kMaxCodeLines - 1);
        return {p.file, std::max(1, p.firstLine - kContextLines),
                last + (last == p.lastLine ? kContextLines : 0)};
    }

    // places holds just the copies that have a place, in class order. code points at the excerpt
    // of the first of them, with the others following in the same order, or is null when the class
    // shows places only.
    void Class(std::string& out, std::size_t k, const CloneClassPlaces& c,
               const std::vector<Placed>& places, const Excerpt* code) {
        const std::string id = "c" + std::to_string(k + 1);
        out += "<section class=\"clone\" id=\"" + id + "\"><h3><a href=\"#" + id + "\">#" +
               std::to_string(k + 1) + "</a> " + XmlText(ClassSizeText(c)) + ", " +
               Count(c.copies.size(), "copy", "copies") + (c.gapped ? ", gapped" : "");
        if (shape) {
            const auto renamed = std::count_if(c.copies.begin(), c.copies.end(),
                                               [](const ClonePlace& p) { return !p.identical; });
            if (renamed > 0)
                out += " (" + std::to_string(renamed) + " renamed)";
        }
        out += " <span class=\"fp\">[" + FingerprintHex(c.fingerprint) + "]</span>";
        if (report.baselineUsed) {
            out +=
                c.known ? " <span class=\"known\">known</span>" : " <span class=\"new\">new</span>";
            if (const auto added = NewCopyCount(c); c.known && added > 0)
                out +=
                    ", <span class=\"new\">" + Count(added, "new copy", "new copies") + "</span>";
        }
        out += "</h3>\n<div class=\"copies\">\n";
        const std::size_t withCode = std::min(kCopiesWithCode, places.size());
        for (std::size_t i = 0; i < withCode; ++i) {
            const CopyPlace& p = places[i].place;
            const std::string copyId = id + "-" + std::to_string(i + 1);
            // The links form a ring: with three copies shown, the first leads to 2, the second to
            // 3, and the third gives (2 + 1) % 3 + 1 = 1.
            const std::string nextId = id + "-" + std::to_string((i + 1) % withCode + 1);
            out += "<div class=\"copy\" id=\"" + copyId + "\"><div class=\"where\">";
            if (withCode > 1)
                out += "<a class=\"next\" href=\"#" + nextId + "\">next copy &#8594;</a>";
            out += Place(p);
            // The index stored with the place is needed here, because i counts placed copies only
            // and falls behind once a copy without a place was left out.
            const ClonePlace& copy = c.copies[places[i].copy];
            if (IsNewCopy(report, c, copy))
                out += " <span class=\"new\">new</span>";
            // The class's first copy is what the others are compared with, so it carries no tag of
            // its own.
            if (shape && places[i].copy > 0) {
                std::string tag = copy.identical ? "identical" : "renamed";
                for (std::size_t n = 0; n < copy.renamings.size(); ++n)
                    tag += (n == 0 ? ": " : ", ") + XmlText(copy.renamings[n]);
                out += "<br><span class=\"tag\">" + tag + "</span>";
            }
            out += "</div>";
            if (code)
                Code(out, p, code[i],
                     shape ? RenamedNames(c, places[i].copy) : std::vector<std::string>());
            out += "</div>\n";
        }
        out += "</div>\n";
        if (places.size() > withCode) {
            out += "<p>Also at:";
            // With 120 places, 6 are shown with code, 100 are listed here, and the line ends in
            // "and 14 more".
            const std::size_t listed = std::min(places.size(), withCode + kPlacesListed);
            for (std::size_t i = withCode; i < listed; ++i)
                out += (i == withCode ? " " : ", ") + Place(places[i].place);
            if (listed < places.size())
                out += " and " + std::to_string(places.size() - listed) + " more";
            out += "</p>\n";
        }
        out += "</section>\n";
    }

    void Code(std::string& out, const CopyPlace& p, const Excerpt& e,
              const std::vector<std::string>& marked) {
        if (e.lines.empty()) {
            out += "<pre class=\"cut\">the file cannot be read now</pre>";
            return;
        }
        const std::size_t before = out.size();
        // Must be the line the excerpt was requested from, because the line numbers and the
        // highlighting are counted up from it.
        const int first = SpanOf(p).begin;
        out += "<pre>";
        bool inHit = false;
        for (std::size_t j = 0; j < e.lines.size(); ++j) {
            const int line = first + static_cast<int>(j);
            const bool hit = line >= p.firstLine && line <= p.lastLine;
            // The highlighting is one span around the whole run of the copy's lines, opened and
            // closed only where hit changes. Names are marked inside that run alone, not in the
            // context lines.
            if (hit != inHit)
                out += hit ? "<span class=\"hit\">" : "</span>";
            inHit = hit;
            out += "<span class=\"ln\">" + std::to_string(line) + "</span>";
            out += hit ? MarkedLine(e.lines[j], marked) : XmlText(e.lines[j], false);
            out += '\n';
        }
        // Without context after the copy, the loop ends inside the highlighted run and the span is
        // still open.
        if (inHit)
            out += "</span>";
        const int shownLast = first + static_cast<int>(e.lines.size()) - 1;
        if (shownLast < p.lastLine) {
            out +=
                "<span class=\"cut\">" +
                Count(static_cast<std::size_t>(p.lastLine - shownLast), "more line", "more lines") +
                "</span>\n";
        }
        out += "</pre>";
        codeBytes += out.size() - before;
    }
};

}  // namespace

// Writes the page from top to bottom: head and summary, then the shares with their bars and links,
// then the classes batch by batch. The clones and the result in context must be set, while run may
// be null and then counts as a run without shape. Output goes to the sink in pieces, so the page
// is never held in memory whole.
void HtmlOutput(const ReportContext& context, OutputSink& sink) {
    const CloneReport& report = *context.clones;
    const AnalysisResult& result = *context.result;
    static const std::vector<CloneClassPlaces> kNone;
    static const std::vector<std::string> kNoFiles;
    const auto& classes = report.classes ? *report.classes : kNone;
    const auto& files = report.files ? *report.files : kNoFiles;
    // Escaped once here, since a file's name can appear in many classes; PageWriter inserts these
    // strings as they are.
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const auto& name : files)
        names.push_back(XmlText(NameText(name)));

    const CloneFigures& f = result.figures;
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // The page loads nothing: no image, font, style sheet or script from
        // anywhere, only what it holds.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>Twinscope: duplicated code</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>Duplicated code</h1>\n<p>";
    out += classes.empty() ? "No duplicated blocks"
                           : Count(classes.size(), "duplicated block", "duplicated blocks");
    out +=
        "; " + std::to_string(f.duplicatedLines) + " of " +
        Count(static_cast<std::size_t>(f.executableLines), "executable line", "executable lines") +
        " duplicated (" + Percent(f.duplicatedLines, f.executableLines) + ") in " +
        Count(result.files.size(), "file", "files") + ".</p>\n";
    out += "<table class=\"summary\">\n<tr><td>Files</td><td>" +
           std::to_string(result.files.size()) + "</td></tr>\n<tr><td>Executable lines</td><td>" +
           std::to_string(f.executableLines) + "</td></tr>\n<tr><td>Duplicated lines</td><td>" +
           std::to_string(f.duplicatedLines) + "</td></tr>\n<tr><td>Duplicated share</td><td>" +
           Percent(f.duplicatedLines, f.executableLines) +
           "</td></tr>\n<tr><td>Duplicated blocks</td><td>" + std::to_string(classes.size()) +
           "</td></tr>\n";
    if (report.baselineUsed) {
        // Counts classes that are new as a whole. New copies of known classes have a row of their
        // own, so the two figures do not overlap.
        const auto fresh = std::count_if(classes.begin(), classes.end(),
                                         [](const CloneClassPlaces& c) { return !c.known; });
        out += "<tr><td>New against the baseline</td><td>" + std::to_string(fresh) +
               "</td></tr>\n<tr><td>New copies of known blocks</td><td>" +
               std::to_string(NewCopyCount(classes)) + "</td></tr>\n";
    }
    out += "</table>\n<p class=\"known\">twinscope-cli " + XmlText(report.version) + "</p>\n";

    const Shares shares = ComputeShares(result, classes);
    // ComputeShares keeps only files with duplicated lines, so a run without any has no such
    // section.
    if (!shares.files.empty()) {
        out += "<h2>Where the duplication sits</h2>\n<h3>Folders</h3>\n";
        AppendBars(out, shares.folders, "d");
        out += "<h3>Files</h3>\n";
        AppendBars(out, shares.files, "f");
        AppendShareLists(out, shares.folders, "d");
        AppendShareLists(out, shares.files, "f");
    }
    if (!classes.empty())
        out += "<h2>Duplicated blocks</h2>\n";
    sink.Put(out);
    out.clear();

    PageWriter writer{report, names, context.run && context.run->shape};
    // Rounded up: 100 classes make one page and 101 make two.
    const std::size_t pages = (classes.size() + kClassesPerPage - 1) / kClassesPerPage;
    // Batches of 200 for reading and pages of 100 for display are independent. k runs over all
    // classes and decides the page breaks, while the vectors of a batch are indexed by k - from.
    for (std::size_t from = 0; from < classes.size(); from += kClassesPerRead) {
        const std::size_t to = std::min(classes.size(), from + kClassesPerRead);
        std::vector<std::vector<Placed>> places(to - from);
        std::vector<std::size_t> firstSpan(to - from);
        std::vector<bool> hasCode(to - from, false);
        std::vector<LineSpan> spans;
        for (std::size_t k = from; k < to; ++k) {
            const auto& copies = classes[k].copies;
            for (std::size_t i = 0; i < copies.size(); ++i) {
                if (const CopyPlace p = CiPlaceOf(report, copies[i]); p.Known())
                    places[k - from].push_back({p, i});
            }
            firstSpan[k - from] = spans.size();
            // codeBytes does not change during this loop, so a batch gets its code as a whole or
            // not at all. The total can therefore pass the budget by what one batch writes.
            if (writer.codeBytes >= kCodeBudget || places[k - from].empty())
                continue;
            hasCode[k - from] = true;
            const std::size_t withCode = std::min(kCopiesWithCode, places[k - from].size());
            // One span per shown copy, in the order of places, so that the excerpt of copy i is
            // found at firstSpan + i. Class relies on this pairing.
            for (std::size_t i = 0; i < withCode; ++i)
                spans.push_back(PageWriter::SpanOf(places[k - from][i].place));
        }
        const std::vector<Excerpt> code = ReadExcerpts(files, spans, kMaxExcerptBytes);
        for (std::size_t k = from; k < to; ++k) {
            // The first page needs no wrapper. With 250 classes, class index 100 writes the
            // button's block and opens a template, index 200 closes that one and opens the next,
            // and the last is closed after the loop. The script inserts waiting pages before the
            // block, which keeps them in order.
            if (k % kClassesPerPage == 0 && k > 0) {
                if (k == kClassesPerPage) {
                    out += "<div id=\"more\"><noscript><p>The other " +
                           std::to_string(classes.size() - k) +
                           " blocks are shown with JavaScript; the text and JSON outputs list "
                           "every one.</p></noscript><button type=\"button\" hidden>Show more "
                           "blocks</button></div>\n";
                } else {
                    out += "</template>\n";
                }
                out += "<template class=\"page\">\n";
            }
            // A class without any place has no code either, but that is not due to the budget and
            // must not trigger the notice. The flag keeps the notice to a single appearance.
            if (!hasCode[k - from] && !places[k - from].empty() && !writer.codeDropped) {
                writer.codeDropped = true;
                out +=
                    "<p class=\"cut\">The report holds as much code as it can; the blocks "
                    "from here on show their places only.</p>\n";
            }
            // The pointer leads into code, which lives only for this batch, so the writer must not
            // keep it.
            writer.Class(out, k, classes[k], places[k - from],
                         hasCode[k - from] ? &code[firstSpan[k - from]] : nullptr);
            sink.Put(out);
            out.clear();
        }
    }
    // More than one page means a template is still open here. The script follows the last template
    // because it collects them as soon as it runs, and would miss any that came later.
    if (pages > 1)
        out += "</template>\n<script>" + std::string(kScript) + "</script>\n";
    out += "</body>\n</html>\n";
    sink.Put(out);
}

}  // namespace twinscope::cli
