#include "course/MText.h"

#include "course/Document.h"
#include "course/WContent.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QScroller>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Marks the empty picture given in place of any that may not be loaded.
const QString BlankKey = QStringLiteral("varnio-blank");

} // namespace

MText::MText(QWidget* parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The browser itself would load local files into the view on a click and hand any other
    // scheme to the system; only web and mail links leave, and only on a click.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            scrollToAnchor(url.fragment());
        else
            OpenLink(url);
    });

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootWhenScrollable));
    scroller->setScrollerProperties(properties);

    // Nothing here is ever undone; kept, every resize would store each picture's old size.
    document()->setUndoRedoEnabled(false);
    document()->setDefaultStyleSheet(QStringLiteral("pre {white-space: normal}"));
    document()->setDocumentMargin(20);

    body_.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
    picture_.setTopMargin(5);
    picture_.setBottomMargin(10);
    picture_.setAlignment(Qt::AlignCenter);
    hide();
}

QString MText::Clean(QString body)
{
    static const QRegularExpression breakBefore(QStringLiteral("<br/?>\\s*<(pre|img)"));
    return body.replace(breakBefore, QStringLiteral("<\\1"));
}

void MText::Show(WText* text)
{
    pictures_.clear();
    if (!text)
        return;
    data_ = text->dataFolder;
    setHtml(QStringLiteral("<h2 style='text-align: center;'>") + text->searchName.toHtmlEscaped() +
            QStringLiteral("</h2>") + Clean(text->body));

    QTextDocument* doc = document();
    for (QTextBlock block = doc->begin(); block != doc->end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            // Equal neighbouring pictures share one fragment; each is its own character.
            for (int i = 0; i < fragment.length(); ++i) {
                QTextCursor cursor(doc);
                cursor.setPosition(fragment.position() + i);
                pictures_.append(cursor);
            }
        }
    }

    // One edit: the page is laid out once at its end instead of after every change, which
    // made a page of many pictures quadratic.
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(body_);

    for (int i = 0; i < pictures_.size(); ++i) {
        const QTextCursor& picture = pictures_.at(i);
        const bool joinsPrevious = i > 0 && pictures_.at(i - 1).position() + 1 == picture.position();
        if (!joinsPrevious) {
            cursor.setPosition(picture.position());
            // A picture that already starts its paragraph gets no empty paragraph above it.
            if (cursor.atBlockStart())
                cursor.setBlockFormat(picture_);
            else
                cursor.insertBlock(picture_);
        }
        const bool joinsNext =
            i + 1 < pictures_.size() && pictures_.at(i + 1).position() == picture.position() + 1;
        if (!joinsNext) {
            cursor.setPosition(picture.position() + 1);
            if (!cursor.atBlockEnd())
                cursor.insertBlock(body_);
        }
    }
    cursor.endEditBlock();
    fitted_ = -1;
    show();
    Fit();
}

QList<int> MText::Pictures() const
{
    QList<int> positions;
    for (const QTextCursor& cursor : pictures_)
        positions.append(cursor.position());
    return positions;
}

void MText::Fit()
{
    const qreal room = Room();
    if (room == fitted_)
        return;
    fitted_ = room;
    // One edit, laid out once at its end.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const QTextCursor& picture : std::as_const(pictures_)) {
        cursor.setPosition(picture.position());
        cursor.setPosition(picture.position() + 1, QTextCursor::KeepAnchor);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        if (!format.isValid())
            continue;
        int natural = format.property(QTextFormat::UserProperty).toInt();
        if (natural == 0) {
            const QVariant data = document()->resource(QTextDocument::ImageResource, QUrl(format.name()));
            if (data.userType() == QMetaType::QImage) {
                const QImage image = data.value<QImage>();
                natural = image.text(BlankKey).isEmpty() ? image.width() : 0; // takes no room
            } else if (data.userType() == QMetaType::QPixmap)
                natural = data.value<QPixmap>().width();
            else if (data.userType() == QMetaType::QByteArray)
                natural = QImage::fromData(data.toByteArray()).width();
            format.setProperty(QTextFormat::UserProperty, natural);
        }
        format.setQuality(100);
        format.setWidth(std::min(room, qreal(natural)));
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
}

qreal MText::Room() const
{
    // The page's own width: the view's less its scroll bar. The layout draws a picture of
    // width w at w times its device's logical dots per inch over the screen's, which differ on
    // some screens; the room is given in those units, or the page grows wider than the view.
    const int pixels = std::max(0, viewport()->width() - 42);
    const QPaintDevice* device = document()->documentLayout()->paintDevice();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!device || !screen)
        return pixels;
    const int base = QCoreApplication::testAttribute(Qt::AA_Use96Dpi)
                         ? 96
                         : std::max(1, qRound(screen->logicalDotsPerInchY()));
    return pixels * qreal(base) / std::max(1, device->logicalDpiY());
}

bool MText::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Resize && !pictures_.isEmpty())
        Fit();
    return QTextBrowser::viewportEvent(e);
}

void MText::resizeEvent(QResizeEvent* e)
{
    Fit();
    QTextBrowser::resizeEvent(e);
}

bool MText::IsLocal(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A one-letter scheme is a drive letter of a Windows path.
    const bool localScheme = scheme.isEmpty() || scheme == QLatin1String("file") ||
                             scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
                             scheme.size() == 1;
    if (!localScheme || !url.host().isEmpty())
        return false;
    // Two leading slashes of either kind name a network share.
    const QString path = url.path(QUrl::FullyDecoded);
    const auto slash = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    return !(path.size() >= 2 && slash(path.at(0)) && slash(path.at(1)));
}

QString MText::DataPicture(const QUrl& url) const
{
    if (!IsLocal(url) || data_.path().isEmpty())
        return QString();
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
    // "C:/x.png" parses as scheme "c": without its drive the path would name the current one.
    if (url.scheme().size() == 1)
        path.prepend(url.scheme() + QLatin1Char(':'));
    const QFileInfo file(path);
    const QString folder = QFileInfo(data_.absolutePath()).canonicalFilePath();
    if (folder.isEmpty() || !file.isFile() || file.canonicalPath() != folder ||
        !Doc::SafeImageName(file.fileName()))
        return QString();
    return file.canonicalFilePath();
}

QVariant MText::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return QVariant();
    // Any other picture gets an empty image, not nothing: for a null answer, or one that does
    // not decode, the document loads the raw source itself, network shares included.
    QImage image;
    const QString path = DataPicture(name);
    if (!path.isEmpty())
        image.load(path);
    if (image.isNull()) {
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        image.setText(BlankKey, QStringLiteral("1"));
    }
    return image;
}

void MText::OpenLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}
