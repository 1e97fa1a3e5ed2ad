// The text view: heading, paragraph breaks around pictures, picture widths that follow the view,
// and course HTML that can neither fetch remote resources nor navigate on its own.
#include "course/MText.h"
#include "course/WContent.h"
#include "support/Browser.h"
#include "support/Screens.h"
#include "support/TempStorage.h"

#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {
// Each block as "t:<text>" or, for a centred picture paragraph, "p:<number of pictures>".
QStringList Blocks(const QTextDocument* doc)
{
    // Gives one entry per block, in document order, so an entry's index equals its block number.
    // The paragraphs test relies on that when it looks entries up by block number.
    QStringList blocks;
    for (QTextBlock block = doc->begin(); block != doc->end(); block = block.next()) {
        // Each picture is one character in the document, and neighbouring pictures with the same
        // format merge into one fragment. Adding the fragment's length therefore counts the same
        // picture placed twice as 2, where counting fragments would give 1.
        int pictures = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures += it.fragment().length();
        if (pictures > 0) {
            // A picture paragraph that lost its centring becomes "p:1 not centred", so it fails a
            // comparison with "p:1" and the message says why.
            const bool centred = block.blockFormat().alignment() & Qt::AlignHCenter;
            blocks << QStringLiteral("p:%1%2").arg(pictures).arg(centred ? "" : " not centred");
        } else {
            // A <br> is held in the block as a line separator character; writing it back as "<br>"
            // makes a leftover break visible, while trimming hides only the spaces around the
            // text.
            blocks << QStringLiteral("t:") +
                          block.text().replace(QChar::LineSeparator, QLatin1String("<br>")).trimmed();
        }
    }
    return blocks;
}

QList<qreal> PictureWidths(const QTextDocument* doc)
{
    // Holds the widths set in the picture formats, not those drawn. The inner loop repeats a width
    // for each character of a merged fragment, so the list has one entry per picture.
    QList<qreal> widths;
    for (QTextBlock block = doc->begin(); block != doc->end(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    widths << it.fragment().charFormat().toImageFormat().width();
    return widths;
}
// The width in pixels each picture is drawn at: its paragraph's line, which holds it alone.
QList<int> DrawnWidths(const QTextDocument* doc)
{
    // The line count is checked before lineAt(0) because a block that has not been laid out has no
    // lines. Such a block adds nothing, so the list can be shorter than the number of pictures.
    QList<int> widths;
    for (QTextBlock block = doc->begin(); block != doc->end(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat() && block.layout()->lineCount() > 0)
                widths << qRound(block.layout()->lineAt(0).naturalTextWidth());
    return widths;
}

} // namespace

// Qt Test runs initTestCase first, then the slots in the order declared here, calling a slot once
// per row where a "_data" partner exists. They share one view and one course folder, so a size or
// page left by one test is what the next one starts with.
class TestTextView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settings();
    void clean_data();
    void clean();
    void heading();
    void paragraphs_data();
    void paragraphs();
    void widthFollowsView();
    void missingPicture();
    void preformattedWraps();
    void remoteNotFetched();
    void localOnly_data();
    void localOnly();
    void links();
    void picturesOnlyFromData_data();
    void picturesOnlyFromData();
    void descriptionLinks();
    void folderOnlyInPictures_data();
    void folderOnlyInPictures();
    void screens();

private:
    // Builds a text element whose pictures come from the course folder. The caller owns it and
    // passes Show a bare pointer, so each test keeps the result in a local variable while it works
    // with the view.
    std::unique_ptr<WText> Text(const QString& name, const QString& html);
    void MakePicture(const QString& name, int width, int height, QColor colour);

    // Members are destroyed in reverse order: the host widget goes first and takes the view with
    // it, then the course folder, then the storage.
    TempStorage storage_;
    QTemporaryDir course_;
    QWidget host_;
    // Owned by host_ through the parent link, so it is not deleted here. Null until initTestCase
    // has run.
    MText* view_ = nullptr;
};

// If a check fails here, Qt Test runs none of the other tests, so they can rely on the database,
// the pictures and the view being there.
void TestTextView::initTestCase()
{
    QVERIFY(storage_.OpenDatabase());
    // Must come before MakePicture, because saving an image does not create missing folders.
    QVERIFY(QDir(course_.path()).mkpath(QStringLiteral("data")));
    // The two widths are chosen around the view sizes used below: 600 fits in a view of 800 but
    // not in one of 300, while 120 fits in both.
    MakePicture(QStringLiteral("wide.png"), 600, 200, QColor(0x20, 0x60, 0xA0));
    MakePicture(QStringLiteral("narrow.png"), 120, 60, QColor(0xC0, 0x40, 0x20));
    host_.resize(800, 600);
    view_ = new MText(&host_);
    // The host has no layout, so the view keeps the size given by hand and tests can resize it
    // without touching the host.
    view_->resize(800, 600);
    host_.show();
}

void TestTextView::MakePicture(const QString& name, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawLine(0, 0, width, height);
    painter.drawLine(0, height, width, 0);
    // Ends painting before the image is saved, so that the painter no longer holds the image.
    painter.end();
    // The file format follows from the suffix in the name, so callers must include one, such as
    // ".png".
    QVERIFY(image.save(QDir(course_.path()).filePath(QStringLiteral("data/") + name)));
}

std::unique_ptr<WText> TestTextView::Text(const QString& name, const QString& html)
{
    const QJsonObject element{{QStringLiteral("_id"), QStringLiteral("0123456789abcdef01234567")},
                              {QStringLiteral("type"), QStringLiteral("txt")},
                              {QStringLiteral("stat"), 1},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("text"), html}};
    // The element gets the course folder itself, not its data folder. A source such as
    // /img/wide.png is expected to lead to data/wide.png below it.
    auto text = std::make_unique<WText>(1, element, nullptr, nullptr, QDir(course_.path()));
    // Set by hand in the lower-case form that the tests expect as the heading: a page named "T"
    // starts with the block "t:t".
    text->searchName = name.toLower();
    return text;
}

