#pragma once

#include <QWidget>

class QVBoxLayout;

// The box the error and loading overlays show their content in: centred in the overlay, at most
// 350 by 210 pixels, its widgets in a column (spacing 15, margins 8) between two stretches.
class OverlayBox : public QWidget {
public:
    explicit OverlayBox(QWidget* overlay);

    // Appends a widget to the column, before its closing stretch.
    void Add(QWidget* widget, Qt::Alignment alignment = {});

    // Tells screen readers that the overlay came up with this message (rich text is read plain).
    static void Announce(QWidget* overlay, const QString& message);

private:
    QVBoxLayout* column_;
};
