// Each family's comments, found where a token could start (so never inside
// a literal) when the lexer is asked to find them. A comment gives no token:
// it is listed in LineShape::comments and the position moves past it, as
// past a blank.
#include "engine/Text.h"
#include "engine/internal/ShapeLexer.h"

namespace twinscope::shape {

namespace {

// The shell's metacharacters: a word begins after one of them or a blank.
constexpr bool EndsShellWord(unsigned char c) {
    return IsWhite(c) || c == ';' || c == '&' || c == '|' || c == '(' || c == ')' || c == '<' ||
           c == '>';
}

}  // namespace

bool LineLexer::Comment() {
    const unsigned char c = At(i_);
    const unsigned char next = At(i_ + 1);
    switch (family_) {
        case ShapeFamily::CFamily:
            if (c == '/' && next == '/') {
                LineComment();
                return true;
            }
            if (c == '/' && next == '*') {
                BlockComment("/*", "*/", vocabulary_.Forms().nestedComments);
                return true;
            }
            if (c == '#' && next != '[' && vocabulary_.Forms().hashComments) {
                LineComment();
                return true;
            }
            return false;
        case ShapeFamily::Python:
        case ShapeFamily::Ruby:
            if (c != '#')
                return false;
            LineComment();
            return true;
        case ShapeFamily::Perl:
            // $#array and $#{...} are an array's last index.
            if (c != '#' || (i_ > 0 && At(i_ - 1) == '$'))
                return false;
            LineComment();
            return true;
        case ShapeFamily::Shell:
            // Only a word can begin with one: a#b, ${#x} and $# are no comments.
            if (c != '#' || (i_ > 0 && !EndsShellWord(At(i_ - 1))))
                return false;
            LineComment();
            return true;
        case ShapeFamily::Sql:
            if (c == '-' && next == '-') {
                LineComment();
                return true;
            }
            if (c == '/' && next == '*') {
                BlockComment("/*", "*/", false);
                return true;
            }
            return false;
        case ShapeFamily::Pascal:
            // The two kinds of block comment hold each other's markers as text.
            if (c == '{') {
                BlockComment("{", "}", false);
                return true;
            }
            if (c == '(' && next == '*') {
                BlockComment("(*", "*)", false);
                return true;
            }
            if (c == '/' && next == '/') {
                LineComment();
                return true;
            }
            return false;
        case ShapeFamily::Fortran:
            if (c != '!')
                return false;
            LineComment();
            return true;
        case ShapeFamily::Cobol:
            if (c != '*' || next != '>')
                return false;
            LineComment();
            return true;
    }
    return false;
}

void LineLexer::LineComment() {
    ListComment(i_, s_.size());
    i_ = s_.size();
}

void LineLexer::BlockComment(std::string_view opener, std::string_view closer, bool nests) {
    const std::size_t start = i_;
    i_ += opener.size();
    ShapeState::OpenComment open;
    open.closer = closer;
    if (nests)
        open.opener = opener;
    state_.comment = open;
    CommentBody(start);
}

void LineLexer::ContinueComment() {
    const ShapeState::OpenComment& open = *state_.comment;
    if (!open.wholeLines) {
        CommentBody(0);
        return;
    }
    const std::string_view closer = open.closer;
    if (s_.starts_with(closer) && (s_.size() == closer.size() || IsWhite(At(closer.size()))))
        state_.comment.reset();
    LineComment();
}

void LineLexer::CommentBody(std::size_t start) {
    ShapeState::OpenComment& open = *state_.comment;
    const std::size_t n = s_.size();
    if (open.opener.empty()) {
        const std::size_t at = s_.find(open.closer, i_);
        if (at == std::string_view::npos) {
            i_ = n;
        } else {
            i_ = at + open.closer.size();
            state_.comment.reset();
        }
        ListComment(start, i_);
        return;
    }
    // Nesting: openers and closers counted from left to right.
    const char firsts[] = {open.opener.front(), open.closer.front()};
    const std::string_view stops(firsts, 2);
    while (i_ < n) {
        const std::size_t at = s_.find_first_of(stops, i_);
        if (at == std::string_view::npos) {
            i_ = n;
            break;
        }
        const std::string_view rest = s_.substr(at);
        if (rest.starts_with(open.opener)) {
            ++open.depth;
            i_ = at + open.opener.size();
        } else if (rest.starts_with(open.closer)) {
            i_ = at + open.closer.size();
            if (--open.depth == 0) {
                state_.comment.reset();
                break;
            }
        } else {
            i_ = at + 1;
        }
    }
    ListComment(start, i_);
}

bool LineLexer::WholeLinesCommentStart() {
    if (i_ != 0 || s_.size() < 2 || s_.front() != '=')
        return false;
    ShapeState::OpenComment open;
    open.wholeLines = true;
    if (family_ == ShapeFamily::Perl && IsLetter(At(1))) {
        // POD from any "=word" line to the line that begins with "=cut".
        if (s_.starts_with("=cut") && (s_.size() == 4 || IsWhite(At(4)))) {
            LineComment();
            return true;
        }
        open.closer = "=cut";
    } else if (family_ == ShapeFamily::Ruby && s_.starts_with("=begin") &&
               (s_.size() == 6 || IsWhite(At(6)))) {
        open.closer = "=end";
    } else {
        return false;
    }
    state_.comment = open;
    LineComment();
    return true;
}

void LineLexer::ListComment(std::size_t begin, std::size_t end) {
    if (begin < end)
        out_.comments.push_back({begin, end});
}

}  // namespace twinscope::shape
