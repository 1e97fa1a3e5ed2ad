// Makes every test medium into VARNIO_BINARY_DIR/test-media, for a run whose test programs
// cannot start ffmpeg themselves: the Windows build under Wine, where a Windows program sees no
// Linux program it starts come to an end. Prints each file made or kept.
#include "support/TestMedia.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    for (const TestMedia::Kind kind : TestMedia::All()) {
        const QString path = TestMedia::Path(kind);
        if (path.isEmpty()) {
            err << "make-test-media: " << TestMedia::Error() << '\n';
            return 1;
        }
        out << path << '\n';
    }
    return 0;
}
