/*
 * Declares a pane whose check boxes are tied to Config members through pointers to members, one
 * Check() overload for bool members and one for int. The pointers to the controls start as null,
 * so a getter gives null until its control has been created. The restart and reset actions are
 * held as callables that can be swapped after construction.
 */
#pragma once

#include "course/WPane.h"

#include <functional>

// The name alone is enough here: a type such as bool Config::* may be declared while Config is
// still incomplete. Code that names an actual member needs its full definition.
class Config;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;
class SDownloads;
class WSlider;

// The settings pane: every control writes its configuration key the moment it changes; there
// is no apply step. Building it hands the stored night window to the download list.
class SSettings : public WPane {
    Q_OBJECT
public:
    explicit SSettings(SDownloads* downloads, QWidget* parent = nullptr);

    // What "Restart" after a language change and "Reset DB" run; tests replace them so that
    // the test program is not started again.
    void SetRestart(std::function<void()> restart) { restart_ = std::move(restart); }
    // Replaces the whole callable. An empty std::function throws std::bad_function_call when it is
    // called without a check.
    void SetReset(std::function<void()> reset) { reset_ = std::move(reset); }

    QComboBox* Language() const { return language_; }
    QCheckBox* Continue() const { return continue_; }
    QCheckBox* FocusPause() const { return focusPause_; }
    QComboBox* From() const { return fromBox_; }
    QComboBox* Till() const { return tillBox_; }
    QLabel* BufferLabel() const { return bufferLabel_; }
    WSlider* Buffer() const { return buffer_; }
    QCheckBox* Low() const { return low_; }
    QCheckBox* Gpu() const { return gpu_; }
    QButtonGroup* Quality() const { return quality_; }
    QComboBox* Device() const { return device_; }
    QComboBox* SampleType() const { return sample_; }
    QComboBox* SampleRate() const { return rate_; }
    QCheckBox* Mono() const { return mono_; }
    QCheckBox* Amplify() const { return amplify_; }
    QPushButton* ResetButton() const { return resetButton_; }
    QPushButton* LogButton() const { return logButton_; }

protected:
    // Qt calls this for objects on which the pane was installed as a filter; returning true keeps
    // the event from reaching its object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitGeneral();
    void InitNight();
    void InitNetwork();
    void InitVideo();
    void InitAudio();
    void InitActions();
    void Section(const QString& title);
    QComboBox* Combo(const QStringList& items);
    QCheckBox* Check(const QString& text, bool Config::*field, const QString& key);
    // The type of the member picks the overload, so changing a Config member between int and bool
    // silently moves its call to the other one.
    QCheckBox* Check(const QString& text, int Config::*field, const QString& key);
    void FromChanged(const QString& text);
    void TillChanged(const QString& text);

    // A plain pointer that is not cleared when the list is destroyed, so the list must outlive
    // every use made of it here.
    SDownloads* downloads_;
    int from_ = -1;
    QFormLayout* form_ = nullptr;
    bool firstSection_ = true;
    std::function<void()> restart_;
    std::function<void()> reset_;

    QComboBox* language_ = nullptr;
    QCheckBox* continue_ = nullptr;
    QCheckBox* focusPause_ = nullptr;
    QComboBox* fromBox_ = nullptr;
    QComboBox* tillBox_ = nullptr;
    QLabel* bufferLabel_ = nullptr;
    WSlider* buffer_ = nullptr;
    QCheckBox* low_ = nullptr;
    QCheckBox* gpu_ = nullptr;
    QButtonGroup* quality_ = nullptr;
    QComboBox* device_ = nullptr;
    QComboBox* sample_ = nullptr;
    QComboBox* rate_ = nullptr;
    QCheckBox* mono_ = nullptr;
    QCheckBox* amplify_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QPushButton* logButton_ = nullptr;
};
