// Creation, activation, resize, Help, Exit and close of the main window.
#include "app/gui/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/gui/Application.h"
#include "app/gui/Dialogs.h"
#include "app/gui/ListingText.h"
#include "app/gui/ListingView.h"
#include "app/gui/MatchListModel.h"
#include "app/gui/Pane.h"
#include "app/gui/WindowIcon.h"
#include "core/RunText.h"
#include "core/Settings.h"
#include "engine/Listing.h"
#include "engine/Text.h"
#include "ui_Unit1.h"

#ifndef TWINSCOPE_HELP_DIR
#define TWINSCOPE_HELP_DIR "/usr/local/share/twinscope"
#endif
#ifndef TWINSCOPE_HELP_DIR_FROM_PROGRAM
#define TWINSCOPE_HELP_DIR_FROM_PROGRAM "../share/twinscope"
#endif

using namespace twinscope;

namespace {

constexpr int kDesignWidth = 553;
constexpr int kDesignHeight = 383;
constexpr const char* kHelpFileName = "Twinscope.Hlp";

// A font of the given family and pixel height, with a fallback of the same
// kind where the family is not installed.
QFont DesignFont(const char* family, QFont::StyleHint hint, int pixelSize) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    return font;
}

// Where the design's font is missing, its stand-in may be wider; a narrower
// cut of the same family keeps a caption whole within its designed bounds.
// The stand-in fonts of this platform are often wider than the designed
// ones: narrow the font where the family has condensed faces, and failing
// that widen the label away from its anchored side, so the caption is whole.
void FitCaption(QLabel* label, bool anchoredRight) {
    auto fits = [label] {
        return QFontMetrics(label->font()).horizontalAdvance(label->text()) <=
               label->contentsRect().width();
    };
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        if (fits()) {
            return;
        }
        QFont narrower = label->font();
        narrower.setStretch(stretch);
        label->setFont(narrower);
    }
    if (fits()) {
        return;
    }
    QFont designed = label->font();
    designed.setStretch(QFont::Unstretched);
    label->setFont(designed);
    const QMargins margins = label->contentsMargins();
    const int needed = QFontMetrics(designed).horizontalAdvance(label->text()) + 2 +
                       margins.left() + margins.right();
    const int extra = needed - label->width();
    label->setGeometry(anchoredRight ? label->x() - extra : label->x(), label->y(), needed,
                       label->height());
}

}  // namespace

WindowBounds WindowBoundsFor(QSize desktop) {
    return {QSize(desktop.width() * 9 / 10, desktop.height() * 9 / 10),
            QSize(desktop.width() * 4 / 5, desktop.height() * 4 / 5)};
}

TForm1::TForm1(const LaunchInfo& launch, twinscope::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      dialogs_(dialogs),
      programPath_(launch.programPath) {
    // 1. The window and its components (name and caption from the layout).
    setWindowIcon(TwinscopeIcon());
    setFont(DesignFont("MS Sans Serif", QFont::SansSerif, 11));
    BuildComponents();
    ConnectHandlers();
    SetUpFolderRuns();

    // 2. Start values.
    State.NaturalLanguage = false;
    State.SplitShown = false;
    Label1->hide();
    MultiFile = false;
    State.Threshold = 0;

    // 3. Size and place: 9/10 of the whole desktop, centred, never below 4/5.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        const WindowBounds bounds = WindowBoundsFor(desktop.size());
        setMinimumSize(bounds.minimum);
        resize(bounds.size);
        move(desktop.x() + (desktop.width() - bounds.size.width()) / 2,
             desktop.y() + (desktop.height() - bounds.size.height()) / 2);
    }

    // 4.-6. No lists yet; then the settings file and the command line.
    ApplyStartupConfiguration(launch);
}

TForm1::~TForm1() {
    // The anchors go before the widgets they move.
    Client->removeEventFilter(this);
    FormClose();
}

