// The baseline of the start target: a Qt Widgets program that shows one
// empty window and ends once its first paint has been handled.
#include "first_paint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    ExitAfterFirstPaint();
    QWidget window;
    window.resize(640, 400);
    window.show();
    return application.exec();
}
