// Makes every test medium into VARNIO_BINARY_DIR/test-media and the demo course's media into
// VARNIO_BINARY_DIR/demo-media, for a run whose test programs cannot start ffmpeg themselves:
// the Windows build under Wine, where a Windows program sees no Linux program it starts come to
// an end. Prints each file made or kept.
#include "support/BuiltProgram.h"
#include "support/TestMedia.h"
#include "support/WriterMedia.h"
#include "tools/devserver/DemoCourse.h"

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
    for (const WriterMedia::Kind kind : WriterMedia::All()) {
        const QString path = WriterMedia::Path(kind);
        if (path.isEmpty()) {
            err << "make-test-media: " << WriterMedia::Error() << '\n';
            return 1;
        }
        out << path << '\n';
    }
    const QString demo = BuiltProgram::BuildDir() + QStringLiteral("/demo-media");
    QString error;
    if (!DemoCourse::MakeMedia(demo, &error)) {
        err << "make-test-media: " << error << '\n';
        return 1;
    }
    out << demo << '\n';
    return 0;
}