void TForm1::BuildComponents() {
    // Names, design bounds, captions, initial visibility, the menu and the
    // focus order come from the window's layout file (resources/Unit1.ui).
    ui_->setupUi(this);
    Client = ui_->ClientArea;
    setCentralWidget(Client);
    Client->resize(kDesignWidth, kDesignHeight);
    lastClientSize_ = QSize(kDesignWidth, kDesignHeight);

    SourceRE = ui_->SourceRE;
    RE1 = ui_->RE1;
    RE2 = ui_->RE2;
    DupListBox = ui_->DupListBox;
    Label1 = ui_->Label1;
    Label2 = ui_->Label2;
    ThresholdEdit = ui_->ThresholdEdit;
    LoadButton = ui_->LoadButton;
    SplitVertButton = ui_->SplitVertButton;
    SplitHorizButton = ui_->SplitHorizButton;
    VScrollBar = ui_->VScrollBar;
    StatusBar = ui_->StatusBar;
    FileMenu = ui_->FileMenu;
    FileLoadMenu = ui_->FileLoadMenu;
    MultiDialog = ui_->MultiDialog;
    FileReport = ui_->FileReport;
    FileExitMenu = ui_->FileExitMenu;
    ActionMenu = ui_->ActionMenu;
    ActionSplitVertical = ui_->ActionSplitVertical;
    ActionSplitHorizontal = ui_->ActionSplitHorizontal;
    HelpMenu = ui_->HelpMenu;

    // Fonts by pixel height (a layout file knows only points), each with a
    // stand-in of the same kind where the family is missing.
    for (ListingView* view : {SourceRE, RE1, RE2}) {
        SetBlackOnWhite(*view);
    }
    SourceRE->setFont(DesignFont("Courier New", QFont::Monospace, 13));
    RE1->setFont(DesignFont("Courier New", QFont::Monospace, 11));
    RE2->setFont(DesignFont("Courier New", QFont::Monospace, 11));
    DupListBox->setFont(DesignFont("Arial", QFont::SansSerif, 12));
    QFont label1Font = DesignFont("MS Sans Serif", QFont::SansSerif, 16);
    label1Font.setBold(true);
    Label1->setFont(label1Font);
    Label2->setFont(DesignFont("Arial", QFont::SansSerif, 12));
    // The designed "Threshold :" reaches under the box beside it; its text
    // keeps clear of the box so that the colon is not covered.
    const int underBox = Label2->geometry().right() - ThresholdEdit->x() + 1;
    if (underBox > 0) {
        Label2->setContentsMargins(0, 0, underBox + 1, 0);
    }
    FitCaption(Label1, false);
    FitCaption(Label2, true);
    ThresholdEdit->setFont(DesignFont("Courier New", QFont::Monospace, 12));

    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);
    QPalette tip = StatusBar->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    StatusBar->setPalette(tip);

    MatchList = new MatchListModel(this);
    MatchList->SetFont(DupListBox->font());
    DupListBox->setModel(MatchList);

    SetAccessibleNames();
    // The shared bar moves both copies with the arrow keys, so Tab reaches it
    // (while the split shows it).
    VScrollBar->setFocusPolicy(Qt::StrongFocus);

    anchors_.Add(SourceRE, AnchorAll);
    anchors_.Add(RE1, AnchorLeft | AnchorTop | AnchorBottom);
    anchors_.Add(RE2, AnchorTop | AnchorRight | AnchorBottom);
    anchors_.Add(DupListBox, AnchorLeft | AnchorBottom);
    anchors_.Add(Label1, AnchorLeft | AnchorBottom);
    anchors_.Add(Label2, AnchorRight | AnchorBottom);
    anchors_.Add(ThresholdEdit, AnchorRight | AnchorBottom);
    anchors_.Add(LoadButton, AnchorRight | AnchorBottom);
    anchors_.Add(SplitVertButton, AnchorRight | AnchorBottom);
    anchors_.Add(SplitHorizButton, AnchorRight | AnchorBottom);
    anchors_.Add(VScrollBar, AnchorRight | AnchorBottom);
    anchors_.Add(StatusBar, AnchorLeft | AnchorRight | AnchorBottom);
    Client->installEventFilter(this);
}

