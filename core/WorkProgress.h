#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

struct sqlite3;

// Whoever shows long work to the user (the main window's overlay). It is
// told of the work's start, of its count now and then, and of its end;
// between those it keeps the window painting and drops the user's input.
class WorkProgressSink
{
public:
    virtual ~WorkProgressSink() = default;
    // `titleKey` is an English key of the language tables.
    virtual void workStarted(const QString &titleKey, qint64 total) = 0;
    virtual void workStep(qint64 done) = 0;
    virtual void workEnded() = 0;
};

// One piece of long work of the data core: an import, an export, a
// deletion, a list read. Work of fewer items than threshold() shows
// nothing. Otherwise the sink hears of the count every few hundred items,
// and, through SQLite's progress handler, while one long statement runs
// (the sort of a million rows), so the window never stops painting.
// Nested work reports through the outermost one: its count when it is
// ahead of the outermost's, and in any case it keeps the window painting.
class WorkProgress
{
public:
    // Work over `items` items that takes `passes` over them: it shows from
    // threshold() items on, and counts to items * passes.
    WorkProgress(sqlite3 *db, const QString &titleKey, qint64 items, int passes = 1);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    bool shown() const { return m_shown; }
    // Keeps painting through the long statements of a database opened
    // after the work began; null for none.
    void watch(sqlite3 *db);
    // The count of items done so far.
    void step(qint64 done)
    {
        if (m_target && (done - m_target->m_reported >= m_target->m_every || (++m_target->m_calls & 1023) == 0))
            m_target->advance(done);
    }
    // While the statements run that follow, until endEstimate(), the count
    // moves on toward `upTo` by one item per `vmStepsPerItem` of SQLite's
    // steps: for a sort, whose rows are read before the first one comes.
    void estimate(qint64 upTo, int vmStepsPerItem);
    void endEstimate() { estimate(0, 0); }
    // A turn of the event loop when the last was a while ago, the count
    // unchanged: for work that has no items to count.
    void keepPainting()
    {
        if (m_target)
            m_target->advance(m_target->m_done);
    }

    // 20,000 items; tests lower it.
    static qint64 threshold();
    static void setThreshold(qint64 items);
    static void setSink(WorkProgressSink *sink);
    static WorkProgressSink *sink();

private:
    void report(qint64 done);
    void advance(qint64 done);
    static int sqliteProgress(void *self);

    sqlite3 *m_db = nullptr;
    bool m_shown = false;
    WorkProgress *m_target = nullptr; // the shown work that reports this one's steps
    unsigned m_calls = 0;
    qint64 m_every = 1;
    qint64 m_reported = 0;
    qint64 m_done = 0;
    qint64 m_estimateUpTo = 0;
    qint64 m_itemsPerCall = 0;
    QElapsedTimer m_sinceTurn;
};
