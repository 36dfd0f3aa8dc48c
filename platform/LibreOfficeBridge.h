#pragma once

#include <QString>
#include <QStringList>

// Conversions through LibreOffice run headless (.doc <-> .docx, documents
// to PDF). soffice runs with a profile folder of its own, so an office
// suite the user has open is neither disturbed nor asked.
class LibreOfficeBridge
{
public:
    // Why a conversion failed, for the box the user sees.
    enum Failure {
        NoFailure,
        NotInstalled,   // no soffice to start
        TimedOut,       // soffice did not finish within the time-out
        NoProfile,      // no private profile folder could be had
        Failed,         // soffice ran and failed, or made no file
    };

    // soffice is on PATH (or the program set with setProgram exists).
    static bool available();
    // Converts every file to the format ("docx", "doc", "pdf", or a filter
    // spec such as "pdf:writer_pdf_Export") into outDir, all in one soffice
    // call. Pending events are processed while it runs (user input excluded),
    // so a progress overlay paints. After timeoutMs (negative: timeout())
    // soffice and every process it started are killed. True when soffice
    // ended normally and every expected output file exists; else the
    // failure's kind goes to failure and its details to error.
    static bool convert(const QStringList &files, const QString &format, const QString &outDir,
                        QString *error = nullptr, int timeoutMs = -1, Failure *failure = nullptr);

    // The output name convert gives a file: outDir/<base name>.<extension>.
    static QString outputPath(const QString &file, const QString &format, const QString &outDir);

    // The time-out convert waits by default: 120 s, or what tests set
    // (0 or less sets 120 s again).
    static void setTimeout(int ms);
    static int timeout();
    // A time-out in whole seconds, as the user is told it.
    static int timeoutSeconds(int ms);

    // The profile folder soffice uses. By default one of this program's
    // own under the user's cache folder (~/.cache/Vesk/lo-profile-<n>,
    // owner-only), held under a lock for as long as the program runs, so
    // two programs never share one; empty when none can be had. Tests
    // point it at one warmed folder per run (also from the environment:
    // VESK_LO_PROFILE), which is used as it is.
    static void setProfileDir(const QString &dir);
    static QString profileDir();
    // The folder the default profiles live in (~/.cache/Vesk).
    static QString profileBase();
    // The program started (default "soffice" looked up on PATH, or
    // VESK_SOFFICE from the environment).
    static void setProgram(const QString &program);
    static QString program();
};