void TestTextView::settings()
{
    QCOMPARE(view_->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(view_->frameShape(), QFrame::NoFrame);
    QCOMPARE(view_->contextMenuPolicy(), Qt::NoContextMenu);
    QCOMPARE(view_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Without this rule the text of a <pre> would keep to its source lines and could run past the
    // view's edge; preformattedWraps tests the effect.
    QCOMPARE(view_->document()->defaultStyleSheet(), QStringLiteral("pre {white-space: normal}"));
    auto text = Text(QStringLiteral("A"), QStringLiteral("<p>b</p>"));
    view_->Show(text.get());
    QCOMPARE(view_->document()->documentMargin(), 20.0);
    // The last block is taken because the first one is the heading, and the line height under test
    // is that of the body.
    const QTextBlockFormat body = view_->document()->lastBlock().blockFormat();
    // With the proportional type checked below, this is a percentage: lines are 1.25 times their
    // natural height.
    QCOMPARE(body.lineHeight(), 125.0);
    QCOMPARE(body.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
}

// The rows pin down one rule: a single break directly before a picture or a <pre> is dropped
// together with the white space after it, and other breaks stay.
void TestTextView::clean_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("br and spaces before img") << "a<br>  \n <img src='x.png'>"
                                              << "a<img src='x.png'>";
    QTest::newRow("self-closing br before pre") << "a<br/><pre>x</pre>"
                                                << "a<pre>x</pre>";
    QTest::newRow("br before paragraph stays") << "a<br><p>b</p>"
                                               << "a<br><p>b</p>";
    // The letter between the break and the picture makes the break a real line end, so removing it
    // would join "a" and "b".
    QTest::newRow("br with text before img stays") << "a<br>b<img src='x'>"
                                                   << "a<br>b<img src='x'>";
    // Just one break is taken per picture, so an empty line that the course asked for is reduced
    // to a plain break and does not vanish.
    QTest::newRow("two breaks, the last goes") << "a<br><br><img src='x'>"
                                               << "a<br><img src='x'>";
}

void TestTextView::clean()
{
    QFETCH(QString, body);
    QFETCH(QString, cleaned);
    QCOMPARE(MText::Clean(body), cleaned);
}

void TestTextView::heading()
{
    auto text = Text(QStringLiteral("Getting Started <With> HTML"), QStringLiteral("<p>Body</p>"));
    view_->Show(text.get());
    QVERIFY(view_->isVisible());
    const QTextBlock first = view_->document()->firstBlock();
    // The angle brackets must survive as text. If the name went into the page's HTML unescaped,
    // "<With>" would be parsed as a tag and be missing here.
    QCOMPARE(first.text(), QStringLiteral("getting started <with> html"));
    // Alignment is a set of flags that may also hold a vertical part, so the bit is tested instead
    // of comparing the whole value.
    QVERIFY(first.blockFormat().alignment() & Qt::AlignHCenter);
    QCOMPARE(first.blockFormat().headingLevel(), 2);
}

void TestTextView::paragraphs_data()
{
    // Each expected list begins with "t:t", the heading made from the page name "T"; the body's
    // blocks follow it.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("blocks");
    const QString wide = QStringLiteral("<img src='/img/wide.png'>");
    const QString narrow = QStringLiteral("<img src='/img/narrow.png'>");
    // One source paragraph becomes three blocks, because the picture is cut out of the text on
    // both sides.
    QTest::newRow("picture inside text")
        << "<p>before" + wide + "after</p>" << QStringList{"t:t", "t:before", "p:1", "t:after"};
    // If the break were kept, the text block would end in a line separator and be listed as
    // "t:before<br>".
    QTest::newRow("break before picture dropped")
        << "<p>before<br>   " + wide + "</p>" << QStringList{"t:t", "t:before", "p:1"};
    QTest::newRow("picture alone in its paragraph")
        << "<p>x</p><p>" + wide + "</p><p>y</p>" << QStringList{"t:t", "t:x", "p:1", "t:y"};
    QTest::newRow("two adjacent pictures share")
        << "<p>a" + wide + narrow + "b</p>" << QStringList{"t:t", "t:a", "p:2", "t:b"};
    // Unlike the row above, both pictures have the same format and can share a fragment, so this
    // row depends on Blocks adding up lengths.
    QTest::newRow("same picture twice shares")
        << "<p>a" + narrow + narrow + "b</p>" << QStringList{"t:t", "t:a", "p:2", "t:b"};
    QTest::newRow("pictures apart") << "<p>a" + wide + "b" + narrow + "c</p>"
                                    << QStringList{"t:t", "t:a", "p:1", "t:b", "p:1", "t:c"};
    QTest::newRow("break before pre dropped")
        << "<p>a<br/><pre>code</pre></p>" << QStringList{"t:t", "t:a", "t:code"};
}

void TestTextView::paragraphs()
{
    QFETCH(QString, body);
    QFETCH(QStringList, blocks);
    auto text = Text(QStringLiteral("T"), body);
    view_->Show(text.get());
    QCOMPARE(Blocks(view_->document()), blocks);
    // Every picture paragraph has the picture margins; text paragraphs the body line height.
    for (QTextBlock block = view_->document()->begin(); block != view_->document()->end();
         block = block.next()) {
        // Indexing is within range because Blocks makes exactly one entry for each block of the
        // same document.
        if (Blocks(view_->document()).at(block.blockNumber()).startsWith(QLatin1String("p:"))) {
            QCOMPARE(block.blockFormat().topMargin(), 5.0);
            QCOMPARE(block.blockFormat().bottomMargin(), 10.0);
        } else if (block.blockNumber() > 0) {
            // Block 0 is the heading, which is left out because the body line height is not
            // required of it.
            QCOMPARE(block.blockFormat().lineHeight(), 125.0);
        }
    }
}

void TestTextView::widthFollowsView()
{
    auto text = Text(QStringLiteral("Pictures"),
                     QStringLiteral("<p>a<img src='/img/wide.png'>b<img src='/img/narrow.png'>c</p>"));
    // Sets the width before showing the page, so the result does not depend on the size an earlier
    // test left.
    view_->resize(800, 600);
    view_->Show(text.get());
    // At 800 the limit is 800 - 42 = 758, so both pictures keep their natural widths.
    QCOMPARE(PictureWidths(view_->document()), (QList<qreal>{600, 120}));
    // Narrower than the picture: it is drawn as wide as the view less 42 pixels, whatever the
    // screen, so the page never grows wider than the view.
    view_->resize(300, 600);
    // 300 - 42 = 258. With value(0) an empty list gives 0 and a failed comparison, where at(0)
    // would stop the program.
    QCOMPARE(DrawnWidths(view_->document()).value(0), 258);
    // The bar is switched off and so never visible, but its range still grows when the page is
    // wider than the view. A maximum of 0 shows that nothing sticks out.
    QCOMPARE(view_->horizontalScrollBar()->maximum(), 0);

    // After the narrow view, a wide one must bring back 600, not a width worked out from 258, and
    // must not stretch the picture beyond its own size.
    view_->resize(1000, 600);
    QCOMPARE(PictureWidths(view_->document()), (QList<qreal>{600, 120}));

    // The natural width is kept with the picture, so it is read once.
    QTextCursor cursor(view_->document());
    // A cursor reports the format of the character before it, so it has to stand one place after
    // the picture to read the picture's format.
    cursor.setPosition(view_->Pictures().first() + 1);
    QCOMPARE(cursor.charFormat().property(QTextFormat::UserProperty).toInt(), 600);
    QCOMPARE(cursor.charFormat().toImageFormat().quality(), 100);
    view_->resize(800, 600);
}

void TestTextView::missingPicture()
{
    auto text = Text(QStringLiteral("Missing"), QStringLiteral("<p>a<img src='/img/nothing.png'>b</p>"));
    view_->Show(text.get());
    // A picture that cannot be loaded keeps its place in the document but takes up no width.
    QCOMPARE(PictureWidths(view_->document()), QList<qreal>{0});
    // The text is still split around it, so the paragraphs are the same whether or not the file
    // exists.
    QCOMPARE(Blocks(view_->document()), (QStringList{"t:missing", "t:a", "p:1", "t:b"}));
}

void TestTextView::preformattedWraps()
{
    // 80 times five characters gives 400 characters without a line break, so more than one line
    // can come only from wrapping.
    const QString words = QStringLiteral("word ").repeated(80);
    auto text = Text(QStringLiteral("Pre"), QStringLiteral("<pre>") + words + QStringLiteral("</pre>"));
    view_->resize(300, 600);
    view_->Show(text.get());
    QTextDocument* doc = view_->document();
    // Lays the document out at a width it picks itself, so that the line count below is there to
    // be read.
    doc->adjustSize();
    const QTextBlock pre = doc->lastBlock();
    QVERIFY(pre.text().startsWith(QLatin1String("word")));
    QVERIFY(pre.layout()->lineCount() > 1);
    view_->resize(800, 600);
}

void TestTextView::remoteNotFetched()
{
    QTcpServer server;
    // No port is given, so the system picks a free one, which the address below then uses. Any
    // attempt to fetch the picture would arrive here as a connection.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/track.png").arg(server.serverPort());
    // The address appears twice, as a picture source and as a style's background, since both can
    // make a document load a resource; arg fills in both places.
    auto text =
        Text(QStringLiteral("Remote"),
             QStringLiteral("<p>a<img src='%1'>b</p><p style=\"background-image: url(%1)\">c</p>").arg(url));
    view_->Show(text.get());
    // Resizing and repainting bring on layout and drawing, the moments at which a document may ask
    // for its resources.
    view_->resize(700, 600);
    view_->repaint();
    // A request would be carried out by the event loop, so it gets several turns before the server
    // is checked.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(!server.waitForNewConnection(0));
    // Asks for the resource directly as well, without relying on layout to do so. Whatever comes
    // back must not decode to an image.
    QVERIFY(QImage::fromData(view_->loadResource(QTextDocument::ImageResource, QUrl(url)).toByteArray())
                .isNull());
    QCOMPARE(PictureWidths(view_->document()), QList<qreal>{0});
}

void TestTextView::localOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("absolute path") << "/home/a/data/x.png" << true;
    QTest::newRow("file url") << "file:///home/a/data/x.png" << true;
    // Parsed as a URL, the drive letter looks like a scheme named "c", so a check that accepts
    // only known schemes would wrongly refuse it.
    QTest::newRow("drive letter") << "C:/Users/a/data/x.png" << true;
    QTest::newRow("resource") << "qrc:/img/error.svg" << true;
    QTest::newRow("inline data") << "data:image/png;base64,AAAA" << true;
    QTest::newRow("http") << "http://example.org/x.png" << false;
    QTest::newRow("https") << "https://example.org/x.png" << false;
    QTest::newRow("ftp") << "ftp://example.org/x.png" << false;
    // A file URL with a host name can mean a network share, so the scheme alone does not make an
    // address local.
    QTest::newRow("file on a host") << "file://server/share/x.png" << false;
    QTest::newRow("share path") << "//server/share/x.png" << false;
    // In the string itself this is \\server\share\x.png, the Windows form of the share path above.
    QTest::newRow("backslash share") << "\\\\server\\share\\x.png" << false;
}

void TestTextView::localOnly()
{
    QFETCH(QString, url);
    QFETCH(bool, local);
    QCOMPARE(MText::IsLocal(QUrl(url)), local);
}

void TestTextView::links()
{
    Browser browser;
    auto text = Text(QStringLiteral("Links"), QStringLiteral("<p><a href='https://example.org/a'>web</a> "
                                                             "<a href='file:///etc/passwd'>file</a></p>"));
    view_->Show(text.get());
    // If this were on, the text browser would follow a clicked link itself and replace the page.
    QVERIFY(!view_->openLinks());
    const QString before = view_->toPlainText();
    // The signals are emitted by hand, as a click would do, so addresses that the page does not
    // contain can be tried too.
    emit view_->anchorClicked(QUrl(QStringLiteral("https://example.org/a")));
    emit view_->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit view_->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit view_->anchorClicked(QUrl(QStringLiteral("ftp://example.org/x")));
    // Of the four addresses, just the https one may reach the browser; the file, script and ftp
    // links must end without any effect there.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    // Shows that no link, accepted or refused, made the view load something in place of the page.
    QCOMPARE(view_->toPlainText(), before);
}

void TestTextView::picturesOnlyFromData_data()
{
    // 1: the source names the red picture beside the data folder; 0: the green one inside it.
    QTest::addColumn<QString>("src");
    QTest::addColumn<bool>("shown");
    QTest::newRow("data folder") << QStringLiteral("/img/inside.png") << true;
    // The test makes the course folder the working folder, so this bare name does lead to an
    // existing file that a fallback could find.
    QTest::newRow("relative, found by the fallback") << QStringLiteral("outside.png") << false;
    // OUTSIDE is a placeholder: the temporary folder's path is known only at run time, when the
    // test puts it in.
    QTest::newRow("absolute path outside") << QStringLiteral("OUTSIDE") << false;
    QTest::newRow("file url outside") << QStringLiteral("file://OUTSIDE") << false;
    // With /img standing for the data folder, the two dots climb back to the course folder, where
    // the red picture lies.
    QTest::newRow("parent of the data folder") << QStringLiteral("/img/../outside.png") << false;
}

void TestTextView::picturesOnlyFromData()
{
    // What the learner sees: only a picture of the data folder is painted. When the answer
    // for a source is not a picture, the document would load the raw source itself (a
    // relative name from the working folder; on Windows a share).
    QFETCH(QString, src);
    QFETCH(bool, shown);
    // 60 by 60 gives 3600 pixels, well above the 1000 used as the limit below.
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green(60, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString outside = QDir(course_.path()).filePath(QStringLiteral("outside.png"));
    QVERIFY(red.save(outside));
    QVERIFY(green.save(QDir(course_.path()).filePath(QStringLiteral("data/inside.png"))));
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(course_.path()));
    // The source is copied first because replace changes the string it is called on.
    auto text =
        Text(QStringLiteral("Pictures"), QStringLiteral("<p>x</p><img src='%1'>")
                                             .arg(QString(src).replace(QStringLiteral("OUTSIDE"), outside)));
    view_->Show(text.get());
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(&host_));
    const QImage grab = view_->grab().toImage();
    // Put back only after the grab, since a picture may be loaded as late as painting, and a
    // relative name has to be resolved in the course folder until then.
    QDir::setCurrent(cwd);
    int redPixels = 0, greenPixels = 0;
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            const QRgb p = grab.pixel(x, y);
            // The comparison gives 0 or 1, so adding it counts exact matches; blended edge pixels
            // and the page's other colours do not count.
            redPixels += p == qRgb(255, 0, 0);
            greenPixels += p == qRgb(0, 255, 0);
        }
    }
    // Holds for every row, whatever the source: not one pixel of the outside picture may appear.
    QCOMPARE(redPixels, 0);
    // The limit leaves room for a picture that is scaled or partly covered, and a failed
    // comparison tells both directions apart: missing when expected, or painted when not.
    QCOMPARE(greenPixels > 1000, shown);
}

