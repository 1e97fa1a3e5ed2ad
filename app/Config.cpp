/*
 * Holds the user's settings in one process-wide object, filled from the configs table when it is
 * constructed. Writing a key changes the table but not the matching member, so a caller sets both,
 * as SetLanguage does. The members that playback threads need are copied out under a mutex.
 */
#include "app/Config.h"

#include "app/Database.h"

#include <QVariant>

#include <algorithm>

namespace {

// Owns the object that Get hands out by reference; Load and Unload destroy it, so such a reference
// must not be kept across them.
std::unique_ptr<Config> g_config;

// Text that is not a whole number gives 0.
int ToInt(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toInt();
}

} // namespace

Config::Config()
{
    // When the table cannot be read, the members keep the defaults from the header.
    if (!query_.exec(QStringLiteral("SELECT * FROM configs")))
        return;
    while (query_.next()) {
        const QString key = query_.value(0).toString();
        const QByteArray val = query_.value(1).toByteArray();
        // Worked out for each row, though text settings ignore it. Ranged settings are clamped: a
        // pcache of "250" becomes 100 and "0" becomes 1, while a vquality of "9" becomes 3. Keys
        // not listed are passed over.
        const int n = ToInt(val);
        // One line a key: it reads as the table it is.
        // clang-format off
        if (key == QLatin1String("plang")) plang = QString::fromUtf8(val);
        else if (key == QLatin1String("ppause")) ppause = n != 0;
        else if (key == QLatin1String("pcont")) pcont = n != 0;
        else if (key == QLatin1String("prate")) prate = n;
        else if (key == QLatin1String("pratea")) pratea = n != 0;
        else if (key == QLatin1String("pgain")) pgain = n;
        else if (key == QLatin1String("pcache")) pcache = std::max(std::min(n, 100), 1);
        else if (key == QLatin1String("precs")) precs = val;
        else if (key == QLatin1String("dlfrom")) dlfrom = n;
        else if (key == QLatin1String("dltill")) dltill = n;
        else if (key == QLatin1String("vlow")) vlow = n != 0;
        else if (key == QLatin1String("vhwd")) vhwd = n != 0;
        else if (key == QLatin1String("vgpu")) vgpu = n != 0;
        else if (key == QLatin1String("vapi")) vapi = QString::fromUtf8(val);
        else if (key == QLatin1String("vquality")) vquality = std::max(std::min(n, 3), 1);
        else if (key == QLatin1String("adevice")) adevice = QString::fromUtf8(val);
        else if (key == QLatin1String("arate")) arate = n;
        else if (key == QLatin1String("asample")) asample = QString::fromUtf8(val);
        else if (key == QLatin1String("amono")) amono = n;
        else if (key == QLatin1String("aamp")) aamp = n;
        else if (key == QLatin1String("ccap")) ccap = QString::fromUtf8(val);
        // clang-format on
    }
    query_.finish();
}

Config& Config::Get()
{
    // Creates the object on first use, so a call after Unload would load it again.
    if (!g_config)
        g_config = std::make_unique<Config>();
    return *g_config;
}

void Config::Load()
{
    g_config = std::make_unique<Config>();
}

void Config::Unload()
{
    // This also destroys query_, which must not outlive its database connection.
    g_config.reset();
}

bool Config::Write(const QString& key, const QByteArray& value)
{
    // Uses the same query object as the constructor, which is why both finish it when done.
    query_.prepare(QStringLiteral("REPLACE INTO configs (key, val) VALUES (?, ?)"));
    query_.addBindValue(key);
    query_.addBindValue(value);
    const bool ok = Database::Write(query_);
    query_.finish();
    return ok;
}

std::mutex& Config::Mutex()
{
    static std::mutex mutex;
    return mutex;
}

PlaybackSettings Config::Playback() const
{
    // Held for the whole copy, so a Set on another thread cannot change a string halfway through.
    std::lock_guard<std::mutex> lock(Mutex());
    PlaybackSettings settings;
    settings.adevice = adevice;
    settings.asample = asample;
    settings.arate = arate;
    settings.amono = amono;
    settings.aamp = aamp;
    settings.vquality = vquality;
    settings.pcache = pcache;
    settings.vgpu = vgpu;
    return settings;
}

bool Config::Write(const QString& key, int value)
{
    return Write(key, QByteArray::number(value));
}

void Config::SetLanguage(const QString& language)
{
    // The member changes even if the write fails, so the choice then lasts until the settings are
    // next loaded.
    plang = language;
    Write(QStringLiteral("plang"), language.toUtf8());
}
