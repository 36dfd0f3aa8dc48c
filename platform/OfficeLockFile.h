#pragma once

#include <QString>

// The lock file LibreOffice keeps beside a document it has open
// (".~lock.<name>#"): one line "full name,user,host,time,profile URL;",
// a "," ";" or "\" inside a field escaped by "\".
class OfficeLockFile
{
public:
    explicit OfficeLockFile(const QString &path);

    QString path() const { return m_path; }
    bool readable() const { return m_readable; }
    QString fullName() const { return m_fullName; }
    QString user() const { return m_user; }
    QString host() const { return m_host; }
    QString time() const { return m_time; }
    QString profileUrl() const { return m_profileUrl; }
    // Who the lock names, for a box: the full name, else the user name.
    QString holder() const;

    // Written on this host by this user, and no soffice.bin of this user
    // may run on the profile it names: the office that wrote it has gone
    // without removing it. Anything else (another host or user, a lock that
    // does not read) may still be held.
    bool holderGone() const;

    // An soffice.bin of this user runs on the profile of that URL, or on one
    // that cannot be known. The two are one folder when they reach the same
    // one through any links (the office writes the resolved path into its
    // locks); when either names no folder to be found here, the office may
    // hold the lock. Its profile is the one given by
    // -env:UserInstallation=, else the default of its own environment
    // ($XDG_CONFIG_HOME, else $HOME/.config, then libreoffice/4): a snap or
    // flatpak office runs with a HOME of its own.
    static bool profileInUse(const QString &profileUrl);

private:
    QString m_path;
    bool m_readable = false;
    QString m_fullName, m_user, m_host, m_time, m_profileUrl;
};
