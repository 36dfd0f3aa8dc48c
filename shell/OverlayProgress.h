#pragma once

#include "InputDropper.h"
#include "OfficeProgress.h"

#include <functional>

class percentProgress;

// The office fillers' progress on a window's overlay; show lays it over the
// main window the way the owning page does. From show to hide the user's
// input is dropped: a second click on a template button made while a fill
// runs must not start another fill once this one is over.
class OverlayProgress : public OfficeProgress
{
public:
    OverlayProgress(percentProgress *overlay, std::function<void()> showOverlay);

    void setMaximum(int maximum) override;
    void step() override;
    void show() override;
    void setText(const QString &text) override;
    void hide() override;

private:
    percentProgress *m_overlay;
    std::function<void()> m_show;
    InputDropper m_input;
};
