#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace windowManager {

// The window manager starts beside the suite (underWindowManager.sh): it is
// there once it frames a new window (one shown before it came may stay
// bare). False when none framed a window within 20 seconds.
inline bool awaitFrames()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QWidget probe;
        probe.resize(100, 100);
        probe.show();
        if (QTest::qWaitFor([&probe] { return !probe.windowHandle()->frameMargins().isNull(); }, 1000))
            return true;
    }
    return false;
}

}