void TestTextView::folderOnlyInPictures_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text"); // the page's text under its heading
    QTest::addColumn<QString>("link"); // the one link's target, if any
    QTest::addColumn<bool>("shown");   // the data folder's green picture painted
    QTest::newRow("picture") << "<p>A</p><img src='/img/inside.png'>"
                             << "A" << QString() << true;
    // Replacing /img throughout the HTML would put the learner's folder into this sentence.
    QTest::newRow("text") << "<p>Pictures go in /img, not /imgs.</p>"
                          << "Pictures go in /img, not /imgs." << QString() << false;
    // The target must stay as the course wrote it, even though the same address as a picture
    // source leads to the data folder.
    QTest::newRow("link") << "<p><a href='/img/inside.png'>the /img folder</a></p>"
                          << "the /img folder"
                          << "/img/inside.png" << false;
    // Both cases on one page: the /img/ inside the web address stays, while the picture's source
    // is still resolved and painted.
    QTest::newRow("link and picture")
        << "<p><a href='https://example.org/img/x'>web</a></p><img src='/img/inside.png'>"
        << "web"
        << "https://example.org/img/x" << true;
}

// The learner's own folder shows nowhere on the page: only picture sources point into it.
void TestTextView::folderOnlyInPictures()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QString, link);
    QFETCH(bool, shown);
    QImage green(60, 60, QImage::Format_RGB32);
    green.fill(Qt::green);
    QVERIFY(green.save(QDir(course_.path()).filePath(QStringLiteral("data/inside.png"))));
    auto page = Text(QStringLiteral("Folders"), html);
    view_->Show(page.get());
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(&host_));
    // Dropping the first line removes the heading. A picture shows up in plain text as an object
    // replacement character, which has to go before the comparison with the expected words.
    QCOMPARE(view_->toPlainText()
                 .section(QLatin1Char('\n'), 1)
                 .remove(QChar::ObjectReplacementCharacter)
                 .trimmed(),
             text);
    QStringList links;
    const QTextDocument* doc = view_->document();
    for (QTextBlock block = doc->begin(); block != doc->end(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links << it.fragment().charFormat().anchorHref();
    // An empty target stands for a page without links, so it must match an empty list and not a
    // list holding one empty string.
    QCOMPARE(links, link.isEmpty() ? QStringList() : QStringList{link});
    const QImage grab = view_->grab().toImage();
    int greenPixels = 0;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            greenPixels += grab.pixel(x, y) == qRgb(0, 255, 0);
    QCOMPARE(greenPixels > 1000, shown);
}

void TestTextView::descriptionLinks()
{
    // Row descriptions let through what the text view lets through.
    Browser browser;
    const QJsonObject element{
        {QStringLiteral("_id"), QStringLiteral("0123456789abcdef01234568")},
        {QStringLiteral("type"), QStringLiteral("txt")},
        {QStringLiteral("stat"), 1},
        {QStringLiteral("name"), QStringLiteral("Described")},
        {QStringLiteral("desc"), QStringLiteral("<a href='https://example.org/d'>d</a>")},
        {QStringLiteral("text"), QStringLiteral("<p>t</p>")}};
    WText row(1, element, nullptr, nullptr, QDir(course_.path()));
    row.SetCurrent(true); // the description shows on the current row
    // Found by its object name, since the label is not reachable here in another way; the check
    // below stops the test before a null pointer is used.
    auto* desc = row.findChild<QLabel*>(QStringLiteral("desc"));
    QVERIFY(desc);
    // If this were on, the label would open each address itself, and the choice between schemes
    // would be passed by.
    QVERIFY(!desc->openExternalLinks());
    for (const char* link :
         {"https://example.org/d", "file:///usr/bin/xterm", "javascript:alert(1)", "ftp://example.org/x"})
        emit desc->linkActivated(QString::fromLatin1(link));
    QCOMPARE(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/d"))});
}

// Pictures for the documentation, made only when VARNIO_SCREENS names a folder.
void TestTextView::screens()
{
    const QString folder = Screens::Folder();
    if (folder.isEmpty())
        QSKIP("VARNIO_SCREENS is not set");
    const Screens::Look look;
    const QString english = QStringLiteral(
        "<p>Every picture of a page sits in a centred paragraph of its own and shrinks with the view.</p>"
        "<img src='/img/wide.png'><p>Two pictures side by side share one paragraph:</p>"
        "<img src='/img/narrow.png'><img src='/img/narrow.png'><p>Text goes on below them.</p>");
    // Short pieces: clang-format miscounts the width of lines with joiners.
    const QString farsi =
        QStringList{
            QStringLiteral("<p>هر تصویر در یک بند جداگانه"),
            QStringLiteral(" و در وسط صفحه قرار می\u200Cگیرد"),
            QStringLiteral(" و با صفحه کوچک می\u200Cشود.</p>"),
            QStringLiteral("<img src='/img/wide.png'><p>دو تصویر کنار هم در یک بند:</p>"),
            QStringLiteral("<img src='/img/narrow.png'><img src='/img/narrow.png'>"),
            QStringLiteral("<p>متن پس از تصویرها ادامه دارد.</p>"),
        }
            .join(QString());
    for (const auto& page :
         {qMakePair(QStringLiteral("en"), english), qMakePair(QStringLiteral("fa"), farsi)}) {
        // Set before the widgets are made, so each page is built in its own direction. It is not
        // set back afterwards, which is why this should stay the last test.
        qApp->setLayoutDirection(page.first == QLatin1String("en") ? Qt::LeftToRight : Qt::RightToLeft);
        QWidget back;
        back.resize(520, 640);
        // Declared after its parent, so it is destroyed first and removes itself from the parent,
        // which then does not try to delete an object on the stack.
        MText view(&back);
        view.resize(back.size());
        back.show();
        auto text = Text(page.first == QLatin1String("en") ? QStringLiteral("Pictures In Text")
                                                           : QStringLiteral("تصویر در متن"),
                         page.second);
        view.Show(text.get());
        QVERIFY(back.grab().save(folder + "/exam-text-" + page.first + ".png"));
    }
}

// Like the program, at the screen's own DPI: QTEST_MAIN would force 96 DPI, and the document
// would then draw its pictures and margins scaled by the screen's DPI over 96.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Must come after the application object, because the test holds a widget as a member and no
    // widget may be made without an application.
    TestTextView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_textview.moc"
