#pragma once

#include <QProcessEnvironment>

// The environment of a program started as a script on a machine without a
// display would start it: this process's, less what points it at a screen.
inline QProcessEnvironment HeadlessEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    return env;
}
