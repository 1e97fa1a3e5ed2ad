#include "app/Startup.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // By default every thread that allocates gets heaps of its own, and freed pictures stay
    // resident spread over them; the few threads that allocate much share two.
    mallopt(M_ARENA_MAX, 2);
#endif
    Startup::Prepare();
    int code = 0;
    {
        QApplication app(argc, argv);
        code = Startup::Run(app);
    }
    Startup::Finish(code);
}