void TForm1::SetAccessibleNames() {
    // Screen readers and test drivers find the controls by these names; the
    // captions of buttons and labels name them already, the rest say here
    // what they hold.
    const std::pair<QWidget*, const char*> names[] = {
        {SourceRE, "Listing"},
        {RE1, "First copy"},
        {RE2, "Second copy"},
        {DupListBox, "Matches"},
        {ThresholdEdit, "Threshold"},
        {VScrollBar, "Scroll both copies"},
        {StatusBar, "Status"},
        {LoadButton, "Load"},
        {SplitVertButton, "Split Vertical"},
        {SplitHorizButton, "Split Horizontal"},
        {Label1, "Select a match"},
        {Label2, "Threshold"},
    };
    for (const auto& [widget, name] : names) {
        widget->setAccessibleName(QString::fromLatin1(name));
    }
    Label2->setBuddy(ThresholdEdit);
    // The name hides the message that the bar would otherwise give as its
    // name; the message is its description, and setting it tells the tools
    // that it changed.
    connect(StatusBar, &QStatusBar::messageChanged, StatusBar,
            [bar = StatusBar](const QString& message) { bar->setAccessibleDescription(message); });
}

void TForm1::ConnectHandlers() {
    auto connectAction = [this](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { RunHandler(handler); });
    };
    auto connectButton = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { RunHandler(handler); });
    };
    connectButton(LoadButton, &TForm1::LoadButtonClick);
    connectButton(SplitVertButton, &TForm1::SplitVertButtonClick);
    connectButton(SplitHorizButton, &TForm1::SplitHorizButtonClick);
    connectAction(FileLoadMenu, &TForm1::LoadButtonClick);
    connectAction(MultiDialog, &TForm1::MultiDialogClick);
    connectAction(FileReport, &TForm1::FileReportClick);
    connectAction(FileExitMenu, &TForm1::FileExitMenuClick);
    connectAction(ActionSplitVertical, &TForm1::SplitVertButtonClick);
    connectAction(ActionSplitHorizontal, &TForm1::SplitHorizButtonClick);
    connectAction(HelpMenu, &TForm1::HelpMenuClick);
    // F10 opens the first menu, as desktop programs on Linux do.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(FileMenu->menuAction()); });
    ConnectViewHandlers();
}

void TForm1::RunHandler(void (TForm1::*handler)()) {
    // Errors are caught here rather than left to Application::notify so that
    // they never unwind through Qt's own frames.
    try {
        (this->*handler)();
    } catch (const std::exception& error) {
        dialogs_.ErrorBox(this, ErrorText(error));
    }
}

void TForm1::ApplyStartupConfiguration(const LaunchInfo& launch) {
    // 4. No lists yet.
    SourceLines.reset();
    BlockCommentRules.reset();
    AppendedCommentRules.reset();
    WholeLineCommentRules.reset();

    // 5. The settings file.
    std::optional<std::string> settingsPath;
    if (launch.settingsPath) {
        if (!launch.settingsPath->empty() && FileExists(*launch.settingsPath)) {
            settingsPath = launch.settingsPath;
        }
    } else {
        settingsPath = LocateSettingsFile(launch.programPath);
    }
    if (settingsPath) {
        StartupSettings settings;
        settings.threshold = State.Threshold;
        settings.naturalLanguage = State.NaturalLanguage;
        ReadSettings(*settingsPath, settings);
        State.Threshold = settings.threshold;
        State.NaturalLanguage = settings.naturalLanguage;
        BlockCommentRules = std::move(settings.blockCommentRules);
        AppendedCommentRules = std::move(settings.appendedCommentRules);
        WholeLineCommentRules = std::move(settings.wholeLineCommentRules);
    }

    // 6. The command line, only when there is something on it: then its T=
    // (or 0) replaces the settings file's threshold.
    if (!launch.parameters.empty()) {
        int threshold = 0;
        ParseCommandLine(launch.parameters, threshold, State.FileName);
        State.Threshold = threshold;
        TakeCommandLinePaths(launch.parameters);
    }
}

void TForm1::CreateDetector() {
    auto rules = [](const std::optional<StringList>& list) { return list ? &*list : nullptr; };
    // Activation has made Threshold 2 or more; a command that comes first
    // (possible only when driven by code) gets the default, never a threshold
    // the detector cannot work with.
    const int threshold = State.Threshold < 2 ? 5 : State.Threshold;
    State.Detector = std::make_unique<DupDetector>(
        threshold, State.NaturalLanguage,
        CommentRules::Make(rules(BlockCommentRules), rules(AppendedCommentRules),
                           rules(WholeLineCommentRules)));
}

