// The baseline of the start target: a Qt Widgets program that shows one
// empty window; the benchmark's watcher (first_paint_watcher, preloaded)
// ends it once that window is painted, as it ends the real program.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 400);
    window.show();
    return application.exec();
}
