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
    QApplication app(argc, argv);
    return Startup::Run(app);
}
