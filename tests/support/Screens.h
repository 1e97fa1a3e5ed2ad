#pragma once

#include <QString>
#include <QTranslator>

// Pictures of the program for the documentation, made only when VARNIO_SCREENS names a folder.
namespace Screens {

// The folder VARNIO_SCREENS names; empty when it names none.
QString Folder();

// The program's fonts and style sheet while it lives; afterwards no style sheet and left to right.
class Look {
public:
    Look();
    ~Look();
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
};

// One language's translation and writing direction while it lives.
class Language {
public:
    explicit Language(const QString& name);
    ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    bool English() const { return english_; }
    // "en", "fa" …: what the pictures' file names end in.
    QString Suffix() const { return suffix_; }

private:
    QTranslator translator_;
    bool english_;
    QString suffix_;
};

} // namespace Screens
