#pragma once

#include "OfficeProgress.h"

#include <QStringList>

// An overlay that writes down what a fill does to it: "max N", "step",
// "show", each text as it stands, "hide".
class RecordingProgress : public OfficeProgress
{
public:
    QStringList events;
    void setMaximum(int maximum) override { events << QStringLiteral("max %1").arg(maximum); }
    void step() override { events << QStringLiteral("step"); }
    void show() override { events << QStringLiteral("show"); }
    void setText(const QString &text) override { events << text; }
    void hide() override { events << QStringLiteral("hide"); }
};
