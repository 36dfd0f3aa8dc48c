/*
 * Shows long data-core work through state shared by every instance: the threshold, the sink and
 * the outermost shown work. The first work big enough to show, made while a sink is set, becomes
 * the outermost. Any work made while it lives sends its steps, estimates and database to it
 * through m_target. Only the outermost installs SQLite's progress handler and tells the sink of
 * start and end.
 */
#include "WorkProgress.h"

#include <sqlite3.h>

namespace {
qint64 itemThreshold = 20000;
WorkProgressSink *progressSink = nullptr;
WorkProgress *outermost = nullptr;
// A turn of the event loop while one statement runs, at most this often.
constexpr qint64 statementTurnMs = 40;
// SQLite calls the handler every so many virtual machine steps.
constexpr int sqliteSteps = 20000;
}

WorkProgress::WorkProgress(sqlite3 *db, const QString &titleKey, qint64 items, int passes)
{
    // Nested work is never shown itself, so its destructor does nothing; it only lends its
    // database to the outermost when that has none.
    if (outermost) {
        m_target = outermost;
        if (db && !outermost->m_db)
            outermost->watch(db);
        return;
    }
    if (!progressSink || items < itemThreshold)
        return;
    m_shown = true;
    m_target = this;
    outermost = this;
    // Example: 1,000,000 items in 2 passes count to 2,000,000 and report every 10,000; 30,000
    // items in 1 pass give 150, raised to 250.
    const qint64 total = items * qMax(1, passes);
    // About two hundred reports over the whole work, however long.
    m_every = qMax<qint64>(250, total / 200);
    progressSink->workStarted(titleKey, total);
    m_sinceTurn.start();
    watch(db);
}

WorkProgress::~WorkProgress()
{
    if (!m_shown)
        return;
    // The handler is removed while this object still exists, so SQLite no longer calls back into
    // it once it is gone.
    watch(nullptr);
    outermost = nullptr;
    if (progressSink)
        progressSink->workEnded();
}

void WorkProgress::watch(sqlite3 *db)
{
    if (m_target && m_target != this) {
        if (db && !m_target->m_db)
            m_target->watch(db);
        return;
    }
    if (!m_shown || db == m_db)
        return;
    // A connection holds one progress handler; the old database's is cleared before the new one
    // gets this work's.
    if (m_db)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    m_db = db;
    if (m_db)
        sqlite3_progress_handler(m_db, sqliteSteps, &WorkProgress::sqliteProgress, this);
}

void WorkProgress::report(qint64 done)
{
    m_reported = done;
    m_done = done;
    m_sinceTurn.restart();
    if (progressSink)
        progressSink->workStep(done);
}

void WorkProgress::advance(qint64 done)
{
    // A new count is reported once it has moved m_every items. Otherwise, after 40 ms, the
    // unchanged count is reported just to turn the event loop.
    if (done - m_reported >= m_every)
        report(done);
    else if (m_sinceTurn.elapsed() >= statementTurnMs)
        report(m_done);
}

void WorkProgress::estimate(qint64 upTo, int vmStepsPerItem)
{
    if (!m_target)
        return;
    // Example: 50 SQLite steps per item make each handler call add 20000 / 50 = 400 items. Zero or
    // less ends the estimate.
    m_target->m_estimateUpTo = vmStepsPerItem > 0 ? upTo : 0;
    m_target->m_itemsPerCall = vmStepsPerItem > 0 ? qMax(1, sqliteSteps / vmStepsPerItem) : 0;
}

int WorkProgress::sqliteProgress(void *self)
{
    auto *work = static_cast<WorkProgress *>(self);
    // The count never passes upTo. With no estimate running, upTo is 0 and the count stays as it
    // is.
    if (work->m_done < work->m_estimateUpTo)
        work->m_done = qMin(work->m_estimateUpTo, work->m_done + work->m_itemsPerCall);
    if (work->m_sinceTurn.elapsed() >= statementTurnMs) {
        work->m_sinceTurn.restart();
        if (progressSink)
            progressSink->workStep(work->m_done);
    }
    return 0; // never interrupts the statement
}

qint64 WorkProgress::threshold()
{
    return itemThreshold;
}

void WorkProgress::setThreshold(qint64 items)
{
    itemThreshold = items;
}

void WorkProgress::setSink(WorkProgressSink *sink)
{
    progressSink = sink;
}

WorkProgressSink *WorkProgress::sink()
{
    return progressSink;
}
