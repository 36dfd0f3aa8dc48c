#pragma once

#include "areaList.h"
#include "areaListModel.h"
#include "formSdi.h"

#include <QStringList>

// What a browse form's list shows: per row its cell texts joined by "|",
// top to bottom.
inline QStringList shownRows(formSdi *form)
{
    QStringList rows;
    const areaListModel *model = form->list->rows();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}
