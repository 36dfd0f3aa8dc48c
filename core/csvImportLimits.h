#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class QTextCodec;
class Translator;

// How much of a CSV file the import reads: the file, a line, a cell and
// the cells of a line (the header's names). Far beyond what a spreadsheet
// or a bank writes, yet each is looked at on the file's bytes before
// anything is decoded or split, so a file past one is refused at once
// instead of reading for minutes into gigabytes. Tests lower the bounds.
class csvImportLimits
{
public:
    qint64 fileBytes = qint64(512) << 20;
    qint64 lineBytes = qint64(16) << 20;
    qint64 cellBytes = qint64(1) << 20;
    qint64 cells = 10000;

    static const csvImportLimits &current();
    static void set(const csvImportLimits &limits);
    static void reset();

    // Rich text naming the first line past a bound, and the bound; empty
    // when the bytes are within every bound. Lines end at CR, LF or CR LF
    // and cells at ";", each as the codec writes it, so that the line
    // numbers are those of the reading.
    static QString refusal(const QTextCodec *codec, QByteArrayView bytes, const Translator *translator);
    // The box for a file larger than fileBytes.
    static QString fileRefusal(const QString &path, const Translator *translator);
    // A size as the user reads it: "512 MB", "1,000 bytes".
    static QString sizeText(qint64 bytes, const Translator *translator);
};
