#pragma once

#include "course/WPane.h"

#include <QTimer>

class QLineEdit;
class WLoad;

// A pane whose content can be searched. Typing restarts a 1.5 s timer so that the search runs
// once the user pauses; meanwhile the content is hidden behind a spinner.
class WSPane : public WPane {
    Q_OBJECT
public:
    explicit WSPane(QWidget* parent = nullptr);

    // text is already lower-cased.
    virtual void Search(const QString& text) = 0;
    // Back to the title row without searching.
    void ResetSearch();

    QWidget* SearchBar() const { return bar_; }
    QLineEdit* SearchField() const { return field_; }
    BButton* SearchButton() const { return searchButton_; }
    BButton* CloseButton() const { return close_; }
    WLoad* Spinner() const { return spinner_; }
    const QTimer& Timer() const { return timer_; }

protected:
    // Puts a button at the end of the title row.
    void AddHeadButton(BButton* button);

private:
    void Edited();
    void Fire();
    void Close();

    QWidget* bar_ = nullptr;
    QLineEdit* field_ = nullptr;
    QTimer timer_;
    WLoad* spinner_ = nullptr;
    BButton* close_ = nullptr;
    BButton* searchButton_ = nullptr;
};
