#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// The data two benchmarks read: `towns` records "Town i" in table t<townTable>
// (f1), then `records` customers in t<customerTable>: a name, a balance, a
// date with its day and month, a switch of `kinds` variants and a link to a
// town, all from one fixed seed so every run reads the same rows.
inline void seedCustomers(QSqlDatabase &db, int townTable, int customerTable, int towns, int records, int kinds)
{
    QSqlQuery q(db);
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO t%1 (f1) VALUES (?)").arg(townTable));
    for (int i = 0; i < towns; ++i) {
        q.addBindValue(QStringLiteral("Town %1").arg(i));
        q.exec();
    }
    q.prepare(QStringLiteral("INSERT INTO t%1 (f1, f2, f3, f3_d, f3_m, f4, f5) VALUES (?, ?, ?, ?, ?, ?, ?)")
                  .arg(customerTable));
    quint32 seed = 12345;
    for (int i = 0; i < records; ++i) {
        seed = seed * 1103515245u + 12345u;
        q.addBindValue(QStringLiteral("Customer %1 %2").arg(seed % 100000).arg(i));
        q.addBindValue((seed % 1000000) / 7.0);
        q.addBindValue(2456000 + i % 3000);
        q.addBindValue(1 + i % 28);
        q.addBindValue(1 + i % 12);
        q.addBindValue(i % kinds);
        q.addBindValue(1 + int(seed % towns));
        q.exec();
    }
    db.commit();
}
