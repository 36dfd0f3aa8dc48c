#pragma once

#include <QString>
#include <QStringList>

// Conversions through LibreOffice run headless (.doc <-> .docx, documents
// to PDF). soffice runs with a profile folder of its own, so an office
// suite the user has open is neither disturbed nor asked.
class LibreOfficeBridge
{
public:
    // soffice is on PATH (or the program set with setProgram exists).
    static bool available();
    // Converts every file to the format ("docx", "doc", "pdf", or a filter
    // spec such as "pdf:writer_pdf_Export") into outDir, all in one soffice
    // call. Pending events are processed while it runs (user input excluded),
    // so a progress overlay paints. After timeoutMs soffice is killed. True
    // when soffice ended normally and every expected output file exists.
    static bool convert(const QStringList &files, const QString &format, const QString &outDir,
                        QString *error = nullptr, int timeoutMs = 120000);

    // The output name convert gives a file: outDir/<base name>.<extension>.
    static QString outputPath(const QString &file, const QString &format, const QString &outDir);

    // The profile folder soffice uses (default: "vesk-lo-profile" in the
    // system temporary folder, per user). Tests point it at one warmed
    // folder per run (also from the environment: VESK_LO_PROFILE).
    static void setProfileDir(const QString &dir);
    static QString profileDir();
    // The program started (default "soffice" looked up on PATH, or
    // VESK_SOFFICE from the environment).
    static void setProgram(const QString &program);
    static QString program();
};
