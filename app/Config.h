#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <mutex>

// What the playback threads need of the settings, copied once per opened item so that they
// never read a member the GUI thread may be writing.
struct PlaybackSettings {
    QString adevice;
    QString asample;
    int arate = 0;
    int amono = 0;
    int aamp = 0;
    int vquality = 1;
    int pcache = 2;
    bool vgpu = false;
};

// The user's settings: the configs table read once at start-up into one process-wide object.
// Members are read and written on the GUI thread; other threads get a Playback() copy. Writers
// of the members in that copy go through Set, which shares its lock.
class Config {
public:
    Config(); // loads from the default connection
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The process-wide object; Load() (re)creates it from the database.
    static Config& Get();
    static void Load();
    static void Unload(); // before the default connection closes

    bool Write(const QString& key, const QByteArray& value);
    bool Write(const QString& key, int value);
    void SetLanguage(const QString& language);

    template <typename T, typename V> void Set(T Config::*field, const V& value)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        this->*field = value;
    }
    PlaybackSettings Playback() const;

    bool vgpu = false;
    bool vhwd = false;
    bool vlow = false;
    bool ppause = false;
    bool pcont = true;
    bool pratea = false;
    bool ltr = false; // from the translation of "direction", never stored
    int prate = 5;
    int pgain = 50;
    int vquality = 1;
    int pcache = 2;
    int dlfrom = -1;
    int dltill = 0; // 1 to 24; at or before dlfrom the night window wraps past midnight
    int arate = 0;
    int amono = 0;
    int aamp = 0;
    QString vapi = QStringLiteral("Auto");
    QString adevice = QStringLiteral("Default Output Device");
    QString asample = QStringLiteral("Auto");
    QString plang;
    QByteArray precs;
    // Captions: the language code of the chosen subtitle stream, "off" or empty (off).
    QString ccap;

private:
    static std::mutex& Mutex();

    QSqlQuery query_;
};
