#pragma once

#include <QTextBrowser>

class WText;

// The text view: a read-only rich-text page for a text item.
class MText : public QTextBrowser {
    Q_OBJECT
public:
    explicit MText(QWidget* parent = nullptr);

    void Show(WText* text);
};
