#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QWidget>

// How the detail area and the record editor place a field's name: the
// alignment its grid gives the name label of that text, or -1 when no
// grid holds such a label.
inline int captionAlignment(const QWidget *form, const QString &name)
{
    for (QGridLayout *grid : form->findChildren<QGridLayout *>())
        for (int i = 0; i < grid->count(); ++i)
            if (auto *label = qobject_cast<QLabel *>(grid->itemAt(i)->widget()); label && label->text() == name)
                return int(grid->itemAt(i)->alignment());
    return -1;
}
