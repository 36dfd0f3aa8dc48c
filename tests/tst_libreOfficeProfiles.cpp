// Two programs converting through LibreOffice at the same time, each on the
// profile it holds in the user's cache: both conversions succeed (on one
// shared profile the second one failed).
#include "LibreOfficeBridge.h"
#include "TestEnv.h"

#include <QProcess>

namespace {

const int coldStart = 240000; // a new profile's first start is slow

} // namespace

class tst_libreOfficeProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoProgramsConvertAtOnce();
};

void tst_libreOfficeProfiles::twoProgramsConvertAtOnce()
{
    QVERIFY2(LibreOfficeBridge::available(), "soffice is needed");
    const QString home = QDir::current().absoluteFilePath(QStringLiteral("cache"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home));
    qunsetenv("VESK_LO_PROFILE");
    for (const char *name : {"a.docx", "b.docx"})
        QVERIFY(QFile::copy(TestEnv::sourceFile("fixtures/word/template.docx"), QLatin1String(name)));

    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--convert"), QStringLiteral("b.docx"), QStringLiteral("outB")});
    QVERIFY(other.waitForStarted());
    QString error;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    const bool ok = LibreOfficeBridge::convert({QStringLiteral("a.docx")}, QStringLiteral("doc"),
                                               QStringLiteral("outA"), &error, coldStart);
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    // (It may have ended while this one turned the event loop.)
    QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(coldStart + 30000));
    const QStringList answer = QString::fromLocal8Bit(other.readAll()).trimmed().split(QLatin1Char('\n'));
    QVERIFY2(ok, qPrintable(error));
    QVERIFY2(other.exitCode() == 0, qPrintable(answer.join(QLatin1Char('\n'))));
    QVERIFY(QFileInfo(QStringLiteral("outA/a.doc")).size() > 0);
    QVERIFY(QFileInfo(QStringLiteral("outB/b.doc")).size() > 0);

    // Each on its own profile, and the two conversions overlapped.
    const QString base = home + QStringLiteral("/Vesk");
    QCOMPARE(LibreOfficeBridge::profileDir(), base + QStringLiteral("/lo-profile-1"));
    QVERIFY(QFileInfo(base + QStringLiteral("/lo-profile-2/user")).isDir());
    const QString times = answer.last();
    const qint64 otherStarted = times.section(QLatin1Char(' '), 0, 0).toLongLong();
    const qint64 otherEnded = times.section(QLatin1Char(' '), 1, 1).toLongLong();
    QVERIFY2(otherStarted < ended && started < otherEnded, qPrintable(times));
}

int main(int argc, char *argv[])
{
    // The other program: converts argv[2] to .doc in argv[3], then prints
    // when it started and ended.
    if (argc > 3 && qstrcmp(argv[1], "--convert") == 0) {
        QCoreApplication app(argc, argv);
        QString error;
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        const bool ok = LibreOfficeBridge::convert({QString::fromLocal8Bit(argv[2])}, QStringLiteral("doc"),
                                                   QString::fromLocal8Bit(argv[3]), &error, coldStart);
        QTextStream out(stdout);
        out << error << '\n' << started << ' ' << QDateTime::currentMSecsSinceEpoch() << Qt::endl;
        return ok ? 0 : 1;
    }
    VESK_TEST_APPLICATION app(argc, argv);
    TestEnv::init();
    tst_libreOfficeProfiles tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_libreOfficeProfiles.moc"
