#pragma once

#include "course/WSPane.h"

#include <QSqlRecord>
#include <QVector>

class QVBoxLayout;
class WCode;
class Win;

// The course list: every course of the library, the most recently used first. Rebuilt from the
// database each time it is shown.
class SCourses : public WSPane {
    Q_OBJECT
public:
    explicit SCourses(Win* win, QWidget* parent = nullptr);

    // How many rows Load makes at once.
    enum class Rows { All, Screenful };
    // Rebuilds the rows and shows the pane; false (pane left hidden) when nothing is listed or
    // the query failed. With Rows::Screenful only the rows that fill the window are made, so
    // that a start paints the list sooner; AddRest makes the others.
    bool Load(Rows rows = Rows::All);
    // Makes the rows a screenful load left out (none when there are none).
    void AddRest();
    // Disables the pane, lets it repaint once and hides it.
    void Leave();
    void Search(const QString& text) override;
    // Shows or hides the activation-code field under the header.
    void ToggleCode();
    // Hides it, empty again (a course was added).
    void CloseCode();

    BButton* AddButton() const { return add_; }
    WCode* Code() const { return code_; }
    BButton* DownloadsButton() const { return downloads_; }
    BButton* SettingsButton() const { return settings_; }
    QWidget* List() const { return list_; }

private:
    Win* win_ = nullptr;
    QWidget* list_ = nullptr;
    QVector<QSqlRecord> rest_;
    BButton* add_ = nullptr;
    QWidget* codeBox_ = nullptr;
    WCode* code_ = nullptr;
    BButton* downloads_ = nullptr;
    BButton* settings_ = nullptr;
};
