#include "sizeSavingDialog.h"
#include "ScreenKeeper.h"
#include "Settings.h"

#include <QSettings>
#include <QTimer>
#include <utility>

namespace {
const char *const kGroup = "Geometry";
}

sizeSavingDialog::sizeSavingDialog(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    // However the dialog ends, its size is kept.
    connect(this, &QDialog::finished, this, &sizeSavingDialog::writeSize);
}

bool sizeSavingDialog::restoreSize()
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kGroup));
    const bool stored = ini.contains(objectName());
    const QVariant value = stored ? ini.value(objectName()) : QVariant();
    ini.endGroup();
    if (value.canConvert<QSize>() && value.toSize().isValid()) {
        resize(value.toSize());
    } else {
        fitPending = true;
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(fitPending, false))
                adjustSlot();
        });
    }
    return stored;
}

void sizeSavingDialog::showEvent(QShowEvent *event)
{
    // Fitted before the window manager maps the window: a size asked for
    // while it frames the window may be lost.
    if (std::exchange(fitPending, false))
        adjustSlot();
    QDialog::showEvent(event);
}

void sizeSavingDialog::adjustSlot()
{
    // Never smaller than designed: fitting to the content alone would cut a
    // long value while it is typed.
    QSize fitted = size().expandedTo(sizeHint());
    // A wrapped text may need more lines at the width it gets than the
    // size hint allows for, and would then take the height of its neighbours.
    if (hasHeightForWidth())
        fitted.setHeight(qMax(fitted.height(), heightForWidth(fitted.width())));
    // A large font may ask for more than the screen has: the screen's
    // available area bounds it, and the dialog stays on the screen.
    ScreenKeeper::grow(this, fitted);
}

void sizeSavingDialog::writeSize()
{
    QSettings ini(Settings::fileName(), QSettings::IniFormat);
    ini.beginGroup(QLatin1String(kGroup));
    ini.setValue(objectName(), size());
    ini.endGroup();
}
