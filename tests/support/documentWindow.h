#pragma once

#include "MainWindow.h"
#include "TestEnv.h"
#include "UrlOpener.h"
#include "areaDetail.h"
#include "formSdi.h"
#include "quietMainWindow.h"
#include "windowFixture.h"

#include <QToolButton>
#include <QUrl>
#include <memory>

// What the suites filling documents through the real window share: a fresh
// folder and window per test, the hand-overs to the desktop recorded, and
// the template buttons beside a record.
struct DocumentWindow
{
    std::unique_ptr<QuietPromo> promo;
    std::unique_ptr<MainWindow> w;
    QStringList opened;

    void start(const QString &folderPrefix)
    {
        opened.clear();
        UrlOpener::setHandler([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        TestEnv::clearBoxes();
        promo = std::make_unique<QuietPromo>();
        windowFixture::enterFreshFolder(folderPrefix);
        w = windowFixture::startWindow();
    }

    void stop()
    {
        w.reset();
        promo.reset();
        UrlOpener::setHandler({});
        windowFixture::leaveFolder();
    }

    // The browse form's button for the template of that name, or null.
    static QToolButton *templateButton(formSdi *form, const QString &name)
    {
        for (QToolButton *b : form->detail->findChildren<QToolButton *>())
            if (b->objectName().startsWith(QLatin1String("tool_")) && b->text() == name)
                return b;
        return nullptr;
    }
};
