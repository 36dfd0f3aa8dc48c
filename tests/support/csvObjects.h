#pragma once

#include "MainWindow.h"
#include "Types.h"
#include "cmn.h"
#include "omNumberField.h"
#include "omObjLinkField.h"
#include "omObject.h"
#include "omRadioField.h"
#include "sdiObjects.h"

#include <QDir>
#include <memory>

// The objects of the CSV suites: "Person" (1) with a field of every kind,
// and "Town" (2), which its link field points to.
namespace csvObjects {

inline omObject town()
{
    omObject o(2, QStringLiteral("Town"), 2);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    return o;
}

// Variants "Alpha", "2", "Gamma": a variant's text may look like an index.
inline omObject person()
{
    omObject o(1, QStringLiteral("Person"), 7);
    o.detailTabs.insert(0, QStringLiteral("Detail"));
    o.fields << omFieldPtr(createField(ftString, 1, QStringLiteral("Name"), true, 0));
    auto *amount = static_cast<omNumberField *>(createField(ftNumber, 2, QStringLiteral("Amount"), true, 0));
    amount->decimals = 2;
    o.fields << omFieldPtr(amount);
    o.fields << omFieldPtr(createField(ftDate, 3, QStringLiteral("Born"), true, 0));
    auto *state = static_cast<omRadioField *>(createField(ftSwitch, 4, QStringLiteral("State"), true, 0));
    state->variants = QStringList{QStringLiteral("Alpha"), QStringLiteral("2"), QStringLiteral("Gamma")};
    o.fields << omFieldPtr(state);
    auto *link = static_cast<omObjLinkField *>(createField(ftObject, 5, QStringLiteral("Town"), true, 0));
    link->sourceObjectId = 2;
    o.fields << omFieldPtr(link);
    o.fields << omFieldPtr(createField(ftLabel, 6, QStringLiteral("Note"), true, 0));
    return o;
}

// A main window shown in the subfolder "window" (made the current folder),
// with the two objects saved.
inline std::unique_ptr<MainWindow> window()
{
    QDir().mkpath(QStringLiteral("window"));
    QDir::setCurrent(QStringLiteral("window"));
    auto w = std::make_unique<MainWindow>();
    w->show();
    w->structurePage()->saveObj(town());
    w->structurePage()->saveObj(person());
    return w;
}

}
