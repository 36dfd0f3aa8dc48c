/*
 * The site address: VESK_SITE_URL when set and non-empty, else the built-in one.
 */
#include "SiteAddress.h"

QString siteUrl()
{
    const QString override = qEnvironmentVariable("VESK_SITE_URL");
    return override.isEmpty() ? QStringLiteral("https://vesk.example.org") : override;
}
