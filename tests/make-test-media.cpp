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
    // Both kinds of media report their failures through TestMedia::Error.
    const auto made = [&](const QString& path) {
        if (path.isEmpty())
            err << "make-test-media: " << TestMedia::Error() << '\n';
        else
            out << path << '\n';
        return !path.isEmpty();
    };
    for (const TestMedia::Kind kind : TestMedia::All()) {
        if (!made(TestMedia::Path(kind)))
            return 1;
    }
    for (const WriterMedia::Kind kind : WriterMedia::All()) {
        if (!made(WriterMedia::Path(kind)))
            return 1;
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
