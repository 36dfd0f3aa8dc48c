#pragma once

#include <QList>
#include <QString>

#include <functional>

class omField;
class omObject;

// The fields a template can name, reached from one object by following its
// link fields. Shared by the structure page's field paths, the template
// fills and the blank templates, so that a blank template lists exactly
// what a fill fills.
//
// A link is followed when its linked object exists, has fields and does not
// already stand on the path above (nor is the excluded object): a self-link
// is followed once, a cycle A -> B -> C -> A ends before A comes again.
// Labels give nothing, followed and unfollowed links give no entry of their
// own. The walk is depth-first in field order.
struct TemplateField
{
    QString displayPath; // Invoice.Customer.Name
    QString requestPath; // 3|+2|.4|+1: object |+ field per step, steps joined by |.
    omField *field = nullptr; // the last step's field; owned by its object
};

struct TemplateFieldWalk
{
    QList<TemplateField> fields; // in walk order; the index is the template field index
    bool cut = false;            // more fields than maxTemplateFields were reached
};

// Five fully linked objects would otherwise give hundreds of thousands of
// paths; a template never needs that many, and the request stays small.
constexpr int maxTemplateFields = 2000;

using ObjectLookup = std::function<omObject *(int id)>;

TemplateFieldWalk walkTemplateFields(const omObject *object, const ObjectLookup &objectById,
                                     int excludeObjectId = -1);
