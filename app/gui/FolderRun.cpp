#include "app/gui/FolderRun.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/Analysis.h"
#include "core/BinaryCheck.h"
#include "core/RuleChoice.h"
#include "engine/EngineJobs.h"
#include "engine/SourceLanguages.h"

namespace twinscope {

namespace {

// The command line's defaults for a folder.
constexpr int kThreshold = 5;
constexpr int kMinTokens = 50;

bool FileLooksBinary(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string start(kBinaryCheckBytes, '\0');
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return LooksBinary(start);
}

std::string CannotRead(const std::string& folder, const std::error_code& error) {
    return "cannot read the folder \"" + folder + "\": " + error.message();
}

std::string StopMessage(const AnalysisResult& result, const std::string& folder) {
    const AnalysisStop& stop = result.stop;
    if (!stop.message.empty()) {
        return stop.message;
    }
    switch (stop.reason) {
        case StopReason::TooFewLines:
            return "\"" + folder + "\": fewer than two non-blank lines, nothing to compare";
        case StopReason::NumberBeyond32Bits:
            return "\"" + result.files[static_cast<std::size_t>(stop.file)] + "\" line " +
                   std::to_string(stop.fileLine) + ": the line number does not fit in 32 bits";
        default:
            return "\"" + folder + "\": the analysis stopped before its clone classes";
    }
}

}  // namespace

std::vector<std::string> FolderSourceFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    std::error_code error;
    if (!fs::is_directory(base, error)) {
        throw std::runtime_error(
            CannotRead(folder, error ? error : std::make_error_code(std::errc::not_a_directory)));
    }
    fs::recursive_directory_iterator it(base, fs::directory_options::none, error);
    if (error) {
        throw std::runtime_error(CannotRead(folder, error));
    }
    std::vector<std::string> files;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            throw std::runtime_error(CannotRead(folder, error));
        }
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError) ||
            SourceLanguageForFile(entry.path().filename().string()) == nullptr) {
            continue;
        }
        if (!FileLooksBinary(entry.path())) {
            files.push_back(base + "/" + entry.path().lexically_relative(base).generic_string());
        }
    }
    if (error) {
        throw std::runtime_error(CannotRead(folder, error));
    }
    std::sort(files.begin(), files.end());
    // A file reached again through a link is read once, under its first name.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::erase_if(files, [&seen](const std::string& name) {
        struct stat info {};
        return ::stat(name.c_str(), &info) == 0 && !seen.insert({info.st_dev, info.st_ino}).second;
    });
    return files;
}

FolderAnalysis AnalyseFolder(const std::string& folder) {
    FolderAnalysis analysis;
    analysis.folder = folder;
    analysis.files = FolderSourceFiles(folder);
    if (analysis.files.empty()) {
        throw std::runtime_error("\"" + folder + "\" holds no source files");
    }
    AnalysisRequest request;
    request.files = analysis.files;
    request.multiFileRun = true;
    request.threshold = kThreshold;
    request.rules = ChooseRules(nullptr, std::nullopt, analysis.files);
    request.matchLines = false;
    request.cloneClasses = true;
    request.ignoreMarkers = true;
    request.minTokens = kMinTokens;
    request.jobs = HardwareJobs();
    AnalysisResult result = Analyse(request);
    if (result.stop.reason != StopReason::None &&
        result.stop.reason != StopReason::NoExecutableLines) {
        throw std::runtime_error(StopMessage(result, folder));
    }
    analysis.classes = std::move(result.classes);
    return analysis;
}

FolderRun::FolderRun(QObject* parent) : QObject(parent) {}

FolderRun::~FolderRun() {
    if (thread_ != nullptr) {
        thread_->wait();
        delete thread_;
    }
}

bool FolderRun::Start(const std::string& folder) {
    if (thread_ != nullptr) {
        return false;
    }
    // Written by the worker, read here once it has finished.
    auto analysis = std::make_shared<FolderAnalysis>();
    auto failure = std::make_shared<std::string>();
    thread_ = QThread::create([folder, analysis, failure] {
        try {
            *analysis = AnalyseFolder(folder);
        } catch (const std::exception& error) {
            *failure = error.what();
            if (failure->empty()) {
                *failure = "the folder run failed";
            }
        } catch (...) {
            *failure = "the folder run failed";
        }
    });
    connect(thread_, &QThread::finished, this, [this, analysis, failure] {
        thread_->deleteLater();
        thread_ = nullptr;
        if (failure->empty()) {
            emit Finished(analysis);
        } else {
            emit Failed(QString::fromStdString(*failure));
        }
    });
    thread_->start();
    return true;
}

}  // namespace twinscope
