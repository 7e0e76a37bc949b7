// FakeDialogs: prepared answers for the window's questions and a record of
// every box it showed, so that tests never wait for a person.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/Dialogs.h"

namespace twinscope::guitest {

struct ShownBox {
    std::string caption;
    std::string text;
};

class FakeDialogs : public Dialogs {
public:
    // Answers are taken from the front; an empty queue means "cancelled".
    std::deque<std::string> openAnswers;
    std::deque<std::string> saveAnswers;
    std::deque<std::vector<std::string>> multiFileAnswers;
    std::deque<std::string> folderAnswers;
    std::deque<std::string> resultAnswers;

    std::vector<ShownBox> messages;
    std::vector<std::string> errors;
    std::vector<std::string> helpShown;
    int openAsked = 0;
    int saveAsked = 0;
    int multiFileAsked = 0;
    int folderAsked = 0;
    int resultAsked = 0;

    std::optional<std::string> OpenFileName(QWidget*) override {
        ++openAsked;
        return Take(openAnswers);
    }
    std::optional<std::string> SaveFileName(QWidget*) override {
        ++saveAsked;
        return Take(saveAnswers);
    }
    std::vector<std::string> MultiFileNames(QWidget*) override {
        ++multiFileAsked;
        if (multiFileAnswers.empty()) {
            return {};
        }
        std::vector<std::string> names = std::move(multiFileAnswers.front());
        multiFileAnswers.pop_front();
        return names;
    }
    std::optional<std::string> FolderName(QWidget*) override {
        ++folderAsked;
        return Take(folderAnswers);
    }
    std::optional<std::string> ResultFileName(QWidget*) override {
        ++resultAsked;
        return Take(resultAnswers);
    }
    void MessageBox(QWidget*, const std::string& caption, const std::string& text) override {
        messages.push_back({caption, text});
    }
    void ErrorBox(QWidget*, const std::string& text) override { errors.push_back(text); }
    void ShowHelp(QWidget*, const std::string& path) override { helpShown.push_back(path); }

private:
    static std::optional<std::string> Take(std::deque<std::string>& answers) {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::string answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

// The dialogs of the test program's Application: they show the errors whose
// receiver belongs to no main window.
FakeDialogs& FallbackDialogs();

}  // namespace twinscope::guitest
