#pragma once

#include <QString>
#include <QTranslator>

// The toolkit's own texts (file dialogs, the line edit's context menu, the
// standard buttons) in the interface language: Debian's translations of the
// toolkit, installed on the application while this object lives. The
// program's own texts still come from its language tables alone.
class ToolkitTranslations
{
public:
    explicit ToolkitTranslations(const QString &language);
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations &) = delete;
    ToolkitTranslations &operator=(const ToolkitTranslations &) = delete;

    // Whether a translation of the toolkit was found and installed.
    bool installed() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
