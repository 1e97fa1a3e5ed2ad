#pragma once

#include <QDir>
#include <QTextBlockFormat>
#include <QTextBrowser>
#include <QTextCursor>

class WText;

// The text view: a read-only rich-text page for a text item, its pictures scaled to the width.
class MText : public QTextBrowser {
    Q_OBJECT
public:
    explicit MText(QWidget* parent = nullptr);

    void Show(WText* text);

    // The body with line breaks in front of pictures and preformatted blocks dropped.
    static QString Clean(QString body);
    // Character positions of the pictures of the shown document, in order.
    QList<int> Pictures() const;

    // Course HTML is outside input: only pictures of the course's data folder are loaded.
    QVariant loadResource(int type, const QUrl& name) override;
    static bool IsLocal(const QUrl& url);
    // Opens web and mail links in the system's browser or mailer; every other scheme is inert.
    static void OpenLink(const QUrl& url);

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The page's width changes too when the vertical scroll bar comes or goes.
    bool viewportEvent(QEvent* e) override;

private:
    qreal Room() const;
    // Sizes the pictures to the room unless they have that size already.
    void Fit();
    // The canonical path of the picture a source names when it lies in the data folder.
    QString DataPicture(const QUrl& url) const;

    // Cursors rather than numbers, so that the positions follow the inserted paragraph breaks.
    QList<QTextCursor> pictures_;
    QDir data_;
    QTextBlockFormat body_;
    QTextBlockFormat picture_;
    qreal fitted_ = -1; // the room the pictures were last sized to
};
