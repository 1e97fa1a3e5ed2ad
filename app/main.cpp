#include "app/Build.h"
#include "app/Config.h"
#include "app/Database.h"
#include "app/Win.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(Build::AppName));
    QApplication::setApplicationVersion(QString::fromUtf8(Build::AppVersion));
    if (!Database::Open())
        return 1;
    Config::Load();
    int result = 0;
    {
        Win win;
        result = QApplication::exec();
    }
    Config::Unload();
    return result;
}
