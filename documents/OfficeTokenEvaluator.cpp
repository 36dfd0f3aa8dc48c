#include "OfficeTokenEvaluator.h"

OfficeTokenEvaluator::OfficeTokenEvaluator(const TemplateContext &context, OfficeKind kind)
    : context(context), kind(kind)
{
}

OfficeTokenResult OfficeTokenEvaluator::evaluate(const QString &token)
{
    Q_UNUSED(token);
    return {};
}

QStringList OfficeTokenEvaluator::writtenBarcodes() const
{
    return barcodes;
}
