#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Context menus a test opens with a real click: what they offer, and a real click on an entry.
namespace Menus {

// Runs open (a click that brings up a menu), then clicks the entry with this text once the
// menu is up. False when no menu came up or it had no such entry (the menu is closed then).
bool Choose(const std::function<void()>& open, const QString& entry);
// The texts of the entries of the menu that open brings up; empty when none came up.
QStringList Entries(const std::function<void()>& open);

} // namespace Menus
