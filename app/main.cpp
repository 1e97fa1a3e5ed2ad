#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    Startup::Prepare();
    QApplication app(argc, argv);
    return Startup::Run(app);
}