void TForm1::FormActivate() {
    if (activated_) {
        return;
    }
    activated_ = true;

    if (State.Threshold < 2) {
        ThresholdEdit->setText("5");
        State.Threshold = 5;
    } else {
        ThresholdEdit->setText(QString::number(State.Threshold));
    }
    CreateDetector();
    StartupFolderRun();
    if (State.FileName.empty()) {
        return;
    }
    StartupRun();
}

void TForm1::StartupRun() {
    // Less than RunAnalysis: no clearing, no warning, one reading of the
    // line numbers, no threshold box, no status text.
    SourceLines.emplace();
    ReadSingleListing(State.FileName);
    AnalysisRequest request;
    request.secondReading = false;
    request.prepared = [this](const AnalysisResult& prepared) {
        SourceRE->SetListing(ListingText::Of(prepared.listing));
    };
    // Activation has just made the detector; it translates as it is.
    request.makeDetector = [this] {
        if (!State.Detector) {
            CreateDetector();
        }
        return std::move(State.Detector);
    };
    int textColumn = 0;
    std::vector<MatchPair> pairs;
    if (!AnalyseListing(*SourceLines, request, textColumn, pairs)) {
        return;
    }
    State.DetectorRanEmpty = TranslationCameOutEmpty(*SourceLines, textColumn);
    ShowMatchList(std::move(pairs));
}

void TForm1::ShowMatchList(std::vector<MatchPair> pairs) {
    if (!State.Detector || !State.Detector->HasLines()) {
        MatchList->Clear();
        return;
    }
    MatchList->SetMatches(std::move(pairs),
                          std::make_shared<const MatchLineWriter>(*State.Detector));
}

std::vector<std::string> TForm1::MatchLines() const {
    return MatchList->Lines();
}

std::string TForm1::StatusText() const {
    return StatusBar->currentMessage().toLocal8Bit().toStdString();
}

void TForm1::SetStatusText(const std::string& text) {
    StatusBar->showMessage(QString::fromLocal8Bit(text.c_str()));
}

QSize TForm1::ClientSize() const {
    return Client->size();
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_) {
        RunHandler(&TForm1::FormActivate);
    }
    return QMainWindow::event(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        // A window manager may never give the focus (offscreen, some
        // kiosks); activate once the window is on screen in any case.
        QTimer::singleShot(0, this, [this] {
            if (!activated_) {
                RunHandler(&TForm1::FormActivate);
            }
        });
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Client && event->type() == QEvent::Resize) {
        const QSize size = Client->size();
        anchors_.Apply(lastClientSize_, size);
        lastClientSize_ = size;
        RunHandler(&TForm1::FormResize);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormResize() {
    if (!State.SplitShown) {
        return;
    }
    ApplySplitResizeRule();
}

std::vector<std::string> TForm1::HelpFileCandidates() const {
    std::vector<std::string> candidates;
    auto add = [&candidates](const QString& path) {
        const std::string bytes = QDir::cleanPath(path).toLocal8Bit().toStdString();
        if (std::find(candidates.begin(), candidates.end(), bytes) == candidates.end()) {
            candidates.push_back(bytes);
        }
    };
    if (!programPath_.empty()) {
        const QString folder =
            QFileInfo(QString::fromLocal8Bit(programPath_.c_str())).absolutePath();
        add(folder + "/" + kHelpFileName);
        add(folder + "/" + TWINSCOPE_HELP_DIR_FROM_PROGRAM + "/" + kHelpFileName);
    }
    add(QString(TWINSCOPE_HELP_DIR) + "/" + kHelpFileName);
    return candidates;
}

void TForm1::HelpMenuClick() {
    const std::vector<std::string> candidates = HelpFileCandidates();
    for (const std::string& path : candidates) {
        if (FileExists(path)) {
            dialogs_.ShowHelp(this, path);
            return;
        }
    }
    std::string text =
        std::string("The help file ") + kHelpFileName + " was not found.\r\nLooked for:";
    for (const std::string& path : candidates) {
        text += "\r\n" + path;
    }
    dialogs_.MessageBox(this, "Help", text);
}

void TForm1::FileExitMenuClick() {
    // Closing the main window ends the program (closeEvent releases first).
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::FormClose() {
    SourceLines.reset();
    RowOrigins = {};
    State.Detector.reset();
    FileList.reset();
    BlockCommentRules.reset();
    AppendedCommentRules.reset();
    WholeLineCommentRules.reset();
}
