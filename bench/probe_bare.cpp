// The yardstick: a bare Qt Widgets program that shows one window and exits as
// soon as the window is first exposed.

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

namespace {
class ExitOnExpose final : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Expose) ::_exit(0);
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ExitOnExpose filter;
    app.installEventFilter(&filter);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    window.show();
    return QApplication::exec();
}
