#pragma once

#include <QString>

// The address of the program's web site, the one place it is defined. The
// environment variable VESK_SITE_URL replaces it (tests point it at a local
// server).
QString siteUrl();
