/*
 * Gathers the names from the arguments and the lists into one WalkRequest, has WalkFiles resolve
 * them, and turns an empty request or a failed walk into a CliError.
 */
#include "cli/Inputs.h"

#include <iterator>

#include "cli/CliError.h"
#include "cli/NameList.h"

namespace twinscope::cli {

InputFiles ExpandInputs(const InputRequest& request) {
    WalkRequest walk;
    walk.paths = request.paths;
    for (const auto& list : request.filesFrom) {
        std::vector<std::string> listed = ReadNameList(list, request.nulSeparated);
        walk.listed.insert(walk.listed.end(), std::make_move_iterator(listed.begin()),
                           std::make_move_iterator(listed.end()));
    }
    // Tests for names, not for files found: a PATH under which no file matches still passes here.
    // The message quotes a list only when exactly one was given, as with several no single one is
    // to blame.
    if (walk.paths.empty() && walk.listed.empty()) {
        if (request.filesFrom.size() > 1)
            throw CliError("no input files: the file lists name none");
        if (request.filesFrom.size() == 1) {
            const std::string& list = request.filesFrom.front();
            throw CliError("no input files: the file list " +
                           (list == "-" ? std::string("on standard input") : Quoted(list)) +
                           " names none");
        }
        throw CliError("no input files (see --help)");
    }
    walk.includes = request.includes;
    walk.excludes = request.excludes;
    walk.useGit = request.useGit;
    walk.followLinks = request.followLinks;
    walk.gitProgram = request.gitProgram;
    walk.jobs = request.jobs;
    InputFiles inputs = WalkFiles(walk);
    // Notes go out before the error is raised, since the throw discards inputs. Calling an empty
    // std::function would itself throw.
    if (request.note) {
        for (const WalkIssue& note : inputs.notes)
            request.note(note.message);
    }
    if (inputs.error)
        throw CliError(inputs.error->message);
    return inputs;
}

}  // namespace twinscope::cli
