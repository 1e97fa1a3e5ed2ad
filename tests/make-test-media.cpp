// Makes every test medium into VARNIO_BINARY_DIR/test-media and the demo course's media into
// VARNIO_BINARY_DIR/demo-media, for a run whose test programs cannot start ffmpeg themselves:
// the Windows build under Wine, where a Windows program sees no Linux program it starts come to
// an end. Prints each file made or kept.
#include "support/BuiltProgram.h"
#include "support/ShapeMedia.h"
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
    // Each maker's kinds in turn; the first that fails ends the run.
    const auto make = [&](const auto& kinds, const auto& path, const auto& error) {
        for (const auto kind : kinds) {
            const QString made = path(kind);
            if (made.isEmpty()) {
                err << "make-test-media: " << error() << '\n';
                return false;
            }
            out << made << '\n';
        }
        return true;
    };
    if (!make(TestMedia::All(), &TestMedia::Path, &TestMedia::Error) ||
        !make(ShapeMedia::All(), &ShapeMedia::Path, &ShapeMedia::Error) ||
        !make(WriterMedia::All(), &WriterMedia::Path, &TestMedia::Error))
        return 1;
    const QString demo = BuiltProgram::BuildDir() + QStringLiteral("/demo-media");
    QString error;
    if (!DemoCourse::MakeMedia(demo, &error)) {
        err << "make-test-media: " << error << '\n';
        return 1;
    }
    out << demo << '\n';
    return 0;
}
