#include "app/Navigator.h"
#include "app/StartUp.h"
#include "app/Tray.h"
#include "app/core/CommandLine.h"
#include "app/core/DataFolder.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/ScreenConnection.h"
#include "platform/qt/QtDialogs.h"
#include "widgets/SetCoreUi.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// Qt aborts with a long report when no display can be reached; say it in one line.
bool displayReachable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // DISPLAY may name a server that is gone: ask the X library before Qt does.
    void *xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return true; // let Qt report it
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool ok = true;
    if (connect && hasError && disconnect) {
        void *c = connect(nullptr, nullptr);
        ok = c && hasError(c) == 0;
        if (c)
            disconnect(c);
    }
    dlclose(xcb);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    {
        QStringList raw;
        for (int i = 1; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        if (vlq::asksForHelp(raw)) {
            std::fputs(vlq::commandLineHelp().toLocal8Bit().constData(), stdout);
            return 0;
        }
        // Export and import open no window and need no display.
        if (vlq::asksForPack(raw)) {
            QCoreApplication core(argc, argv);
            QString out, err;
            const vlq::CommandLineOptions options = vlq::parseCommandLine(raw);
            if (options.error.isEmpty() && options.dataFolder) {
                const QString folder = vlq::dataFolderPath(*options.dataFolder);
                if (!vlq::enterFolder(folder, &err)) {
                    std::fprintf(stderr, "velquin: %s: %s\n", folder.toLocal8Bit().constData(),
                                 err.toLocal8Bit().constData());
                    return 1;
                }
            }
            const int status = vlq::runPackCommand(options, &out, &err);
            if (!out.isEmpty()) std::fprintf(stdout, "%s\n", out.toLocal8Bit().constData());
            if (!err.isEmpty()) std::fprintf(stderr, "%s\n", err.toLocal8Bit().constData());
            return status;
        }
    }
    if (!displayReachable()) {
        std::fputs("velquin: no display found (DISPLAY is not set or cannot be reached); start it on a desktop or under Xvfb\n",
                   stderr);
        return 2;
    }
    vlq::prepareScreenConnection();
    QApplication app(argc, argv);
    // Qt has taken its own options out by now.
    const vlq::CommandLineOptions options = vlq::parseCommandLine(app.arguments().mid(1));
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", options.error.toLocal8Bit().constData());
        return 2;
    }
    QApplication::setApplicationName(vlq::applicationTitle());
    // Lets a Wayland desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("velquin"));
    vlq::installFontSubstitutes();
    vlq::AppContext context;
    context.dialogs = &vlq::qtDialogs();
    context.maxFlashRate = options.maxFlashRate;
    vlq::installAppContext(std::move(context));
    vlq::watchUserActions();

    // A fatal message during the start-up ends the program before the event loop
    // would run; QCoreApplication::exit() alone does nothing then.
    int code = 1;
    // The login starts the program as it was started now.
    vlq::CompanionStart companion;
    companion.startedAs.program = QCoreApplication::applicationFilePath();
    companion.startedAs.folder = QDir::currentPath();
    if (options.dataFolder)
        companion.startedAs.args << (options.dataFolder->isEmpty()
                                         ? QStringLiteral("--data-folder")
                                         : QStringLiteral("--data-folder=") +
                                               QDir(*options.dataFolder).absolutePath());
    companion.commandLineFlashRate = options.maxFlashRate;
    std::function<void()> afterCreation;
    if (options.dataFolder) {
        if (!vlq::enterDataFolder(*options.dataFolder))
            return vlq::programExitCode();
        afterCreation = [] { vlq::addSampleMedia(QCoreApplication::applicationDirPath()); };
    }
    if (vlq::START_UP(afterCreation)) {
        vlq::startCompanion(companion);
        code = QApplication::exec();
    }
    vlq::stopCompanion();
    // Stops the sound before Qt goes away.
    vlq::destroyWindows();
    if (vlq::programEnded())
        code = vlq::programExitCode();
    return code;
}
